/*
 * Brings an account set's database up to the current program version and also produces the
 * generated part of the script it runs. run() refuses databases with a newer stamp, then converts
 * old data, runs the script, applies the follow-up conversions and stamps the version, in that
 * order, because later steps build on columns and dictionary rows the earlier ones leave. Guarded
 * steps record their errors in failures_ and let the upgrade go on, while an exception from an
 * unguarded step ends it before the stamp. generatedStatements() and withGeneratedPart() write
 * lines in the form that runScript() reads.
 */
#include "shell/accountsets/DatabaseUpgrade.h"

#include "platform/core/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "platform/db/Dialect.h"
#include "platform/db/RowFile.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QStringEncoder>

namespace {

// Stands in when no stamp can be read. It sorts below kWarehouseVersion, so such a database also
// gets the warehouse conversion.
const QString kOldestVersion = QStringLiteral("Ver01.0101");
// run() converts warehouses to departments when the stamp found at the start sorts below this one.
const QString kWarehouseVersion = QStringLiteral("Ver16.0127");
// withGeneratedPart() looks for this text as a whole line. If it changes, the block in an existing
// script is no longer found and a second one is appended.
const QString kBeginGenerated =
    QStringLiteral("-- BEGIN generated from the data dictionary and the seed data");
const QString kEndGenerated = QStringLiteral("-- END generated");

QString quoted(const QString& s) {
    return sqlQuote(s);
}

// A literal of a seed value for a column of the dictionary.
QString seedLiteral(const QVariant& value, const DictionaryColumn* column, const Dialect& dialect) {
    // A value without a dictionary column is treated as varchar and ends up as a quoted text.
    const QString lx = column ? column->LX.toLower() : QStringLiteral("varchar");
    // A null of a blob or date column carries its type: the server types the rows of a union
    // pairwise, and two untyped nulls would make the column text before a blob or date met it.
    auto typedNull = [&] {
        if (lx == QLatin1String("image"))
            return QStringLiteral("cast(null as %1)").arg(dialect.blobType());
        if (lx == QLatin1String("datetime"))
            return QStringLiteral("cast(null as %1)").arg(dialect.dateTimeType());
        return QStringLiteral("null");
    };
    // Nulls are settled before the type branches: a null image would otherwise reach blobLiteral()
    // as an empty byte array and be stored as an empty blob instead of null.
    if (value.isNull())
        return typedNull();
    // Blobs leave here as bytes, before toString() below could alter them.
    if (lx == QLatin1String("image"))
        return dialect.blobLiteral(value.toByteArray());
    const QString text = value.toString();
    // Numbers go into the statement unquoted, so the text must parse as a number first. " 12.50 "
    // becomes 12.50 with its decimals kept, a blank becomes null, and "abc" throws.
    if (lx == QLatin1String("int") || lx == QLatin1String("numeric") ||
        lx == QLatin1String("identity")) {
        if (text.trimmed().isEmpty())
            return QStringLiteral("null");
        bool ok = false;
        text.toDouble(&ok);
        if (!ok)
            throw DbError(QStringLiteral("种子数据[%1]不是数值").arg(text));
        return text.trimmed();
    }
    if (lx == QLatin1String("datetime")) {
        if (text.trimmed().isEmpty())
            return typedNull();
        // The first 19 characters hold date and time, so a fraction of a second is cut off. A bare
        // "2020-05-01" fails this format and is taken by the date-only attempt below as midnight
        // of that day.
        const QDateTime dt =
            QDateTime::fromString(text.left(19), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
        if (dt.isValid())
            return dialect.dateTimeLiteral(dt);
        const QDate d = QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
        if (d.isValid())
            return dialect.dateTimeLiteral(QDateTime(d, QTime(0, 0)));
        throw DbError(QStringLiteral("种子数据[%1]不是日期").arg(text));
    }
    if (lx == QLatin1String("image"))
        return typedNull();
    return quoted(text);
}

// "insert into T(cols) select * from (select ... union all select ...) v where not exists (...)":
// the rows of the list whose key is not in the table yet, in one statement.
QString insertMissing(const QString& table, const QStringList& columns,
                      const QList<QStringList>& literalRows, const QStringList& keys) {
    // Expects at least one row, since an empty list would leave nothing between the brackets of
    // the derived table; the callers here check that first. Rows already in the table keep their
    // values. The key test looks at the table alone, so two rows of the list with the same key are
    // both selected.
    QStringList selects;
    for (const QStringList& row : literalRows) {
        QStringList fields;
        // The alias gives the derived table v the column names that the key comparison refers to,
        // and row.at(i) must be the literal for columns.at(i).
        for (int i = 0; i < columns.size(); ++i)
            fields << row.at(i) + QStringLiteral(" as ") + columns.at(i);
        selects << QStringLiteral("select ") + fields.join(QLatin1Char(','));
    }
    // With the keys TableName and MC this becomes "t.TableName=v.TableName and t.MC=v.MC".
    QStringList match;
    for (const QString& k : keys)
        match << QStringLiteral("t.%1=v.%1").arg(k);
    // The four values go in through one arg() call, which does not scan inserted text again. With
    // chained calls, a "%2" inside a seed text would be taken for a placeholder.
    return QStringLiteral("insert into %1(%2) select %2 from (%3) v where not exists "
                          "(select 1 from %1 t where %4)")
        .arg(table, columns.join(QLatin1Char(',')), selects.join(QStringLiteral(" union all ")),
             match.join(QStringLiteral(" and ")));
}

// A print-format row stored before its kind had a shipped layout keeps no layout: the seed's
// layout fills it, and only there, so a layout an administrator stored stays.
QStringList fillMissingLayouts(const DictionaryTable& t, const QStringList& columns,
                               const QList<QStringList>& literalRows) {
    // Positions are looked up by name because the literals come without names. A table that has no
    // FileData column among its seed columns gets no updates.
    const int data = columns.indexOf(QStringLiteral("FileData"));
    const int stamp = columns.indexOf(QStringLiteral("AddDate"));
    QStringList out;
    if (data < 0)
        return out;
    const QStringList keys = t.keyColumns();
    for (const QStringList& row : literalRows) {
        // These are the two forms in which seedLiteral() writes a null; such a row brings no
        // layout to fill in.
        if (row.at(data).startsWith(QLatin1String("cast(null")) ||
            row.at(data) == QLatin1String("null"))
            continue;
        QStringList match;
        for (const QString& k : keys) {
            // Without a value for the whole key, the update could hit other rows. The columns are
            // the same for all rows of the list, so the table is given up as a whole.
            const int i = columns.indexOf(k);
            if (i < 0)
                return {};
            match << k + QLatin1Char('=') + row.at(i);
        }
        // The date is written together with the layout, so that the row shows the date belonging
        // to the seed's layout.
        QString sets = QStringLiteral("FileData=") + row.at(data);
        if (stamp >= 0)
            sets += QStringLiteral(",AddDate=") + row.at(stamp);
        // "FileData is null" makes the statement repeatable: once a layout is stored, a later run
        // of the same script matches nothing.
        out << QStringLiteral("update %1 set %2 where %3 and FileData is null")
                   .arg(t.TableName, sets, match.join(QStringLiteral(" and ")));
    }
    return out;
}

// Returns the plain text, which dictionaryRows() quotes; a name that is not listed gives an empty
// text. columnField() differs in that it returns finished literals.
QString tableField(const DictionaryTable& t, const QString& name) {
    if (name == QLatin1String("ID"))
        return t.ID;
    if (name == QLatin1String("TableName"))
        return t.TableName;
    if (name == QLatin1String("DisplayName"))
        return t.DisplayName;
    if (name == QLatin1String("IsType"))
        return t.IsType;
    if (name == QLatin1String("IsUse"))
        return t.IsUse;
    if (name == QLatin1String("IsExecute"))
        return t.IsExecute;
    if (name == QLatin1String("IsEnd"))
        return t.IsEnd;
    if (name == QLatin1String("UpDownFlag"))
        return t.UpDownFlag;
    if (name == QLatin1String("BillName"))
        return t.BillName;
    return QString();
}

// Returns SQL literals ready for use, because XH, KD and XSW are written as numbers without
// quotes. TableName is not known to a column, so dictionaryRows() supplies it; a name not listed
// here falls through to Caption.
QString columnField(const DictionaryColumn& c, const QString& name) {
    if (name == QLatin1String("XH"))
        return QString::number(c.XH);
    if (name == QLatin1String("MC"))
        return quoted(c.MC);
    if (name == QLatin1String("LX"))
        return quoted(c.LX);
    if (name == QLatin1String("KD"))
        return QString::number(c.KD);
    if (name == QLatin1String("XSW"))
        return QString::number(c.XSW);
    if (name == QLatin1String("AllowNull"))
        return quoted(c.AllowNull ? QStringLiteral("T") : QStringLiteral("F"));
    if (name == QLatin1String("MR"))
        return quoted(c.MR);
    return quoted(c.Caption);
}

// The dictionary rows of every table for one pair of dictionary tables.
QStringList dictionaryRows(const DataDictionary& dictionary, const DictionaryTable& zbShape,
                           const DictionaryTable& mxShape) {
    // The column lists come from the shapes and not from fixed text, so the same code serves TB_ZB
    // and a GG_TB_ZB shape built without IsUse.
    QStringList out;
    QStringList zbColumns;
    for (const DictionaryColumn& c : zbShape.columns)
        zbColumns << c.MC;
    QStringList mxColumns;
    for (const DictionaryColumn& c : mxShape.columns)
        mxColumns << c.MC;
    for (const DictionaryTable& t : dictionary.tables) {
        QStringList zb;
        for (const QString& name : zbColumns)
            zb << quoted(tableField(t, name));
        // Matched by TableName and not by ID: a table that is already listed is left as it is,
        // even when its ID in the dictionary differs.
        out << insertMissing(zbShape.TableName, zbColumns, {zb}, {QStringLiteral("TableName")});
        QList<QStringList> rows;
        // The columns of one table travel in a single insert. Those already listed keep their
        // stored type and width, so a changed type needs an update of its own, such as the one for
        // QGD and SGD at the end of migrateLegacyPrescriptions().
        for (const DictionaryColumn& c : t.columns) {
            QStringList row;
            for (const QString& name : mxColumns)
                row << (name == QLatin1String("TableName") ? quoted(t.TableName)
                                                           : columnField(c, name));
            rows << row;
        }
        // A table without columns would produce an empty derived table, which is not valid SQL.
        if (!rows.isEmpty())
            out << insertMissing(mxShape.TableName, mxColumns, rows,
                                 {QStringLiteral("TableName"), QStringLiteral("MC")});
    }
    return out;
}

QString addColumnStatement(const QString& table, const DictionaryColumn& c,
                           const Dialect& dialect) {
    // The "alter table T add C" form has to stay readable for parseAddColumn(); that is how
    // runScript() skips columns a table already has.
    QString sql = QStringLiteral("alter table %1 add %2 %3")
                      .arg(table, c.MC, AccountSetSchema::columnType(c, dialect));
    // A key column added to a table with rows cannot be not null; it joins the key when the
    // table is rebuilt.
    const QString mr = c.MR.trimmed();
    // A key column is therefore added as nullable and without its default.
    if (!c.AllowNull || mr.isEmpty())
        return sql;
    // Some engines refuse an expression such as the current time as the default of an added
    // column. There the column is added without a default.
    if (mr.compare(QLatin1String("@@datetime"), Qt::CaseInsensitive) == 0) {
        if (dialect.addColumnTakesExpressionDefault())
            sql += QStringLiteral(" default ") + dialect.currentDateTimeDefault();
        return sql;
    }
    // Other defaults are written as they stand in the dictionary: an MR of "default 0" ends the
    // statement with " default 0".
    return sql + QLatin1Char(' ') + mr;
}

} // namespace

// registry may be null. The [ZT] lines of the script and the registry part of the prescription
// conversion are then skipped without a failure.
DatabaseUpgrade::DatabaseUpgrade(Connection& db, Connection* registry)
    : db_(db), registry_(registry), programFolder_(ProgramFolder::path()) {}

// One script per engine, named after the dialect. resourcesPath() has to end with a separator,
// since the folder name is joined on directly.
QString DatabaseUpgrade::scriptPath(const Dialect& dialect) {
    return ProgramFolder::resourcesPath() + QStringLiteral("upgrade/") + dialect.engineName() +
           QStringLiteral(".sql");
}

// A script that cannot be opened throws. Returning an empty text instead would let run() execute
// nothing and still stamp the new version.
QString DatabaseUpgrade::loadScript(const Dialect& dialect) {
    QFile f(scriptPath(dialect));
    if (!f.open(QIODevice::ReadOnly))
        throw DbError(QStringLiteral("升级脚本[%1]无法读取").arg(f.fileName()));
    return QString::fromUtf8(f.readAll());
}

// A missing row and a failing query, for instance because the table or column does not exist yet,
// both count as the oldest version. An empty stamp is returned as empty text, which sorts below
// any "Ver" text as well.
QString DatabaseUpgrade::readVersion(Connection& db) {
    try {
        const QVariant v = db.scalar(QStringLiteral("select SoftVersion from GG_XTBL"));
        if (!v.isValid())
            return kOldestVersion;
        return v.toString();
    } catch (const DbError&) {
        return kOldestVersion;
    }
}

// Plain character comparison, which orders versions correctly as long as the numbers have the same
// width: "Ver15.1231" is below "Ver16.0127", but "Ver9.0101" would sort above both.
bool DatabaseUpgrade::versionBelow(const QString& version, const QString& than) {
    return version.compare(than, Qt::CaseSensitive) < 0;
}

// Two decimals with an explicit plus: 1.5 gives "+1.50", -2.25 gives "-2.25" and 0 gives "0.00"
// without a sign.
QString DatabaseUpgrade::signedText(double value) {
    const QString text = QString::asprintf("%6.2f", value).trimmed();
    return value > 0 ? QLatin1Char('+') + text : text;
}

void DatabaseUpgrade::fail(const QString& target, int line, const QString& statement,
                           const QString& error) {
    failures_.append({target, line, statement, error});
}

// A limit of 0 or less lists everything. With 12 failures and a limit of 10, ten entries are
// followed by a line saying that 2 more failed. Statements are cut to 200 characters because
// generated inserts can be very long.
QString DatabaseUpgrade::failureText(int most) const {
    QStringList lines;
    for (int i = 0; i < failures_.size() && (most <= 0 || i < most); ++i) {
        const Failure& f = failures_.at(i);
        QString where = f.line > 0 ? QStringLiteral("[%1] 第%2行").arg(f.target).arg(f.line)
                                   : QStringLiteral("[%1]").arg(f.target);
        lines << where + QStringLiteral("：") + f.statement.left(200) + QStringLiteral("\n    ") +
                     f.error;
    }
    if (most > 0 && failures_.size() > most)
        lines << QStringLiteral("……另有%1条语句执行失败").arg(failures_.size() - most);
    return lines.join(QLatin1Char('\n'));
}

// Asks the connection at the time of the call, because the steps of the upgrade add and drop
// columns as they go. Letter case is ignored.
bool DatabaseUpgrade::hasColumn(const QString& table, const QString& column) {
    return db_.columns(table).contains(column, Qt::CaseInsensitive);
}

// The error does not stop the caller, but it is still recorded and so still makes run() return
// false.
bool DatabaseUpgrade::ExecIgnoringErrors(const QString& sql) {
    QString error;
    if (db_.tryExec(sql, &error))
        return true;
    fail(QStringLiteral("DB"), 0, sql, error);
    return false;
}

void DatabaseUpgrade::ExecStatement(const QString& sql) {
    db_.exec(sql);
}

// Runs the statements in order; stops at the first failure, which is recorded under step.
bool DatabaseUpgrade::runGroup(const QString& step, const QStringList& statements) {
    // Stopping early matters where a later statement destroys what an earlier one was to copy,
    // such as dropping a column after its backup. The group opens no transaction of its own, and
    // the callers here go on to their next step whatever the result.
    for (const QString& sql : statements) {
        // Dialect calls can leave a gap: value(n) beyond the end of a list gives an empty text,
        // which is passed over here.
        if (sql.isEmpty())
            continue;
        try {
            ExecStatement(sql);
        } catch (const DbError& e) {
            fail(step, 0, sql, e.text());
            return false;
        }
    }
    return true;
}

// Recognises the statements that addColumnStatement() writes and also accepts "add column" and "if
// not exists". "alter table BM_SP add QGD varchar(10)" gives BM_SP and QGD. The outputs may be
// null and are left untouched when the result is false.
bool DatabaseUpgrade::parseAddColumn(const QString& sql, QString* table, QString* column) {
    static const QRegularExpression re(
        QStringLiteral("^\\s*alter\\s+table\\s+([A-Za-z_][A-Za-z0-9_]*)\\s+add\\s+(?:column\\s+)?"
                       "(?:if\\s+not\\s+exists\\s+)?([A-Za-z_][A-Za-z0-9_]*)\\b"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = re.match(sql);
    if (!m.hasMatch())
        return false;
    const QString c = m.captured(2);
    // "add constraint" fits the pattern too. If it were accepted, runScript() would note
    // "constraint" as a column of the table and skip the next constraint added to it.
    if (c.compare(QLatin1String("constraint"), Qt::CaseInsensitive) == 0 ||
        c.compare(QLatin1String("primary"), Qt::CaseInsensitive) == 0)
        return false;
    if (table)
        *table = m.captured(1);
    if (column)
        *column = c;
    return true;
}

// ---- the whole upgrade ------------------------------------------------------------------------

bool DatabaseUpgrade::run(const QString& script) {
    // Failures and the counter belong to one run, so the same object can be run again.
    failures_.clear();
    statementsRun_ = 0;
    // Read before anything changes. The warehouse step below depends on this old stamp, not on the
    // one written at the end.
    const QString version = readVersion(db_);
    // An account set stamped by a newer program keeps its schema and its stamp.
    if (version.contains(QLatin1String("Ver")) && versionBelow(TFormDM::SoftVersion(), version)) {
        // Nothing in the database has been changed at this point. A stamp without "Ver" in it is
        // not treated as newer.
        fail(QStringLiteral("SoftVersion"), 0, version,
             QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。"));
        return false;
    }
    try {
        // Comes before the script because it removes the dictionary rows of YGD_ZB and the old
        // YGD_MX. Inserts made by insertMissing() add absent rows and do not correct existing
        // ones, so the stale rows have to be gone first.
        migrateLegacyPrescriptions();
        runScript(script);
        normaliseSettings();
        movePrintFormatFolders();
        // Tied to the old version, unlike its neighbours, which look at the database itself to see
        // whether there is work left.
        if (versionBelow(version, kWarehouseVersion))
            migrateWarehousesToDepartments();
        keyPicturesByNumber();
    } catch (const DbError& e) {
        // An unguarded step ends the upgrade; what ran before stays.
        fail(QStringLiteral("DB"), 0, QString(), e.text());
        // Returning here skips the stamp, so the next run starts from the same old version and
        // tries the version-bound step again.
        return false;
    }
    // Reached also when guarded steps have recorded failures; an exception is what holds the stamp
    // back.
    stampVersion();
    writeNavigatorPages();
    return failures_.isEmpty();
}

// The script format is one complete statement per line, with an optional closing semicolon. A
// failed line is recorded and the next one still runs, in contrast to runGroup().
void DatabaseUpgrade::runScript(const QString& script) {
    const QStringList lines = script.split(QLatin1Char('\n'));
    // Lines before the first section mark go to the account set.
    bool toRegistry = false;
    // Columns per target and table, so "alter table T add C" is skipped while T has C.
    QHash<QString, QStringList> columnCache[2];
    for (int i = 0; i < lines.size(); ++i) {
        QString line = lines.at(i);
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
        // Section marks are compared before trimming, so they must fill the line exactly; with a
        // blank behind it, the mark would be run as a statement.
        if (line == QLatin1String("[ZT]")) {
            toRegistry = true;
            continue;
        }
        if (line == QLatin1String("[DB]")) {
            toRegistry = false;
            continue;
        }
        QString sql = line.trimmed();
        // This also passes over the begin and end marks of the generated part, since they are
        // written as SQL comments.
        if (sql.isEmpty() || sql.startsWith(QLatin1String("--")))
            continue;
        if (sql.endsWith(QLatin1Char(';')))
            sql.chop(1);
        // Tested on the line index, after blank and comment lines have been skipped, so a multiple
        // of 50 that falls on one of those reports nothing. Index 100 of 2400 lines shows
        // "101/2400".
        if (progress_ && i % 50 == 0)
            progress_(QStringLiteral("%1/%2").arg(i + 1).arg(lines.size()));
        // Without an open registry its section is passed over and not counted as failed.
        if (toRegistry && (!registry_ || !registry_->isOpen()))
            continue;
        Connection& target = toRegistry ? *registry_ : db_;
        // Two caches, because a table of the same name may exist in both databases with different
        // columns.
        QHash<QString, QStringList>& cache = columnCache[toRegistry ? 1 : 0];
        QString table, column;
        const bool addsColumn = parseAddColumn(sql, &table, &column);
        if (addsColumn) {
            // The generated part holds one add line for each dictionary column, so the columns of
            // a table are read from the database once and then kept under the lower-case name.
            auto it = cache.find(table.toLower());
            if (it == cache.end())
                it = cache.insert(table.toLower(), target.columns(table));
            // The column exists, so the line is neither run nor counted in statementsRun_.
            if (it->contains(column, Qt::CaseInsensitive))
                continue;
        }
        QString error;
        // Counts attempts, including those that fail.
        ++statementsRun_;
        if (!target.tryExec(sql, &error)) {
            // i + 1 is the line as an editor shows it, which lets failureText() point into the
            // script.
            fail(toRegistry ? QStringLiteral("ZT") : QStringLiteral("DB"), i + 1, sql, error);
            continue;
        }
        // Keeps the cache in step with the database, so a second line adding the same column is
        // skipped. After a "create table" the target's whole cache is dropped, because a table may
        // have been looked up before it existed.
        if (addsColumn)
            cache[table.toLower()] << column;
        else if (sql.startsWith(QLatin1String("create table"), Qt::CaseInsensitive))
            cache.clear();
    }
}

// Old databases kept sphere and cylinder as numbers and the prescription as line rows.
void DatabaseUpgrade::migrateLegacyPrescriptions() {
    // The dictionary's type of QGD decides whether the conversion is due. The last statement of
    // this method sets it to varchar, so a later run returns early.
    QString lx;
    try {
        lx = db_.scalar(QStringLiteral("select LX from GG_TB_MX where TableName='BM_SP' and "
                                       "MC='QGD'"))
                 .toString();
    } catch (const DbError&) {
        return;
    }
    if (lx.compare(QLatin1String("numeric"), Qt::CaseInsensitive) != 0)
        return;

    // The type changes by way of a backup column: copy the numbers, drop the old columns, add them
    // again as text. The order matters, as the drop would otherwise lose the values. Zeros are not
    // copied, so those rows have null in the new columns.
    QStringList first = {
        QStringLiteral("alter table BM_SP add QGD_bak numeric(16,4)"),
        QStringLiteral("alter table BM_SP add SGD_bak numeric(16,4)"),
        QStringLiteral("update BM_SP set QGD_bak=QGD where QGD<>0"),
        QStringLiteral("update BM_SP set SGD_bak=SGD where SGD<>0"),
        QStringLiteral("alter table BM_SP drop column QGD"),
        QStringLiteral("alter table BM_SP drop column SGD"),
        QStringLiteral("alter table BM_SP add QGD varchar(10)"),
        QStringLiteral("alter table BM_SP add SGD varchar(10)"),
    };
    // Names ending in 1 and 2 take the value of a bill's first and second line; YXHS and JH exist
    // once. The list has to cover every target built from the pairs table further down, or the
    // update of YGD_ZB fails.
    static const char* const prescription[] = {"QJ1",   "QJ2",   "ZJ1", "ZJ2", "ZX1",   "ZX2",
                                               "LJ1",   "LJ2",   "DX1", "DX2", "XJG1",  "XJG2",
                                               "TJ1",   "TJ2",   "TG1", "TG2", "LYSL1", "LYSL2",
                                               "JZSL1", "JZSL2", "JJ1", "JJ2", "YXHS",  "JH"};
    for (const char* c : prescription)
        first << QStringLiteral("alter table YGD_ZB add %1 varchar(10)").arg(QLatin1String(c));
    runGroup(QStringLiteral("QGD"), first);

    // Unguarded: a failure here ends the upgrade.
    {
        QSqlQuery q = db_.exec(QStringLiteral(
            "select BM,QGD_bak,SGD_bak,ZSL from BM_SP where QGD_bak<>0 or SGD_bak<>0"));
        // The rows are collected before the first update, so no result is being read from BM_SP
        // while it is written.
        QList<QVariantList> rows;
        while (q.next())
            rows << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3)};
        TransactionScope batch(db_);
        for (const QVariantList& r : rows) {
            // Worked example: QGD_bak -1.5, SGD_bak 0 and ZSL 1.56 give QGD "-1.50", SGD "0.00"
            // and SX03 "-1.50/0.00/1.560".
            const QString qgd = signedText(r.at(1).toDouble());
            const QString sgd = signedText(r.at(2).toDouble());
            const QString index = QString::asprintf("%8.3f", r.at(3).toDouble()).trimmed();
            db_.exec(QStringLiteral("update BM_SP set QGD=?,SGD=?,SX03=? where BM=?"),
                     {qgd, sgd, qgd + QLatin1Char('/') + sgd + QLatin1Char('/') + index, r.at(0)});
        }
        batch.commit();
    }

    // Guarded from here on: an error while converting the bills is recorded under YGD and the
    // upgrade continues.
    try {
        QSqlQuery bills = db_.exec(QStringLiteral("select ID from YGD_ZB order by ID"));
        QStringList ids;
        while (bills.next())
            ids << bills.value(0).toString();
        // Describes how one item moves from the line rows to the bill: target is the name in
        // YGD_ZB without its digit, source the column in YGD_MX, sign asks for signedText(), and
        // second tells whether there are two target columns.
        struct Pair {
            const char* target;
            const char* source;
            bool sign;
            bool second;
        };
        // Source and target names differ in places: XJG1 and XJG2 are filled from JG, JJ1 and JJ2
        // from JJFH.
        static const Pair pairs[] = {{"QJ", "QJ", true, true},      {"ZJ", "ZJ", true, true},
                                     {"ZX", "ZX", false, true},     {"LJ", "LJ", false, true},
                                     {"DX", "DX", false, true},     {"XJG", "JG", true, true},
                                     {"TG", "TG", false, true},     {"LYSL", "LYSL", false, true},
                                     {"JZSL", "JZSL", false, true}, {"JJ", "JJFH", false, true},
                                     {"TJ", "TJ", false, true},     {"YXHS", "YXHS", false, false},
                                     {"JH", "JH", false, false}};
        TransactionScope batch(db_);
        for (int n = 0; n < ids.size(); ++n) {
            if (progress_)
                progress_(QString::number(n + 1));
            QSqlQuery lines = db_.exec(
                QStringLiteral("select * from YGD_MX where ID=? order by XH"), {ids.at(n)});
            QList<QSqlRecord> recs;
            while (lines.next())
                recs << lines.record();
            // A bill without lines is left as it is, with its new columns null.
            if (recs.isEmpty())
                continue;
            const QSqlRecord& one = recs.first();
            // A bill with a single line uses it for both sides, so QJ1 and QJ2 get the same value.
            // Lines after the second are not carried over.
            const QSqlRecord& two = recs.size() > 1 ? recs.at(1) : recs.first();
            QStringList sets;
            QVariantList binds;
            for (const Pair& p : pairs) {
                // Signed items are turned into text, where a null reads as 0 and becomes "0.00";
                // the others are bound as they were stored.
                auto value = [&p](const QSqlRecord& r) {
                    const QVariant v = r.value(QLatin1String(p.source));
                    return p.sign ? QVariant(signedText(v.toDouble())) : v;
                };
                if (!p.second) {
                    sets << QLatin1String(p.target) + QStringLiteral("=?");
                    binds << value(one);
                    continue;
                }
                sets << QLatin1String(p.target) + QStringLiteral("1=?")
                     << QLatin1String(p.target) + QStringLiteral("2=?");
                binds << value(one) << value(two);
            }
            // The ID is bound last because its placeholder stands behind those of the set list.
            binds << ids.at(n);
            db_.exec(QStringLiteral("update YGD_ZB set ") + sets.join(QLatin1Char(',')) +
                         QStringLiteral(" where ID=?"),
                     binds);
        }
        batch.commit();
        // Runs after the commit, so the registry's dictionary changes once the bills have been
        // converted. The old YGD_MX rows must be deleted before YGD_JG takes over that name, or
        // both would claim the same TableName and MC.
        if (registry_ && registry_->isOpen()) {
            registry_->exec(
                QStringLiteral("delete from TB_MX where TableName in ('YGD_ZB','YGD_MX')"));
            registry_->exec(
                QStringLiteral("update TB_MX set TableName='YGD_MX' where TableName='YGD_JG'"));
            registry_->exec(QStringLiteral("delete from TB_ZB where TableName='YGD_JG'"));
        }
        // The line rows are dropped after their values have been committed to YGD_ZB. An exception
        // before this point jumps to the handler and leaves YGD_MX in place.
        runGroup(QStringLiteral("YGD"),
                 {QStringLiteral("drop table YGD_MX"),
                  QStringLiteral("delete from GG_TB_MX where TableName in ('YGD_ZB','YGD_MX')"),
                  QStringLiteral("update GG_TB_MX set TableName='YGD_MX' where TableName='YGD_JG'"),
                  QStringLiteral("delete from GG_TB_ZB where TableName='YGD_JG'")});
    } catch (const DbError& e) {
        fail(QStringLiteral("YGD"), 0, QString(), e.text());
    }

    // Runs even if the bills failed, and unguarded. It marks the conversion as done for the check
    // at the top of the method.
    db_.exec(QStringLiteral("update GG_TB_MX set LX='varchar',KD=10 where TableName='BM_SP' and "
                            "MC in ('QGD','SGD')"));
}

// The list in FW has to end with a comma: "A,B" becomes "A,B,", and a text that already ends with
// one is not touched, so repeating the step changes nothing. The dialect joins the texts because
// engines differ in how they do it.
void DatabaseUpgrade::normaliseSettings() {
    QStringList group;
    if (hasColumn(QStringLiteral("GG_TB_XS"), QStringLiteral("FW")))
        group << QStringLiteral("update GG_TB_XS set FW=") +
                     db_.dialect().concat({QStringLiteral("FW"), QStringLiteral("','")}) +
                     QStringLiteral(" where FW is not null and FW not like '%,'");
    runGroup(QStringLiteral("GG_TB_XS"), group);

    // The bill formats of old databases named by DJ/NAME: the sales bill and return name their
    // side.
    if (!hasColumn(QStringLiteral("GG_PZ"), QStringLiteral("DJ")) ||
        !hasColumn(QStringLiteral("GG_PZ"), QStringLiteral("NAME")))
        return;
    try {
        QSqlQuery q =
            db_.exec(QStringLiteral("select DJ,NAME from GG_PZ where DJ in ('XSD','XTD')"));
        // Read to the end first, because the loop below updates the same table.
        QList<QPair<QString, QString>> rows;
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString()});
        TransactionScope scope(db_);
        for (const auto& [dj, name] : rows) {
            // "XX?" becomes "XX－后台", while a name that already contains 后台 gets no second suffix.
            // The row is then found by its original, untrimmed name.
            QString n = name.trimmed();
            if (n.endsWith(QLatin1Char('?')))
                n.chop(1);
            if (!n.contains(QStringLiteral("后台")))
                n += QStringLiteral("－后台");
            if (n != name)
                db_.exec(QStringLiteral("update GG_PZ set NAME=? where DJ=? and NAME=?"),
                         {n, dj, name});
        }
        scope.commit();
    } catch (const DbError& e) {
        fail(QStringLiteral("GG_PZ"), 0, QString(), e.text());
    }
}

