#pragma once

#include "platform/db/Connection.h"
#include "platform/db/RowFile.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/accountsets/DataDictionary.h"

#include <QList>
#include <QPair>
#include <QString>

class QWidget;

// Builds account-set databases from the registry's dictionary: the routines behind the
// account-set manager, without a window. Every message goes through Prompt with the caption
// "提示："; every routine returns success.
//
// Typical use (the "create" buttons): AccountSetCreator c(FormDM->ZTConnection,
// FormDM->MainConnection); c.createAccountSet(entry, demo); on success the target connection
// stays open on the new database.
class AccountSetCreator {
public:
    // registry: the open registry (TB_ZB/TB_MX are read from it); target: the connection that is
    // closed and re-pointed at the new database (normally FormDM->MainConnection).
    AccountSetCreator(Connection& registry, Connection& target);

    // The window messages are shown over (may stay null).
    void setOwner(QWidget* owner) { owner_ = owner; }
    // Extra integer columns of the line tables; read from Default.ini [Public] CM_MAX (default 0)
    // at construction.
    void setCmMax(int count) { cmMax_ = count; }
    int cmMax() const { return cmMax_; }
    // The folder of the seed files; resourcesPath() + "ShareDATA" by default.
    void setSeedFolder(const QString& folder) { seedFolder_ = folder; }
    QString seedFolder() const { return seedFolder_; }
    // Without questions and messages (the embedded default at start-up): every question takes
    // its default answer (No) and nothing is shown.
    void setSilent(bool silent) { silent_ = silent; }
    // The last error text of a silent run.
    QString lastError() const { return lastError_; }

    // The CREATE TABLE statement of one table of the registry's dictionary, in the target's
    // dialect. Throws DbError when the table is unknown or a name is not a plain identifier.
    QString GetSQL(const QString& tableName);

    // Creates every dictionary table whose IsUse is "T" (order by ID) on the target, dropping an
    // existing one first; then the fixed indexes and the CM_MAX columns (their failures are
    // ignored). A failing table asks "创建系统表<T>失败！原因：<error>继续吗？"; No stops at once.
    bool CreateTable();
    // Seeds every table from "<seed folder>/<T>.dat" (skipping GG_TB_ZB/GG_TB_MX, and the eleven
    // master tables unless demo); demo sets also get "<T>.demo.dat". Then copies TB_ZB/TB_MX into
    // GG_TB_ZB/GG_TB_MX. Every seed file is read first: one that does not parse stops before
    // anything is written ("导入<T>失败！原因：<file> 第<n>行..."). A table the database refuses
    // asks "导入<T>失败！原因：<error>。继续吗？".
    bool InputData(bool demo);

    // Embedded file of an entry: validates DBName1 and checks the completed file exists; with
    // open, connects the target to it.
    bool ConnectAccessDB(const AccountSetEntry& entry, bool open);
    // Creates a new empty embedded file (asking before it replaces an existing one).
    bool CreateAccessDB(const AccountSetEntry& entry);
    // Server database of an entry. mode 0: the maintenance database as the administrator login,
    // 1: the entry's database as the administrator login, 2: the entry's database as any login.
    bool ConnectSQLServerDB(const AccountSetEntry& entry, int mode);
    // Creates the entry's server database (asking first, and again before it replaces one).
    bool CreateSQLServerDB(const AccountSetEntry& entry);

    // The whole chain of the create buttons: database, connection, tables, seeds, then
    // "创建正式数据库成功！" / "创建演示数据库成功！". The target stays open on the new database.
    // An entry without a name and unreadable seed files stop before anything is made. The set is
    // built under a temporary name (the file + ".building", the database + "_building") that
    // only the last step renames, so a chain that stops or is cut short leaves nothing under the
    // set's name; a stopped chain removes its temporary database, and the next creation removes
    // a leftover one.
    bool createAccountSet(const AccountSetEntry& entry, bool demo);
    // Compacts the embedded file (through a copy under "backup/") or, on the server, reclaims
    // the database's space; asks first.
    bool compact(const AccountSetEntry& entry);

    // The login names accepted as the server administrator: "sa" and the server engine's own
    // superuser "postgres", in any letter case.
    static bool isAdministratorLogin(const QString& login);

private:
    // The seed files a set is made with, read before anything is written.
    struct Seeds {
        DataDictionary all;
        QList<QPair<QString, RowFile>> files; // table, rows; in dictionary order
    };

    int message(const QString& text, int flags);
    bool ask(const QString& text);
    void warn(const QString& text);
    bool execGuarded(const QString& sql, QString* error);
    bool openTarget(const ConnectionParams& params, const QString& failureText);
    ConnectionParams serverParams(const AccountSetEntry& entry, int mode) const;
    bool readSeeds(bool demo, Seeds* seeds);
    bool writeSeeds(const Seeds& seeds);
    // CreateAccessDB in two halves: the checks and the question (an existing file is deleted),
    // then a new empty file at path.
    bool replaceAccessFile(const AccountSetEntry& entry, QString* path);
    bool createAccessFile(const QString& path);
    bool moveAccessFile(const QString& from, const QString& to);
    // CreateSQLServerDB creating the database under buildName (the entry's own name or its
    // temporary one, a leftover of which is dropped first).
    bool createServerDatabase(const AccountSetEntry& entry, const QString& buildName);
    bool renameServerDatabase(const AccountSetEntry& entry, const QString& from);
    void dropServerDatabaseQuietly(const AccountSetEntry& entry, const QString& name);

    Connection& registry_;
    Connection& target_;
    QWidget* owner_ = nullptr;
    int cmMax_ = 0;
    QString seedFolder_;
    bool silent_ = false;
    QString lastError_;
};
