/*
 * Turns an account-set entry into connection parameters, tries them on a worker thread and then
 * opens the caller's connection. connect drives the steps: it records the chosen set in the shared
 * login state, closes the target, builds the parameters, probes, may repair and probe again, and
 * only then opens. A false result with an empty message means stop silently, so a failure the user
 * should see has to fill it.
 */
#include "shell/security/AccountSetConnect.h"

#include "shell/business/MD5Text.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/NetroveHelper.h"
#include "shell/security/SecretStore.h"

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QFileInfo>
#include <QThread>

#include <memory>

namespace AccountSetConnect {

namespace {

const QString kChooseFile =
    QStringLiteral("请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中当前帐套，然后点击"
                   "[浏览]按钮选择。");

} // namespace

QString serverPassword(const QString& userId, const QString& storedPass) {
    return serverPasswordOf(userId, SecretStore::decrypt(storedPass));
}

QString serverPasswordOf(const QString& userId, const QString& plain) {
    // The test ignores case and position, so a login named "shop_md5" sends the digest.
    if (userId.toUpper().contains(QLatin1String("MD5")))
        return MD5Text(plain);
    return plain;
}

void splitServer(const QString& server, QString* host, int* port) {
    QString h = server.trimmed();
    const int comma = h.indexOf(QLatin1Char(','));
    // "db1,1433" gives db1 and 1433. The text after the comma is dropped even when it is not a
    // positive number; port then keeps the caller's value.
    if (comma >= 0) {
        bool ok = false;
        const int p = h.mid(comma + 1).trimmed().toInt(&ok);
        if (ok && p > 0)
            *port = p;
        h = h.left(comma).trimmed();
    }
    // "host:port" as well, when the text is not an IPv6 address (which holds several colons).
    if (comma < 0 && h.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int colon = h.indexOf(QLatin1Char(':'));
        const int p = h.mid(colon + 1).toInt(&ok);
        // Unlike the comma form, the host is cut only when a valid port follows the colon.
        if (ok && p > 0) {
            *port = p;
            h = h.left(colon);
        }
    }
    if (h.startsWith(QLatin1Char('[')) && h.endsWith(QLatin1Char(']')))
        h = h.mid(1, h.size() - 2);
    *host = h;
}

bool connectionParams(const AccountSetEntry& entry, ConnectionParams* params, QString* message) {
    message->clear();
    ConnectionParams p;
    // A time-out below 1 counts as not set and becomes 15 seconds.
    p.timeoutSeconds = entry.TimeOut < 1 ? 15 : entry.TimeOut;
    if (entry.DBType == 0) {
        p.dbType = 0;
        if (entry.DBName1.trimmed().isEmpty()) {
            *message = QStringLiteral("当前所选帐套没有配置数据库文件！\r\r") + kChooseFile;
            return false;
        }
        p.fileName = AccountSetRegistry::completeAccessPath(entry.DBName1);
        if (!QFileInfo(p.fileName).isFile()) {
            *message = QStringLiteral("当前所选帐套配置的数据库文件[") + p.fileName +
                       QStringLiteral("]不存在！\r\r") + kChooseFile;
            return false;
        }
        *params = p;
        return true;
    }
    p.dbType = 1;
    QString server = entry.ServerName;
    if (ResolveServerAddress(server))
        return false;
    splitServer(server, &p.host, &p.port);
    p.database = entry.DBName2.trimmed();
    p.user = entry.UserID;
    // An empty login name means the operating-system account (the server's own authentication).
    if (!p.user.isEmpty())
        p.password = serverPassword(entry.UserID, entry.UserPass);
    *params = p;
    return true;
}

bool probe(const ConnectionParams& params, QString* error) {
    struct Outcome {
        bool opened = false;
        QString error;
    };
    const auto outcome = std::make_shared<Outcome>();
    // The lambda holds its own copy of params and shares outcome. The connection is a local, so it
    // is opened and destroyed on the worker thread.
    std::unique_ptr<QThread> worker(QThread::create([params, outcome] {
        try {
            Connection c;
            c.open(params);
            outcome->opened = true;
        } catch (const std::exception& e) {
            const auto* db = dynamic_cast<const DbError*>(&e);
            outcome->error = db ? db->text() : QString::fromLocal8Bit(e.what());
        }
    }));
    if (QAbstractEventDispatcher::instance()) {
        QEventLoop wait;
        // Connected before the start, so a worker that finishes at once still ends the loop.
        QObject::connect(worker.get(), &QThread::finished, &wait, &QEventLoop::quit);
        worker->start();
        wait.exec(QEventLoop::ExcludeUserInputEvents);
    } else {
        worker->start();
    }
    // Also covers a caller without an event dispatcher, which simply blocks here. Once it returns,
    // outcome can be read without a lock.
    worker->wait();
    if (error)
        *error = outcome->error;
    return outcome->opened;
}

bool connect(Connection& target, const AccountSetEntry& entry, QString* message) {
    message->clear();
    // The login state is set before anything is tried, so it names the new set even when
    // connecting fails.
    AccountSetName = entry.MC;
    AccountSetType = entry.ZTType;
    DBType = entry.DBType == 0 ? 0 : 1;
    target.close();
    ConnectionParams p;
    if (!connectionParams(entry, &p, message))
        return false;
    DBFileName = p.dbType == 0 ? p.fileName : p.database;
    QString error;
    if (!probe(p, &error)) {
        bool repaired = false;
        // The server names a missing database in quotes, in any language.
        if (p.dbType == 1 && repairMissingServerSet &&
            error.contains(QLatin1Char('"') + p.database + QLatin1Char('"'))) {
            try {
                // The second probe replaces error, so the message gives the latest reason; if the
                // repair itself throws, the first reason stands.
                repaired = repairMissingServerSet(p) && probe(p, &error);
            } catch (const DbError&) {
            }
        }
        if (!repaired) {
            *message = QStringLiteral("数据库连接失败！原因：") + error;
            return false;
        }
    }
    try {
        target.open(p);
    } catch (const DbError& e) {
        *message = QStringLiteral("数据库连接失败！原因：") + e.text();
        return false;
    }
    return true;
}

} // namespace AccountSetConnect