// Works in two passes for each kind: loose files move into a folder named after their format, then
// these folders move under the custom folder. A file already present at the destination is not
// overwritten in either pass.
void DatabaseUpgrade::movePrintFormatFolders() {
    const QString custom = QStringLiteral("自定义打印格式");
    const struct {
        const char* table;
        const char* folder;
    } kinds[] = {{"GG_PZ", "PrintFormatDJ/"}, {"GG_BB", "PrintFormatBB/"}};
    // A file belongs to a format when its name starts with the format's first ten bytes in GBK
    // (five Chinese characters).
    QStringEncoder gbk("GBK");
    // If Qt offers no GBK encoder, UTF-8 is used for both sides of the comparison. Ten bytes then
    // cover three Chinese characters and part of a fourth instead of five.
    auto gbkBytes = [&gbk](const QString& text) {
        return gbk.isValid() ? QByteArray(gbk.encode(text)) : text.toUtf8();
    };
    for (const auto& kind : kinds) {
        const QString table = QLatin1String(kind.table);
        if (!db_.tableExists(table) || !hasColumn(table, QStringLiteral("FullName")))
            continue;
        // The names become folder names below, so those with a slash or backslash and the names
        // "." and ".." are left out; they would lead to a place other than a direct subfolder.
        QStringList names;
        {
            // Unguarded: a failing query ends the upgrade.
            QSqlQuery q = db_.exec(QStringLiteral("select FullName from ") + table);
            while (q.next()) {
                const QString n = q.value(0).toString().trimmed();
                // An empty name would take every file of the folder.
                if (!n.isEmpty() && !n.contains(QLatin1Char('/')) &&
                    !n.contains(QLatin1Char('\\')) && n != QLatin1String("..") &&
                    n != QLatin1String("."))
                    names << n;
            }
        }
        if (names.isEmpty())
            continue;
        // programFolder_ must end with a separator, as the folder name is appended directly.
        const QString base = programFolder_ + QLatin1String(kind.folder);
        QDir baseDir(base);
        for (const QString& name : names) {
            QDir().mkpath(base + name);
            const QByteArray prefix = gbkBytes(name).left(10);
            // Listed again for each format, because the previous one may have taken files away. If
            // two names share their first five characters, the first one read gets the files that
            // match both.
            const QStringList files = baseDir.entryList(QDir::Files);
            for (const QString& f : files)
                if (!prefix.isEmpty() && gbkBytes(f).startsWith(prefix) &&
                    !QFileInfo::exists(base + name + QLatin1Char('/') + f))
                    QFile::rename(base + f, base + name + QLatin1Char('/') + f);
        }
        QDir().mkpath(base + custom);
        for (const QString& name : names) {
            const QString target = base + custom + QLatin1Char('/') + name;
            QDir().mkpath(target);
            QDir from(base + name);
            const QStringList files = from.entryList(QDir::Files);
            for (const QString& f : files)
                if (!QFileInfo::exists(target + QLatin1Char('/') + f))
                    QFile::rename(from.filePath(f), target + QLatin1Char('/') + f);
            // rmdir() removes a folder only when it is empty. Files held back because the target
            // already had one of that name therefore stay where they are.
            QDir().rmdir(base + name);
        }
    }
}

