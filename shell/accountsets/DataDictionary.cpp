/*
 * Holds the data dictionary, the description of tables and their columns, and moves it between
 * text files, memory and two database tables. loadFolder runs parseTable on each .tsv file and
 * gathers the good ones; formatTable writes the same text form back. readFrom and writeTo exchange
 * the dictionary with a pair of tables, one row per table and one row per column. Both forms match
 * fields by name through the shared name lists and tableField, so these must stay in step. The
 * last functions describe that pair of tables themselves as DictionaryTable values, from which
 * their create statements can be built.
 */
#include "shell/accountsets/DataDictionary.h"

#include "platform/db/RowFile.h"
#include "platform/db/SqlQuote.h"
#include "shell/business/IndexLines.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>

namespace {

// These names serve both as keys in the files and as column names in the database. formatTable
// pairs them by position with its own value list, and writeTo dereferences what tableField returns
// for them, so a name added here needs an entry in both places.
const QStringList kTableKeys = {
    QStringLiteral("ID"),     QStringLiteral("TableName"),  QStringLiteral("DisplayName"),
    QStringLiteral("IsType"), QStringLiteral("IsUse"),      QStringLiteral("IsExecute"),
    QStringLiteral("IsEnd"),  QStringLiteral("UpDownFlag"), QStringLiteral("BillName")};
// The first seven are required in a file's column header and Caption, the last, is optional;
// parseTable relies on that position. formatTable writes its values in this order, and writeTo
// treats any name it does not test for as Caption.
const QStringList kColumnHeader = {QStringLiteral("XH"),  QStringLiteral("MC"),
                                   QStringLiteral("LX"),  QStringLiteral("KD"),
                                   QStringLiteral("XSW"), QStringLiteral("AllowNull"),
                                   QStringLiteral("MR"),  QStringLiteral("Caption")};

// Gives a pointer into t, so callers can read or write the field by name; it is valid only as long
// as t is. An unknown name gives nullptr, which parseTable reports as an error and readFrom skips.
QString* tableField(DictionaryTable& t, const QString& key) {
    if (key.compare(QLatin1String("ID"), Qt::CaseInsensitive) == 0)
        return &t.ID;
    if (key.compare(QLatin1String("TableName"), Qt::CaseInsensitive) == 0)
        return &t.TableName;
    if (key.compare(QLatin1String("DisplayName"), Qt::CaseInsensitive) == 0)
        return &t.DisplayName;
    if (key.compare(QLatin1String("IsType"), Qt::CaseInsensitive) == 0)
        return &t.IsType;
    if (key.compare(QLatin1String("IsUse"), Qt::CaseInsensitive) == 0)
        return &t.IsUse;
    if (key.compare(QLatin1String("IsExecute"), Qt::CaseInsensitive) == 0)
        return &t.IsExecute;
    if (key.compare(QLatin1String("IsEnd"), Qt::CaseInsensitive) == 0)
        return &t.IsEnd;
    if (key.compare(QLatin1String("UpDownFlag"), Qt::CaseInsensitive) == 0)
        return &t.UpDownFlag;
    if (key.compare(QLatin1String("BillName"), Qt::CaseInsensitive) == 0)
        return &t.BillName;
    return nullptr;
}

// For names that end up inside SQL text. The second argument says in the message what kind of name
// was refused.
void checkName(const QString& name, const QString& what) {
    if (!isPlainIdentifier(name))
        throw DbError(QStringLiteral("%1[%2]不是合法的名称").arg(what, name));
}

// A reason of one line of a dictionary file.
[[noreturn]] void failAt(int lineNo, const QString& reason) {
    throw DbError(QStringLiteral("第%1行的%2").arg(lineNo).arg(reason));
}

// Blank text is not an integer, so a column without a width must still say 0 in its KD field.
int integerAt(int lineNo, const QString& field, const QString& value) {
    bool ok = false;
    const int n = value.trimmed().toInt(&ok);
    if (!ok)
        failAt(lineNo, field + QStringLiteral("不是整数"));
    return n;
}

// The sort is stable: columns sharing an XH keep the order in which they were read.
void sortColumns(DictionaryTable& t) {
    std::stable_sort(
        t.columns.begin(), t.columns.end(),
        [](const DictionaryColumn& a, const DictionaryColumn& b) { return a.XH < b.XH; });
}

// ID is text and is compared as text, so "10" sorts before "9"; IDs need equal length, as in "009"
// and "010", to come out in numeric order.
void sortTables(QList<DictionaryTable>& tables) {
    std::stable_sort(
        tables.begin(), tables.end(),
        [](const DictionaryTable& a, const DictionaryTable& b) { return a.ID < b.ID; });
}

} // namespace

