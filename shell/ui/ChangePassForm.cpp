/*
 * Changes the logged-in user's password from three boxes. One click checks the old password
 * against the main connection, then the new one for being filled in and equal to its repetition,
 * and stores it through CurrentUserPassword. The first check that fails shows its own message and
 * ends the click with nothing stored.
 */
#include "shell/ui/ChangePassForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/CurrentUserPassword.h"

#include <QLineEdit>
#include <QPushButton>

namespace {
const QString& kCaption = PromptCaption::kTip;
}

TFormChangePass::TFormChangePass(QWidget* parent) : SessionDialog(parent) {
    setObjectName(QStringLiteral("FormChangePass"));
    setWindowTitle(QStringLiteral("登录密码修改") + QStringLiteral(" - ") + OperatorName);
    edOld = passwordEdit(this, QStringLiteral("edOld"), 12);
    edNew = passwordEdit(this, QStringLiteral("edNew"), 12);
    edConfirm = passwordEdit(this, QStringLiteral("edConfirm"), 12);
    BitBtn1 = button(QStringLiteral("确定[&O]"), QStringLiteral("BitBtn1"));
    BitBtn2 = button(QStringLiteral("退出[&E]"), QStringLiteral("BitBtn2"));
    buildLayout({{QStringLiteral("原 密 码："), edOld},
                 {QStringLiteral("新 密 码："), edNew},
                 {QStringLiteral("验证密码："), edConfirm}},
                {BitBtn1, BitBtn2});
    connect(BitBtn1, &QPushButton::clicked, this, &TFormChangePass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
}

void TFormChangePass::BitBtn1Click() {
    // Without the data module there is no connection to check against, so the click does nothing.
    if (!FormDM)
        return;
    Connection& db = FormDM->MainConnection;
    Prompt& prompt = Prompt::instance();
    try {
        if (!CurrentUserPassword::matches(db, edOld->text())) {
            prompt.message(this, QStringLiteral("[原密码]错，请重新填写！"), kCaption,
                           MB::OK | MB::ICONWARNING);
            return;
        }
        // Tested before the comparison below, because two empty boxes are equal and would pass it.
        if (edNew->text().isEmpty()) {
            prompt.message(this, QStringLiteral("[新密码]还没有填写呢！"), kCaption,
                           MB::OK | MB::ICONWARNING);
            return;
        }
        if (edNew->text() != edConfirm->text()) {
            prompt.message(this, QStringLiteral("[新密码]与[验证密码]不一致！，请重新填写！"),
                           kCaption, MB::OK | MB::ICONWARNING);
            return;
        }
        // Shares the try block with the old password check, so a DbError from either is shown
        // under ProductTitle and returns before the success message.
        CurrentUserPassword::change(db, edNew->text());
    } catch (const DbError& e) {
        prompt.message(this, e.text(), ProductTitle, MB::OK | MB::ICONERROR);
        return;
    }
    prompt.message(this, QStringLiteral("密码更改成功！"), kCaption, MB::OK);
}
