/*
 * Builds account-set databases, as an embedded file or on the server, and compacts them.
 * createAccountSet runs the whole chain: read the seeds, clear the way for the new database,
 * create it under a temporary name, add tables and rows, rename it and reconnect under the final
 * name. A step that fails or is declined returns false, so the && chains stop there. The steps
 * share target_, which is closed and reopened along the way, while registry_ supplies the
 * dictionary.
 */
#include "shell/accountsets/AccountSetCreator.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/RowFile.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"
#include "shell/accountsets/AccountSetCheck.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/business/MD5Text.h"
#include "shell/datamodule/DMForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace {

const QString& kCaption = PromptCaption::kTip;
const QString kMaintenanceDatabase = QStringLiteral("postgres");

// An embedded database file with the journal files beside it.
void removeEmbeddedFile(const QString& path) {
    // The empty suffix stands for the database file itself. It goes last, so an interruption
    // cannot leave journals behind without their database.
    for (const char* suffix : {"-wal", "-shm", ""})
        QFile::remove(path + QLatin1String(suffix));
}

} // namespace

AccountSetCreator::AccountSetCreator(Connection& registry, Connection& target)
    : registry_(registry), target_(target) {
    // Without a loaded Default.ini the count keeps its initial 0.
    if (IniDefault)
        cmMax_ = IniDefault->readInteger(QStringLiteral("Public"), QStringLiteral("CM_MAX"), 0);
    seedFolder_ = QDir(ProgramFolder::resourcesPath()).filePath(QStringLiteral("ShareDATA"));
}

int AccountSetCreator::message(const QString& text, int flags) {
    if (silent_) {
        lastError_ = text;
        // A silent run answers as if the default button were pressed: ask passes DEFBUTTON2 and so
        // gets No, while a plain warning gets OK.
        return (flags & MB::DEFBUTTON2) ? ID::NO : ID::OK;
    }
    return Prompt::instance().message(owner_, text, kCaption, flags);
}