// Uses the same rule as GetSQL: the not-null columns, in column order, are the primary key.
QStringList DictionaryTable::keyColumns() const {
    QStringList keys;
    for (const DictionaryColumn& c : columns)
        if (!c.AllowNull)
            keys << c.MC;
    return keys;
}

// The pointer refers into this table's own list and must not outlive the table or a change to its
// columns.
const DictionaryColumn* DictionaryTable::column(const QString& name) const {
    for (const DictionaryColumn& c : columns)
        if (c.MC.compare(name, Qt::CaseInsensitive) == 0)
            return &c;
    return nullptr;
}

// The seven names are the ones AccountSetSchema::columnType can translate. A type added only here
// would load from a file and then fail when its table is created.
bool DataDictionary::isKnownType(const QString& lx) {
    static const QStringList known = {QStringLiteral("varchar"), QStringLiteral("numeric"),
                                      QStringLiteral("int"),     QStringLiteral("datetime"),
                                      QStringLiteral("text"),    QStringLiteral("image"),
                                      QStringLiteral("identity")};
    return known.contains(lx.trimmed(), Qt::CaseInsensitive);
}

QString DataDictionary::defaultFolder() {
    return DictionaryFolder();
}

// Reads one file in two parts: "key=value" lines up to a line "---", then a tab-separated header
// and one line per column. The first error ends the parse with a DbError that names the line where
// there is one. The columns are returned sorted by XH, whatever their order in the text.
DictionaryTable DataDictionary::parseTable(const QString& text) {
    DictionaryTable t;
    // A file that has no IsUse line describes a table in use.
    t.IsUse = QStringLiteral("T");
    bool inColumns = false;
    bool headerSeen = false;
    QStringList header;
    QSet<QString> seen;
    int lineNo = 0;
    for (QString line : text.split(QLatin1Char('\n'))) {
        // Counted before comments and blank lines are skipped, so messages give the line as an
        // editor shows it.
        ++lineNo;
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // A byte order mark left in place would become part of the first key and make it unknown.
        if (lineNo == 1 && line.startsWith(QChar(0xFEFF)))
            line.remove(0, 1);
        if (line.startsWith(QLatin1Char('#')) || line.trimmed().isEmpty())
            continue;
        if (!inColumns) {
            if (line.trimmed() == QLatin1String("---")) {
                inColumns = true;
                continue;
            }
            // Only the first "=" separates, so a value may contain more of them: "DisplayName=a=b"
            // gives "a=b".
            const int eq = line.indexOf(QLatin1Char('='));
            if (eq < 0)
                throw DbError(QStringLiteral("第%1行缺少'='").arg(lineNo));
            QString* field = tableField(t, line.left(eq).trimmed());
            if (!field)
                failAt(lineNo, QStringLiteral("键[%1]不可识别").arg(line.left(eq)));
            *field = line.mid(eq + 1).trimmed();
            // Checked while the line number is still known; a missing TableName can only be
            // noticed after the loop.
            if (field == &t.TableName && !isPlainIdentifier(t.TableName))
                failAt(lineNo, QStringLiteral("表名[%1]不是合法的名称").arg(t.TableName));
            continue;
        }
        // The untrimmed line is split, so empty fields at either end keep their place under the
        // header.
        const QStringList fields = line.split(QLatin1Char('\t'));
        if (!headerSeen) {
            for (const QString& f : fields)
                header << f.trimmed();
            // The header fixes the order of the fields, so a file may arrange its columns freely.
            // Names beyond the known ones are accepted, and their values are ignored.
            for (const QString& required : kColumnHeader.mid(0, 7))
                if (!header.contains(required, Qt::CaseInsensitive))
                    throw DbError(QStringLiteral("第%1行的列表头缺少%2").arg(lineNo).arg(required));
            headerSeen = true;
            continue;
        }
        if (fields.size() > header.size())
            failAt(lineNo, QStringLiteral("字段多于表头"));
        DictionaryColumn c;
        for (int i = 0; i < header.size(); ++i) {
            // A line may be shorter than the header: value(i) then gives empty text. That is fine
            // for a trailing MR or Caption, while a missing XH, KD, XSW or AllowNull is refused
            // below.
            const QString value = fields.value(i);
            const QString& h = header.at(i);
            if (h.compare(QLatin1String("XH"), Qt::CaseInsensitive) == 0) {
                c.XH = integerAt(lineNo, QStringLiteral("XH"), value);
            } else if (h.compare(QLatin1String("MC"), Qt::CaseInsensitive) == 0) {
                c.MC = value.trimmed();
            } else if (h.compare(QLatin1String("LX"), Qt::CaseInsensitive) == 0) {
                // Stored in lower case, so a type reads the same whether it came from a file or
                // from readFrom.
                c.LX = value.trimmed().toLower();
            } else if (h.compare(QLatin1String("KD"), Qt::CaseInsensitive) == 0) {
                c.KD = integerAt(lineNo, QStringLiteral("KD"), value);
            } else if (h.compare(QLatin1String("XSW"), Qt::CaseInsensitive) == 0) {
                c.XSW = integerAt(lineNo, QStringLiteral("XSW"), value);
            } else if (h.compare(QLatin1String("AllowNull"), Qt::CaseInsensitive) == 0) {
                const QString flag = value.trimmed().toUpper();
                if (flag != QLatin1String("T") && flag != QLatin1String("F"))
                    failAt(lineNo, QStringLiteral("AllowNull[%1]不是T或F").arg(value));
                c.AllowNull = flag == QLatin1String("T");
            } else if (h.compare(QLatin1String("MR"), Qt::CaseInsensitive) == 0) {
                c.MR = value.trimmed();
            } else if (h.compare(QLatin1String("Caption"), Qt::CaseInsensitive) == 0) {
                c.Caption = value.trimmed();
            }
        }
        if (!isPlainIdentifier(c.MC))
            failAt(lineNo, QStringLiteral("列名[%1]不是合法的名称").arg(c.MC));
        if (!isKnownType(c.LX))
            failAt(lineNo, QStringLiteral("类型[%1]不可识别").arg(c.LX));
        // Compared in upper case, because SQL column names ignore case: "bm" after "BM" would be
        // refused by the engine later.
        if (seen.contains(c.MC.toUpper()))
            failAt(lineNo, QStringLiteral("列%1重复").arg(c.MC));
        seen.insert(c.MC.toUpper());
        t.columns << c;
    }
    // These conditions concern the file as a whole, so the messages carry no line number.
    if (t.ID.isEmpty())
        throw DbError(QStringLiteral("缺少ID"));
    if (t.TableName.isEmpty())
        throw DbError(QStringLiteral("缺少TableName"));
    if (!inColumns || !headerSeen)
        throw DbError(QStringLiteral("缺少'---'和列表头"));
    sortColumns(t);
    return t;
}

