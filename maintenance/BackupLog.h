#pragma once

#include "platform/db/Connection.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

class AccountSetBackup;

// The backup log GG_LOG_BF of the open set and the steps around a backup that windows share.
namespace BackupLog {

struct Entry {
    bool ticked = false;
    QDateTime time;
    QString file;
    QString computer;
    QString user;
};

// AccountSetName + "(" + yyyymmdd + ").bak".
QString ProposedName(const QString& setName, const QString& today);
// The program folder's "backup/".
QString DefaultFolder();
// The typed folder, or DefaultFolder() when empty, always ending in a separator.
QString TargetFolder(const QString& typed);

// The refusal of a backup's input, or "": the name empty, the folder missing.
QString CheckBackup(const QString& name, const QString& folder);
// The refusal of a restore's input, or "": no file chosen, the file missing.
QString CheckRestore(const QString& file);

// The log by time (then file: backups of one second keep their order).
QList<Entry> List(Connection& conn);
// Appends a row (the time to the second).
void Append(Connection& conn, const Entry& entry);
void SetTick(Connection& conn, const Entry& entry, bool ticked);
void ClearTicks(Connection& conn);

// Backs up to folder + name with the engine's backup, then logs it. The row is written only
// after the file is complete. Returns the full path. Throws DbError.
QString MakeBackup(Connection& conn, AccountSetBackup& backup, const QString& folder,
                   const QString& name, const QString& computer, const QString& user);

// Deletes the ticked rows, last first, and their files; a file is deleted only when it lies in
// one of the backup folders and looks like a backup of this program, otherwise it is kept and
// named in the result. A missing file is ignored.
struct DeleteResult {
    int rows = 0;
    QStringList deleted;
    QStringList kept;
};
DeleteResult DeleteTicked(Connection& conn, const QStringList& backupFolders);

} // namespace BackupLog
