#include "maintenance/AccountSetBackup.h"

#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/accountsets/AccountSetCheck.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryFile>
#include <QThread>
#include <QUrl>

#include <algorithm>
#include <atomic>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

namespace {

const QByteArray kEmbeddedMagic("SQLite format 3\0", 16);
const QByteArray kDumpMagic("PGDMP");

QByteArray fileStart(const QString& path, int size) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.read(size);
}

// Writes path's data to the disk; the reason when that failed ("" when it worked). A backup
// whose data did not reach the disk must not pass as complete.
QString syncPath(const QString& path, bool directory) {
    const int fd = ::open(QFile::encodeName(path).constData(),
                          directory ? (O_RDONLY | O_DIRECTORY) : O_RDONLY);
    if (fd < 0)
        return QString::fromLocal8Bit(strerror(errno));
    const QString reason = ::fsync(fd) == 0 ? QString() : QString::fromLocal8Bit(strerror(errno));
    ::close(fd);
    return reason;
}

void requireWritten(const QString& reason, const QString& file) {
    if (!reason.isEmpty())
        throw DbError(QStringLiteral("无法写入备份文件%1：%2").arg(file, reason));
}

// The partial file a backup writes beside its target; a name no backup listing shows.
QString partialName(const QString& file) {
    const QFileInfo info(file);
    return info.absolutePath() + QStringLiteral("/.") + info.fileName() +
           QStringLiteral(".partial");
}

// Makes the checked partial file the backup: synced (unless the caller did), then renamed over
// the old one.
void publish(const QString& partial, const QString& file, bool synced = false) {
    if (!synced)
        requireWritten(syncPath(partial, false), file);
    if (::rename(QFile::encodeName(partial).constData(), QFile::encodeName(file).constData()) !=
        0) {
        const QString reason = QString::fromLocal8Bit(strerror(errno));
        QFile::remove(partial);
        requireWritten(reason, file);
    }
    requireWritten(syncPath(QFileInfo(file).absolutePath(), true), file);
}

// ---- embedded engine ------------------------------------------------------------------------

class Handle {
public:
    Handle(const QString& path, int flags) {
        const int rc = sqlite3_open_v2(path.toUtf8().constData(), &db_, flags, nullptr);
        if (rc != SQLITE_OK)
            fail();
        sqlite3_busy_timeout(db_, 15000);
    }
    ~Handle() { sqlite3_close_v2(db_); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    sqlite3* get() const { return db_; }
    [[noreturn]] void fail() const {
        throw DbError(db_ ? QString::fromUtf8(sqlite3_errmsg(db_))
                          : QStringLiteral("out of memory"));
    }
    void exec(const char* sql) const {
        if (sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) != SQLITE_OK)
            fail();
    }
    // The first column of the first row ("" without a row).
    QString text(const char* sql) const {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db_, sql, -1, &st, nullptr) != SQLITE_OK)
            fail();
        QString out;
        const int rc = sqlite3_step(st);
        if (rc == SQLITE_ROW) {
            const auto* t = sqlite3_column_text(st, 0);
            out = t ? QString::fromUtf8(reinterpret_cast<const char*>(t)) : QString();
        }
        sqlite3_finalize(st);
        if (rc != SQLITE_ROW && rc != SQLITE_DONE)
            fail();
        return out;
    }

private:
    sqlite3* db_ = nullptr;
};

// Copies every page of from into to: one read transaction on from, one write transaction on
// to. With beforeCommit the pages go in chunks within that transaction, and the last chunk,
// whose step commits, only after beforeCommit returned; when it throws, the transaction is
// rolled back and to is left as it was.
void copyDatabase(const Handle& from, const Handle& to,
                  const std::function<void()>& beforeCommit = {}) {
    sqlite3_backup* b = sqlite3_backup_init(to.get(), "main", from.get(), "main");
    if (!b)
        to.fail();
    int rc = SQLITE_OK;
    if (beforeCommit) {
        constexpr int kChunk = 4096;
        int remaining = from.text("PRAGMA page_count").toInt();
        while (rc == SQLITE_OK && remaining > kChunk) {
            rc = sqlite3_backup_step(b, kChunk);
            remaining = sqlite3_backup_remaining(b);
        }
        if (rc == SQLITE_OK) {
            try {
                beforeCommit();
            } catch (...) {
                sqlite3_backup_finish(b);
                throw;
            }
        }
    }
    if (rc == SQLITE_OK)
        rc = sqlite3_backup_step(b, -1);
    sqlite3_backup_finish(b);
    if (rc != SQLITE_DONE) {
        if (sqlite3_errcode(to.get()) != SQLITE_OK)
            to.fail();
        throw DbError(QString::fromUtf8(sqlite3_errstr(rc)));
    }
}

