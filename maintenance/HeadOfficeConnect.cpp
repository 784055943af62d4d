/*
 * Opens a connection to the head-office database from its settings. The old connection is closed,
 * missing settings are refused and the server address is resolved, in that order; only then are
 * the login parameters built. They are tried with a probe before the caller's connection gets
 * them.
 */
#include "maintenance/HeadOfficeConnect.h"

#include "shell/business/MD5Text.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/security/NetroveHelper.h"

namespace HeadOfficeConnect {

QString missingSetting(const HeadOfficeSettings& s) {
    if (s.Server.trimmed().isEmpty())
        return QStringLiteral("[服务器]还没有配置！");
    if (s.Dbname.trimmed().isEmpty())
        return QStringLiteral("[数据库]还没有配置！");
    return QString();
}

QString loginPassword(const QString& user, const QString& password) {
    return user.contains(QLatin1String("MD5")) ? MD5Text(password) : password;
}

bool open(Connection& con, const HeadOfficeSettings& s, QString* message) {
    con.close();
    // con is already closed here, so the early returns below leave it closed.
    QString text = missingSetting(s);
    if (!text.isEmpty()) {
        if (message)
            *message = text;
        return false;
    }
    QString server = s.Server;
    if (ResolveServerAddress(server)) {
        if (message)
            message->clear();
        return false;
    }
    ConnectionParams params;
    params.dbType = 1;
    AccountSetConnect::splitServer(server, &params.host, &params.port);
    params.database = s.Dbname.trimmed();
    params.user = s.User.trimmed();
    // Without a user no password is sent, even when one is set.
    params.password = params.user.isEmpty() ? QString() : loginPassword(params.user, s.Password);
    params.timeoutSeconds = 15;
    QString error;
    if (!AccountSetConnect::probe(params, &error)) {
        if (message)
            *message = QStringLiteral("数据库链接失败！原因：") + error;
        return false;
    }
    // Opening can still fail after a good probe, so both failures give the same message.
    try {
        con.open(params);
    } catch (const DbError& e) {
        if (message)
            *message = QStringLiteral("数据库链接失败！原因：") + e.text();
        return false;
    }
    return true;
}

} // namespace HeadOfficeConnect
