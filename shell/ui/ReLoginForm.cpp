#include "shell/ui/ReLoginForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TFormReLogin::TFormReLogin(QWidget* parent) : SessionDialog(parent)
{
    setObjectName(QStringLiteral("FormReLogin"));
    setWindowTitle(QStringLiteral("用户切换(新用户登录)"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    edLoginName = new QLineEdit(this);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    edPassword = passwordEdit(this, QStringLiteral("edPassword"), 12);
    grid->addWidget(new QLabel(QStringLiteral("登录名称："), this), 0, 0);
    grid->addWidget(edLoginName, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("登录密码："), this), 1, 0);
    grid->addWidget(edPassword, 1, 1);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    BitBtn1 = new QPushButton(QStringLiteral("确定[&O]"), this);
    BitBtn2 = new QPushButton(QStringLiteral("退出[&E]"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setAutoDefault(true);
    BitBtn2->setAutoDefault(true);
    buttons->addStretch();
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    root->addLayout(buttons);
    connect(BitBtn1, &QPushButton::clicked, this, &TFormReLogin::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    watchChildren();
}

void TFormReLogin::BitBtn1Click()
{
    if (!FormDM)
        return;
    const QString name = edLoginName->text();
    const QString password = edPassword->text();
    try {
        const LoginCheck::Result r = check_.check(FormDM->MainConnection, name, password);
        if (r == LoginCheck::TooManyWrongPasswords) {
            reject();
            return;
        }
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
    HideCost = TFormDM::DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
    TFormDM::WriteLog(QStringLiteral("进入系统(后台)"));
    accept();
}
