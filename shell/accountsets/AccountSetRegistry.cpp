/*
 * Keeps the list of account sets in a registry database and turns one entry into the parameters
 * for connecting to its own database. open comes first: it refuses a file that fileProblem objects
 * to, creates a missing one and calls ensure, which adds missing tables and fills an empty data
 * dictionary. The row routines then work on GG_ZT, with entryOf and bindsOf converting between a
 * row and an AccountSetEntry. No state is kept here besides constants, so each result depends on
 * the connection and arguments passed in. Changes that belong together share one TransactionScope
 * and end with its commit.
 */
#include "shell/accountsets/AccountSetRegistry.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetCheck.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlQuery>
#include <QSqlRecord>

namespace AccountSetRegistry {

namespace {

// "Default" is a keyword, so the column is always written quoted.
const char* kCreateZT =
    "create table GG_ZT(XH integer null,MC varchar(30) not null,RQ varchar(19) null,"
    "DBType integer null,DBName1 varchar(200) null,DBName2 varchar(200) null,"
    "ServerName varchar(50) null,UserID varchar(50) null,UserPass varchar(200) null,"
    "TimeOut integer null,\"Default\" integer null,ZTType integer null,Detail varchar(100) null,"
    "constraint GG_ZT_INDEX primary key(MC))";
const char* kCreateDL =
    "create table GG_DL(BM varchar(20) not null,MC varchar(60) null,DLMC varchar(60) null,"
    "MM varchar(200) null,JZMM varchar(1) null,constraint GG_DL_INDEX primary key(BM))";

// The order here must match the values in bindsOf and the 13 placeholders in add; a new column
// needs a change in all three, and in update and entryOf.
const char* kZTColumns = "XH,MC,RQ,DBType,DBName1,DBName2,ServerName,UserID,UserPass,TimeOut,"
                         "\"Default\",ZTType,Detail";

// Values in kZTColumns order, since they are bound by position. An invalid date is bound as an
// empty QVariant, so RQ becomes null instead of a made-up date.
QVariantList bindsOf(const AccountSetEntry& e) {
    return {e.XH,         e.MC,      e.RQ.isValid() ? QVariant(e.RQ) : QVariant(),
            e.DBType,     e.DBName1, e.DBName2,
            e.ServerName, e.UserID,  e.UserPass,
            e.TimeOut,    e.Default, e.ZTType,
            e.Detail};
}

// Reads the current row by column name, so "select *" may return the columns in whatever order the
// table has them. The query must already stand on a row.
AccountSetEntry entryOf(const QSqlQuery& q) {
    const QSqlRecord r = q.record();
    auto v = [&](const char* name) { return q.value(r.indexOf(QLatin1String(name))); };
    AccountSetEntry e;
    e.XH = v("XH").toInt();
    e.MC = v("MC").toString();
    // Cutting at 19 characters drops fractions of a second: "2024-03-05 10:20:30.123" is read as
    // 10:20:30.
    e.RQ =
        QDateTime::fromString(v("RQ").toString().left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // A text in another form falls back to its first ten characters, so a bare "2024-03-05"
    // becomes midnight of that day. A null column fails both attempts and leaves RQ invalid, which
    // bindsOf writes back as null.
    if (!e.RQ.isValid())
        e.RQ =
            QDateTime(QDate::fromString(v("RQ").toString().left(10), QStringLiteral("yyyy-MM-dd")),
                      QTime(0, 0));
    e.DBType = v("DBType").toInt();
    e.DBName1 = v("DBName1").toString();
    e.DBName2 = v("DBName2").toString();
    e.ServerName = v("ServerName").toString();
    e.UserID = v("UserID").toString();
    e.UserPass = v("UserPass").toString();
    e.TimeOut = v("TimeOut").toInt();
    e.Default = v("Default").toInt();
    e.ZTType = v("ZTType").toInt();
    e.Detail = v("Detail").toString();
    return e;
}

QString folderOr(const QString& folder) {
    return folder.isEmpty() ? DataDictionary::defaultFolder() : folder;
}

// A dictionary with a bad file is never stored in part: a table left out would be missing from
// every account set built from it.
void fillDictionary(Connection& registry, const QString& folder) {
    // loadFolder does not throw for a bad file but collects one reason per refused file. Joining
    // them here reports all of them at once, before anything is written.
    QStringList errors;
    const DataDictionary d = DataDictionary::loadFolder(folderOr(folder), &errors);
    if (!errors.isEmpty())
        throw DbError(errors.join(QLatin1Char('\n')));
    d.writeTo(registry, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
}

// Closes the gaps a removed row leaves: XH 1, 2, 4 becomes 1, 2, 3. The names are read completely
// before the first update, so the query is not walking rows whose sort key is being changed. MC is
// the primary key, so each update meets exactly one row.
void renumber(Connection& registry) {
    QList<QString> names;
    QSqlQuery q = registry.exec(QStringLiteral("select MC from GG_ZT order by XH"));
    while (q.next())
        names << q.value(0).toString();
    for (int i = 0; i < names.size(); ++i)
        registry.exec(QStringLiteral("update GG_ZT set XH=? where MC=?"), {i + 1, names.at(i)});
}

} // namespace

QString defaultPath() {
    return ProgramFolder::file(QStringLiteral("data/zt.mdb"));
}

void open(Connection& registry, const QString& path) {
    // Must be asked before registry.open, which makes the file; afterwards a new registry could
    // not be told from an old one, and the clean-up below relies on the difference.
    const bool created = !QFileInfo::exists(path);
    // Checked before opening: the engine would take an empty file for a new database.
    const QString problem = AccountSetCheck::fileProblem(path);
    if (!problem.isEmpty())
        throw DbError(QStringLiteral("帐套配置文件") + path + problem + QStringLiteral("。"));
    QDir().mkpath(QFileInfo(path).absolutePath());
    ConnectionParams p;
    p.dbType = 0;
    p.fileName = path;
    registry.open(p);
    if (created) // it holds server logins: only its owner may read it
        QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    try {
        ensure(registry);
    } catch (const DbError&) {
        // A registry this call made and could not fill goes again, so the next start retries.
        registry.close();
        // SQLite may keep "-wal" and "-shm" files beside the database, so they go with it. A
        // registry that existed before this call stays on disk whatever ensure reports.
        if (created)
            for (const char* suffix : {"", "-wal", "-shm"})
                QFile::remove(path + QLatin1String(suffix));
        throw;
    }
}

void ensure(Connection& registry, const QString& dictionaryFolder) {
    TransactionScope tx(registry);
    if (!registry.tableExists(QStringLiteral("GG_ZT")))
        registry.exec(QString::fromLatin1(kCreateZT));
    if (!registry.tableExists(QStringLiteral("GG_DL")))
        registry.exec(QString::fromLatin1(kCreateDL));
    const Dialect& dialect = registry.dialect();
    // The two dictionary tables are described as DictionaryTable values and built by GetSQL like
    // the tables of an account set, so their column types follow the connection's dialect.
    if (!registry.tableExists(QStringLiteral("TB_ZB")))
        registry.exec(AccountSetSchema::GetSQL(DataDictionary::registryTablesTable(), dialect));
    if (!registry.tableExists(QStringLiteral("TB_MX")))
        registry.exec(AccountSetSchema::GetSQL(DataDictionary::registryColumnsTable(), dialect));
    // Both tables must be empty before filling, because writeTo only inserts: rows already present
    // would collide with the primary keys. A dictionary that is already stored is therefore left
    // alone here, and reloadDictionary is the way to replace it.
    if (registry.scalar(QStringLiteral("select count(*) from TB_ZB")).toInt() == 0 &&
        registry.scalar(QStringLiteral("select count(*) from TB_MX")).toInt() == 0)
        fillDictionary(registry, dictionaryFolder);
    tx.commit();
}

// The old rows have to go before fillDictionary inserts the new ones under the same keys. If a
// file is refused, the exception leaves before commit, so the deletes are not committed either.
void reloadDictionary(Connection& registry, const QString& dictionaryFolder) {
    TransactionScope tx(registry);
    registry.exec(QStringLiteral("delete from TB_MX"));
    registry.exec(QStringLiteral("delete from TB_ZB"));
    fillDictionary(registry, dictionaryFolder);
    tx.commit();
}

QList<AccountSetEntry> list(Connection& registry) {
    QList<AccountSetEntry> out;
    QSqlQuery q = registry.exec(QStringLiteral("select * from GG_ZT order by XH"));
    while (q.next())
        out << entryOf(q);
    return out;
}

// MC is the primary key, so there is at most one match; an unknown name gives nullopt, not an
// error.
std::optional<AccountSetEntry> find(Connection& registry, const QString& name) {
    QSqlQuery q = registry.exec(QStringLiteral("select * from GG_ZT where MC=?"), {name});
    if (q.next())
        return entryOf(q);
    return std::nullopt;
}

std::optional<AccountSetEntry> defaultEntry(Connection& registry) {
    QSqlQuery q =
        registry.exec(QStringLiteral("select * from GG_ZT where \"Default\"=1 order by XH"));
    if (q.next())
        return entryOf(q);
    return std::nullopt;
}

// The entry is taken by value so that XH can be filled in without touching the caller's copy. With
// three rows stored, an entry with XH 0 gets 4. A name already in the table breaks the primary
// key.
void add(Connection& registry, AccountSetEntry entry) {
    if (entry.XH <= 0)
        entry.XH = registry.scalar(QStringLiteral("select count(*) from GG_ZT")).toInt() + 1;
    registry.exec(QStringLiteral("insert into GG_ZT(%1) values(?,?,?,?,?,?,?,?,?,?,?,?,?)")
                      .arg(QLatin1String(kZTColumns)),
                  bindsOf(entry));
}

// The name comes last in the bind list because its placeholder stands in the where clause. A name
// that no row has changes nothing.
void update(Connection& registry, const AccountSetEntry& e) {
    registry.exec(QStringLiteral("update GG_ZT set XH=?,RQ=?,DBType=?,DBName1=?,DBName2=?,"
                                 "ServerName=?,UserID=?,UserPass=?,TimeOut=?,\"Default\"=?,"
                                 "ZTType=?,Detail=? where MC=?"),
                  {e.XH, e.RQ.isValid() ? QVariant(e.RQ) : QVariant(), e.DBType, e.DBName1,
                   e.DBName2, e.ServerName, e.UserID, e.UserPass, e.TimeOut, e.Default, e.ZTType,
                   e.Detail, e.MC});
}

// Deleting and renumbering share one transaction, so no gap in XH is ever committed on its own.
void remove(Connection& registry, const QString& name) {
    TransactionScope tx(registry);
    registry.exec(QStringLiteral("delete from GG_ZT where MC=?"), {name});
    renumber(registry);
    tx.commit();
}

void setDefault(Connection& registry, const QString& name) {
    TransactionScope tx(registry);
    registry.exec(QStringLiteral("update GG_ZT set \"Default\"=0 where MC<>?"), {name});
    registry.exec(QStringLiteral("update GG_ZT set \"Default\"=1 where MC=?"), {name});
    tx.commit();
}

// Only proposes values and stores nothing; MC stays empty for the caller to fill. A serverDate of
// 5 March 2024 gives "MyDB20240305.mdb" and "MyDB20240305".
AccountSetEntry newEntry(int rowCount, const QDate& serverDate) {
    AccountSetEntry e;
    e.XH = rowCount + 1;
    e.RQ = QDateTime(QDate::currentDate(), QTime(0, 0));
    e.TimeOut = 15;
    e.Default = 0;
    e.DBType = 0;
    e.ZTType = 0;
    e.ServerName = QStringLiteral("127.0.0.1");
    e.UserID = QStringLiteral("sa");
    const QString day = serverDate.toString(QStringLiteral("yyyyMMdd"));
    e.DBName1 = QStringLiteral("MyDB") + day + QStringLiteral(".mdb");
    e.DBName2 = QStringLiteral("MyDB") + day;
    return e;
}

// Examples: "shop" becomes data/shop.mdb below the program folder, "sets\shop" becomes
// sets/shop.mdb below it, and "D:\sets\shop" becomes "D:/sets/shop.mdb". An empty name stays
// empty. ProgramFolder::path() is joined without a separator, so it has to end in "/".
QString completeAccessPath(const QString& dbName1) {
    QString name = dbName1.trimmed();
    name.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (name.isEmpty())
        return name;
    if (!name.contains(QLatin1Char('/'))) {
        // Only the bare name decides the extension: the program folder itself may hold a ".".
        const QString file = name.contains(QLatin1Char('.')) ? name : name + QStringLiteral(".mdb");
        return ProgramFolder::path() + QStringLiteral("data/") + file;
    }
    if (!name.contains(QLatin1Char('.')))
        name += QStringLiteral(".mdb");
    // A relative folder means the program folder, not wherever the process was started.
    const bool drive = name.size() > 2 && name.at(0).isLetter() && name.at(1) == QLatin1Char(':');
    // Backslashes are already turned, so a network path begins with "//" here and is left as it
    // is, like a path with a drive letter.
    if (!name.startsWith(QLatin1Char('/')) && !drive)
        name.prepend(ProgramFolder::path());
    return name;
}

ConnectionParams connectionParams(const AccountSetEntry& e) {
    ConnectionParams p;
    // Any DBType other than 0 counts as a database server.
    p.dbType = e.DBType == 0 ? 0 : 1;
    p.timeoutSeconds = e.TimeOut < 1 ? 15 : e.TimeOut;
    if (p.dbType == 0) {
        p.fileName = completeAccessPath(e.DBName1);
        return p;
    }
    QString host = e.ServerName.trimmed();
    const int colon = host.lastIndexOf(QLatin1Char(':'));
    // Only a single colon with a numeric tail is taken as a port: "db01:1433" gives host "db01"
    // and port 1433. An IPv6 address such as "fe80::1" has several colons and stays whole, as does
    // a bracketed one or "db01:abc". Without a split, p.port keeps its default.
    if (colon > 0 && !host.contains(QLatin1Char(']'), Qt::CaseInsensitive) &&
        host.count(QLatin1Char(':')) == 1) {
        bool ok = false;
        const int port = host.mid(colon + 1).toInt(&ok);
        if (ok) {
            p.port = port;
            host = host.left(colon);
        }
    }
    p.host = host;
    p.database = e.DBName2.trimmed();
    p.user = e.UserID;
    p.password = e.UserPass;
    return p;
}

} // namespace AccountSetRegistry
