/*
 * Maps between the value a cell stores and the text its drop-down shows. Each combo item carries
 * the text as its label and the value as its data, so filling looks for the value and storing goes
 * back from the text to the value.
 */
#include "masterdata/ui/ChoiceListDelegate.h"

#include <QComboBox>

ChoiceListDelegate::ChoiceListDelegate(Items items, bool open, QObject* parent)
    : QStyledItemDelegate(parent), items_(std::move(items)), open_(open) {}

ChoiceListDelegate::Items ChoiceListDelegate::plain(const QStringList& texts) {
    Items items;
    for (const QString& t : texts)
        items.append({t, t});
    return items;
}

QWidget* ChoiceListDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                          const QModelIndex&) const {
    auto* combo = new QComboBox(parent);
    combo->setEditable(open_);
    for (const auto& [value, text] : items_)
        combo->addItem(text, value);
    return combo;
}

void ChoiceListDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // Values compare as text: the database may hand an integer kind back as a longer type.
    const QString value = index.data(Qt::EditRole).toString();
    for (int i = 0; i < items_.size(); ++i)
        if (items_.at(i).first.toString() == value) {
            combo->setCurrentIndex(i);
            return;
        }
    if (open_)
        combo->setCurrentText(value);
}

void ChoiceListDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                      const QModelIndex& index) const {
    auto* combo = static_cast<QComboBox*>(editor);
    // The text is searched rather than the current index, which need not follow typing in an open
    // list. Typed text that equals a label stores that item's value: with the item (1, "A"), "A"
    // stores 1. Other text is stored only by an open list.
    const int at = combo->findText(combo->currentText());
    if (at >= 0)
        model->setData(index, combo->itemData(at), Qt::EditRole);
    else if (open_)
        model->setData(index, combo->currentText(), Qt::EditRole);
}
