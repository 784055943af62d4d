#include "shell/ui/ChangePassForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/CurrentUserPassword.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
const QString kCaption = QStringLiteral("提示：");
}

TFormChangePass::TFormChangePass(QWidget* parent) : SessionDialog(parent)
{
    setObjectName(QStringLiteral("FormChangePass"));
    setWindowTitle(QStringLiteral("登录密码修改") + QStringLiteral(" - ") + OperatorName);
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edOld = passwordEdit(this, QStringLiteral("edOld"), 12);
    edNew = passwordEdit(this, QStringLiteral("edNew"), 12);
    edConfirm = passwordEdit(this, QStringLiteral("edConfirm"), 12);
    grid->addWidget(new QLabel(QStringLiteral("原 密 码："), this), 0, 0);
    grid->addWidget(edOld, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("新 密 码："), this), 1, 0);
    grid->addWidget(edNew, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("验证密码："), this), 2, 0);
    grid->addWidget(edConfirm, 2, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(true);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormChangePass::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    watchChildren();
}

void TFormChangePass::BitBtn1Click()
{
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
        CurrentUserPassword::change(db, edNew->text());
    } catch (const DbError& e) {
        prompt.message(this, e.text(), ProductTitle, MB::OK | MB::ICONERROR);
        return;
    }
    prompt.message(this, QStringLiteral("密码更改成功！"), kCaption, MB::OK);
}
