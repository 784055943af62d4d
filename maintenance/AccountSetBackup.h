#pragma once

#include "platform/db/Connection.h"

#include <QString>
#include <memory>

// Backup and restore of the open account set, one implementation per engine. No window; every
// failure is a DbError with the reason in words (never a password).
//
// A backup is written to a temporary file beside the target, checked and only then renamed over
// the target, so an old backup of that name survives any failure. A restore checks the file
// before it touches the set, and leaves the set either as it was or wholly restored.
class AccountSetBackup {
public:
    virtual ~AccountSetBackup() = default;

    // Writes a complete backup of the set conn is open on to file. Throws DbError.
    virtual void backup(const QString& file) = 0;
    // Refuses (DbError) a file that is not a whole, readable backup of an account set of this
    // program in a version it can open or upgrade. Touches nothing.
    virtual void checkRestoreFile(const QString& file) = 0;
    // checkRestoreFile, then replaces the set by the file's contents and opens conn on the
    // restored set, upgraded when it is older. conn is open afterwards also on failure (on the
    // old set). Throws DbError.
    virtual void restore(const QString& file) = 0;

    // The implementation for conn's engine. conn must stay alive while it is used.
    static std::unique_ptr<AccountSetBackup> create(Connection& conn);

    // Time limit of the server's tools, in seconds (default one hour).
    void setToolTimeout(int seconds) { toolTimeout_ = seconds; }
    int toolTimeout() const { return toolTimeout_; }

    // Whether the file starts as a backup of this program: an embedded database or a dump of
    // the server's tool.
    static bool looksLikeBackup(const QString& file);

private:
    int toolTimeout_ = 3600;
};

// The embedded engine: the engine's online backup, out of the set and into it.
class EmbeddedBackup : public AccountSetBackup {
public:
    explicit EmbeddedBackup(Connection& conn) : conn_(conn) {}
    void backup(const QString& file) override;
    void checkRestoreFile(const QString& file) override;
    void restore(const QString& file) override;

private:
    Connection& conn_;
};

// The server: its dump and restore tools, run without a shell; the restore goes into a new
// database that takes the set's name only once it is complete.
class ServerBackup : public AccountSetBackup {
public:
    explicit ServerBackup(Connection& conn) : conn_(conn) {}
    void backup(const QString& file) override;
    void checkRestoreFile(const QString& file) override;
    void restore(const QString& file) override;

    // The names a restore of database uses for the new database and for the old one set aside.
    static QString restoringName(const QString& database);
    static QString asideName(const QString& database);
    // Brings back a set whose restore was cut short between its renames: when params.database
    // is missing and its aside database exists, the aside one takes the name again (the
    // restored copy stays under its restoring name and is dropped by the next restore). True
    // when it renamed. Throws DbError when the server cannot be reached.
    static bool recoverInterruptedRestore(const ConnectionParams& params);
    // Client sessions on conn's database other than conn's own.
    static int otherSessions(Connection& conn);

private:
    Connection& conn_;
};