void DatabaseUpgrade::migrateWarehousesToDepartments() {
    const Dialect& d = db_.dialect();
    // 1. Pay kinds renumbered: 6 (stored value) becomes 4, then 3 becomes 8.
    for (const char* t : {"BM_JSFS", "XSD_JS", "XTD_JS"}) {
        const QString table = QLatin1String(t);
        if (!hasColumn(table, QStringLiteral("LX")))
            continue;
        ExecIgnoringErrors(QStringLiteral("update %1 set lx=4 where lx=6").arg(table));
        ExecIgnoringErrors(QStringLiteral("update %1 set lx=8 where lx=3").arg(table));
    }
    // Rows whose J2 is zero, negative or null keep the CZJE they have.
    for (const char* t : {"XSD_ZB", "XTD_ZB"}) {
        const QString table = QLatin1String(t);
        if (hasColumn(table, QStringLiteral("J2")) && hasColumn(table, QStringLiteral("CZJE")))
            ExecIgnoringErrors(QStringLiteral("update %1 set CZJE=J2 where J2>0").arg(table));
    }

    // 2. Warehouse columns become department columns (the queries are unguarded).
    QStringList withWarehouse;
    {
        // The dictionary tells which tables carry a warehouse, so this must run before part 2
        // renames its CKBM rows. The three tables left out have their primary key rebuilt and are
        // handled in part 3.
        QSqlQuery q = db_.exec(QStringLiteral(
            "select distinct TableName from GG_TB_MX where MC='CKBM' and TableName not in "
            "('KC_KCDTB','PDD_FB','SP_HWBH')"));
        while (q.next())
            withWarehouse << q.value(0).toString();
    }
    for (const QString& table : withWarehouse) {
        // The name comes from table data and is placed into SQL text, so it has to be a plain
        // identifier. The dictionary may also list a column that the table itself lacks.
        if (!isPlainIdentifier(table) || !hasColumn(table, QStringLiteral("CKBM")))
            continue;
        QStringList group;
        if (!hasColumn(table, QStringLiteral("BMBM")))
            group << QStringLiteral("alter table %1 add BMBM varchar(10)").arg(table);
        if (!hasColumn(table, QStringLiteral("BMMC")))
            group << QStringLiteral("alter table %1 add BMMC varchar(50)").arg(table);
        // Fills empty departments and keeps those already set, which also makes a repeated run
        // harmless to them.
        group << QStringLiteral("update %1 set BMBM=CKBM where BMBM is null or BMBM=''").arg(table);
        if (hasColumn(table, QStringLiteral("CKMC")))
            group << QStringLiteral("update %1 set BMMC=CKMC where BMMC is null or BMMC=''")
                         .arg(table);
        runGroup(table, group);
    }
    {
        QSqlQuery q = db_.exec(
            QStringLiteral("select TableName,MC,KD from GG_TB_MX where MC in ('JBRBM','CZYBM')"));
        QList<QStringList> narrow;
        // Collected first, since the columns are altered once the query has been read. A null
        // width reads as 0 and so counts as narrow.
        while (q.next())
            if (q.value(2).toInt() < 10)
                narrow << QStringList{q.value(0).toString(), q.value(1).toString()};
        for (const QStringList& c : narrow) {
            if (!isPlainIdentifier(c.at(0)) || !isPlainIdentifier(c.at(1)) ||
                !hasColumn(c.at(0), c.at(1)))
                continue;
            runGroup(c.at(0), {d.alterColumnType(c.at(0), c.at(1), QStringLiteral("varchar(10)"))});
        }
    }
    // Transfers carry two warehouses, one going out and one coming in, under column names that the
    // CKBM query above does not find. The presence of DCCKBM stands for all four old columns.
    if (hasColumn(QStringLiteral("DBD_ZB"), QStringLiteral("DCCKBM"))) {
        QStringList group;
        const struct {
            const char* to;
            const char* from;
            int width;
        } moves[] = {{"DCBMBM", "DCCKBM", 10},
                     {"DCBMMC", "DCCKMC", 50},
                     {"DRBMBM", "DRCKBM", 10},
                     {"DRBMMC", "DRCKMC", 50}};
        for (const auto& m : moves) {
            if (!hasColumn(QStringLiteral("DBD_ZB"), QLatin1String(m.to)))
                group << QStringLiteral("alter table DBD_ZB add %1 varchar(%2)")
                             .arg(QLatin1String(m.to))
                             .arg(m.width);
            group << QStringLiteral("update DBD_ZB set %1=%2 where %1 is null or %1=''")
                         .arg(QLatin1String(m.to), QLatin1String(m.from));
        }
        runGroup(QStringLiteral("DBD_ZB"), group);
    }
    {
        // These two tables lose their CKBM entry before the renames below, which would otherwise
        // turn it into a BMBM entry.
        QStringList group = {QStringLiteral(
            "delete from GG_TB_MX where MC='CKBM' and TableName in ('JZPZ_MX','QCKMD_MX')")};
        // Width 0 leaves KD unchanged. The name columns get 50, matching the varchar(50) columns
        // added above.
        const struct {
            const char* from;
            const char* to;
            int width;
        } renames[] = {{"CKBM", "BMBM", 0},      {"CKMC", "BMMC", 50},    {"DCCKBM", "DCBMBM", 0},
                       {"DCCKMC", "DCBMMC", 50}, {"DRCKBM", "DRBMBM", 0}, {"DRCKMC", "DRBMMC", 50}};
        for (const auto& r : renames) {
            // A table that lists the new name already keeps both rows (the key is TableName, MC).
            QString sql = QStringLiteral("update GG_TB_MX set MC='%1'").arg(QLatin1String(r.to));
            if (r.width > 0)
                sql += QStringLiteral(",KD=%1").arg(r.width);
            // Some servers refuse to read the table being updated in a direct subquery; the inner
            // select named x gives them a separate result to read.
            sql += QStringLiteral(" where MC='%1' and TableName not in (select TableName from "
                                  "(select TableName from GG_TB_MX where MC='%2') x)")
                       .arg(QLatin1String(r.from), QLatin1String(r.to));
            group << sql;
        }
        runGroup(QStringLiteral("GG_TB_MX"), group);
    }

    // 3. Stock, shelf and stock-taking rows keyed by department.
    if (hasColumn(QStringLiteral("SP_HWBH"), QStringLiteral("CKBM"))) {
        QStringList group;
        if (!hasColumn(QStringLiteral("SP_HWBH"), QStringLiteral("BMBM")))
            group << QStringLiteral("alter table SP_HWBH add BMBM varchar(10)");
        if (!hasColumn(QStringLiteral("SP_HWBH"), QStringLiteral("BMMC")))
            group << QStringLiteral("alter table SP_HWBH add BMMC varchar(50)");
        group << QStringLiteral("update SP_HWBH set BMBM=CKBM where BMBM is null or BMBM=''");
        if (hasColumn(QStringLiteral("SP_HWBH"), QStringLiteral("CKMC")))
            group << QStringLiteral("update SP_HWBH set BMMC=CKMC where BMMC is null or BMMC=''");
        // BMBM has to be filled before it can be made not null, and it must be not null before it
        // can be part of the primary key. CKBM stays in this table.
        group << d.setNotNull(QStringLiteral("SP_HWBH"), QStringLiteral("BMBM"))
              << d.replacePrimaryKey(QStringLiteral("SP_HWBH"), QStringLiteral("SP_HWBH_INDEX"),
                                     {QStringLiteral("BMBM"), QStringLiteral("SPBM")});
        runGroup(QStringLiteral("SP_HWBH"), group);
    }
    // Here CKBM is dropped at the end of the change, so its presence shows that the table is still
    // to be converted.
    const struct {
        const char* table;
        const char* second;
    } rekeys[] = {{"KC_KCDTB", "SPBM"}, {"PDD_FB", "XH"}};
    for (const auto& r : rekeys) {
        const QString table = QLatin1String(r.table);
        if (!hasColumn(table, QStringLiteral("CKBM")))
            continue;
        QStringList group;
        if (!hasColumn(table, QStringLiteral("BMBM")))
            group << QStringLiteral("alter table %1 add BMBM varchar(10)").arg(table);
        if (!hasColumn(table, QStringLiteral("CKBM_BAK")))
            group << QStringLiteral("alter table %1 add CKBM_BAK varchar(10)").arg(table);
        // The order is copy, drop the old key, drop CKBM, make BMBM not null, create the new key.
        // replacePrimaryKey() is called twice to get its two statements apart: value(0) is used as
        // the drop and value(1) as the new key, with the column drop in between.
        group << QStringLiteral("update %1 set BMBM=CKBM,CKBM_BAK=CKBM").arg(table)
              << d.replacePrimaryKey(table, table + QStringLiteral("_INDEX"), {})
                     .value(0) // drop the old key first: it holds CKBM
              << QStringLiteral("alter table %1 drop column CKBM").arg(table)
              << d.setNotNull(table, QStringLiteral("BMBM"))
              << d.replacePrimaryKey(table, table + QStringLiteral("_INDEX"),
                                     {QStringLiteral("BMBM"), QLatin1String(r.second)})
                     .value(1);
        runGroup(table, group);
    }

    // 4. Warehouse wording of saved settings.
    QStringList wording;
    const struct {
        const char* from;
        const char* to;
    } hotKeys[] = {{"输入焦点定位：仓库(门店)", "输入焦点定位：部门"},
                   {"输入焦点定位：调出仓库", "输入焦点定位：调出部门"},
                   {"输入焦点定位：调入仓库", "输入焦点定位：调入部门"}};
    // Checked first because both settings tables share one group, and a statement on a missing
    // table would end it for the other one too.
    if (db_.tableExists(QStringLiteral("GG_KEY_HOT"))) {
        for (const auto& h : hotKeys)
            wording << QStringLiteral("update GG_KEY_HOT set ITEM=%1 where ITEM=%2")
                           .arg(quoted(QString::fromUtf8(h.to)), quoted(QString::fromUtf8(h.from)));
        // Applies where the key is still "–"; a shortcut that was changed to something else is
        // kept.
        wording << QStringLiteral("update GG_KEY_HOT set CTRL='T',KEY_LIST=%1 where ITEM=%2 and "
                                  "KEY_LIST=%3")
                       .arg(quoted(QStringLiteral("CTRL+–")),
                            quoted(QStringLiteral("输入焦点定位：调减")),
                            quoted(QStringLiteral("–")));
    }
    if (db_.tableExists(QStringLiteral("GG_CXXM"))) {
        const struct {
            const char* from;
            const char* to;
        } items[] = {{"仓库", "部门"}, {"调出仓库", "调出部门"}, {"调入仓库", "调入部门"}};
        // Matches the whole text of XM, so longer captions that merely contain the word are not
        // changed.
        for (const auto& it : items)
            wording << QStringLiteral("update GG_CXXM set XM=%1 where XM=%2")
                           .arg(quoted(QString::fromUtf8(it.to)),
                                quoted(QString::fromUtf8(it.from)));
        wording << QStringLiteral("update GG_CXXM set Z1='BM_BM' where Z1='BM_CK'")
                << QStringLiteral("update GG_CXXM set Z2='BM_BM' where Z2='BM_CK'")
                << QStringLiteral("update GG_CXXM set ZD='BMBM' where ZD='CKBM'")
                << QStringLiteral("update GG_CXXM set ZD='Z.BMBM' where ZD='Z.CKBM'");
    }
    runGroup(QStringLiteral("GG_KEY_HOT"), wording);

    // 5. Partner categories, for databases from before they existed; done once (lb_bak keeps
    // each partner's old category). The script may have created the table already.
    if (db_.tableExists(QStringLiteral("BM_WLDW")) &&
        !hasColumn(QStringLiteral("BM_WLDW"), QStringLiteral("lb_bak"))) {
        QStringList group;
        if (!db_.tableExists(QStringLiteral("BM_DWLB")))
            group << QStringLiteral(
                "create table BM_DWLB(BM varchar(10) not null,MC varchar(20),FL "
                "varchar(10),CC integer,LX integer,QY_FLAG varchar(1),constraint "
                "BM_DWLB_INDEX primary key(BM))");
        // Gives one default category per kind, with the codes 11, 21, 31 and 41. Codes that
        // already exist are left alone.
        for (int kind = 1; kind <= 4; ++kind) {
            const QString bm = QString::number(kind) + QLatin1Char('1');
            group << QStringLiteral(
                         "insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) select '%1','默认','*',"
                         "0,%2,'T' where not exists (select 1 from BM_DWLB where BM='%1')")
                         .arg(bm)
                         .arg(kind);
        }
        // The old category is saved before LB is overwritten. DWLX 3 must become 4 before 2
        // becomes 3: a partner with 2 ends as LB '31' and DWLX 3, but in the reverse order it
        // would be moved on to 4.
        group << QStringLiteral("alter table BM_WLDW add lb_bak varchar(10)")
              << QStringLiteral("update BM_WLDW set lb_bak=LB")
              << QStringLiteral("update BM_WLDW set LB='11' where DWLX=1")
              << QStringLiteral("update BM_WLDW set LB='41',DWLX=4 where DWLX=3")
              << QStringLiteral("update BM_WLDW set LB='31',DWLX=3 where DWLX=2");
        runGroup(QStringLiteral("BM_DWLB"), group);
    }
}

