/*
 * Copies ticked database tables to files, one file per table, and reads such files back, as
 * tab-separated row files, workbooks or dBASE tables. Both directions take their columns from the
 * data dictionary, narrowed to those the table really has. On the way out eachRow hands the rows
 * to the writer of the chosen kind, which builds its file under a temporary name and swaps it in
 * when complete. On the way in a source class per kind yields rows, importRows matches them by
 * column name and converts the values, and batches are inserted inside one transaction over all
 * ticked tables. Failures surface as DbError.
 */
#include "maintenance/TableTransfer.h"

#include "platform/db/RowFile.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/SheetReader.h"
#include "platform/office/TCovExcel.h"
#include "shell/accountsets/DataDictionary.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStringDecoder>
#include <QStringEncoder>

#include <cmath>
#include <cstdio>
#include <memory>
#include <shapefil.h>
#include <xlsxwriter.h>

namespace TableTransfer {

namespace {

const QString kDateFormat = QStringLiteral("yyyy-MM-dd");
const QString kDateTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");
// Upper limit of a dBASE text field, in bytes; a longer value is refused by exportDbf instead of
// being cut.
constexpr int kDbfTextWidth = 254;
constexpr int kDbfNameLength = 10;
constexpr int kXlsTextLength = 32767;
// Counts the title row too, so a sheet holds at most 1048575 data rows.
constexpr int kXlsRows = 1048576;

// The kind decides how a value is written to a file and how it is parsed on the way back, so a new
// kind needs a case in exported, in imported and in the writers.
enum class Type { Text, Integer, Number, DateTime, Blob };

struct Column {
    QString name;
    Type type = Type::Text;
    // 0 means unlimited: imported then skips its length or range check, and the dBASE field gets
    // its widest size.
    int width = 0; // varchar width, numeric precision
    int scale = 0; // numeric decimals
};

// Compares without regard to case or surrounding blanks. A dictionary type not named here falls
// through to Text and travels as its string form.
Type typeOf(const DictionaryColumn& c) {
    const QString lx = c.LX.trimmed().toLower();
    if (lx == QLatin1String("int") || lx == QLatin1String("identity"))
        return Type::Integer;
    if (lx == QLatin1String("numeric"))
        return Type::Number;
    if (lx == QLatin1String("datetime"))
        return Type::DateTime;
    if (lx == QLatin1String("image"))
        return Type::Blob;
    return Type::Text;
}

// The dictionary's columns of a table that the table has, in the dictionary's order.
QList<Column> columnsOf(Connection& conn, const DataDictionary& dictionary, const QString& table) {
    const DictionaryTable* t = dictionary.table(table);
    if (!t)
        throw DbError(QStringLiteral("表%1不在数据字典中").arg(table));
    if (!conn.tableExists(table))
        throw DbError(QStringLiteral("表%1不存在").arg(table));
    QStringList present;
    for (const QString& c : conn.columns(table))
        present << c.toLower();
    QList<Column> out;
    for (const DictionaryColumn& c : t->columns) {
        // Names are joined into SQL unquoted, so one that is not a plain identifier is dropped.
        // The comparison ignores case, and a dictionary column the table lacks is left out without
        // an error.
        if (!isPlainIdentifier(c.MC) || !present.contains(c.MC.toLower()))
            continue;
        const Type type = typeOf(c);
        // Only varchar has a width a value must fit; text's is nominal.
        const bool sized =
            type != Type::Text || c.LX.trimmed().toLower() == QLatin1String("varchar");
        // The dictionary's spelling of the name is kept, and it becomes the title in the exported
        // files.
        out << Column{c.MC, type, sized ? c.KD : 0, c.XSW};
    }
    if (out.isEmpty())
        throw DbError(QStringLiteral("表%1没有可用的列").arg(table));
    return out;
}

QString tableFailure(const QString& table, const QString& reason) {
    return QStringLiteral("表%1：%2").arg(table, reason);
}

QString cellFailure(const QString& table, qint64 row, const QString& column,
                    const QString& reason) {
    return QStringLiteral("表%1 文件第%2行 列%3：%4").arg(table).arg(row).arg(column, reason);
}

// ---- values from the database ----

// A database value as the files hold it: null, text, an integer, a double, a date text or bytes.
QVariant exported(const QVariant& v, const Column& c) {
    // A null stays an invalid variant, which the writers test with isNull to keep it apart from 0
    // or an empty text.
    if (v.isNull())
        return {};
    switch (c.type) {
    case Type::Integer:
        return v.toLongLong();
    case Type::Number:
        return v.toDouble();
    case Type::DateTime:
        // Goes through the same conversion as a bound value, so the text has the form
        // parseDateText tries first.
        return Connection::toDbValue(v).toString();
    case Type::Blob:
        return v.toByteArray();
    case Type::Text:
        break;
    }
    return v.toString();
}

// The date or date and time of a stored date text (SQLite's text, the server's bound form).
// A date and time as written, in no time zone: no daylight-saving gap can move it.
QDateTime wallClock(const QDate& d, const QTime& t) {
    return QDateTime(d, t, Qt::UTC);
}

// The number of n digits at from, or -1.
int digitsAt(const QString& t, int from, int n) {
    // The caller must make sure that from + n lies within the text, because at() does no clipping.
    // Digits are compared as plain ASCII, so full-width digits give -1.
    int v = 0;
    for (int i = from; i < from + n; ++i) {
        const char16_t c = t.at(i).unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// "yyyy-mm-dd" and "yyyy-mm-dd hh:mm:ss", the forms the sets store, without the cost of a
// format parse per value.
QVariant parseStoredDate(const QString& t) {
    // The length is tested first, which keeps the fixed positions read below within the text.
    if ((t.size() != 10 && t.size() != 19) || t.at(4) != u'-' || t.at(7) != u'-')
        return {};
    const QDate d(digitsAt(t, 0, 4), digitsAt(t, 5, 2), digitsAt(t, 8, 2));
    if (!d.isValid())
        return {};
    // Ten characters give a QDate and nineteen a QDateTime; exportXls picks its cell format by
    // that difference, so the two must not be merged.
    if (t.size() == 10)
        return d;
    if (t.at(10) != u' ' || t.at(13) != u':' || t.at(16) != u':')
        return {};
    const QTime time(digitsAt(t, 11, 2), digitsAt(t, 14, 2), digitsAt(t, 17, 2));
    if (!time.isValid())
        return {};
    return wallClock(d, time);
}

QVariant parseDateText(const QString& text) {
    const QString t = text.trimmed();
    const QVariant stored = parseStoredDate(t);
    // Nearly free for the usual stored form; the slower format parses below run only for foreign
    // spellings.
    if (stored.isValid())
        return stored;
    // A date and a time apart by "T" or a blank, the time with or without its seconds.
    if (t.size() >= 16 && (t.at(10) == u'T' || t.at(10) == u' ')) {
        const QDate d = QDate::fromString(t.left(10), kDateFormat);
        // Sixteen characters such as "2024-03-05T08:30" have no seconds. Longer text must match
        // hh:mm:ss exactly, so a fraction of a second makes the time invalid and the whole text is
        // not taken as a date.
        const QTime time = QTime::fromString(
            t.mid(11), t.size() == 16 ? QStringLiteral("hh:mm") : QStringLiteral("hh:mm:ss"));
        if (d.isValid() && time.isValid())
            return wallClock(d, time);
    }
    // Plain dates in other spellings: "20240305" and "2024/3/5" both become 5 March 2024. The
    // whole text has to match, and an invalid variant tells the caller that nothing did.
    for (const QString& f : {kDateFormat, QStringLiteral("yyyyMMdd"), QStringLiteral("yyyy/M/d")}) {
        const QDate d = QDate::fromString(t, f);
        if (d.isValid())
            return d;
    }
    return {};
}

// Runs the select of every column of a table, ordered by its key, and hands each row over.
void eachRow(Connection& conn, const QString& table, const QList<Column>& columns,
             const std::function<void(const QVariantList&)>& fn) {
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    // The select list follows columns, so value i of a row belongs to columns.at(i); the writers
    // rely on that pairing.
    QString sql = QStringLiteral("select %1 from %2").arg(names.join(QLatin1Char(',')), table);
    const Connection::TableInfo info = conn.tableInfo(table);
    // With a key, two exports of the same data list their rows in the same order; a table without
    // one comes in whatever order the database gives.
    if (!info.primaryKey.isEmpty())
        sql += QStringLiteral(" order by ") + info.primaryKey.join(QLatin1Char(','));
    conn.query(sql, {}, [&](QSqlQuery& q) {
        // One list is reused for all rows, so fn has to use or copy the values before it returns.
        QVariantList row(columns.size());
        while (q.next()) {
            for (int i = 0; i < columns.size(); ++i)
                row[i] = exported(q.value(i), columns.at(i));
            fn(row);
        }
    });
}

// A file written under a temporary name beside its target and moved over it when complete.
class PendingFile {
public:
    // Clears a leftover of an earlier broken run, so the writer starts with no file under the
    // temporary name.
    PendingFile(const QString& target, const QString& temp) : target_(target), temp_(temp) {
        QFile::remove(temp_);
    }
    ~PendingFile() {
        if (!done_)
            QFile::remove(temp_);
    }
    const QString& temp() const { return temp_; }
    void commit() {
        // Call this only after the writing library has closed the file; the contents are not
        // complete before that. Both names lie in the same folder, so the move is a rename and not
        // a copy.
        if (std::rename(QFile::encodeName(temp_).constData(),
                        QFile::encodeName(target_).constData()) != 0)
            throw DbError(QStringLiteral("无法写入文件%1").arg(target_));
        // Set only after the rename worked, so a failed one still has its temporary file removed
        // by the destructor.
        done_ = true;
    }

private:
    QString target_;
    QString temp_;
    bool done_ = false;
};

// ---- Dat: the project's row file ----

void exportDat(Connection& conn, const QString& table, const QList<Column>& columns,
               const QString& path) {
    // QSaveFile writes beside the target and replaces it only in commit; an exception thrown from
    // eachRow leaves an earlier file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw DbError(QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString()));
    QStringList names;
    for (const Column& c : columns)
        names << c.name;
    // The title line carries the column names. The import matches by them, so the file stays
    // readable when the dictionary's column order changes.
    QString chunk = names.join(QLatin1Char('\t')) + QLatin1Char('\n');
    bool failed = false;
    const auto flush = [&] {
        // A failure is only remembered here and reported once after the last row. Flushing happens
        // after a complete line, so no character is split between two conversions to UTF-8.
        if (file.write(chunk.toUtf8()) < 0)
            failed = true;
        chunk.clear();
    };
    eachRow(conn, table, columns, [&](const QVariantList& row) {
        for (int i = 0; i < row.size(); ++i) {
            if (i)
                chunk += QLatin1Char('\t');
            const QVariant& v = row.at(i);
            // Bytes go as base64 text; the column's type tells the import to decode them.
            chunk += columns.at(i).type == Type::Blob && !v.isNull()
                         ? QString::fromLatin1(v.toByteArray().toBase64())
                         : RowFile::escapeField(v);
        }
        chunk += QLatin1Char('\n');
        // Writes out about every million characters, which bounds the memory a large table needs.
        if (chunk.size() > (1 << 20))
            flush();
    });
    // The rest below the threshold, and for an empty table the title line alone.
    flush();
    if (failed || !file.commit())
        throw DbError(QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString()));
}

// The rows of a row file, read as data: a "\F" field is text, never a file name.
class DatSource {
public:
    explicit DatSource(const QString& path) : file_(path) {
        if (!file_.open(QIODevice::ReadOnly))
            throw DbError(QStringLiteral("无法读取文件%1：%2").arg(path, file_.errorString()));
        QString line;
        while (readLine(line)) {
            // A byte order mark would otherwise become part of the first column's name, and that
            // column would find no match in the table.
            if (line.startsWith(QChar(0xFEFF)))
                line.remove(0, 1);
            if (line.trimmed().isEmpty())
                continue;
            // The first line that is not blank is the title line; only its names are trimmed, the
            // data fields below keep their blanks.
            for (const QString& c : line.split(QLatin1Char('\t')))
                columns << c.trimmed();
            break;
        }
    }
    QStringList columns;
    qint64 lineNo = 0;

    bool next(QVariantList& row) {
        QString line;
        while (readLine(line)) {
            if (line.isEmpty())
                continue;
            const QStringList fields = line.split(QLatin1Char('\t'));
            // A wrong field count would shift values into neighbouring columns, so the import
            // stops and names the line.
            if (fields.size() != columns.size())
                throw DbError(QStringLiteral("%1 第%2行有%3个字段，应为%4个")
                                  .arg(file_.fileName())
                                  .arg(lineNo)
                                  .arg(fields.size())
                                  .arg(columns.size()));
            row.resize(fields.size());
            for (int i = 0; i < fields.size(); ++i)
                row[i] = RowFile::unescapeField(fields.at(i));
            return true;
        }
        return false;
    }

private:
    bool readLine(QString& line) {
        if (file_.atEnd())
            return false;
        QByteArray bytes = file_.readLine();
        // Counts physical lines from 1, the title and skipped lines included, so a reported number
        // matches what an editor shows.
        ++lineNo;
        // Takes off one line feed and then one carriage return, so files with either line ending
        // read alike and blanks at the end of the last field survive.
        if (bytes.endsWith('\n'))
            bytes.chop(1);
        if (bytes.endsWith('\r'))
            bytes.chop(1);
        line = QString::fromUtf8(bytes);
        return true;
    }
    QFile file_;
};

// ---- XLS: an .xlsx workbook with the data on "sheet1" ----

void exportXls(Connection& conn, const QString& table, const QList<Column>& columns,
               const QString& path) {
    // Declared before closer and therefore destroyed after it: on an exception the workbook is
    // closed first and its temporary file removed then.
    PendingFile pending(path, path + QStringLiteral(".part"));
    const QByteArray name = QFile::encodeName(pending.temp());
    lxw_workbook_options options{};
    // Keeps only the current row in memory, which requires rows to be written in ascending order,
    // as the counter r does.
    options.constant_memory = LXW_TRUE;
    lxw_workbook* book = workbook_new_opt(name.constData(), &options);
    if (!book)
        throw DbError(QStringLiteral("无法写入文件%1").arg(path));
    // Closing writes the file; a refusal below still closes it, and the pending file goes.
    struct Closer {
        lxw_workbook* book;
        ~Closer() {
            if (book)
                workbook_close(book);
        }
    } closer{book};
    lxw_worksheet* sheet = workbook_add_worksheet(book, "sheet1");
    lxw_format* dateFormat = workbook_add_format(book);
    format_set_num_format(dateFormat, "yyyy-mm-dd");
    lxw_format* dateTimeFormat = workbook_add_format(book);
    format_set_num_format(dateTimeFormat, "yyyy-mm-dd hh:mm:ss");
    if (!sheet)
        throw DbError(QStringLiteral("无法写入文件%1").arg(path));
    for (int c = 0; c < columns.size(); ++c)
        worksheet_write_string(sheet, 0, lxw_col_t(c), columns.at(c).name.toUtf8().constData(),
                               nullptr);
    lxw_row_t r = 0;
    eachRow(conn, table, columns, [&](const QVariantList& row) {
        ++r;
        // Row 0 holds the titles, so r equals the number of data rows. The 1048576th data row
        // would need index 1048576, one past the last, and is refused.
        if (r >= kXlsRows)
            throw DbError(
                tableFailure(table, QStringLiteral("超过Excel工作表的行数，请选择Dat文件")));
        for (int c = 0; c < row.size(); ++c) {
            const QVariant& v = row.at(c);
            // A null leaves its cell unwritten. An empty text does the same further down, so the
            // two cannot be told apart in a workbook.
            if (v.isNull())
                continue;
            const Column& col = columns.at(c);
            const lxw_col_t x = lxw_col_t(c);
            lxw_error e = LXW_NO_ERROR;
            switch (col.type) {
            case Type::Integer:
            case Type::Number:
                e = worksheet_write_number(sheet, r, x, v.toDouble(), nullptr);
                break;
            case Type::DateTime: {
                QVariant at = parseDateText(v.toString());
                // A workbook's dates start in 1900: earlier ones go as their text.
                const QDate day =
                    at.typeId() == QMetaType::QDate ? at.toDate() : at.toDateTime().date();
                // Cleared, the value fails both tests below and goes out as a string: "1850-06-01"
                // stays that text, and imported can parse it back. A text that is no date takes
                // the same path.
                if (at.isValid() && day.year() < 1900)
                    at = QVariant();
                if (at.typeId() == QMetaType::QDate) {
                    const QDate d = at.toDate();
                    lxw_datetime dt{d.year(), d.month(), d.day(), 0, 0, 0};
                    e = worksheet_write_datetime(sheet, r, x, &dt, dateFormat);
                } else if (at.isValid()) {
                    const QDateTime t = at.toDateTime();
                    lxw_datetime dt{t.date().year(), t.date().month(),  t.date().day(),
                                    t.time().hour(), t.time().minute(), double(t.time().second())};
                    e = worksheet_write_datetime(sheet, r, x, &dt, dateTimeFormat);
                } else {
                    e = worksheet_write_string(sheet, r, x, v.toString().toUtf8().constData(),
                                               nullptr);
                }
                break;
            }
            case Type::Blob:
            case Type::Text: {
                const QString text = col.type == Type::Blob
                                         ? QString::fromLatin1(v.toByteArray().toBase64())
                                         : v.toString();
                // Base64 turns 3 bytes into 4 characters, so 24573 bytes give 32764 characters and
                // fit, while 24574 give 32768 and are refused.
                if (text.size() > kXlsTextLength)
                    throw DbError(tableFailure(
                        table, QStringLiteral("列%1的值超过Excel单元格的%2个字符，请选择Dat文件")
                                   .arg(col.name)
                                   .arg(kXlsTextLength)));
                if (!text.isEmpty())
                    e = worksheet_write_string(sheet, r, x, text.toUtf8().constData(), nullptr);
                break;
            }
            }
            if (e != LXW_NO_ERROR)
                throw DbError(tableFailure(
                    table,
                    QStringLiteral("列%1：%2").arg(col.name, QString::fromUtf8(lxw_strerror(e)))));
        }
    });
    // The handle is taken out of closer first, so the book is not closed twice. Closing here
    // rather than in the destructor lets its error be checked before the file replaces the target.
    const lxw_error e = workbook_close(std::exchange(closer.book, nullptr));
    if (e != LXW_NO_ERROR)
        throw DbError(
            QStringLiteral("无法写入文件%1：%2").arg(path, QString::fromUtf8(lxw_strerror(e))));
    pending.commit();
}

// ---- DBF: a dBASE table, text in GBK ----

QString dbfName(const QString& column) {
    return column.left(kDbfNameLength);
}

// Two columns whose first ten characters are the same cannot both be told apart in a dBASE file.
void refuseSharedNames(const QString& table, const QList<Column>& columns) {
    QHash<QString, QString> seen;
    for (const Column& c : columns) {
        // Compared in upper case because that is how exportDbf writes the names: CustomerCode1 and
        // CustomerCode2 both become CUSTOMERCO.
        const QString key = dbfName(c.name).toUpper();
        if (seen.contains(key))
            throw DbError(tableFailure(
                table, QStringLiteral("列%1和%2的前%3个字符相同，dBASE文件不能区分，请选择Dat文件")
                           .arg(seen.value(key), c.name)
                           .arg(kDbfNameLength)));
        seen.insert(key, c.name);
    }
}

// Width in bytes. A varchar of 20 gets 40; one of 200 would need 400 and gets 254. A date takes
// 19, the length of "yyyy-mm-dd hh:mm:ss".
int dbfTextWidth(const Column& c) {
    if (c.type == Type::DateTime)
        return 19;
    if (c.width <= 0)
        return kDbfTextWidth;
    // A Chinese character takes two bytes of the code page.
    return std::min(kDbfTextWidth, std::max(1, c.width * 2));
}

int dbfNumberWidth(const Column& c) {
    if (c.type == Type::Integer)
        return 11;
    // Two places more than the precision, for the sign and the point: precision 10 with 2 decimals
    // gives 12. The second term leaves room for a value like "-0.05", which needs 5 places with 2
    // decimals. Without a precision the width is 20.
    return std::min(20, std::max(c.width > 0 ? c.width + 2 : 20, c.scale + 3));
}

// Closes the handle when an exception leaves the writer or the reader; a null handle means there
// is nothing left to close.
struct DbfCloser {
    DBFHandle h = nullptr;
    ~DbfCloser() {
        if (h)
            DBFClose(h);
    }
};

void exportDbf(Connection& conn, const QString& table, const QList<Column>& columns,
               const QString& path) {
    // Both refusals come before a file is created, so a table that cannot be stored leaves nothing
    // behind.
    refuseSharedNames(table, columns);
    for (const Column& c : columns)
        if (c.type == Type::Blob)
            throw DbError(tableFailure(
                table, QStringLiteral("列%1是二进制数据，dBASE文件不能保存，请选择Dat文件(Parodox)")
                           .arg(c.name)));
    // The library names its file after the base name: the pending name ends in ".dbf" too.
    const QString base = path.left(path.size() - 4);
    // base is the path without its last four characters, which holds because ExportFile ends dBASE
    // paths in ".dbf". "X.dbf" is thus written as "X~part.dbf" first.
    const QString tempFile = base + QStringLiteral("~part.dbf");
    PendingFile written(path, tempFile);
    // Declared after written, so on an exception the file is closed before it is removed.
    DbfCloser dbf;
    // Language driver 0x7A: the Chinese GBK code page (936).
    dbf.h = DBFCreateEx(QFile::encodeName(tempFile).constData(), "LDID/122");
    if (!dbf.h)
        throw DbError(QStringLiteral("无法写入文件%1").arg(path));
    for (const Column& c : columns) {
        const QByteArray name = dbfName(c.name).toUpper().toLatin1();
        int field = -1;
        if (c.type == Type::Integer || c.type == Type::Number)
            field = DBFAddNativeFieldType(dbf.h, name.constData(), 'N', dbfNumberWidth(c),
                                          c.type == Type::Number ? std::max(0, c.scale) : 0);
        else
            field = DBFAddNativeFieldType(dbf.h, name.constData(), 'C', dbfTextWidth(c), 0);
        if (field < 0)
            throw DbError(tableFailure(table, QStringLiteral("列%1不能写入dBASE文件").arg(c.name)));
    }
    QStringEncoder gbk("GBK");
    int record = 0;
    eachRow(conn, table, columns, [&](const QVariantList& row) {
        for (int i = 0; i < row.size(); ++i) {
            const Column& c = columns.at(i);
            const QVariant& v = row.at(i);
            bool ok = true;
            // Null and empty text both go out as the field's null form and come back as null. For
            // a number only a real null does; 0 is written as 0.
            if (v.isNull() ||
                (c.type != Type::Integer && c.type != Type::Number && v.toString().isEmpty())) {
                ok = DBFWriteNULLAttribute(dbf.h, record, i);
            } else if (c.type == Type::Integer || c.type == Type::Number) {
                // The library reports false when the formatted number is wider than its field.
                // With precision 4 and 1 decimal the field has 6 places, and 12345.6 needs 7.
                ok = DBFWriteDoubleAttribute(dbf.h, record, i, v.toDouble());
                if (!ok)
                    throw DbError(
                        tableFailure(table, QStringLiteral("列%1第%2行的数值%3超出dBASE字段的宽度")
                                                .arg(c.name)
                                                .arg(record + 1)
                                                .arg(v.toString())));
            } else {
                const QString text = v.toString();
                QByteArray bytes = gbk.encode(text);
                // The encoder would put a substitute for a character GBK lacks; the check turns
                // that silent loss into a refusal.
                if (gbk.hasError()) {
                    gbk.resetState();
                    throw DbError(tableFailure(
                        table,
                        QStringLiteral("列%1第%2行含有GBK编码以外的字符，请选择Dat文件(Parodox)")
                            .arg(c.name)
                            .arg(record + 1)));
                }
                // Measured in encoded bytes, not characters, since that is the unit of the field
                // width.
                if (bytes.size() > dbfTextWidth(c))
                    throw DbError(tableFailure(
                        table, QStringLiteral("列%1第%2行的文字有%3字节，超过dBASE字段的%"
                                              "4字节，请选择Dat文件(Parodox)")
                                   .arg(c.name)
                                   .arg(record + 1)
                                   .arg(bytes.size())
                                   .arg(dbfTextWidth(c))));
                // A dBASE field is padded with blanks, and its text ends at a zero byte.
                if (bytes.endsWith(' ') || bytes.contains('\0'))
                    throw DbError(tableFailure(
                        table, QStringLiteral("列%1第%2行的文字以空格结尾或含有零字符，dBASE文件"
                                              "不能保存，请选择Dat文件(Parodox)")
                                   .arg(c.name)
                                   .arg(record + 1)));
                ok = DBFWriteStringAttribute(dbf.h, record, i, bytes.constData());
            }
            if (!ok)
                throw DbError(tableFailure(
                    table,
                    QStringLiteral("列%1第%2行写入dBASE文件失败").arg(c.name).arg(record + 1)));
        }
        // Counts from 0 and rises by one per row: the library appends a record when its number
        // equals the present count.
        ++record;
    });
    // Closing brings the record count in the header up to date, so it has to precede commit.
    // Emptying the handle keeps the destructor from closing it again.
    DBFClose(std::exchange(dbf.h, nullptr));
    // Names the code page for readers that look for this side file. It is written before commit,
    // so a failure here leaves the earlier .dbf in place.
    QFile cpg(base + QStringLiteral(".cpg"));
    if (!cpg.open(QIODevice::WriteOnly | QIODevice::Truncate) || cpg.write("GBK") < 0)
        throw DbError(QStringLiteral("无法写入文件%1").arg(cpg.fileName()));
    cpg.close();
    written.commit();
}

// The rows of a dBASE file: text decoded by its code page (GBK unless it says UTF-8), numbers
// as their text, dates as "yyyy-mm-dd", logicals as "T"/"F"; an empty field is NULL.
class DbfSource {
public:
    explicit DbfSource(const QString& path) {
        dbf_.h = DBFOpen(QFile::encodeName(path).constData(), "rb");
        if (!dbf_.h)
            throw DbError(QStringLiteral("无法读取文件%1").arg(path));
        // The library may answer with a name such as "GBK" or with a form such as "LDID/122". With
        // no code page at all the text is empty, the tests below fail and GBK is used.
        const QString page = QString::fromLatin1(DBFGetCodePage(dbf_.h)).toUpper();
        utf8_ = page.contains(QLatin1String("UTF")) || page.contains(QLatin1String("65001"));
        const int n = DBFGetFieldCount(dbf_.h);
        for (int i = 0; i < n; ++i) {
            char name[XBASE_FLDNAME_LEN_READ + 1] = {};
            int width = 0;
            int decimals = 0;
            DBFGetFieldInfo(dbf_.h, i, name, &width, &decimals);
            columns << QString::fromLatin1(name).trimmed();
            // Kept in step with columns: field i is decoded by types_.at(i).
            types_ << DBFGetNativeFieldType(dbf_.h, i);
        }
        count_ = DBFGetRecordCount(dbf_.h);
    }
    QStringList columns;
    qint64 lineNo = 0;

    bool next(QVariantList& row) {
        while (record_ < count_) {
            const int r = record_++;
            // Deleted records are skipped but still counted, so a reported number is the record's
            // position in the file.
            lineNo = r + 1;
            if (DBFIsRecordDeleted(dbf_.h, r))
                continue;
            // The tuple points into the library's own record buffer, so its fields are copied into
            // row before the next record is read.
            const char* tuple = DBFReadTuple(dbf_.h, r);
            if (!tuple)
                throw DbError(QStringLiteral("dBASE文件第%1行不能读取").arg(r + 1));
            row.resize(columns.size());
            for (int i = 0; i < columns.size(); ++i)
                row[i] = field(tuple, i);
            return true;
        }
        return false;
    }

private:
    QVariant field(const char* tuple, int i) {
        // The raw field: the library's own reader strips leading blanks of text.
        QByteArray raw(tuple + dbf_.h->panFieldOffset[i], dbf_.h->panFieldSize[i]);
        // Takes off the padding of the fixed-width field. Real trailing blanks would go with it,
        // which is why exportDbf refuses texts that end in one.
        while (!raw.isEmpty() && (raw.endsWith(' ') || raw.endsWith('\0')))
            raw.chop(1);
        switch (types_.at(i)) {
        case 'N':
        case 'F': {
            const QByteArray t = raw.trimmed();
            // A field of asterisks is how a null number is stored; blanks mean the same.
            if (t.isEmpty() || t.startsWith('*'))
                return {};
            return QString::fromLatin1(t);
        }
        case 'D': {
            const QByteArray t = raw.trimmed();
            if (t.isEmpty() || t == "00000000")
                return {};
            const QDate d = QDate::fromString(QString::fromLatin1(t), QStringLiteral("yyyyMMdd"));
            // A date that does not exist, such as "20241301", is passed on as its raw text, so a
            // DateTime column can quote it in its error.
            return d.isValid() ? QVariant(d.toString(kDateFormat))
                               : QVariant(QString::fromLatin1(t));
        }
        case 'L': {
            // An uninitialised logical is stored as "?" or a blank; these and other letters become
            // null.
            const char c = raw.trimmed().isEmpty() ? '?' : raw.trimmed().at(0);
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                return QStringLiteral("T");
            if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                return QStringLiteral("F");
            return {};
        }
        default:
            if (raw.isEmpty())
                return {};
            if (utf8_)
                return QString::fromUtf8(raw);
            // A new decoder for each value, so a broken character at the end of one field cannot
            // affect the next.
            QStringDecoder gbk("GBK");
            return QString(gbk.decode(raw));
        }
    }

    DbfCloser dbf_;
    QList<char> types_;
    bool utf8_ = false;
    int count_ = 0;
    int record_ = 0;
};

// ---- reading into a table ----

// A file value as the bound value of its column. Throws the reason when it does not fit.
QVariant imported(const QVariant& v, const Column& c, bool emptyIsNull) {
    if (v.isNull())
        return {};
    // Only a Double variant counts as a number; other values are parsed from their text. The
    // reasons are thrown as plain QString, and importRows adds the table, row and column.
    const bool isNumber = v.typeId() == QMetaType::Double;
    const QString text = isNumber ? QString() : v.toString();
    switch (c.type) {
    case Type::Text: {
        // A workbook cell holding the number 12 becomes the text "12" in a text column.
        QString out = isNumber ? QVariant(v.toDouble()).toString() : text;
        if (out.isEmpty() && emptyIsNull)
            return {};
        // Refused here so the message can name the cell; the length counts characters as QString
        // does, not bytes.
        if (c.width > 0 && out.size() > c.width)
            throw QStringLiteral("文字长度%1超过列的宽度%2").arg(out.size()).arg(c.width);
        return out;
    }
    case Type::Integer: {
        if (isNumber) {
            const double d = v.toDouble();
            // Below 9.0e15 a double still holds each whole number exactly, the limit being 2^53,
            // about 9.007e15. Beyond it the conversion could change digits unnoticed.
            if (d != std::floor(d) || std::fabs(d) > 9.0e15)
                throw QStringLiteral("%1不是整数").arg(d);
            return qlonglong(d);
        }
        const QString t = text.trimmed();
        if (t.isEmpty())
            return {};
        bool ok = false;
        const qlonglong n = t.toLongLong(&ok);
        if (ok)
            return n;
        // Accepts whole numbers written in another way: "12.0" gives 12 and "1e3" gives 1000,
        // while "12.5" is refused.
        const double d = t.toDouble(&ok);
        if (ok && d == std::floor(d) && std::fabs(d) <= 9.0e15)
            return qlonglong(d);
        throw QStringLiteral("[%1]不是整数").arg(t);
    }
    case Type::Number: {
        double d = 0;
        if (isNumber) {
            d = v.toDouble();
        } else {
            const QString t = text.trimmed();
            if (t.isEmpty())
                return {};
            bool ok = false;
            d = t.toDouble(&ok);
            if (!ok || !std::isfinite(d))
                throw QStringLiteral("[%1]不是数字").arg(t);
        }
        // Precision 10 with 2 decimals leaves 8 places before the point: 99999999.99 passes and
        // 100000000 is refused. The test is skipped when precision or decimals give no usable
        // range.
        if (c.width > 0 && c.width > c.scale && c.width - c.scale < 300 &&
            std::fabs(d) >= std::pow(10.0, c.width - c.scale))
            throw QStringLiteral("%1超出列的范围").arg(d);
        return d;
    }
    case Type::DateTime: {
        if (isNumber) {
            // A workbook's date: days since 1899-12-30 and the time as the fraction.
            const double serial = v.toDouble();
            // Rounded to whole seconds because the fraction is inexact. 45000.5 gives 3888043200
            // seconds, which from 1899-12-30 is 2023-03-15 12:00:00.
            const qint64 seconds = qint64(std::llround(serial * 86400.0));
            // Day 60 is the workbook's 29 February 1900, which never was: days before it count
            // from one day later.
            const QDate base = serial < 61 ? QDate(1899, 12, 31) : QDate(1899, 12, 30);
            const QDateTime at = wallClock(base, QTime(0, 0)).addSecs(seconds);
            if (!at.isValid())
                throw QStringLiteral("%1不是日期").arg(serial);
            // A whole number of days is returned as a date without a time: 45000 gives just
            // 2023-03-15.
            if (seconds % 86400 == 0)
                return at.date();
            return at;
        }
        if (text.trimmed().isEmpty())
            return {};
        const QVariant at = parseDateText(text);
        if (!at.isValid())
            throw QStringLiteral("[%1]不是日期").arg(text);
        return at;
    }
    case Type::Blob: {
        // An empty text that is not null means zero bytes, and the result is an empty value rather
        // than a null one.
        if (text.isEmpty() && !isNumber)
            return QByteArray("");
        // Decoding stops at a character outside the alphabet; by default Qt would skip it and
        // return damaged bytes.
        const auto decoded = QByteArray::fromBase64Encoding(
            text.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
        if (!decoded)
            throw QStringLiteral("不是二进制数据的base64文本");
        return *decoded;
    }
    }
    return v;
}

// Where each table column is found among the file's columns (-1: not in the file).
QList<int> mapColumns(const QString& table, const QList<Column>& columns,
                      const QStringList& fileColumns, bool dbf) {
    // The result is indexed by table column and holds file positions: for table columns A, B and a
    // file with B, X it is [-1, 0]. File columns unknown to the table are ignored.
    QList<int> source(columns.size(), -1);
    QHash<QString, int> byName;
    for (int i = 0; i < columns.size(); ++i)
        byName.insert(columns.at(i).name.toUpper(), i);
    for (int f = 0; f < fileColumns.size(); ++f) {
        const QString name = fileColumns.at(f).toUpper();
        int target = byName.value(name, -1);
        // Tried only after the full name found nothing: "CUSTOMERCO" then finds CustomerCode. If
        // two table columns begin that way the import stops instead of guessing.
        if (target < 0 && dbf && name.size() == kDbfNameLength) {
            // A name cut to ten characters: the one table column it begins.
            for (int i = 0; i < columns.size(); ++i) {
                if (!columns.at(i).name.toUpper().startsWith(name))
                    continue;
                if (target >= 0)
                    throw DbError(
                        tableFailure(table, QStringLiteral("文件的列%1可以是表的列%2或%3，不能确定")
                                                .arg(fileColumns.at(f), columns.at(target).name,
                                                     columns.at(i).name)));
                target = i;
            }
        }
        // When a title occurs twice in the file, the first one supplies the values.
        if (target >= 0 && source.at(target) < 0)
            source[target] = f;
    }
    return source;
}

template <class Source>
void importRows(Connection& conn, const QString& table, const QList<Column>& columns,
                Source& source, bool dbf, bool emptyIsNull) {
    const QList<int> from = mapColumns(table, columns, source.columns, dbf);
    QStringList names;
    QList<int> used;
    for (int i = 0; i < columns.size(); ++i)
        if (from.at(i) >= 0) {
            // Columns the file lacks are left out of the insert altogether, so the database fills
            // them and not this code.
            names << columns.at(i).name;
            used << i;
        }
    if (names.isEmpty())
        return;
    // Limits a statement to about 800 values: with 20 columns that is 40 rows. A table with more
    // than 800 columns still gets one row per statement.
    const int perStatement = std::max(1, 800 / int(names.size()));
    QList<QVariantList> batch;
    QList<qint64> batchLines;
    batch.reserve(perStatement);
    const auto flush = [&] {
        if (batch.isEmpty())
            return;
        // A savepoint per statement, so a refused row can be found and named.
        conn.exec(QStringLiteral("SAVEPOINT table_import"));
        try {
            insertRows(conn, table, names, batch);
        } catch (const DbError& e) {
            // Undoes the failed batch before its rows are tried singly; otherwise rows could meet
            // copies of themselves.
            conn.exec(QStringLiteral("ROLLBACK TO SAVEPOINT table_import"));
            for (int r = 0; r < batch.size(); ++r) {
                try {
                    // Rows that succeed here do not stay: this branch ends in an exception either
                    // way, and Import then leaves without its commit.
                    insertRows(conn, table, names, {batch.at(r)});
                } catch (const DbError& one) {
                    throw DbError(QStringLiteral("表%1 文件第%2行：%3")
                                      .arg(table)
                                      .arg(batchLines.at(r))
                                      .arg(one.text()));
                }
            }
            // Reached when each row went in alone although the batch failed; the batch's own error
            // is then reported for the table.
            throw DbError(tableFailure(table, e.text()));
        }
        // Ends the savepoint, so the next batch can use the name again.
        conn.exec(QStringLiteral("RELEASE SAVEPOINT table_import"));
        batch.clear();
        batchLines.clear();
    };
    QVariantList row;
    while (source.next(row)) {
        QVariantList values;
        values.reserve(used.size());
        for (int i : used) {
            const Column& c = columns.at(i);
            try {
                // used holds table positions and from turns them into file positions. value()
                // gives a null for a position past the end, which covers a row shorter than the
                // title row.
                values << imported(row.value(from.at(i)), c, emptyIsNull);
            } catch (const QString& reason) {
                throw DbError(cellFailure(table, source.lineNo, c.name, reason));
            }
        }
        batch << values;
        batchLines << source.lineNo;
        if (batch.size() >= perStatement)
            flush();
    }
    // The last batch is usually smaller than perStatement and would be lost without this call.
    flush();
}

// A workbook writes control characters of a text as "_xHHHH_" (a carriage return as "_x000D_").
QString unescapeSheetText(const QString& text) {
    // Most texts have no such sequence and return here without a pattern search.
    if (!text.contains(QLatin1String("_x")))
        return text;
    static const QRegularExpression escaped(QStringLiteral("_x([0-9A-Fa-f]{4})_"));
    QString out;
    qsizetype from = 0;
    for (auto it = escaped.globalMatch(text); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += QStringView(text).mid(from, m.capturedStart() - from);
        // Matches do not overlap, so an escaped underscore works too: "_x005F_x000D_" yields "_"
        // followed by the untouched "x000D_", the literal text "_x000D_".
        out += QChar(char16_t(m.captured(1).toUShort(nullptr, 16)));
        from = m.capturedEnd();
    }
    out += QStringView(text).mid(from);
    return out;
}

// The rows of a workbook's "sheet1" (else its first sheet); file rows count from the title row.
class SheetSource {
public:
    explicit SheetSource(const QString& path) {
        SheetReadMode mode;
        // Empty rows must be kept, or the row numbers in error messages would no longer match the
        // sheet.
        mode.keepEmptyRows = true;
        mode.preferredSheet = QStringLiteral("sheet1");
        try {
            sheet_ = readFirstSheet(path, mode);
        } catch (const OfficeError& e) {
            // Turned into DbError so that callers have a single exception type to handle.
            throw DbError(e.text());
        }
        columns = sheet_.titles;
        for (QString& c : columns)
            c = c.trimmed();
    }
    QStringList columns;
    qint64 lineNo = 1;

    bool next(QVariantList& row) {
        while (index_ < sheet_.rows.size()) {
            row = sheet_.rows.at(index_++);
            // index_ has already moved on: the first data row gives 1 + 1 = 2, its row in the
            // sheet below the titles.
            lineNo = index_ + 1;
            bool empty = true;
            for (QVariant& v : row) {
                // Numbers stay Double, since imported reads a workbook date from its serial
                // number. Other cells become text, and an empty one becomes null.
                if (v.typeId() != QMetaType::Double)
                    v = v.toString().isEmpty() ? QVariant()
                                               : QVariant(unescapeSheetText(v.toString()));
                empty = empty && v.isNull();
            }
            // A row without a single value is skipped; lineNo has counted it already.
            if (!empty)
                return true;
        }
        return false;
    }

private:
    Sheet sheet_;
    qsizetype index_ = 0;
};

} // namespace

QString RightCode(bool exporting) {
    return exporting ? QStringLiteral("SJOUT") : QStringLiteral("SJIN");
}

QString FolderRefusal(const QString& folder) {
    // An empty result means the folder can be used. Blanks around the name are ignored as in
    // ExportFile, while the message quotes the folder as given.
    if (!folder.trimmed().isEmpty() && QFileInfo(folder.trimmed()).isDir())
        return {};
    return QStringLiteral("文件存放位置[") + folder + QStringLiteral("]不存在。请重新设置！");
}

QString ExportFile(const QString& folder, const QString& table, Kind kind) {
    const QString ext = kind == Kind::Dbf   ? QStringLiteral(".dbf")
                        : kind == Kind::Xls ? QStringLiteral(".xlsx")
                                            : QStringLiteral(".dat");
    return QDir(folder.trimmed()).filePath(table + ext);
}

QString ImportFile(const QString& folder, const QString& table, Kind kind) {
    // Looks for the name the export would write, so exported files are found again. An empty
    // result means there is no file for this table.
    const QString path = ExportFile(folder, table, kind);
    if (QFileInfo(path).isFile())
        return path;
    if (kind == Kind::Xls) {
        // The older workbook extension is only a fallback: with both files present the .xlsx is
        // read.
        const QString xls = QDir(folder.trimmed()).filePath(table + QStringLiteral(".xls"));
        if (QFileInfo(xls).isFile())
            return xls;
    }
    return {};
}

void Export(Connection& conn, const QString& folder, const QList<ListedTable>& rows, Kind kind,
            const TableProgress& progress) {
    // Read once for the whole run, so the tables are all described by the same state of the
    // dictionary.
    const DataDictionary dictionary =
        DataDictionary::readFrom(conn, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    TableChoice::ForEachTicked(rows, progress, [&](const ListedTable& t) {
        // Done before a file is opened, so a table missing from the dictionary or the database
        // fails with its earlier file untouched. Files already finished for tables before it
        // remain.
        const QList<Column> columns = columnsOf(conn, dictionary, t.TableName);
        const QString path = ExportFile(folder, t.TableName, kind);
        switch (kind) {
        case Kind::Dat:
            exportDat(conn, t.TableName, columns, path);
            break;
        case Kind::Xls:
            exportXls(conn, t.TableName, columns, path);
            break;
        case Kind::Dbf:
            exportDbf(conn, t.TableName, columns, path);
            break;
        }
    });
}

int Import(Connection& conn, const QString& folder, const QList<ListedTable>& rows, Kind kind,
           bool replace, const TableProgress& progress) {
    const DataDictionary dictionary =
        DataDictionary::readFrom(conn, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    int imported = 0;
    // Spans all tables of the run, the deletes included. An exception from a later table skips the
    // commit for the earlier ones as well.
    TransactionScope tx(conn);
    TableChoice::ForEachTicked(rows, progress, [&](const ListedTable& t) {
        const QString path = ImportFile(folder, t.TableName, kind);
        // A ticked table without a file is passed over before the delete, so replacing does not
        // empty it, and it is not counted.
        if (path.isEmpty())
            return;
        const QList<Column> columns = columnsOf(conn, dictionary, t.TableName);
        // The name can be joined into the statement because ForEachTicked has refused names that
        // are not plain identifiers.
        if (replace)
            conn.run(QStringLiteral("delete from ") + t.TableName);
        switch (kind) {
        case Kind::Dat: {
            DatSource source(path);
            // The last argument is false because a row file can hold an empty text apart from a
            // null, so an empty text is stored as such.
            importRows(conn, t.TableName, columns, source, false, false);
            break;
        }
        case Kind::Xls: {
            SheetSource source(path);
            // Here an empty text counts as null, since the workbook does not distinguish the two;
            // the dBASE branch does the same.
            importRows(conn, t.TableName, columns, source, false, true);
            break;
        }
        case Kind::Dbf: {
            // A file name cut to ten characters must point to one column, so tables the export
            // would refuse are refused here too.
            refuseSharedNames(t.TableName, columns);
            DbfSource source(path);
            importRows(conn, t.TableName, columns, source, true, true);
            break;
        }
        }
        // Counts tables whose file was read to its end, not rows.
        ++imported;
    });
    // Reached only when no ticked table has failed.
    tx.commit();
    return imported;
}

} // namespace TableTransfer
