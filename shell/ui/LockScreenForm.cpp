/*
 * Holds a modal dialog open until the typed password matches that of the current user. The button
 * handler is the only place that sets unlocked_ and accepts; reject() is empty, which also stops
 * Esc, and closeEvent() turns down a close request while the flag is false. A wrong password and a
 * failed check give the same message, and the user can try again.
 */
#include "shell/ui/LockScreenForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/CurrentUserPassword.h"
#include "shell/ui/SessionDialog.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormLockScreen::TFormLockScreen(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint) {
    setObjectName(QStringLiteral("FormLockScreen"));
    setWindowTitle(QStringLiteral("屏幕锁定"));
    auto* root = new QVBoxLayout(this);
    lbText = new QLabel(QStringLiteral("请输入当前操作员的“登录密码”，以解除屏幕锁定!"), this);
    edPassword = SessionDialog::passwordEdit(this, QStringLiteral("edPassword"), 0);
    root->addWidget(lbText);
    root->addWidget(edPassword);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    // The default button: Enter in the password box presses it.
    BitBtn1->setDefault(true);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormLockScreen::BitBtn1Click);
}

void TFormLockScreen::BitBtn1Click() {
    bool right = false;
    try {
        // Without a data module the test stops at FormDM and yields false, so the screen stays
        // locked in that case too.
        right = FormDM && CurrentUserPassword::matches(FormDM->MainConnection, edPassword->text());
    } catch (const DbError&) {
        // The password cannot be checked (the connection is gone): the screen stays locked.
        right = false;
    }
    if (!right) {
        Prompt::instance().message(this, QStringLiteral("口令错！"), QStringLiteral("提示："),
                                   MB::OK);
        return;
    }
    // Set before accept(), because closeEvent() reads this flag to decide whether the window may
    // close.
    unlocked_ = true;
    accept();
}

void TFormLockScreen::reject() {
    // No way out but the password.
}

void TFormLockScreen::closeEvent(QCloseEvent* event) {
    if (unlocked_)
        event->accept();
    else
        event->ignore();
}