// The counterpart of parseTable, which reads the result back to the same table if the values have
// no surrounding blanks. Nothing is escaped, so values must not contain tabs or line breaks.
QString DataDictionary::formatTable(const DictionaryTable& t) {
    QString out;
    const QStringList values = {t.ID,        t.TableName, t.DisplayName, t.IsType,  t.IsUse,
                                t.IsExecute, t.IsEnd,     t.UpDownFlag,  t.BillName};
    for (int i = 0; i < kTableKeys.size(); ++i)
        out += kTableKeys.at(i) + QLatin1Char('=') + values.at(i) + QLatin1Char('\n');
    out += QStringLiteral("---\n");
    out += kColumnHeader.join(QLatin1Char('\t')) + QLatin1Char('\n');
    for (const DictionaryColumn& c : t.columns) {
        out += QStringList{QString::number(c.XH),
                           c.MC,
                           c.LX,
                           QString::number(c.KD),
                           QString::number(c.XSW),
                           c.AllowNull ? QStringLiteral("T") : QStringLiteral("F"),
                           c.MR,
                           c.Caption}
                   .join(QLatin1Char('\t'));
        out += QLatin1Char('\n');
    }
    return out;
}

// A bad file does not stop the others: its reason goes to errors, if given, and the result holds
// only the files that passed. A caller that needs a complete dictionary must therefore check
// errors, as the registry does. A folder without .tsv files gives an empty dictionary and no
// error.
DataDictionary DataDictionary::loadFolder(const QString& folder, QStringList* errors) {
    DataDictionary d;
    QDir dir(folder);
    const QStringList files =
        dir.entryList({QStringLiteral("*.tsv")}, QDir::Files | QDir::Readable, QDir::Name);
    QSet<QString> names;
    QSet<QString> ids;
    for (const QString& name : files) {
        const QString path = dir.filePath(name);
        auto refuse = [&](const QString& reason) {
            if (errors)
                *errors << QStringLiteral("数据字典文件%1：%2").arg(path, reason);
        };
        QFile f(path);
        if (!f.open(QIODevice::ReadOnly)) {
            refuse(f.errorString());
            continue;
        }
        try {
            DictionaryTable t = parseTable(QString::fromUtf8(f.readAll()));
            // Files are taken in name order, so of two files for one table the first stays and the
            // later is refused. Table names are compared without case, IDs exactly.
            if (names.contains(t.TableName.toUpper()))
                throw DbError(QStringLiteral("表%1重复").arg(t.TableName));
            if (ids.contains(t.ID))
                throw DbError(QStringLiteral("ID %1重复").arg(t.ID));
            // Recorded only after both checks, so a refused file does not block its name or ID for
            // a later one.
            names.insert(t.TableName.toUpper());
            ids.insert(t.ID);
            d.tables << t;
        } catch (const DbError& e) {
            refuse(e.text());
        }
    }
    sortTables(d.tables);
    return d;
}

