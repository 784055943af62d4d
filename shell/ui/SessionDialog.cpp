#include "shell/ui/SessionDialog.h"

#include "shell/datamodule/DMForm.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>

SessionDialog::SessionDialog(QWidget* parent) : QDialog(parent)
{
}

QLineEdit* SessionDialog::passwordEdit(QWidget* parent, const QString& name, int maxLength)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

void SessionDialog::watchChildren()
{
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool SessionDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !isAncestorOf(focus) || watched != focus || qobject_cast<QAbstractButton*>(focus))
        return QDialog::eventFilter(watched, event);
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->view()->isVisible())
        return QDialog::eventFilter(watched, event);
    int code = 13;
    TFormDM::EnterToTab(this, focus, code, 0);
    if (code == 0)
        return true;
    return QDialog::eventFilter(watched, event);
}