void DatabaseUpgrade::keyPicturesByNumber() {
    if (!db_.tableExists(QStringLiteral("SP_PIC")))
        return;
    // The script may have added XH already (empty on the old rows): the rows still need it.
    const bool added = hasColumn(QStringLiteral("SP_PIC"), QStringLiteral("XH"));
    // The column is there and filled on all rows, so the key needs no change.
    if (added &&
        db_.scalar(QStringLiteral("select count(*) from SP_PIC where XH is null")).toInt() == 0)
        return;
    const Dialect& d = db_.dialect();
    QStringList group;
    if (!added)
        group << QStringLiteral("alter table SP_PIC add XH integer");
    // Old rows get the number 1, which keeps them distinct as long as SPBM was unique. The nulls
    // must be gone before the column becomes not null and joins the key.
    group << QStringLiteral("update SP_PIC set XH=1 where XH is null")
          << d.setNotNull(QStringLiteral("SP_PIC"), QStringLiteral("XH"));
    group << d.replacePrimaryKey(QStringLiteral("SP_PIC"), QStringLiteral("SP_PIC_INDEX"),
                                 {QStringLiteral("SPBM"), QStringLiteral("XH")});
    runGroup(QStringLiteral("SP_PIC"), group);
}

void DatabaseUpgrade::stampVersion() {
    // Never below a version already stamped: a newer program's stamp stays. Versions compare
    // here, ordinally, not in the database's collation.
    const QString ours = TFormDM::SoftVersion();
    try {
        QSqlQuery q = db_.exec(QStringLiteral("select SoftVersion from GG_XTBL"));
        QVariantList older;
        bool empty = false;
        while (q.next()) {
            const QString v = q.value(0).toString();
            // Sorts the stamps into three groups: empty or null ones, older "Ver" stamps, and the
            // rest, which are left alone because they are current, newer or of another form. The
            // updates wait until the query has been read.
            if (v.isEmpty())
                empty = true;
            else if (v.startsWith(QLatin1String("Ver")) && versionBelow(v, ours))
                older << v;
        }
        if (empty)
            db_.exec(
                QStringLiteral(
                    "update GG_XTBL set SoftVersion=? where SoftVersion is null or SoftVersion=''"),
                {ours});
        // Updates by the old value, so rows sharing a stamp change together and a repeated value
        // in the list finds nothing left to do.
        for (const QVariant& v : older)
            db_.exec(QStringLiteral("update GG_XTBL set SoftVersion=? where SoftVersion=?"),
                     {ours, v});
    } catch (const DbError& e) {
        fail(QStringLiteral("SoftVersion"), 0, QString(), e.text());
    }
}