// Reads the tables first and then attaches each column row to its table. With onlyInUse, tables
// whose IsUse is not "T" are left out together with their columns.
DataDictionary DataDictionary::readFrom(Connection& connection, const QString& tablesTable,
                                        const QString& columnsTable, bool onlyInUse) {
    // Both names are put into the SQL text below, so they are checked before the first query.
    checkName(tablesTable, QStringLiteral("表名"));
    checkName(columnsTable, QStringLiteral("表名"));
    DataDictionary d;
    // Maps the upper-case table name to its position in d.tables. A position stays right while the
    // list grows, where a pointer could be left dangling.
    QHash<QString, int> index;
    {
        QString sql = QStringLiteral("select * from %1").arg(tablesTable);
        if (onlyInUse)
            sql += QStringLiteral(" where IsUse=") + sqlQuote(QStringLiteral("T"));
        sql += QStringLiteral(" order by ID");
        QSqlQuery q = connection.exec(sql);
        const QSqlRecord rec = q.record();
        while (q.next()) {
            DictionaryTable t;
            // The value comes from the row alone: if the source has no IsUse column, the field
            // stays empty.
            t.IsUse.clear();
            // Fields are matched by name, so columns that tableField does not know are passed over
            // and missing ones leave their field empty.
            for (int i = 0; i < rec.count(); ++i)
                if (QString* field = tableField(t, rec.fieldName(i)))
                    *field = q.value(i).toString();
            checkName(t.TableName, QStringLiteral("表名"));
            index.insert(t.TableName.toUpper(), int(d.tables.size()));
            d.tables << t;
        }
    }
    QSqlQuery q =
        connection.exec(QStringLiteral("select * from %1 order by TableName,XH").arg(columnsTable));
    const QSqlRecord rec = q.record();
    auto col = [&rec](const char* name) { return rec.indexOf(QLatin1String(name)); };
    const int iTable = col("TableName"), iXh = col("XH"), iMc = col("MC"), iLx = col("LX"),
              iKd = col("KD"), iXsw = col("XSW"), iNull = col("AllowNull"), iMr = col("MR"),
              iCap = col("Caption");
    while (q.next()) {
        // Column rows of tables that were not read, for instance those filtered out by onlyInUse,
        // have no entry and are skipped.
        const auto it = index.constFind(q.value(iTable).toString().toUpper());
        if (it == index.constEnd())
            continue;
        DictionaryColumn c;
        c.XH = q.value(iXh).toInt();
        c.MC = q.value(iMc).toString();
        c.LX = q.value(iLx).toString().trimmed().toLower();
        c.KD = q.value(iKd).toInt();
        c.XSW = q.value(iXsw).toInt();
        // More lenient than parseTable: anything but "F", null included, means the column may be
        // null.
        c.AllowNull = q.value(iNull).toString().trimmed().compare(QLatin1String("F"),
                                                                  Qt::CaseInsensitive) != 0;
        c.MR = q.value(iMr).toString();
        // Caption is the one column that may be missing from the source.
        if (iCap >= 0)
            c.Caption = q.value(iCap).toString();
        checkName(c.MC, QStringLiteral("列名"));
        d.tables[*it].columns << c;
    }
    // The query orders by the table name as stored, so rows that spell one table in different case
    // can arrive as separate groups; sorting again puts the merged columns in XH order.
    for (DictionaryTable& t : d.tables)
        sortColumns(t);
    return d;
}

