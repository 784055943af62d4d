/*
 * Edits a grid cell either with an editable drop-down or with a text box that carries a pick
 * button. A handler given at construction selects the text box; without one the drop-down is built
 * from the choices. The fill and store steps tell the two apart by the editor's class, so both
 * kinds run through the same methods. The text box's modified flag decides whether its text
 * reaches the model.
 */
#include "masterdata/ui/ChoiceDelegate.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QPainter>
#include <QPixmap>

ChoiceDelegate::ChoiceDelegate(QObject* parent, QStringList choices)
    : QStyledItemDelegate(parent), choices_(std::move(choices)) {}

ChoiceDelegate::ChoiceDelegate(QObject* parent, std::function<void()> buttonHandler)
    : QStyledItemDelegate(parent), button_(std::move(buttonHandler)) {}

QWidget* ChoiceDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem&,
                                      const QModelIndex&) const {
    if (button_) {
        auto* edit = new QLineEdit(parent);
        QAction* pick = edit->addAction(PickButtonIcon(), QLineEdit::TrailingPosition);
        pick->setText(QStringLiteral("..."));
        pick->setToolTip(QStringLiteral("选择"));
        // The flag is cleared before the focus goes, because losing the focus can make the view
        // store the editor, and the old text must not go over the row that the handler writes.
        connect(pick, &QAction::triggered, edit, [this, edit] {
            edit->setModified(false);
            edit->clearFocus();
            button_();
        });
        return edit;
    }
    auto* combo = new QComboBox(parent);
    combo->setEditable(true);
    combo->addItems(choices_);
    return combo;
}

// QLineEdit::setText also resets the modified flag, so a box that is opened and left untouched
// writes nothing back.
void ChoiceDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const {
    const QString text = index.data(Qt::DisplayRole).toString();
    if (auto* combo = qobject_cast<QComboBox*>(editor))
        combo->setCurrentText(text);
    else if (auto* edit = qobject_cast<QLineEdit*>(editor))
        edit->setText(text);
}

void ChoiceDelegate::setModelData(QWidget* editor, QAbstractItemModel* model,
                                  const QModelIndex& index) const {
    if (auto* combo = qobject_cast<QComboBox*>(editor)) {
        model->setData(index, combo->currentText(), Qt::EditRole);
    } else if (auto* edit = qobject_cast<QLineEdit*>(editor)) {
        // A pick made with the button has already written the row.
        if (edit->isModified())
            model->setData(index, edit->text(), Qt::EditRole);
    }
}

QIcon PickButtonIcon() {
    QPixmap dots(16, 16);
    dots.fill(Qt::transparent);
    QPainter painter(&dots);
    painter.setPen(Qt::black);
    painter.drawText(dots.rect(), Qt::AlignCenter, QStringLiteral("..."));
    painter.end();
    return QIcon(dots);
}
