#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

// One account set of the registry (a GG_ZT row).
struct AccountSetEntry {
    int XH = 0;
    QString MC;         // account-set name; the login finds the row by it
    QDateTime RQ;       // creation date
    int DBType = 0;     // 0 embedded file, 1 database server
    QString DBName1;    // embedded file: a full path or a bare name (see completeAccessPath)
    QString DBName2;    // server database name
    QString ServerName; // server name or address, optionally "host:port"
    QString UserID;     // server login
    QString UserPass;   // server password as stored
    int TimeOut = 15;   // connect time-out in seconds; below 1 means 15
    int Default = 0;    // 1 = preselected at login
    int ZTType = 0;     // 0 head office, 1 store
    QString Detail;
};

// The registry "data/zt.mdb" (an SQLite file in the program folder): GG_ZT (account sets), GG_DL
// (remembered logins) and the data dictionary TB_ZB/TB_MX. Stateless; every routine works on a
// connection the caller opened (normally FormDM->ZTConnection). Throws DbError.
namespace AccountSetRegistry {

// ProgramFolder::file("data/zt.mdb").
QString defaultPath();
// Opens the registry file (creating the folder and the file when missing) and runs ensure().
// An existing file that is empty or not a database is refused untouched ("帐套配置文件<path>
// 是空文件（0字节）。"); a file this call created is removed again when ensure() fails.
void open(Connection& registry, const QString& path = defaultPath());
// Creates GG_ZT, GG_DL, TB_ZB and TB_MX when missing and fills an empty TB_ZB/TB_MX from the
// dictionary folder (DataDictionary::defaultFolder() when empty), in one transaction. A bad
// dictionary file stores nothing: DbError names every refused file and line.
void ensure(Connection& registry, const QString& dictionaryFolder = QString());
// Replaces TB_ZB/TB_MX by the dictionary folder's contents (one transaction; kept on an error).
void reloadDictionary(Connection& registry, const QString& dictionaryFolder = QString());

// "select * from GG_ZT order by XH".
QList<AccountSetEntry> list(Connection& registry);
std::optional<AccountSetEntry> find(Connection& registry, const QString& name);
// The row with Default 1 (the first when several), else none.
std::optional<AccountSetEntry> defaultEntry(Connection& registry);
// Appends a row; XH 0 means "number of rows + 1".
void add(Connection& registry, AccountSetEntry entry);
// Writes every field of the row found by its name (the name itself cannot change here).
void update(Connection& registry, const AccountSetEntry& entry);
// Removes the row (never the database) and renumbers XH 1..n.
void remove(Connection& registry, const QString& name);
// Sets Default 1 on the named row and 0 on every row of another name.
void setDefault(Connection& registry, const QString& name);

// The values of a new row: XH = rows + 1, RQ = now, TimeOut 15, Default 0, DBType 0, ZTType 0,
// ServerName "127.0.0.1", UserID "sa", DBName1 "MyDB" + yyyymmdd of serverDate + ".mdb",
// DBName2 "MyDB" + yyyymmdd.
AccountSetEntry newEntry(int rowCount, const QDate& serverDate);

// Completes an embedded file name: a name without a folder ("/" or "\") is put into the program
// folder's "data/"; a result without "." (in the name given) gets ".mdb"; a relative folder is
// taken from the program folder. "\" becomes "/".
QString completeAccessPath(const QString& dbName1);
// The connection parameters of an entry (the completed file, or server/database/login).
ConnectionParams connectionParams(const AccountSetEntry& entry);

} // namespace AccountSetRegistry