// Only inserts: clearing old rows and holding a transaction are up to the caller, as in
// AccountSetRegistry::reloadDictionary. Fields for which the target has no column are left out.
void DataDictionary::writeTo(Connection& connection, const QString& tablesTable,
                             const QString& columnsTable) const {
    checkName(tablesTable, QStringLiteral("表名"));
    checkName(columnsTable, QStringLiteral("表名"));
    const QStringList targetTables = connection.columns(tablesTable);
    const QStringList targetColumns = connection.columns(columnsTable);

    QStringList zbNames;
    for (const QString& k : kTableKeys)
        if (targetTables.contains(k, Qt::CaseInsensitive))
            zbNames << k;
    QList<QVariantList> zbRows;
    // Iterates over copies, because tableField needs a table it may modify while this method is
    // const.
    for (DictionaryTable t : tables) {
        QVariantList row;
        for (const QString& k : zbNames)
            row << *tableField(t, k);
        zbRows << row;
    }

    QStringList mxNames;
    const QStringList mxAll = QStringList{QStringLiteral("TableName")} + kColumnHeader;
    for (const QString& k : mxAll)
        if (targetColumns.contains(k, Qt::CaseInsensitive))
            mxNames << k;
    QList<QVariantList> mxRows;
    for (const DictionaryTable& t : tables) {
        for (const DictionaryColumn& c : t.columns) {
            QVariantList row;
            for (const QString& k : mxNames) {
                // mxNames holds the spelling of the lists above, not the database's, so an exact
                // comparison is enough here.
                if (k == QLatin1String("TableName"))
                    row << t.TableName;
                else if (k == QLatin1String("XH"))
                    row << c.XH;
                else if (k == QLatin1String("MC"))
                    row << c.MC;
                else if (k == QLatin1String("LX"))
                    row << c.LX;
                else if (k == QLatin1String("KD"))
                    row << c.KD;
                else if (k == QLatin1String("XSW"))
                    row << c.XSW;
                else if (k == QLatin1String("AllowNull"))
                    row << (c.AllowNull ? QStringLiteral("T") : QStringLiteral("F"));
                else if (k == QLatin1String("MR"))
                    row << c.MR;
                else
                    row << c.Caption;
            }
            mxRows << row;
        }
    }
    insertRows(connection, tablesTable, zbNames, zbRows);
    insertRows(connection, columnsTable, mxNames, mxRows);
}

