#pragma once

#include "shell/security/RightsEditing.h"

#include <QTreeWidget>

// A tree with a check box on every node. A click on a node's check box carries the new state to
// the node's whole subtree and, upward, to its direct parent: checked when a child is checked,
// unchecked when none of its children is left checked.
class TMyTreeView : public QTreeWidget {
    Q_OBJECT
public:
    explicit TMyTreeView(QWidget* parent = nullptr);

    bool IsChecked(QTreeWidgetItem* node) const;
    void SetChecked(QTreeWidgetItem* node, bool checked);

    // The propagation after the node's check box was toggled by a click.
    void CheckBoxClicked(QTreeWidgetItem* node);

    // The tree as data and back; every node keeps its code in Qt::UserRole.
    void setNodes(const QList<RightsNode>& nodes);
    QList<RightsNode> nodes() const;
    // Every node checked or unchecked.
    void setAllChecked(bool checked);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    QTreeWidgetItem* pressed_ = nullptr;
    Qt::CheckState pressedState_ = Qt::Unchecked;
};
