/*
 * Carries table rows between tab-separated UTF-8 text and a database table. Reading goes through
 * parse, which takes the first non-blank line as column names and each later non-empty line as one
 * row, with nulls and control characters written as backslash escapes. toUtf8 and write produce
 * the same layout. appendTo matches the file's columns to the table's by name and hands the
 * reduced rows to insertRows, which batches them into multi-row inserts.
 */
#include "platform/db/RowFile.h"

#include "platform/db/SqlQuote.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSaveFile>
#include <QSqlField>
#include <QSqlRecord>

namespace {

// An unknown type counts as character, so appendTo keeps its empty values as they are instead of
// turning them into null.
bool isCharacterType(QMetaType::Type t) {
    return t == QMetaType::QString || t == QMetaType::QByteArray || t == QMetaType::UnknownType;
}

// "\Fname": the bytes of the file name beside the row file (layouts kept as files of their own).
QVariant fileField(const QString& sourceName, const QString& name, int lineNo) {
    // Only a bare name passes, which keeps the lookup inside the row file's own directory.
    if (name.isEmpty() || name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) ||
        name.contains(QLatin1String("..")))
        throw DbError(
            QStringLiteral("%1 第%2行的文件名[%3]不可用").arg(sourceName).arg(lineNo).arg(name));
    QFile file(QFileInfo(sourceName).dir().filePath(name));
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("%1 第%2行：无法读取文件%3")
                          .arg(sourceName)
                          .arg(lineNo)
                          .arg(file.fileName()));
    return file.readAll();
}

} // namespace

// Null becomes \N, while a text that itself reads \N becomes \\N, so the two stay apart when read
// back. Tabs and line ends are escaped because parse splits on them before it unescapes anything:
// a, tab, b is written as a\tb.
QString RowFile::escapeField(const QVariant& value) {
    if (value.isNull())
        return QStringLiteral("\\N");
    const QString text = Connection::toDbValue(value).toString();
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        switch (c.unicode()) {
        case '\\':
            out += QLatin1String("\\\\");
            break;
        case '\t':
            out += QLatin1String("\\t");
            break;
        case '\n':
            out += QLatin1String("\\n");
            break;
        case '\r':
            out += QLatin1String("\\r");
            break;
        default:
            out += c;
        }
    }
    return out;
}

QVariant RowFile::unescapeField(const QString& field) {
    if (field == QLatin1String("\\N"))
        return QVariant();
    if (!field.contains(QLatin1Char('\\')))
        return field;
    QString out;
    out.reserve(field.size());
    for (int i = 0; i < field.size(); ++i) {
        const QChar c = field.at(i);
        // A lone backslash at the end of the field has nothing to escape and stays as it is.
        if (c != QLatin1Char('\\') || i + 1 == field.size()) {
            out += c;
            continue;
        }
        const QChar n = field.at(++i);
        switch (n.unicode()) {
        case 't':
            out += QLatin1Char('\t');
            break;
        case 'n':
            out += QLatin1Char('\n');
            break;
        case 'r':
            out += QLatin1Char('\r');
            break;
        case '\\':
            out += QLatin1Char('\\');
            break;
        default:
            // An unknown escape keeps both characters: \q stays \q.
            out += c;
            out += n;
        }
    }
    return out;
}

RowFile RowFile::parse(const QByteArray& utf8, const QString& sourceName) {
    RowFile f;
    QString text = QString::fromUtf8(utf8);
    // A byte order mark left in place would become part of the first column's name.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QStringList lines = text.split(QLatin1Char('\n'));
    bool header = true;
    int lineNo = 0;
    for (QString line : lines) {
        // Blank lines and the header are counted too, so the number in an error is the one an
        // editor shows.
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        if (header) {
            if (line.trimmed().isEmpty())
                continue;
            for (const QString& c : line.split(QLatin1Char('\t')))
                f.columns << c.trimmed();
            header = false;
            continue;
        }
        // Only a line with no characters is skipped; one made of tabs alone is a row of empty
        // fields.
        if (line.isEmpty())
            continue;
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A raw tab inside a value shows up here as an extra field, and the whole parse fails
        // rather than shifting values into wrong columns.
        if (fields.size() != f.columns.size())
            throw DbError(QStringLiteral("%1 第%2行有%3个字段，应为%4个")
                              .arg(sourceName)
                              .arg(lineNo)
                              .arg(fields.size())
                              .arg(f.columns.size()));
        QVariantList row;
        row.reserve(fields.size());
        for (const QString& field : fields)
            row << (field.startsWith(QLatin1String("\\F")) && !sourceName.isEmpty()
                        ? fileField(sourceName, field.mid(2), lineNo)
                        : unescapeField(field));
        f.rows << row;
    }
    return f;
}