// A backup the engine just wrote from a consistent set only needs its pages and trees checked
// (quick_check, linear); a file chosen for a restore comes from anywhere and is checked whole,
// indexes against their tables too.
void requirePagesIntact(const Handle& db, const QString& file) {
    db.exec("PRAGMA mmap_size=1073741824");
    const QString result = db.text("PRAGMA quick_check");
    if (result != QLatin1String("ok"))
        throw DbError(QStringLiteral("文件%1已损坏（%2）").arg(file, result));
}

// The whole check, spread over the processors: the pages and trees of the file once
// (quick_check), and each table with its indexes (integrity_check of the table) on its own
// read-only handle. Together they check what one integrity_check does, which on a big set takes
// many times longer on one processor.
void requireWholeIntact(const Handle& db, const QString& uri, const QString& file) {
    QStringList jobs{QString()};
    {
        sqlite3_stmt* st = nullptr;
        if (sqlite3_prepare_v2(db.get(), "select name from sqlite_schema where type='table'", -1,
                               &st, nullptr) != SQLITE_OK)
            db.fail();
        while (sqlite3_step(st) == SQLITE_ROW)
            jobs << QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)));
        sqlite3_finalize(st);
    }
    std::atomic<int> next{0};
    std::mutex lock;
    QString failure;
    auto work = [&] {
        try {
            const Handle own(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI | SQLITE_OPEN_NOMUTEX);
            own.exec("PRAGMA mmap_size=1073741824");
            for (int i = next++; i < jobs.size(); i = next++) {
                {
                    const std::lock_guard<std::mutex> guard(lock);
                    if (!failure.isEmpty())
                        return;
                }
                // The table's name comes from the file: it enters as a quoted literal.
                const QByteArray sql =
                    jobs[i].isEmpty()
                        ? QByteArray("PRAGMA quick_check")
                        : ("PRAGMA integrity_check(" + sqlQuote(jobs[i]) + QLatin1Char(')'))
                              .toUtf8();
                const QString result = own.text(sql.constData());
                if (result != QLatin1String("ok")) {
                    const std::lock_guard<std::mutex> guard(lock);
                    if (failure.isEmpty())
                        failure = result;
                    return;
                }
            }
        } catch (const DbError& e) {
            const std::lock_guard<std::mutex> guard(lock);
            if (failure.isEmpty())
                failure = e.text();
        }
    };
    const int count = std::clamp(QThread::idealThreadCount(), 1, std::min(8, int(jobs.size())));
    std::vector<std::thread> threads;
    for (int t = 1; t < count; ++t)
        threads.emplace_back(work);
    work();
    for (std::thread& t : threads)
        t.join();
    if (!failure.isEmpty())
        throw DbError(QStringLiteral("文件%1已损坏（%2）").arg(file, failure));
}

// A database file opened for reading only, whatever its journal mode, without any lock.
QString immutableUri(const QString& file) {
    return QUrl::fromLocalFile(QFileInfo(file).absoluteFilePath()).toString(QUrl::FullyEncoded) +
           QStringLiteral("?immutable=1");
}

void refuseVersion(const QString& version, const QString& file) {
    if (version.contains(QLatin1String("Ver")) && TFormDM::SoftVersion() < version)
        throw DbError(QStringLiteral("备份文件%1的版本（%2）高于本程序的版本（%3），不能恢复")
                          .arg(file, version, TFormDM::SoftVersion()));
}

void upgradeWhenOlder(Connection& conn) {
    if (!DatabaseUpgrade::versionBelow(DatabaseUpgrade::readVersion(conn), TFormDM::SoftVersion()))
        return;
    DatabaseUpgrade upgrade(conn, nullptr);
    if (!upgrade.run(DatabaseUpgrade::loadScript(conn.dialect())))
        throw DbError(QStringLiteral("数据库升级失败：") + upgrade.failureText(5));
}

// ---- server tools ---------------------------------------------------------------------------

QString passLine(const ConnectionParams& p) {
    auto esc = [](QString s) {
        s.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
        s.replace(QLatin1Char(':'), QStringLiteral("\\:"));
        return s;
    };
    return QStringLiteral("%1:%2:*:%3:%4\n")
        .arg(esc(p.host), QString::number(p.port), esc(p.user), esc(p.password));
}

