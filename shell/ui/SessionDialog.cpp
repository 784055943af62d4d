/*
 * Builds the shared parts of a dialog and steers Enter through its controls. buildLayout places
 * the fields and buttons and then calls watchChildren, which installs the dialog as event filter
 * on the children existing at that moment. From then on eventFilter sees their key presses before
 * they do. A widget added later needs another watchChildren call.
 */
#include "shell/ui/SessionDialog.h"

#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

SessionDialog::SessionDialog(QWidget* parent) : QDialog(parent) {}

QLineEdit* SessionDialog::passwordEdit(QWidget* parent, const QString& name, int maxLength) {
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    edit->setEchoMode(QLineEdit::Password);
    // 42 is the character code of the asterisk; without this the style picks its own mask
    // character.
    edit->setStyleSheet(QStringLiteral("lineedit-password-character: 42;"));
    return edit;
}

QPushButton* SessionDialog::button(const QString& caption, const QString& name) {
    auto* b = new QPushButton(caption, this);
    b->setObjectName(name);
    b->setAutoDefault(true);
    return b;
}

void SessionDialog::buildLayout(const QList<QPair<QString, QWidget*>>& fields,
                                const QList<QPushButton*>& buttons, QWidget* leading) {
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    for (int i = 0; i < fields.size(); ++i) {
        auto* label = new QLabel(fields.at(i).first, this);
        // The buddy lets a shortcut letter in the caption put the focus in the field.
        label->setBuddy(fields.at(i).second);
        grid->addWidget(label, i, 0);
        grid->addWidget(fields.at(i).second, i, 1);
    }
    root->addLayout(grid);
    root->addLayout(buttonRow(buttons, leading));
    watchChildren();
}

QHBoxLayout* SessionDialog::buttonRow(const QList<QPushButton*>& buttons, QWidget* leading) {
    auto* row = new QHBoxLayout;
    if (leading)
        row->addWidget(leading);
    row->addStretch();
    for (QPushButton* b : buttons)
        row->addWidget(b);
    return row;
}

void SessionDialog::watchChildren() {
    for (QWidget* w : findChildren<QWidget*>())
        w->installEventFilter(this);
}

bool SessionDialog::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // An ignored key press travels on to the parent widget, which may be watched too. Comparing
    // watched with the focus widget keeps one Enter from being handled at several levels.
    QWidget* focus = QApplication::focusWidget();
    // A push button takes Enter as its click; a check box or tool button moves on like an edit.
    if (!focus || !isAncestorOf(focus) || watched != focus || qobject_cast<QPushButton*>(focus))
        return QDialog::eventFilter(watched, event);
    if (auto* combo = qobject_cast<QComboBox*>(focus); combo && combo->view()->isVisible())
        return QDialog::eventFilter(watched, event);
    // EnterToTab answers through code: 0 means it used the key, so the event stops here and cannot
    // press a default button as well.
    int code = 13;
    DMWindows::EnterToTab(this, focus, code, 0);
    if (code == 0)
        return true;
    return QDialog::eventFilter(watched, event);
}
