#pragma once

#include "platform/db/Connection.h"
#include "shell/security/HeadOfficeSettings.h"

#include <QString>

// The direct connection to the head-office database from the [JK] settings.
namespace HeadOfficeConnect {

// "[服务器]还没有配置！" when Server is empty, else "[数据库]还没有配置！" when Dbname is; "" when
// both are there.
QString missingSetting(const HeadOfficeSettings& settings);

// The password the login sends: the MD5 form (MD5Text) when User contains "MD5" in upper case,
// else the password itself.
QString loginPassword(const QString& user, const QString& password);

// Closes con, then opens it on head office within the connection time limit. False with message
// set to what to show ("[…]还没有配置！", "数据库链接失败！原因：" + the driver's text), or empty
// when the server-address service gave no answer (the caller stops silently). An empty User
// connects as the operating-system user with the driver's own authentication.
bool open(Connection& con, const HeadOfficeSettings& settings, QString* message);

} // namespace HeadOfficeConnect