// Runs a tool of the server's client with the password in an owner-only file of its own.
// Returns its standard output; throws DbError with its error text when it fails.
QByteArray runTool(const QString& tool, const QStringList& args, const ConnectionParams& params,
                   int timeoutSeconds) {
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty())
        throw DbError(QStringLiteral("找不到数据库工具%1，请安装数据库客户端程序").arg(tool));
    QTemporaryFile pass(QDir::tempPath() + QStringLiteral("/optical-pass-XXXXXX"));
    if (!pass.open())
        throw DbError(QStringLiteral("无法建立临时文件：") + pass.errorString());
    pass.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    pass.write(passLine(params).toUtf8());
    pass.flush();

    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("PGPASSWORD"));
    env.insert(QStringLiteral("PGPASSFILE"), pass.fileName());
    env.insert(QStringLiteral("PGCONNECT_TIMEOUT"),
               QString::number(params.timeoutSeconds < 1 ? 15 : params.timeoutSeconds));
    process.setProcessEnvironment(env);
    QStringList all{QStringLiteral("-h"),           params.host,          QStringLiteral("-p"),
                    QString::number(params.port),   QStringLiteral("-U"), params.user,
                    QStringLiteral("--no-password")};
    all += args;
    process.start(program, all);
    if (!process.waitForStarted(30000))
        throw DbError(QStringLiteral("无法运行%1：%2").arg(tool, process.errorString()));
    if (!process.waitForFinished(timeoutSeconds * 1000)) {
        process.kill();
        process.waitForFinished(5000);
        throw DbError(QStringLiteral("%1在%2秒内没有完成").arg(tool).arg(timeoutSeconds));
    }
    const QByteArray out = process.readAllStandardOutput();
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        const QString err = QString::fromUtf8(process.readAllStandardError()).trimmed();
        throw DbError(
            QStringLiteral("%1失败：%2").arg(tool, err.isEmpty() ? process.errorString() : err));
    }
    return out;
}

ConnectionParams onDatabase(ConnectionParams p, const QString& database) {
    p.database = database;
    return p;
}

bool databaseExists(Connection& conn, const QString& name) {
    return conn.scalar(QStringLiteral("select 1 from pg_database where datname=?"), {name})
        .isValid();
}

// Only a restore uses these databases: sessions a killed restore left on them are ended.
void dropDatabase(Connection& conn, const QString& name) {
    conn.exec(QStringLiteral("drop database if exists ") + sqlQuoteIdentifier(name) +
              QStringLiteral(" with (force)"));
}

} // namespace

// ---- the interface --------------------------------------------------------------------------

std::unique_ptr<AccountSetBackup> AccountSetBackup::create(Connection& conn) {
    if (conn.dbType() == Dialect::Server)
        return std::make_unique<ServerBackup>(conn);
    return std::make_unique<EmbeddedBackup>(conn);
}

bool AccountSetBackup::looksLikeBackup(const QString& file) {
    const QByteArray start = fileStart(file, 16);
    return start.startsWith(kEmbeddedMagic) || start.startsWith(kDumpMagic);
}

// ---- embedded -------------------------------------------------------------------------------

void EmbeddedBackup::backup(const QString& file) {
    const QString partial = partialName(file);
    QFile::remove(partial);
    try {
        {
            const Handle from(conn_.params().fileName, SQLITE_OPEN_READONLY);
            const Handle to(partial, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            // The partial file is synced once at the end and thrown away on any failure: no
            // sync or journal of its own is needed on the way.
            to.exec("PRAGMA synchronous=OFF");
            to.exec("PRAGMA journal_mode=OFF");
            to.exec("PRAGMA mmap_size=1073741824");
            from.exec("PRAGMA mmap_size=1073741824");
            copyDatabase(from, to);
            // One self-contained file: no log beside it.
            to.exec("PRAGMA journal_mode=DELETE");
            // The pages go to the disk while the check reads them from memory.
            QString syncFailure;
            std::thread sync([&] { syncFailure = syncPath(partial, false); });
            try {
                requirePagesIntact(to, file);
            } catch (...) {
                sync.join();
                throw;
            }
            sync.join();
            requireWritten(syncFailure, file);
        }
        publish(partial, file, true);
    } catch (...) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        throw;
    }
}

