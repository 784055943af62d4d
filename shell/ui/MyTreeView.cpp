/*
 * Turns nested RightsNode lists into a checkable tree and back, and spreads a clicked check state
 * to related nodes. A mouse press records the item and its state, the base class toggles the box
 * on release, and a changed state then leads to CheckBoxClicked. States set from code do not
 * spread, so setNodes shows a parent and its children exactly as the data has them.
 */
#include "shell/ui/MyTreeView.h"

#include <QMouseEvent>

namespace {

// Sets everything below the node but not the node itself; setAllChecked therefore sets the root
// separately.
void setSubtree(QTreeWidgetItem* node, Qt::CheckState state) {
    for (int i = 0; i < node->childCount(); ++i) {
        node->child(i)->setCheckState(0, state);
        setSubtree(node->child(i), state);
    }
}

QTreeWidgetItem* makeItem(const RightsNode& n) {
    auto* item = new QTreeWidgetItem(QStringList{n.caption});
    item->setData(0, Qt::UserRole, n.code);
    // With auto-tristate on, Qt would derive a parent's state from its children and override the
    // stored value.
    item->setFlags((item->flags() | Qt::ItemIsUserCheckable) & ~Qt::ItemIsAutoTristate);
    item->setCheckState(0, n.checked ? Qt::Checked : Qt::Unchecked);
    for (const RightsNode& c : n.children)
        item->addChild(makeItem(c));
    return item;
}

RightsNode nodeOf(const QTreeWidgetItem* item) {
    RightsNode n;
    n.code = item->data(0, Qt::UserRole).toString();
    n.caption = item->text(0);
    // A partially checked box is stored as unchecked.
    n.checked = item->checkState(0) == Qt::Checked;
    for (int i = 0; i < item->childCount(); ++i)
        n.children << nodeOf(item->child(i));
    return n;
}

} // namespace

TMyTreeView::TMyTreeView(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
}

bool TMyTreeView::IsChecked(QTreeWidgetItem* node) const {
    return node && node->checkState(0) == Qt::Checked;
}

void TMyTreeView::SetChecked(QTreeWidgetItem* node, bool checked) {
    if (node)
        node->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
}

void TMyTreeView::CheckBoxClicked(QTreeWidgetItem* node) {
    if (!node)
        return;
    const bool on = IsChecked(node);
    if (QTreeWidgetItem* parent = node->parent()) {
        if (on) {
            SetChecked(parent, true);
        } else {
            // The siblings decide the parent: with two of three checked, clearing one leaves it
            // checked, and clearing the last one unchecks it.
            bool anyChecked = false;
            for (int i = 0; i < parent->childCount(); ++i)
                anyChecked = anyChecked || IsChecked(parent->child(i));
            if (!anyChecked)
                SetChecked(parent, false);
        }
    }
    setSubtree(node, on ? Qt::Checked : Qt::Unchecked);
}

void TMyTreeView::setNodes(const QList<RightsNode>& nodes) {
    clear();
    for (const RightsNode& n : nodes)
        addTopLevelItem(makeItem(n));
}

QList<RightsNode> TMyTreeView::nodes() const {
    QList<RightsNode> out;
    for (int i = 0; i < topLevelItemCount(); ++i)
        out << nodeOf(topLevelItem(i));
    return out;
}

void TMyTreeView::setAllChecked(bool checked) {
    for (int i = 0; i < topLevelItemCount(); ++i) {
        SetChecked(topLevelItem(i), checked);
        setSubtree(topLevelItem(i), checked ? Qt::Checked : Qt::Unchecked);
    }
}

void TMyTreeView::mousePressEvent(QMouseEvent* event) {
    // A press with another button or on empty space stores null, so the matching release does
    // nothing extra.
    pressed_ = event->button() == Qt::LeftButton ? itemAt(event->position().toPoint()) : nullptr;
    if (pressed_)
        pressedState_ = pressed_->checkState(0);
    QTreeWidget::mousePressEvent(event);
}

void TMyTreeView::mouseReleaseEvent(QMouseEvent* event) {
    QTreeWidgetItem* item = pressed_;
    const Qt::CheckState before = pressedState_;
    pressed_ = nullptr;
    QTreeWidget::mouseReleaseEvent(event);
    // The control toggles the box on release; only a toggle by this click propagates.
    if (item && event->button() == Qt::LeftButton && item == itemAt(event->position().toPoint()) &&
        item->checkState(0) != before)
        CheckBoxClicked(item);
}