// When the resource cannot be extracted, the method returns without recording a failure and leaves
// existing pages as they are. The archive is a temporary file in the program folder and is deleted
// after unpacking.
void DatabaseUpgrade::writeNavigatorPages() {
    const QString zip = programFolder_ + QStringLiteral("temp.zip");
    if (!ExtractResourceToFile(QStringLiteral("MyRes"), QStringLiteral("Navigator"), zip))
        return;
    UnzipTo(zip, programFolder_ + QStringLiteral("Navigator"));
    QFile::remove(zip);
}

// ---- the generated part of the script ---------------------------------------------------------

const QStringList& DatabaseUpgrade::seedTables() {
    // Each name serves twice, as the table looked up in the dictionary and as the seed file
    // <name>.dat.
    static const QStringList list = {QStringLiteral("BM_YJLX"),  QStringLiteral("GG_LRB"),
                                     QStringLiteral("GG_ZCFZB"), QStringLiteral("GG_BB"),
                                     QStringLiteral("GG_PZ"),    QStringLiteral("GG_QX"),
                                     QStringLiteral("GG_TB_XS"), QStringLiteral("GG_KEY_HOT")};
    return list;
}

QStringList DatabaseUpgrade::generatedStatements(const DataDictionary& dictionary,
                                                 const Dialect& dialect,
                                                 const QString& seedFolder) {
    // The order is needed: tables before their columns, columns before the indexes that use them,
    // and seed rows last. Every entry becomes a line of the script, so the comment lines and
    // section marks are entries as well.
    QStringList out;
    out << QStringLiteral("-- tables");
    for (const DictionaryTable& t : dictionary.tables) {
        QString create = AccountSetSchema::GetSQL(t, dialect);
        // Replaces the first 13 characters, the length of "create table " with its blank. GetSQL()
        // therefore has to begin with exactly that text.
        create.replace(0, 13, QStringLiteral("create table if not exists "));
        out << create;
    }
    out << QStringLiteral("-- columns");
    // Written for all columns, including those of tables just created. runScript() skips what is
    // present, so the lines take effect on older tables that lack a column.
    for (const DictionaryTable& t : dictionary.tables)
        for (const DictionaryColumn& c : t.columns)
            out << addColumnStatement(t.TableName, c, dialect);
    out << QStringLiteral("-- indexes");
    out << AccountSetSchema::dictionaryIndexes(DataDictionary::defaultFolder(), dialect,
                                               &dictionary);
    // Sends the following lines to the registry until the "[DB]" entry below switches back;
    // without that entry, the account set's rows would go there too.
    out << QStringLiteral("-- the registry's dictionary") << QStringLiteral("[ZT]");
    // The registry is always an embedded file, whatever the account set's engine.
    const auto registryDialect = Dialect::create(Dialect::Embedded);
    // The registry's two tables get their missing columns first, because the inserts that follow
    // name them all.
    for (const DictionaryTable& t :
         {DataDictionary::registryTablesTable(), DataDictionary::registryColumnsTable()})
        for (const DictionaryColumn& c : t.columns)
            out << addColumnStatement(t.TableName, c, *registryDialect);
    out << dictionaryRows(dictionary, DataDictionary::registryTablesTable(),
                          DataDictionary::registryColumnsTable());
    out << QStringLiteral("[DB]") << QStringLiteral("-- the account set's copy of the dictionary");
    out << dictionaryRows(dictionary,
                          DataDictionary::registryTablesTable(QStringLiteral("GG_TB_ZB"), false),
                          DataDictionary::registryColumnsTable(QStringLiteral("GG_TB_MX")));

    out << QStringLiteral("-- seed rows");
    for (const QString& name : seedTables()) {
        const DictionaryTable* t = dictionary.table(name);
        const QString file = seedFolder + QLatin1Char('/') + name + QStringLiteral(".dat");
        // A table without a dictionary entry or without a seed file contributes nothing.
        if (!t || !QFileInfo::exists(file))
            continue;
        const RowFile rows = RowFile::read(file);
        QStringList columns;
        QList<int> indexes;
        // Columns unknown to the dictionary are left out, and indexes remembers where the others
        // stand in the file. With A, X, B and X unknown, columns is A, B and indexes is 0, 2.
        for (int i = 0; i < rows.columns.size(); ++i) {
            const DictionaryColumn* c = t->column(rows.columns.at(i));
            if (!c)
                continue;
            columns << c->MC;
            indexes << i;
        }
        QList<QStringList> literals;
        for (const QVariantList& r : rows.rows) {
            QStringList row;
            // value() on a row that is too short gives an invalid variant, which seedLiteral()
            // writes as null.
            for (int k = 0; k < indexes.size(); ++k)
                row << seedLiteral(r.value(indexes.at(k)), t->column(columns.at(k)), dialect);
            literals << row;
        }
        // Missing rows are inserted first and already carry their layout, so the updates after
        // them affect rows that were there before with an empty FileData.
        if (!literals.isEmpty())
            out << insertMissing(t->TableName, columns, literals, t->keyColumns());
        out << fillMissingLayouts(*t, columns, literals);
    }
    return out;
}

