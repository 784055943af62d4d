/*
 * Lets the user view and change the four values used to connect to the head-office database. The
 * constructor builds the boxes and then calls FormCreate, which fills them through
 * HeadOfficeSettings from IniDefault. btSaveClick takes the same way back, from the boxes into a
 * new settings object and on to IniDefault. Without IniDefault nothing is read or written.
 */
#include "shell/ui/ZT_JK_DatabaseForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/HeadOfficeSettings.h"

#include <QLineEdit>
#include <QPushButton>

TFormZT_JK_Database::TFormZT_JK_Database(QWidget* parent) : SessionDialog(parent) {
    setObjectName(QStringLiteral("FormZT_JK_Database"));
    setWindowTitle(QStringLiteral("总店数据库服务器(SQLServer)配置"));
    edServer = new QLineEdit(this);
    edServer->setObjectName(QStringLiteral("edServer"));
    edServer->setToolTip(QStringLiteral("-> 请填服务器名称、IP或IP伺服器帐号"));
    edUser = new QLineEdit(this);
    edUser->setObjectName(QStringLiteral("edUser"));
    edPassword = passwordEdit(this, QStringLiteral("edPassword"), 0);
    edDbname = new QLineEdit(this);
    edDbname->setObjectName(QStringLiteral("edDbname"));
    btSave = button(QStringLiteral("保存[&S]"), QStringLiteral("btSave"));
    btExit = button(QStringLiteral("退出[&E]"), QStringLiteral("btExit"));
    buildLayout({{QStringLiteral("服务器："), edServer},
                 {QStringLiteral("用户名："), edUser},
                 {QStringLiteral("密  码："), edPassword},
                 {QStringLiteral("数据库："), edDbname}},
                {btSave, btExit});
    connect(btSave, &QPushButton::clicked, this, &TFormZT_JK_Database::btSaveClick);
    // Leaving drops whatever was typed since the last save, as the boxes are read only in
    // btSaveClick.
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 200);
    // Must stay after the boxes are created, since it writes into them.
    FormCreate();
}

void TFormZT_JK_Database::FormCreate() {
    if (!IniDefault)
        return;
    const HeadOfficeSettings s = HeadOfficeSettings::read(*IniDefault);
    edServer->setText(s.Server);
    edUser->setText(s.User);
    edPassword->setText(s.Password);
    edDbname->setText(s.Dbname);
}

void TFormZT_JK_Database::btSaveClick() {
    if (!IniDefault)
        return;
    // All four values are replaced together with the text as typed; no connection is tried, so a
    // wrong server name is saved like a right one.
    HeadOfficeSettings s;
    s.Server = edServer->text();
    s.User = edUser->text();
    s.Password = edPassword->text();
    s.Dbname = edDbname->text();
    try {
        s.write(*IniDefault);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("保存失败！原因：") + e.text(),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return;
    }
    // The dialog is not closed here, so the values can be corrected and saved again.
    Prompt::instance().message(this, QStringLiteral("保存成功！"), QStringLiteral("提示："),
                               MB::OK | MB::ICONINFORMATION);
}