namespace {

// The quick part of a restore file's check: a database of this program's account sets in a
// version it can open. Returns the file's immutable address.
QString requireAccountSetFile(const QString& file) {
    const QString problem = AccountSetCheck::fileProblem(file);
    if (!problem.isEmpty())
        throw DbError(QStringLiteral("文件%1%2").arg(file, problem));
    if (!QFileInfo::exists(file))
        throw DbError(QStringLiteral("备件文件[%1]不存在！").arg(file));
    const QString uri = immutableUri(file);
    const Handle src(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    QString tables, version;
    int rows = 0;
    try {
        tables = src.text("select count(*) from sqlite_master where type='table' and "
                          "lower(name)='gg_xtbl'");
        if (tables == QLatin1String("1")) {
            rows = src.text("select count(*) from GG_XTBL").toInt();
            version = src.text("select SoftVersion from GG_XTBL");
        }
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("文件%1已损坏（%2）").arg(file, e.text()));
    }
    if (tables != QLatin1String("1") || rows < 1)
        throw DbError(QStringLiteral("文件%1不是本程序的帐套备份").arg(file));
    refuseVersion(version, file);
    return uri;
}

void requireWholeIntact(const QString& uri, const QString& file) {
    const Handle src(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
    requireWholeIntact(src, uri, file);
}

} // namespace

void EmbeddedBackup::checkRestoreFile(const QString& file) {
    requireWholeIntact(requireAccountSetFile(file), file);
}

void EmbeddedBackup::restore(const QString& file) {
    const QString uri = requireAccountSetFile(file);
    // The whole check runs beside the copy, whose commit waits for it: the set only ever
    // takes a file that passed it.
    std::exception_ptr checkFailure;
    std::thread check([&] {
        try {
            requireWholeIntact(uri, file);
        } catch (...) {
            checkFailure = std::current_exception();
        }
    });
    const auto checked = [&] {
        if (check.joinable())
            check.join();
        if (checkFailure)
            std::rethrow_exception(checkFailure);
    };
    const ConnectionParams params = conn_.params();
    conn_.close();
    try {
        const Handle src(uri, SQLITE_OPEN_READONLY | SQLITE_OPEN_URI);
        const Handle live(params.fileName, SQLITE_OPEN_READWRITE);
        // The set keeps its own journal mode; the copy is one write transaction on it.
        copyDatabase(src, live, checked);
    } catch (...) {
        if (check.joinable())
            check.join();
        conn_.open(params);
        throw;
    }
    conn_.open(params);
    upgradeWhenOlder(conn_);
}

// ---- server ---------------------------------------------------------------------------------

QString ServerBackup::restoringName(const QString& database) {
    return database + QStringLiteral("__restoring");
}

QString ServerBackup::asideName(const QString& database) {
    return database + QStringLiteral("__previous");
}

void ServerBackup::backup(const QString& file) {
    const QString partial = partialName(file);
    QFile::remove(partial);
    const ConnectionParams params = conn_.params();
    try {
        runTool(QStringLiteral("pg_dump"),
                {QStringLiteral("-Fc"), QStringLiteral("-d"), params.database, QStringLiteral("-f"),
                 partial},
                params, toolTimeout());
        // The tool reads its own table of contents back: a cut file is refused here.
        runTool(QStringLiteral("pg_restore"), {QStringLiteral("-l"), partial}, params,
                toolTimeout());
        if (!fileStart(partial, 5).startsWith(kDumpMagic))
            throw DbError(QStringLiteral("备份文件%1不完整").arg(file));
        publish(partial, file);
    } catch (...) {
        QFile::remove(partial);
        throw;
    }
}

void ServerBackup::checkRestoreFile(const QString& file) {
    if (!QFileInfo::exists(file))
        throw DbError(QStringLiteral("备件文件[%1]不存在！").arg(file));
    if (!fileStart(file, 5).startsWith(kDumpMagic))
        throw DbError(QStringLiteral("文件%1不是本程序的帐套备份").arg(file));
    const QByteArray list = runTool(QStringLiteral("pg_restore"), {QStringLiteral("-l"), file},
                                    conn_.params(), toolTimeout());
    if (!QString::fromUtf8(list).contains(QRegularExpression(
            QStringLiteral("TABLE \\S+ gg_xtbl "), QRegularExpression::CaseInsensitiveOption)))
        throw DbError(QStringLiteral("文件%1不是本程序的帐套备份").arg(file));
}

void ServerBackup::restore(const QString& file) {
    checkRestoreFile(file);
    const ConnectionParams params = conn_.params();
    const QString name = params.database;
    const QString restoring = restoringName(name);
    const QString aside = asideName(name);
    const int others = otherSessions(conn_);
    if (others > 0)
        throw DbError(QStringLiteral("当前帐套还有其他用户在使用，不能执行数据恢复！"));
    const QString encoding =
        conn_
            .scalar(QStringLiteral("select pg_encoding_to_char(encoding) from pg_database where "
                                   "datname=current_database()"))
            .toString();
    // A copy left by a restore cut short is dropped first; an earlier aside set too, as the set
    // is here under its name.
    dropDatabase(conn_, restoring);
    dropDatabase(conn_, aside);
    conn_.exec(QStringLiteral("create database ") + sqlQuoteIdentifier(restoring) +
               QStringLiteral(" template template0 encoding ") + sqlQuote(encoding));
    auto dropRestoring = [&] {
        if (!conn_.isOpen())
            conn_.open(params);
        try {
            dropDatabase(conn_, restoring);
        } catch (const DbError&) {
        }
    };
    try {
        runTool(QStringLiteral("pg_restore"),
                {QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                 QStringLiteral("--exit-on-error"), QStringLiteral("--single-transaction"),
                 QStringLiteral("-d"), restoring, file},
                params, toolTimeout());
        Connection fresh;
        fresh.open(onDatabase(params, restoring));
        QString reason;
        if (!AccountSetCheck::isComplete(fresh, &reason))
            throw DbError(reason);
        refuseVersion(DatabaseUpgrade::readVersion(fresh), file);
        upgradeWhenOlder(fresh);
        fresh.close();

        // The swap: the old set aside, the restored one under the name. Each rename is run from
        // a database it does not rename.
        conn_.close();
        Connection side;
        side.open(onDatabase(params, restoring));
        side.exec(QStringLiteral("alter database ") + sqlQuoteIdentifier(name) +
                  QStringLiteral(" rename to ") + sqlQuoteIdentifier(aside));
        side.close();
        side.open(onDatabase(params, aside));
        try {
            side.exec(QStringLiteral("alter database ") + sqlQuoteIdentifier(restoring) +
                      QStringLiteral(" rename to ") + sqlQuoteIdentifier(name));
        } catch (const DbError&) {
            side.close();
            side.open(onDatabase(params, restoring));
            side.exec(QStringLiteral("alter database ") + sqlQuoteIdentifier(aside) +
                      QStringLiteral(" rename to ") + sqlQuoteIdentifier(name));
            side.close();
            throw;
        }
        side.close();
    } catch (...) {
        dropRestoring();
        throw;
    }
    conn_.open(params);
    try {
        dropDatabase(conn_, aside);
    } catch (const DbError&) {
    }
}

int ServerBackup::otherSessions(Connection& conn) {
    // Only clients count: the server's own workers (autovacuum) come and go on their own.
    return conn
        .scalar(QStringLiteral("select count(*) from pg_stat_activity where "
                               "datname=current_database() and pid<>pg_backend_pid() and "
                               "backend_type='client backend'"))
        .toInt();
}

bool ServerBackup::recoverInterruptedRestore(const ConnectionParams& params) {
    const QString aside = asideName(params.database);
    const QString restoring = restoringName(params.database);
    // The server finishes a statement of a killed client on its own: the restore's last rename
    // can land while this runs, so every round looks at the names afresh.
    for (int attempt = 0;; ++attempt) {
        Connection probe;
        try {
            probe.open(params);
            return false;
        } catch (const DbError&) {
        }
        try {
            probe.open(onDatabase(params, aside));
        } catch (const DbError&) {
            return false;
        }
        if (databaseExists(probe, params.database))
            return false;
        // Renaming needs a database other than the one renamed.
        probe.close();
        try {
            probe.open(onDatabase(params, restoring));
            // Sessions of the restore that was cut short may linger on the aside set.
            probe.exec(QStringLiteral("select pg_terminate_backend(pid) from pg_stat_activity "
                                      "where datname=? and pid<>pg_backend_pid()"),
                       {aside});
            probe.exec(QStringLiteral("alter database ") + sqlQuoteIdentifier(aside) +
                       QStringLiteral(" rename to ") + sqlQuoteIdentifier(params.database));
            return true;
        } catch (const DbError&) {
            if (attempt == 50)
                throw;
        }
        QThread::msleep(100);
    }
}
