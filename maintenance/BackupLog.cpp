/*
 * Keeps the log table GG_LOG_BF in step with the backup files on disk. A backup writes the file
 * and then its row, while deletion commits the removal of rows and then takes the files away. Time
 * and file name together identify a row, so the functions that change single rows match on both,
 * and new times are cut to the second before they are stored.
 */
#include "maintenance/BackupLog.h"

#include "maintenance/AccountSetBackup.h"
#include "platform/core/DateFormats.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace BackupLog {

namespace {

// Turns "D:\bak" into "D:/bak/". An empty folder would become "/", so TargetFolder tests for empty
// input before it calls this.
QString withSeparator(QString folder) {
    folder.replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

// Whether file lies directly or deeper in folder (links resolved).
bool inFolder(const QString& file, const QString& folder) {
    // canonicalFilePath gives an empty string for a path that does not exist, which the test below
    // turns into "not inside".
    const QString dir = QFileInfo(folder).canonicalFilePath();
    // The parent folder is resolved, not the file itself, so a file that is a link counts by where
    // the link lies.
    const QString path = QFileInfo(QFileInfo(file).absolutePath()).canonicalFilePath();
    if (dir.isEmpty() || path.isEmpty())
        return false;
    // The added separator keeps "/data/backup2" from counting as inside "/data/backup".
    return path == dir || path.startsWith(dir + QLatin1Char('/'));
}

// 10:15:30.750 becomes 10:15:30. Append uses this for both its update and its insert, otherwise
// the search for an existing row would miss on the milliseconds.
QDateTime toSecond(const QDateTime& t) {
    QDateTime out = t;
    out.setTime(QTime(t.time().hour(), t.time().minute(), t.time().second()));
    return out;
}

} // namespace

QString ProposedName(const QString& setName, const QString& today) {
    return setName + QLatin1Char('(') + today + QStringLiteral(").bak");
}

QString DefaultFolder() {
    return withSeparator(ProgramFolder::file(QStringLiteral("backup")));
}

QString TargetFolder(const QString& typed) {
    return typed.trimmed().isEmpty() ? DefaultFolder() : withSeparator(typed.trimmed());
}

// A name of blanks alone counts as empty. The folder is tested as given, so the caller passes it
// through TargetFolder first when it was typed.
QString CheckBackup(const QString& name, const QString& folder) {
    if (name.trimmed().isEmpty())
        return QStringLiteral("[备份文件名称]还没有填写呢！");
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("备份文件存放位置[") + folder + QStringLiteral("]不存在。");
    return {};
}

QString CheckRestore(const QString& file) {
    if (file.trimmed().isEmpty())
        return QStringLiteral("请选择备件文件！");
    if (!QFileInfo(file).isFile())
        return QStringLiteral("备件文件[") + file + QStringLiteral("]不存在！");
    return {};
}

QList<Entry> List(Connection& conn) {
    QList<Entry> out;
    conn.query(
        QStringLiteral("select XZ,BF_TIME,BF_FILE,JQH,CZY from GG_LOG_BF order by BF_TIME,BF_FILE"),
        {}, [&](QSqlQuery& q) {
            while (q.next()) {
                Entry e;
                // Only "T" counts as ticked; a null XZ reads as unticked.
                e.ticked = q.value(0).toString() == QLatin1String("T");
                e.time = DateFormats::fromDbValue(q.value(1));
                e.file = q.value(2).toString();
                e.computer = q.value(3).toString();
                e.user = q.value(4).toString();
                out.append(e);
            }
        });
    return out;
}

void Append(Connection& conn, const Entry& entry) {
    // A second backup to one file within the same second keeps the one row of both.
    if (conn.run(QStringLiteral("update GG_LOG_BF set JQH=?,CZY=? where BF_TIME=? and BF_FILE=?"),
                 {entry.computer, entry.user, toSecond(entry.time), entry.file}) > 0)
        return;
    // Reached only when the update found no row. A new row starts unticked, so DeleteTicked passes
    // over it until it is ticked.
    conn.run(QStringLiteral("insert into GG_LOG_BF(XZ,BF_TIME,BF_FILE,JQH,CZY) values(?,?,?,?,?)"),
             {QStringLiteral("F"), toSecond(entry.time), entry.file, entry.computer, entry.user});
}

// The time is compared as it stands, without cutting it to the second, so entry should be one that
// List returned.
void SetTick(Connection& conn, const Entry& entry, bool ticked) {
    conn.run(QStringLiteral("update GG_LOG_BF set XZ=? where BF_TIME=? and BF_FILE=?"),
             {ticked ? QStringLiteral("T") : QStringLiteral("F"), entry.time, entry.file});
}

void ClearTicks(Connection& conn) {
    // In SQL a null XZ makes XZ<>'F' unknown rather than true, hence the separate null test. Rows
    // already at 'F' are not rewritten.
    conn.run(QStringLiteral("update GG_LOG_BF set XZ='F' where XZ is null or XZ<>'F'"));
}

QString MakeBackup(Connection& conn, AccountSetBackup& backup, const QString& folder,
                   const QString& name, const QString& computer, const QString& user) {
    const QString file = withSeparator(folder) + name;
    backup.backup(file);
    Entry e;
    // Taken after the backup has returned, so the logged time is that of completion, not of the
    // start.
    e.time = QDateTime::currentDateTime();
    e.file = file;
    e.computer = computer;
    e.user = user;
    Append(conn, e);
    return file;
}

DeleteResult DeleteTicked(Connection& conn, const QStringList& backupFolders) {
    DeleteResult result;
    QList<Entry> ticked;
    for (const Entry& e : List(conn))
        if (e.ticked)
            ticked.append(e);
    {
        // The rows are committed before a file is touched. When the transaction fails, the throw
        // leaves here and all files stay.
        TransactionScope tx(conn);
        for (auto it = ticked.crbegin(); it != ticked.crend(); ++it)
            result.rows +=
                conn.run(QStringLiteral("delete from GG_LOG_BF where BF_TIME=? and BF_FILE=?"),
                         {it->time, it->file});
        tx.commit();
    }
    for (auto it = ticked.crbegin(); it != ticked.crend(); ++it) {
        // Such an entry appears in neither list of the result, though its row is counted in rows.
        if (!QFileInfo::exists(it->file))
            continue;
        bool ours = AccountSetBackup::looksLikeBackup(it->file);
        bool inside = false;
        for (const QString& folder : backupFolders)
            inside = inside || (!folder.isEmpty() && inFolder(it->file, folder));
        // The order matters: remove is tried only when both tests hold. A file that passes them
        // but cannot be removed is also reported as kept.
        if (ours && inside && QFile::remove(it->file))
            result.deleted.append(it->file);
        else
            result.kept.append(it->file);
    }
    return result;
}

} // namespace BackupLog
