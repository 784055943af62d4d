#pragma once

#include <QIcon>
#include <QStringList>
#include <QStyledItemDelegate>
#include <functional>

// A grid cell editor that offers choices. Editable: a drop-down that also takes typed text;
// with a button handler: a text box with a "..." button that opens a pick-list instead.
class ChoiceDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    ChoiceDelegate(QObject* parent, QStringList choices);
    // A text box whose button runs handler (it edits the row itself).
    ChoiceDelegate(QObject* parent, std::function<void()> buttonHandler);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    QStringList choices_;
    std::function<void()> button_;
};

// The "..." of a cell's pick button: a line edit shows its actions by their icons only.
QIcon PickButtonIcon();
