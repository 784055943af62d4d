/*
 * Builds an exchange database and checks one on arrival. A Writer opens a temporary file with one
 * transaction; its owner creates the tables and fills them through db(), and finish then adds the
 * manifest row, commits and renames. openChecked reads the manifest back and recomputes the code
 * from the stored rows. Both directions share kindText, tablesText and codeOf, so a change to any
 * of these makes files already written fail their check.
 */
#include "maintenance/ExchangeFile.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/accountsets/AccountSetSchema.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageAuthenticationCode>
#include <QSqlQuery>
#include <QSqlRecord>

#include <cstdio>

namespace ExchangeFile {

namespace {

const QString kManifest = QStringLiteral("JK_MANIFEST");

QString kindText(Kind kind) {
    return kind == BaseData ? QStringLiteral("BaseData") : QStringLiteral("StoreData");
}

// Tables A with ID and RQ, and B with ID, give "A:ID,RQ;B:ID". openChecked splits on the same
// three characters, and the text also enters the code, so order and spelling count.
QString tablesText(const QList<QPair<QString, QStringList>>& tables) {
    QStringList parts;
    for (const auto& t : tables)
        parts << t.first + QLatin1Char(':') + t.second.join(QLatin1Char(','));
    return parts.join(QLatin1Char(';'));
}

// One value as the code sees it: its kind and its text, so 1 and "1" differ. Values are
// gathered into out and given to the code in large pieces.
void addValue(QByteArray& out, const QVariant& v) {
    // Null has a mark of its own without a length, so a null gives "N;" while an empty string
    // gives "1:S".
    if (v.isNull()) {
        out += "N;";
        return;
    }
    QByteArray bytes;
    switch (v.typeId()) {
    case QMetaType::QByteArray:
        bytes = "B" + v.toByteArray().toBase64();
        break;
    case QMetaType::Double:
        // Seventeen significant digits tell any two different doubles apart, so a change in the
        // last bit changes the code.
        bytes = "F" + QByteArray::number(v.toDouble(), 'g', 17);
        break;
    case QMetaType::LongLong:
    case QMetaType::Int:
        bytes = "I" + QByteArray::number(v.toLongLong());
        break;
    default:
        bytes = "S" + v.toString().toUtf8();
    }
    // The length keeps neighbouring values from running together: "ab","c" gives 3:Sab2:Sc, but
    // "a","bc" gives 2:Sa3:Sbc.
    out += QByteArray::number(bytes.size());
    out += ':';
    out += bytes;
}

QByteArray codeOf(Connection& conn, const QString& kind, const QString& source,
                  const QString& exported, const QList<QPair<QString, QStringList>>& tables) {
    QMessageAuthenticationCode mac(QCryptographicHash::Sha256, QByteArray(OPTICAL_DB_PASSWORD));
    QByteArray pending;
    // Bytes are handed on once more than 64 KiB are waiting, so a large table never has to fit in
    // memory as a whole. resize(0) keeps the reserved space for the next piece.
    pending.reserve(1 << 17);
    auto flush = [&](qsizetype above) {
        if (pending.size() > above) {
            mac.addData(pending);
            pending.resize(0);
        }
    };
    for (const QString& s : {kind, source, exported, tablesText(tables)})
        addValue(pending, s);
    for (const auto& t : tables) {
        requirePlainIdentifier(t.first);
        addValue(pending, t.first);
        // Without a fixed row order the same content could give two different codes. The rowid
        // order is the same for writer and reader, and select * makes the column order count as
        // well.
        conn.query(QStringLiteral("select * from %1 order by rowid").arg(t.first), {},
                   [&](QSqlQuery& q) {
                       const int n = q.record().count();
                       while (q.next()) {
                           pending += 'R';
                           for (int i = 0; i < n; ++i)
                               addValue(pending, q.value(i));
                           flush(1 << 16);
                       }
                   });
    }
    // A threshold of 0 passes on whatever is left, however little; skipping this would leave the
    // last rows out of the code.
    flush(0);
    return mac.result().toHex();
}

} // namespace

QString defaultBaseDataPath() {
    return ProgramFolder::file(QStringLiteral("Backup/BaseData.mdb"));
}

QString defaultStorePath(const QString& dept) {
    return ProgramFolder::file(QStringLiteral("Backup/BusinessData") + dept +
                               QStringLiteral(".mdb"));
}

QString exportPathRefusal(const QString& path) {
    if (path.trimmed().isEmpty())
        return QStringLiteral("[导出数据文件]还没有填写！");
    // A relative path is resolved against the current directory. Just the folder is tested here;
    // whether the file itself can be created shows first in the Writer constructor.
    const QString folder = QFileInfo(path).absolutePath();
    if (!QFileInfo(folder).isDir())
        return QStringLiteral("导出数据文件位置[") + QDir::toNativeSeparators(folder) +
               QStringLiteral("]不存在。请重新设置！");
    return QString();
}

QString invalidFileText() {
    return QStringLiteral("[接收数据文件]不是有效的数据文件！");
}

bool Manifest::hasTable(const QString& table) const {
    for (const auto& t : tables)
        if (t.first.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// The temporary file lies in the target's own folder, so the final rename stays within one file
// system.
Writer::Writer(const QString& path, Kind kind, const QString& sourceSet)
    : path_(path), temp_(path + QStringLiteral(".partial")), source_(sourceSet), kind_(kind) {
    // Remains of an interrupted export must go first: NewOnly refuses an existing file, and SQLite
    // could apply a stale journal to the new database.
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(temp_ + QLatin1String(suffix));
    {
        // The access rights are set while the file is still empty, before any row is in it. The
        // inner block closes it before SQLite opens it, and SQLite takes an empty file as a new
        // database.
        QFile f(temp_);
        if (!f.open(QIODevice::WriteOnly | QIODevice::NewOnly) ||
            !f.setPermissions(QFile::ReadOwner | QFile::WriteOwner))
            throw DbError(QStringLiteral("创建数据库失败！原因：") + f.errorString());
    }
    db_ = std::make_unique<Connection>();
    try {
        db_->open(ConnectionParams{0, temp_});
        // One transaction under a temporary name: its rollback journal can stay in memory, and
        // the pages are written once, by the commit, instead of to a log and then to the file.
        db_->exec(QStringLiteral("PRAGMA journal_mode=MEMORY"));
        // This transaction stays open until finish commits it, so the tables and rows written
        // through db() all belong to it.
        db_->begin();
    } catch (const DbError& e) {
        // A constructor that throws runs no destructor, so the cleanup is repeated here, with the
        // connection released before the file is removed.
        db_.reset();
        QFile::remove(temp_);
        throw DbError(QStringLiteral("数据库链接失败！原因：") + e.text());
    }
}

Writer::~Writer() {
    if (finished_)
        return;
    // db_ is already null when finish failed at the rename; the removal below then finds nothing
    // left to do.
    if (db_) {
        db_->rollback();
        db_->close();
        db_.reset();
    }
    for (const char* suffix : {"", "-wal", "-shm", "-journal"})
        QFile::remove(temp_ + QLatin1String(suffix));
}

bool Writer::hasTable(const QString& table) const {
    for (const auto& t : tables_)
        if (t.first.compare(table, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Writer::createTable(const DictionaryTable& table) {
    try {
        requirePlainIdentifier(table.TableName);
        QString sql = QStringLiteral("create table ") + table.TableName + QLatin1Char('(');
        QStringList names;
        for (const DictionaryColumn& c : table.columns) {
            requirePlainIdentifier(c.MC);
            // An exchange table has no identity: the rows keep the numbers they were given.
            DictionaryColumn plain = c;
            if (plain.LX.compare(QLatin1String("identity"), Qt::CaseInsensitive) == 0)
                plain.LX = QStringLiteral("int");
            sql += c.MC + QLatin1Char(' ') + AccountSetSchema::columnType(plain, db_->dialect()) +
                   (c.AllowNull ? QStringLiteral(" null,") : QStringLiteral(" not null,"));
            names << c.MC;
        }
        // The comma after the last column separates it from this constraint. A table without key
        // columns gives an empty key list, which SQLite refuses, and the error leaves as the
        // creation failure below.
        sql += QStringLiteral("constraint ") + table.TableName +
               QStringLiteral("_INDEX primary key(") + table.keyColumns().join(QLatin1Char(',')) +
               QStringLiteral("))");
        db_->exec(sql);
        // Recorded only after the create succeeded, with the columns in creation order, because
        // openChecked compares them by position.
        tables_ << qMakePair(table.TableName, names);
    } catch (const DbError& e) {
        throw DbError(QStringLiteral("创建") + table.TableName + QStringLiteral("失败！原因：") +
                      e.text() + QStringLiteral("。"));
    }
}

void Writer::finish() {
    const QString exported =
        QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    db_->exec(QStringLiteral("create table %1(KIND varchar(20) not null,SOURCE varchar(100) "
                             "null,EXPORTED varchar(19) null,TABLES text null,MAC varchar(64) "
                             "null,constraint %1_INDEX primary key(KIND))")
                  .arg(kManifest));
    // The code is read through the still open transaction, so it sees the uncommitted rows. Every
    // row must be in place by now; one added later would make the file fail its check.
    const QByteArray code = codeOf(*db_, kindText(kind_), source_, exported, tables_);
    db_->exec(QStringLiteral("insert into %1(KIND,SOURCE,EXPORTED,TABLES,MAC) values(?,?,?,?,?)")
                  .arg(kManifest),
              {kindText(kind_), source_, exported, tablesText(tables_), QString::fromLatin1(code)});
    db_->commit();
    // SQLite changes the journal mode only outside a transaction, hence after the commit.
    db_->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
    db_->close();
    db_.reset();
    // The rename replaces the old file in one step: a reader sees the old file or the new one.
    if (std::rename(QFile::encodeName(temp_).constData(), QFile::encodeName(path_).constData()) !=
        0) {
        QFile::remove(temp_);
        throw DbError(QStringLiteral("创建数据库失败！原因：无法写入") + path_);
    }
    finished_ = true;
}

Manifest openChecked(Connection& conn, const QString& path, Kind kind) {
    conn.close();
    if (!QFileInfo(path).isFile())
        throw DbError(invalidFileText());
    Manifest m;
    try {
        conn.open(ConnectionParams{0, path});
        if (!conn.tableExists(kManifest))
            throw DbError(invalidFileText());
        QString kindRead, tables, mac;
        int rows = 0;
        conn.query(QStringLiteral("select KIND,SOURCE,EXPORTED,TABLES,MAC from %1").arg(kManifest),
                   {}, [&](QSqlQuery& q) {
                       while (q.next()) {
                           ++rows;
                           kindRead = q.value(0).toString();
                           m.source = q.value(1).toString();
                           m.exported = q.value(2).toString();
                           tables = q.value(3).toString();
                           mac = q.value(4).toString();
                       }
                   });
        // Exactly one manifest row is accepted, and a store file offered where base data is
        // expected is refused even if intact.
        if (rows != 1 || kindRead != kindText(kind))
            throw DbError(invalidFileText());
        m.kind = kind;
        for (const QString& part : tables.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
            const qsizetype colon = part.indexOf(QLatin1Char(':'));
            // "A:ID,RQ" has its colon at 1 and gives table A with columns ID and RQ; -1 means no
            // colon and 0 an empty table name.
            if (colon <= 0)
                throw DbError(invalidFileText());
            const QString name = part.left(colon);
            const QStringList columns = part.mid(colon + 1).split(QLatin1Char(','));
            // The name goes unquoted into the SQL of codeOf, so it must pass here first. Names
            // differing only in case count as duplicates.
            if (!isPlainIdentifier(name) || m.hasTable(name))
                throw DbError(invalidFileText());
            QStringList present = conn.columns(name);
            if (present.size() != columns.size())
                throw DbError(invalidFileText());
            for (int i = 0; i < columns.size(); ++i)
                if (present.at(i).compare(columns.at(i), Qt::CaseInsensitive) != 0)
                    throw DbError(invalidFileText());
            m.tables << qMakePair(name, columns);
        }
        // Computed from the values just read, in the order of the manifest, so a changed header
        // field, row or table order gives another code.
        const QByteArray code = codeOf(conn, kindRead, m.source, m.exported, m.tables);
        if (code != mac.toLatin1())
            throw DbError(invalidFileText());
    } catch (const DbError&) {
        // Database errors from opening or reading end here too, so the caller sees one message for
        // each DbError and a closed connection.
        conn.close();
        throw DbError(invalidFileText());
    }
    return m;
}

} // namespace ExchangeFile
