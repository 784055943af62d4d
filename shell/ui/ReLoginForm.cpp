/*
 * Checks a name and password and, once they are accepted, hands the running session to that user.
 * Until then the session is left alone. After that the order matters: the old user's log entry,
 * the switch by apply, the new user's cost setting and log entry, and last the closing of the
 * dialog.
 */
#include "shell/ui/ReLoginForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QLineEdit>
#include <QPushButton>

TFormReLogin::TFormReLogin(QWidget* parent) : SessionDialog(parent) {
    setObjectName(QStringLiteral("FormReLogin"));
    setWindowTitle(QStringLiteral("用户切换(新用户登录)"));
    edLoginName = new QLineEdit(this);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    edPassword = passwordEdit(this, QStringLiteral("edPassword"), 12);
    BitBtn1 = button(QStringLiteral("确定[&O]"), QStringLiteral("BitBtn1"));
    BitBtn2 = button(QStringLiteral("退出[&E]"), QStringLiteral("BitBtn2"));
    buildLayout(
        {{QStringLiteral("登录名称："), edLoginName}, {QStringLiteral("登录密码："), edPassword}},
        {BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormReLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormReLogin::BitBtn1Click() {
    if (!FormDM)
        return;
    const QString name = edLoginName->text();
    const QString password = edPassword->text();
    try {
        const LoginCheck::Result r = check_.check(FormDM->MainConnection, name, password);
        // The count is kept in check_, a member, so attempts add up over the clicks on this
        // dialog.
        if (r == LoginCheck::TooManyWrongPasswords) {
            reject();
            return;
        }
        // Any other refusal leaves the dialog open for another try.
        if (r != LoginCheck::Accepted) {
            Prompt::instance().message(this, check_.message(), QStringLiteral("提示"),
                                       MB::OK | MB::ICONWARNING);
            return;
        }
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), ProductTitle, MB::OK | MB::ICONERROR);
        return;
    }
    // The leaving user's log entry is written under his own name.
    TFormDM::WriteLog(QStringLiteral("退出系统(后台)"));
    check_.apply();
    // Worked out after apply, since the permission must be that of the new user.
    HideCost = TFormDM::DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
    TFormDM::WriteLog(QStringLiteral("进入系统(后台)"));
    accept();
}
