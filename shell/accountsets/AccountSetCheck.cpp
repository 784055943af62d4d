/*
 * Tells whether a database is usable as an account set, in two stages: the raw file first, then
 * the option table through an open connection.
 */
#include "shell/accountsets/AccountSetCheck.h"

#include <QFile>

namespace AccountSetCheck {

QString fileProblem(const QString& path) {
    QFile file(path);
    // A missing file counts as no problem, so callers that need it to exist must test that
    // themselves.
    if (!file.exists())
        return QString();
    if (file.size() == 0)
        return QStringLiteral("是空文件（0字节）");
    // Every file of the embedded engine starts with this header. It is read through the engine,
    // as this program may hold the file open.
    static const QByteArray header("SQLite format 3\0", 16);
    try {
        // The 16 bytes compared are the 15 characters of the text plus its closing zero byte,
        // which is why the length is passed explicitly above.
        if (Connection::readEmbeddedFileStart(path, int(header.size())) != header)
            return QStringLiteral("不是数据库文件或已损坏");
    } catch (const DbError& e) {
        return QStringLiteral("无法读取（%1）").arg(e.text());
    }
    return QString();
}

bool isComplete(Connection& db, QString* reason) {
    const bool embedded = db.dbType() == Dialect::Embedded;
    const QString where = embedded ? db.params().fileName : db.params().database;
    if (embedded) {
        const QString problem = fileProblem(where);
        if (!problem.isEmpty()) {
            *reason = QStringLiteral("文件") + where + problem + QStringLiteral("。");
            return false;
        }
    }
    try {
        // The table test comes first so that the count never runs against a missing table. The
        // reason is written only when the result is false.
        if (db.tableExists(QStringLiteral("GG_XTBL")) &&
            db.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt() > 0)
            return true;
    } catch (const DbError& e) {
        *reason = QStringLiteral("数据库") + where + QStringLiteral("无法读取：") + e.text();
        return false;
    }
    *reason = QStringLiteral("数据库") + where +
              QStringLiteral("不是完整的帐套（没有系统参数），可能是创建时被中断，"
                             "请在[帐套管理]中重新创建。");
    return false;
}

} // namespace AccountSetCheck