RowFile RowFile::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("无法读取文件%1：%2").arg(path, file.errorString()));
    return parse(file.readAll(), path);
}

QByteArray RowFile::toUtf8() const {
    QString out = columns.join(QLatin1Char('\t'));
    out += QLatin1Char('\n');
    for (const QVariantList& row : rows) {
        QStringList fields;
        fields.reserve(row.size());
        for (const QVariant& v : row)
            fields << escapeField(v);
        out += fields.join(QLatin1Char('\t'));
        out += QLatin1Char('\n');
    }
    return out.toUtf8();
}

void RowFile::write(const QString& path) const {
    // QSaveFile writes to a temporary file and replaces the target in commit, so a failure before
    // that leaves the previous file whole.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(toUtf8()) < 0 || !file.commit())
        throw DbError(QStringLiteral("无法写入文件%1：%2").arg(path, file.errorString()));
}

int RowFile::appendTo(Connection& connection, const QString& table) const {
    if (rows.isEmpty())
        return 0;
    // PostgreSQL folds unquoted names to lower case, and the insert writes the table name
    // unquoted, so the lookup uses the folded name.
    const QSqlRecord record = connection.database().record(
        connection.dbType() == Dialect::Server ? table.toLower() : table);
    QHash<QString, int> tableColumns; // lower-case name -> field index in record
    for (int i = 0; i < record.count(); ++i)
        tableColumns.insert(record.fieldName(i).toLower(), i);
    if (tableColumns.isEmpty())
        throw DbError(QStringLiteral("表%1不存在").arg(table));

    QStringList names;
    QList<int> sourceIndex;
    QList<bool> emptyIsNull;
    for (int i = 0; i < columns.size(); ++i) {
        const auto it = tableColumns.constFind(columns.at(i).toLower());
        // Columns the table lacks are dropped, and of names that differ only in case the first
        // wins; an insert naming a column twice would be refused.
        if (it == tableColumns.constEnd() || names.contains(columns.at(i), Qt::CaseInsensitive))
            continue;
        // Column names go into the SQL text itself and cannot be bound, so only plain identifiers
        // get through.
        if (!isPlainIdentifier(columns.at(i)))
            continue;
        names << columns.at(i);
        sourceIndex << i;
        emptyIsNull << !isCharacterType(QMetaType::Type(record.field(*it).metaType().id()));
    }
    if (names.isEmpty())
        return 0;

    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const QVariantList& row : rows) {
        QVariantList v;
        v.reserve(names.size());
        for (int k = 0; k < sourceIndex.size(); ++k) {
            QVariant x = row.value(sourceIndex.at(k));
            // An empty field is no valid number or date, so it becomes null there; in a character
            // column it stays an empty text. For an integer, a date and a text column, the fields
            // 7, empty, empty give 7, null, empty text.
            if (emptyIsNull.at(k) && !x.isNull() && x.toString().isEmpty())
                x = QVariant();
            v << x;
        }
        values << v;
    }
    insertRows(connection, table, names, values);
    return int(rows.size());
}

// Writes the rows in their order, several per statement. No transaction is opened here, so whether
// earlier batches survive a later failure depends on the caller's transaction.
void insertRows(Connection& connection, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows) {
    if (rows.isEmpty() || columns.isEmpty())
        return;
    const int perRow = int(columns.size());
    // Keeps a statement to 800 bound values, or to one row when a row alone has more. With 12
    // columns that is 66 rows, so 150 rows go as 66, 66 and 18.
    const int rowsPerStatement = qMax(1, 800 / perRow);
    QString oneRow = QStringLiteral("(");
    for (int i = 0; i < perRow; ++i)
        oneRow += i ? QStringLiteral(",?") : QStringLiteral("?");
    oneRow += QLatin1Char(')');
    const QString head =
        QStringLiteral("insert into %1 (%2) values ").arg(table, columns.join(QLatin1Char(',')));

    for (qsizetype start = 0; start < rows.size(); start += rowsPerStatement) {
        const qsizetype n = qMin<qsizetype>(rowsPerStatement, rows.size() - start);
        QString sql = head;
        QVariantList binds;
        binds.reserve(n * perRow);
        for (qsizetype r = 0; r < n; ++r) {
            if (r)
                sql += QLatin1Char(',');
            sql += oneRow;
            const QVariantList& row = rows.at(start + r);
            for (int c = 0; c < perRow; ++c)
                binds << row.value(c);
        }
        connection.exec(sql, binds);
    }
}