QString DatabaseUpgrade::withGeneratedPart(const QString& script, const QStringList& statements) {
    QStringList lines = script.split(QLatin1Char('\n'));
    // indexOf() compares whole lines, so a mark followed by a carriage return is not recognised.
    const int begin = lines.indexOf(kBeginGenerated);
    const int end = lines.indexOf(kEndGenerated);
    QStringList part = {kBeginGenerated};
    part << QStringLiteral(
        "-- (written by tools/upgrade-scripts; edit the dictionary, not these lines)");
    part << statements << kEndGenerated;
    // Both marks are replaced along with what lies between them, and the lines before and after
    // are kept. Applying the same statements twice gives the same text.
    if (begin >= 0 && end > begin) {
        lines = lines.mid(0, begin) + part + lines.mid(end + 1);
    } else {
        // Splitting a text that ends in a line break leaves an empty last entry; removing it
        // avoids a blank line before the block. "a\n" thus becomes "a", the block and a final line
        // break, which comes from the empty entry added below.
        if (!lines.isEmpty() && lines.last().isEmpty())
            lines.removeLast();
        lines << part << QString();
    }
    QString text = lines.join(QLatin1Char('\n'));
    if (!text.endsWith(QLatin1Char('\n')))
        text += QLatin1Char('\n');
    return text;
}
