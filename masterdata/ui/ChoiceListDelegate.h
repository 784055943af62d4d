#pragma once

#include <QPair>
#include <QStyledItemDelegate>
#include <QVariant>
#include <QVector>

// A grid cell edited with a drop-down list: each item stores its value and shows its text. An
// open list also takes typed text (stored as typed); a closed one stores only listed values.
class ChoiceListDelegate : public QStyledItemDelegate {
public:
    using Items = QVector<QPair<QVariant, QString>>;
    ChoiceListDelegate(Items items, bool open, QObject* parent);
    // A list whose items are their own values.
    static Items plain(const QStringList& texts);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem&,
                          const QModelIndex&) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model,
                      const QModelIndex& index) const override;

private:
    Items items_;
    bool open_;
};