bool AccountSetCreator::ask(const QString& text) {
    return message(text, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void AccountSetCreator::warn(const QString& text) {
    message(text, MB::OK | MB::ICONWARNING);
}

bool AccountSetCreator::isAdministratorLogin(const QString& login) {
    // Surrounding blanks and letter case do not matter, so " SA " is accepted, but "sa2" is not.
    const QString l = login.trimmed().toLower();
    return l == QLatin1String("sa") || l == QLatin1String("postgres");
}

// One statement inside a savepoint, so a failure leaves the surrounding transaction usable on
// both engines.
bool AccountSetCreator::execGuarded(const QString& sql, QString* error) {
    // This statement is outside the try, so its failure reaches the caller as DbError. CreateTable
    // and writeSeeds call this between begin and commit, which PostgreSQL requires for a
    // savepoint.
    target_.exec(QStringLiteral("SAVEPOINT account_set_step"));
    try {
        target_.exec(sql);
        target_.exec(QStringLiteral("RELEASE SAVEPOINT account_set_step"));
        return true;
    } catch (const DbError& e) {
        if (error)
            *error = e.text();
        target_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT account_set_step"));
        // Rolling back to a savepoint undoes the work but keeps the savepoint itself, so it must
        // be released too, or one would pile up for each failed statement.
        target_.exec(QStringLiteral("RELEASE SAVEPOINT account_set_step"));
        return false;
    }
}

QString AccountSetCreator::GetSQL(const QString& tableName) {
    const DataDictionary d =
        DataDictionary::readFrom(registry_, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
    const DictionaryTable* t = d.table(tableName);
    if (!t)
        throw DbError(QStringLiteral("数据字典中没有表%1").arg(tableName));
    return AccountSetSchema::GetSQL(*t, target_.dialect());
}

bool AccountSetCreator::CreateTable() {
    DataDictionary d;
    try {
        // The last argument limits the dictionary to the tables in use; GetSQL leaves it out and
        // can therefore describe any table of the dictionary.
        d = DataDictionary::readFrom(registry_, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"),
                                     true);
    } catch (const DbError& e) {
        warn(QStringLiteral("创建系统表失败！原因：") + e.text());
        return false;
    }
    const Dialect& dialect = target_.dialect();
    // One transaction for speed; each step has its own savepoint, and what was built stays
    // when the user stops.
    target_.begin();
    bool ok = true;
    try {
        for (const DictionaryTable& t : d.tables) {
            QString error;
            bool created = false;
            try {
                const QString sql = AccountSetSchema::GetSQL(t, dialect);
                // A failed drop is not reported by itself. If the old table is still there, the
                // create that follows fails and its error goes into the question.
                execGuarded(QStringLiteral("Drop Table if exists ") + t.TableName, nullptr);
                created = execGuarded(sql, &error);
            } catch (const DbError& e) {
                // Reached when AccountSetSchema::GetSQL rejects the table definition, before any
                // SQL for it has run. Such a table gets the same question as one the database
                // refuses.
                error = e.text();
            }
            if (!created &&
                !ask(QStringLiteral("创建系统表") + t.TableName + QStringLiteral("失败！原因：") +
                     error + QStringLiteral("继续吗？"))) {
                ok = false;
                break;
            }
        }
        // Indexes and extra columns are added only when the loop reached its end. They pass no
        // error pointer, so a statement that fails here is skipped without a message.
        if (ok) {
            for (const QString& sql : AccountSetSchema::fixedIndexes())
                execGuarded(sql, nullptr);
            for (const QString& sql :
                 AccountSetSchema::dictionaryIndexes(DataDictionary::defaultFolder(), dialect, &d))
                execGuarded(sql, nullptr);
            for (const QString& sql : AccountSetSchema::extraColumnStatements(cmMax_))
                execGuarded(sql, nullptr);
        }
        // Also runs after the user stopped, with ok false, which keeps the tables built so far.
        // Only an error outside the guarded statements leads to the rollback below.
        target_.commit();
    } catch (const DbError& e) {
        target_.rollback();
        warn(QStringLiteral("创建系统表失败！原因：") + e.text());
        return false;
    }
    return ok;
}

bool AccountSetCreator::InputData(bool demo) {
    Seeds seeds;
    return readSeeds(demo, &seeds) && writeSeeds(seeds);
}

bool AccountSetCreator::readSeeds(bool demo, Seeds* seeds) {
    DataDictionary inUse;
    try {
        // Two readings serve two purposes: the tables in use decide which seed files are looked
        // for, while the full dictionary is what writeSeeds later copies into the new set.
        inUse = DataDictionary::readFrom(registry_, QStringLiteral("TB_ZB"),
                                         QStringLiteral("TB_MX"), true);
        seeds->all =
            DataDictionary::readFrom(registry_, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
    } catch (const DbError& e) {
        warn(QStringLiteral("导入失败！原因：") + e.text());
        return false;
    }
    const QDir folder(seedFolder_);
    for (const DictionaryTable& t : std::as_const(inUse.tables)) {
        if (AccountSetSchema::dictionaryCopyTables().contains(t.TableName, Qt::CaseInsensitive))
            continue;
        const bool master = AccountSetSchema::isMasterTable(t.TableName);
        QStringList files;
        // A normal set reads T.dat for an ordinary table T and nothing for a master table. A demo
        // set reads T.dat and then T.demo.dat for both kinds, so the demo rows are appended after
        // the basic ones.
        if (demo || !master)
            files << folder.filePath(t.TableName + QStringLiteral(".dat"));
        if (demo)
            files << folder.filePath(t.TableName + QStringLiteral(".demo.dat"));
        for (const QString& file : std::as_const(files)) {
            // Seed files are optional; a table without one simply starts with no seeded rows.
            if (!QFileInfo::exists(file))
                continue;
            try {
                seeds->files.append({t.TableName, RowFile::read(file)});
            } catch (const DbError& e) {
                // A broken seed file is a broken installation: no set is made from it.
                warn(QStringLiteral("导入") + t.TableName + QStringLiteral("失败！原因：") +
                     e.text());
                return false;
            }
        }
    }
    return true;
}

bool AccountSetCreator::writeSeeds(const Seeds& seeds) {
    target_.begin();
    try {
        // One name is enough, because readSeeds puts the files of a table next to each other:
        // after T.dat is refused, T.demo.dat is the next entry and is skipped.
        QString refused; // a table the user chose to go on without gets none of its rows
        for (const auto& [table, rows] : seeds.files) {
            if (table == refused)
                continue;
            // Each file has its own savepoint, so a refused row takes back all rows of that file
            // but none of the earlier files.
            target_.exec(QStringLiteral("SAVEPOINT account_set_seed"));
            try {
                rows.appendTo(target_, table);
                target_.exec(QStringLiteral("RELEASE SAVEPOINT account_set_seed"));
            } catch (const DbError& e) {
                target_.exec(QStringLiteral("ROLLBACK TO SAVEPOINT account_set_seed"));
                target_.exec(QStringLiteral("RELEASE SAVEPOINT account_set_seed"));
                if (!ask(QStringLiteral("导入") + table + QStringLiteral("失败！原因：") +
                         e.text() + QStringLiteral("。继续吗？"))) {
                    // Stopping keeps the rows already written. Within createAccountSet the false
                    // result then removes the whole temporary database anyway.
                    target_.commit();
                    return false;
                }
                refused = table;
            }
        }
        // A new set is at this program's schema; the seed leaves the version empty.
        if (target_.tableExists(QStringLiteral("GG_XTBL")))
            execGuarded(QStringLiteral("update GG_XTBL set SoftVersion=") +
                            sqlQuote(TFormDM::SoftVersion()) +
                            QStringLiteral(" where SoftVersion is null or SoftVersion=''"),
                        nullptr);
        // A set seeded with a walk-in customer sells to it by default, so the till's first sale
        // has a customer; a set without one keeps the option empty.
        if (target_.tableExists(QStringLiteral("GG_XTBL")) &&
            target_.tableExists(QStringLiteral("BM_WLDW")))
            execGuarded(QStringLiteral("update GG_XTBL set DEFAULT_KH=(select min(BM) from "
                                       "BM_WLDW where DWLX=4 and QY_FLAG=") +
                            sqlQuote(QStringLiteral("T")) +
                            QStringLiteral(") where DEFAULT_KH is null or DEFAULT_KH=''"),
                        nullptr);
        // readSeeds leaves these copy tables out, since their rows come from the registry's
        // dictionary. They are emptied first so that the copy replaces the old content. This part
        // has no savepoint: a failure rolls back the seed rows as well.
        for (const QString& copy : AccountSetSchema::dictionaryCopyTables())
            if (target_.tableExists(copy))
                target_.exec(QStringLiteral("delete from ") + copy);
        seeds.all.writeTo(target_, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
        target_.commit();
    } catch (const DbError& e) {
        target_.rollback();
        warn(QStringLiteral("导入GG_TB_ZB失败！原因：") + e.text());
        return false;
    }
    return true;
}

bool AccountSetCreator::openTarget(const ConnectionParams& params, const QString& failureText) {
    try {
        target_.open(params);
        return true;
    } catch (const DbError& e) {
        // Closes the connection after a failed open, so callers find the target closed, not half
        // set up.
        target_.close();
        warn(failureText + e.text());
        return false;
    }
}

bool AccountSetCreator::ConnectAccessDB(const AccountSetEntry& entry, bool open) {
    if (entry.DBName1.trimmed().isEmpty()) {
        warn(QStringLiteral("[数据库]没有填写！"));
        return false;
    }
    const QString path = AccountSetRegistry::completeAccessPath(entry.DBName1);
    // Must come before fileProblem, which reports nothing for a missing file; opening such a path
    // would create a new database there.
    if (!QFileInfo::exists(path)) {
        warn(QStringLiteral("数据库") + path + QStringLiteral("不存在！"));
        return false;
    }
    const QString problem = AccountSetCheck::fileProblem(path);
    if (!problem.isEmpty()) {
        warn(QStringLiteral("数据库链接失败！原因：文件") + path + problem + QStringLiteral("。"));
        return false;
    }
    target_.close();
    // With open false this is a check that also releases the target's hold on the file, which is
    // how compact uses it.
    if (!open)
        return true;
    ConnectionParams p = AccountSetRegistry::connectionParams(entry);
    return openTarget(p, QStringLiteral("数据库链接失败！原因："));
}

bool AccountSetCreator::CreateAccessDB(const AccountSetEntry& entry) {
    QString path;
    return replaceAccessFile(entry, &path) && createAccessFile(path);
}

bool AccountSetCreator::replaceAccessFile(const AccountSetEntry& entry, QString* path) {
    if (entry.DBName1.trimmed().isEmpty()) {
        warn(QStringLiteral("[数据库文件]没有填写！"));
        return false;
    }
    *path = AccountSetRegistry::completeAccessPath(entry.DBName1);
    if (!QFileInfo::exists(*path))
        return true;
    if (!ask(QStringLiteral("数据库") + *path + QStringLiteral("已存在，您确信要重新创建吗?")))
        return false;
    // The target may be connected to this very file, and an open file cannot be deleted on every
    // platform. The journals go first so that a new database of the same name cannot meet old
    // ones.
    target_.close();
    QFile::remove(*path + QStringLiteral("-wal"));
    QFile::remove(*path + QStringLiteral("-shm"));
    if (!QFile::remove(*path)) {
        warn(QStringLiteral("创建数据库失败！原因：") + QStringLiteral("无法删除") + *path);
        return false;
    }
    return true;
}

bool AccountSetCreator::createAccessFile(const QString& path) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    target_.close();
    // Also clears journals whose main file is already gone, which replaceAccessFile does not look
    // for.
    removeEmbeddedFile(path); // a leftover of a creation cut short
    // Opening an SQLite file creates it; the connection is closed again like after ADOX.
    ConnectionParams p;
    p.dbType = 0;
    p.fileName = path;
    if (!openTarget(p, QStringLiteral("创建数据库失败！原因：")))
        return false;
    try {
        // SQLite leaves a newly opened file at 0 bytes until something is written. This write
        // gives it a header; without it fileProblem would call the file empty when ConnectAccessDB
        // opens it next.
        target_.exec(QStringLiteral("PRAGMA user_version=1"));
    } catch (const DbError& e) {
        target_.close();
        warn(QStringLiteral("创建数据库失败！原因：") + e.text());
        return false;
    }
    target_.close();
    // The file carries no password of its own: only its owner may read it.
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    return true;
}

bool AccountSetCreator::moveAccessFile(const QString& from, const QString& to) {
    // Closing first lets SQLite fold its journal into the main file, as only that file is renamed.
    // QFile::rename does not overwrite, so the final name must be free, which replaceAccessFile
    // has seen to.
    target_.close();
    if (QFile::rename(from, to))
        return true;
    warn(QStringLiteral("创建数据库失败！原因：无法把") + from + QStringLiteral("改名为") + to);
    return false;
}

ConnectionParams AccountSetCreator::serverParams(const AccountSetEntry& entry, int mode) const {
    AccountSetEntry e = entry;
    e.DBType = 1;
    ConnectionParams p = AccountSetRegistry::connectionParams(e);
    // Mode 0 goes to the maintenance database because PostgreSQL cannot drop or rename the
    // database a session is connected to. Modes 1 and 2 give the same parameters and differ only
    // in the login check of ConnectSQLServerDB.
    if (mode == 0)
        p.database = kMaintenanceDatabase;
    // A login containing "MD5" in any letter case sends MD5Text of the stored password.
    // Administrator logins never match, so in this class it matters for mode 2 only.
    if (e.UserID.toUpper().contains(QLatin1String("MD5")))
        p.password = MD5Text(e.UserPass);
    return p;
}

bool AccountSetCreator::ConnectSQLServerDB(const AccountSetEntry& entry, int mode) {
    // Later tests overwrite earlier ones, so one message names one field: with all three empty,
    // the server is reported.
    QString missing;
    if (entry.DBName2.trimmed().isEmpty())
        missing = QStringLiteral("数据库");
    if (entry.UserID.trimmed().isEmpty())
        missing = QStringLiteral("用户名");
    if (entry.ServerName.trimmed().isEmpty())
        missing = QStringLiteral("服务器");
    if (!missing.isEmpty()) {
        warn(QStringLiteral("[") + missing + QStringLiteral("]没有填写！"));
        return false;
    }
    if ((mode == 0 || mode == 1) && !isAdministratorLogin(entry.UserID)) {
        warn(QStringLiteral("[用户名]必须是[sa]！"));
        return false;
    }
    target_.close();
    return openTarget(serverParams(entry, mode), QStringLiteral("数据库连接失败！原因："));
}

bool AccountSetCreator::CreateSQLServerDB(const AccountSetEntry& entry) {
    return createServerDatabase(entry, entry.DBName2.trimmed());
}

bool AccountSetCreator::createServerDatabase(const AccountSetEntry& entry,
                                             const QString& buildName) {
    if (!ConnectSQLServerDB(entry, 0))
        return false;
    const QString name = entry.DBName2.trimmed();
    // The name becomes part of the create, drop and rename statements, where it cannot be bound as
    // a value, so it must be a plain identifier. Adding "_building" keeps it one.
    if (!isPlainIdentifier(name)) {
        target_.close();
        warn(QStringLiteral("[数据库]只能由字母、数字和下划线组成，且不能以数字开头！"));
        return false;
    }
    if (!ask(QStringLiteral("您确信要新建数据库吗?"))) {
        target_.close();
        return false;
    }
    const Dialect& dialect = target_.dialect();
    try {
        // A valid scalar means a row came back, that is, a database of this name exists.
        const bool exists = target_.scalar(dialect.databaseExists(), {name}).isValid();
        if (exists) {
            if (!ask(QStringLiteral("数据库") + name +
                     QStringLiteral("已存在，您确信要重新创建吗?"))) {
                target_.close();
                return false;
            }
            target_.exec(dialect.dropDatabase(name));
        }
        // Under a temporary name a leftover is dropped without a question, as it never was a
        // finished set. When both names are equal, the drop above has already dealt with it.
        if (buildName != name)
            target_.exec(dialect.dropDatabase(buildName));
        target_.exec(dialect.createDatabase(buildName));
    } catch (const DbError& e) {
        target_.close();
        warn(QStringLiteral("创建数据库失败！原因：") + e.text());
        return false;
    }
    target_.close();
    return true;
}

bool AccountSetCreator::renameServerDatabase(const AccountSetEntry& entry, const QString& from) {
    // PostgreSQL refuses to rename a database while sessions are connected to it, and the target
    // is still on the temporary one. The work is done on a separate connection, leaving the target
    // closed for the next connect.
    target_.close();
    try {
        Connection admin;
        admin.open(serverParams(entry, 0));
        admin.exec(admin.dialect().renameDatabase(from, entry.DBName2.trimmed()));
        return true;
    } catch (const DbError& e) {
        warn(QStringLiteral("创建数据库失败！原因：") + e.text());
        return false;
    }
}

void AccountSetCreator::dropServerDatabaseQuietly(const AccountSetEntry& entry,
                                                  const QString& name) {
    target_.close();
    try {
        Connection admin;
        admin.open(serverParams(entry, 0));
        admin.exec(admin.dialect().dropDatabase(name));
    } catch (const DbError&) {
        // Left for the next creation, which drops it first.
    }
}

bool AccountSetCreator::createAccountSet(const AccountSetEntry& entry, bool demo) {
    target_.close();
    if (entry.MC.trimmed().isEmpty()) {
        warn(QStringLiteral("[帐套名称]没有填写！"));
        return false;
    }
    Seeds seeds;
    // Reading the seeds comes before replaceAccessFile and createServerDatabase, which delete an
    // existing set once the user agrees. A broken seed file thus stops the chain while the old set
    // is still there.
    if (!readSeeds(demo, &seeds))
        return false;
    AccountSetEntry building = entry;
    bool ok = false;
    if (entry.DBType == 0) {
        QString path;
        if (!replaceAccessFile(entry, &path))
            return false;
        // For a file "shop.db" the set is built in "shop.db.building". ConnectAccessDB completes
        // DBName1 once more, so completeAccessPath must return this full path unchanged.
        building.DBName1 = path + QStringLiteral(".building");
        // The order matters: tables before rows, and the rename only when both are done. The last
        // call reopens the target, which moveAccessFile closed, under the entry's own name.
        ok = createAccessFile(building.DBName1) && ConnectAccessDB(building, true) &&
             CreateTable() && writeSeeds(seeds) && moveAccessFile(building.DBName1, path) &&
             ConnectAccessDB(entry, true);
        if (!ok) {
            target_.close();
            removeEmbeddedFile(building.DBName1);
        }
    } else {
        building.DBName2 = entry.DBName2.trimmed() + QStringLiteral("_building");
        // Takes the original entry, so the questions and the existence test concern the final
        // name, while the database created is, for example, "shop_building".
        if (!createServerDatabase(entry, building.DBName2))
            return false;
        ok = ConnectSQLServerDB(building, 1) && CreateTable() && writeSeeds(seeds) &&
             renameServerDatabase(entry, building.DBName2) && ConnectSQLServerDB(entry, 1);
        if (!ok)
            dropServerDatabaseQuietly(entry, building.DBName2);
    }
    if (ok)
        message((demo ? QStringLiteral("创建演示数据库") : QStringLiteral("创建正式数据库")) +
                    QStringLiteral("成功！"),
                MB::OK | MB::ICONINFORMATION);
    return ok;
}

bool AccountSetCreator::compact(const AccountSetEntry& entry) {
    if (entry.DBType == 0) {
        // Needed because the question below calls Prompt directly, with its own caption, and so
        // bypasses the silent handling in message.
        if (silent_)
            return false;
        if (Prompt::instance().message(owner_, QStringLiteral("您确信要压缩修复数据库吗？"),
                                       QStringLiteral("提示"),
                                       MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
            return false;
        if (!ConnectAccessDB(entry, false))
            return false;
        try {
            // Uses a connection of its own, since ConnectAccessDB has just closed the target. The
            // target stays closed afterwards, so a caller that needs it must open it again.
            Connection c;
            c.open(AccountSetRegistry::connectionParams(entry));
            c.exec(c.dialect().compact());
            c.close();
        } catch (const DbError& e) {
            warn(QStringLiteral("压缩修复数据库失败，原因：") + e.text());
            return false;
        }
        message(QStringLiteral("压缩修复数据库成功！"), MB::OK | MB::ICONINFORMATION);
        return true;
    }
    // Mode 1 requires an administrator login. From here on every exit closes the target, on
    // success too.
    if (!ConnectSQLServerDB(entry, 1))
        return false;
    if (!ask(QStringLiteral("您确信客户端已经全部退出了吗?"))) {
        target_.close();
        return false;
    }
    try {
        target_.exec(target_.dialect().compact());
    } catch (const DbError& e) {
        target_.close();
        warn(QStringLiteral("清除数据库日志失败！原因：") + e.text());
        return false;
    }
    target_.close();
    message(QStringLiteral("清除数据库日志成功！"), MB::OK | MB::ICONINFORMATION);
    return true;
}