// Ignores case and gives nullptr for an unknown name. The pointer is valid until the tables list
// changes.
const DictionaryTable* DataDictionary::table(const QString& name) const {
    for (const DictionaryTable& t : tables)
        if (t.TableName.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

int DataDictionary::columnCount() const {
    int n = 0;
    for (const DictionaryTable& t : tables)
        n += int(t.columns.size());
    return n;
}

namespace {
// XSW is not set and keeps its default. mr is a whole clause, since GetSQL copies it into the
// statement as it is.
DictionaryColumn makeColumn(int xh, const char* mc, const char* lx, int kd, bool allowNull,
                            const char* caption, const char* mr = "") {
    DictionaryColumn c;
    c.XH = xh;
    c.MC = QString::fromUtf8(mc);
    c.LX = QString::fromUtf8(lx);
    c.KD = kd;
    c.AllowNull = allowNull;
    c.MR = QString::fromUtf8(mr);
    c.Caption = QString::fromUtf8(caption);
    return c;
}
} // namespace

// ID is the only not-null column and so forms the primary key by itself. Without withIsUse the
// IsUse column is absent, and writeTo then leaves that field out. XH rises in tens.
DictionaryTable DataDictionary::registryTablesTable(const QString& name, bool withIsUse) {
    DictionaryTable t;
    t.TableName = name;
    t.columns << makeColumn(10, "ID", "varchar", 5, false, "序号")
              << makeColumn(20, "TableName", "varchar", 50, true, "表名")
              << makeColumn(30, "DisplayName", "varchar", 50, true, "显示名称")
              << makeColumn(40, "IsType", "varchar", 1, true, "类别");
    if (withIsUse)
        t.columns << makeColumn(50, "IsUse", "varchar", 1, true, "是否使用", "default 'T'");
    t.columns << makeColumn(60, "IsExecute", "varchar", 1, true, "选择", "default 'F'")
              << makeColumn(70, "IsEnd", "varchar", 1, true, "年结清空", "default 'F'")
              << makeColumn(80, "UpDownFlag", "varchar", 5, true, "上传下载标志")
              << makeColumn(90, "BillName", "varchar", 50, true, "单据名称");
    return t;
}

// TableName and MC are not null and together form the key, so a column name can occur once per
// table. The 0 widths belong to int columns, for which columnType ignores KD.
DictionaryTable DataDictionary::registryColumnsTable(const QString& name) {
    DictionaryTable t;
    t.TableName = name;
    t.columns << makeColumn(10, "TableName", "varchar", 50, false, "表名")
              << makeColumn(20, "XH", "int", 0, true, "序号")
              << makeColumn(30, "MC", "varchar", 50, false, "列名")
              << makeColumn(40, "LX", "varchar", 20, true, "类型")
              << makeColumn(50, "KD", "int", 0, true, "宽度")
              << makeColumn(60, "XSW", "int", 0, true, "小数位")
              << makeColumn(70, "AllowNull", "varchar", 1, true, "允许空")
              << makeColumn(80, "MR", "varchar", 100, true, "默认值")
              << makeColumn(90, "Caption", "varchar", 100, true, "说明");
    return t;
}
