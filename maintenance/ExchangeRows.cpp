/*
 * Copies rows between databases by column name. ExchangeRows::read holds a query's result in
 * memory, and appendTo passes chosen rows to an ExchangeInsert, which matches the target's columns
 * to the source's once, in its constructor. Its values method puts a source row into the insert's
 * order, and run or runReturning sends such rows in batches, leaving out those that conflict with
 * rows already there. Both call prepare first, because the statement text, the binding and the
 * batch size all rest on the columns it picks.
 */
#include "maintenance/ExchangeRows.h"

#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"

#include <QSqlQuery>
#include <QSqlRecord>

ExchangeRows ExchangeRows::read(Connection& conn, const QString& sql, const QVariantList& binds) {
    ExchangeRows out;
    conn.query(sql, binds, [&](QSqlQuery& q) {
        // The names come from the record before the first next(), so a query without rows still
        // yields its columns.
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            out.columns << record.fieldName(i);
        const int n = int(out.columns.size());
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            out.rows << row;
        }
    });
    out.buildIndex();
    return out;
}

// Must run again whenever columns changes, since lookups go through index_ alone. If a name occurs
// twice, the later position wins.
void ExchangeRows::buildIndex() {
    index_.clear();
    for (int i = 0; i < columns.size(); ++i)
        index_.insert(columns.at(i).toUpper(), i);
}

int ExchangeRows::column(const QString& name) const {
    return index_.value(name.toUpper(), -1);
}

// An absent column reads as an invalid QVariant, just like a missing value, so text gives an empty
// string and number gives 0; use has to tell the cases apart. The row number is not checked.
QVariant ExchangeRows::value(int row, const QString& name) const {
    const int c = column(name);
    return c < 0 ? QVariant() : rows.at(row).at(c);
}

QString ExchangeRows::text(int row, const QString& name) const {
    return value(row, name).toString().trimmed();
}

double ExchangeRows::number(int row, const QString& name) const {
    return value(row, name).toDouble();
}

// The result can be smaller than rowIndexes, because ExchangeInsert does not count rows the target
// already holds.
int ExchangeRows::appendTo(Connection& conn, const QString& table,
                           const QList<int>& rowIndexes) const {
    if (rowIndexes.isEmpty())
        return 0;
    ExchangeInsert insert(conn, table, columns);
    QList<QVariantList> values;
    values.reserve(rowIndexes.size());
    for (int r : rowIndexes)
        values << insert.values(rows.at(r));
    return insert.run(values);
}

int ExchangeRows::appendAll(Connection& conn, const QString& table) const {
    QList<int> all;
    all.reserve(rows.size());
    for (int r = 0; r < rows.size(); ++r)
        all << r;
    return appendTo(conn, table, all);
}

void WriteFirst(Connection& target, const QString& table) {
    // The name goes into the SQL text and cannot be bound, so it is checked first.
    requirePlainIdentifier(table);
    if (target.dbType() != Dialect::Server && !target.holdsWriteLock())
        target.run(QStringLiteral("update %1 set ID=ID where ID=''").arg(table));
}

namespace {

// An unknown (empty) type counts as character data, so an empty string is kept there and not
// turned into NULL. For example, "varchar(20)" is character data and "numeric" is not.
bool isCharacterType(const QString& type) {
    return type.isEmpty() || type.contains(QLatin1String("char"), Qt::CaseInsensitive) ||
           type.contains(QLatin1String("text"), Qt::CaseInsensitive);
}

} // namespace

// Walks the target's columns and keeps those it can fill. names_, source_ and emptyIsNull_ grow
// together, so one index means the same column in all three.
ExchangeInsert::ExchangeInsert(Connection& target, const QString& table,
                               const QStringList& sourceColumns, const QStringList& extra)
    : target_(target) {
    requirePlainIdentifier(table);
    const Connection::TableInfo info = target.tableInfo(table);
    if (info.columns.isEmpty())
        throw DbError(QStringLiteral("表%1不存在").arg(table));
    for (const QString& c : info.columns) {
        int from = -1;
        // The search stops at the first source column that matches, whatever its letter case.
        for (int i = 0; i < sourceColumns.size() && from < 0; ++i)
            if (sourceColumns.at(i).compare(c, Qt::CaseInsensitive) == 0)
                from = i;
        // A column found in neither the source nor extra is left out of the insert. One named in
        // extra alone stays with source_ -1, and values gives it NULL unless an override is
        // passed.
        if ((from < 0 && !extra.contains(c, Qt::CaseInsensitive)) || !isPlainIdentifier(c))
            continue;
        names_ << c;
        source_ << from;
        emptyIsNull_ << !isCharacterType(info.types.value(c.toLower()));
    }
    table_ = table;
    // Columns with a default in the target's dictionary are always written, so a NULL stays NULL.
    // An exchange file has no dictionary and its tables no defaults.
    if (target.tableExists(QStringLiteral("GG_TB_MX")))
        target.query(
            QStringLiteral("select MC from GG_TB_MX where TableName=? and MR is not null and "
                           "MR<>''"),
            {table}, [&](QSqlQuery& q) {
                while (q.next())
                    defaulted_ << q.value(0).toString().toUpper();
            });
}

// The index returned is the key that values expects in its overrides, not the column's position in
// the source row.
int ExchangeInsert::columnOf(const QString& name) const {
    for (int i = 0; i < names_.size(); ++i)
        if (names_.at(i).compare(name, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QVariantList ExchangeInsert::values(const QVariantList& row,
                                    const QHash<int, QVariant>& overrides) const {
    QVariantList out;
    out.reserve(names_.size());
    for (int i = 0; i < names_.size(); ++i) {
        // An override wins even when it is NULL, because the test is whether the key is present,
        // not what it holds.
        QVariant v = overrides.contains(i) ? overrides.value(i)
                     : source_.at(i) >= 0  ? row.value(source_.at(i))
                                           : QVariant();
        // This applies to overrides too. A string of blanks is not empty and is passed on as it
        // is.
        if (emptyIsNull_.at(i) && v.typeId() == QMetaType::QString && v.toString().isEmpty())
            v = QVariant();
        out << v;
    }
    return out;
}

// Looks at the whole batch, so all its statements share one column list. If one row of three has a
// value in a column, all three bind that column, two of them with NULL.
void ExchangeInsert::prepare(const QList<QVariantList>& rows) {
    // A column NULL in every row and without a default is left out: it ends NULL all the same,
    // and a row binds only what it carries.
    used_.clear();
    QStringList names;
    for (int c = 0; c < names_.size(); ++c) {
        bool needed = defaulted_.contains(names_.at(c).toUpper());
        for (qsizetype r = 0; r < rows.size() && !needed; ++r)
            needed = !rows.at(r).at(c).isNull();
        if (needed) {
            used_ << c;
            names << names_.at(c);
        }
    }
    head_ = QStringLiteral("insert into %1(%2) values").arg(table_, names.join(QLatin1Char(',')));
    one_ = QLatin1Char('(') +
           QStringList(names.size(), QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
}

// Follows used_, the same order in which prepare wrote the names into head_, so values and
// placeholders line up.
void ExchangeInsert::bindRow(const QVariantList& row, QVariantList& binds) const {
    for (int c : used_)
        binds << row.at(c);
}

int ExchangeInsert::perStatement() const {
    // Wide rows still go a few hundred to a statement: each statement is a round trip, and the
    // server takes up to 65535 bound values.
    constexpr int kValuesPerStatement = 16000;
    // With 40 used columns the value limit gives 16000 / 40 = 400 rows, or fewer if the dialect's
    // own limit is lower. The inner qMax prevents a division by zero, and the outer one keeps the
    // result at 1 or more so that the callers' loops advance.
    return qMax(1, qMin(target_.dialect().rowsPerWrite(),
                        kValuesPerStatement / qMax(1, int(used_.size()))));
}

// Three rows of two columns become "insert into T(A,B) values(?,?),(?,?),(?,?) on conflict do
// nothing". With no conflict target named, a clash on any unique key skips the row, including a
// clash with an earlier row of the same batch.
QString ExchangeInsert::statement(qsizetype rows, const QString& tail) const {
    QString sql = head_;
    for (qsizetype r = 0; r < rows; ++r)
        sql += (r ? QStringLiteral(",") : QString()) + one_;
    return sql + QStringLiteral(" on conflict do nothing") + tail;
}

// Rows must come from values, in the insert's order. At 400 rows per statement, 1000 rows go as
// 400, 400 and 200.
int ExchangeInsert::run(const QList<QVariantList>& rows) {
    if (rows.isEmpty() || names_.isEmpty())
        return 0;
    prepare(rows);
    const int per = perStatement();
    int added = 0;
    for (qsizetype start = 0; start < rows.size(); start += per) {
        const qsizetype n = qMin<qsizetype>(per, rows.size() - start);
        QVariantList binds;
        for (qsizetype r = 0; r < n; ++r)
            bindRow(rows.at(start + r), binds);
        added += n == 1 ? target_.write(statement(1, QString()), binds)
                        : target_.run(statement(n, QString()), binds);
    }
    return added;
}

QSet<QString> ExchangeInsert::runReturning(const QList<QVariantList>& rows, const QString& key) {
    QSet<QString> added;
    if (rows.isEmpty() || names_.isEmpty())
        return added;
    const int keyColumn = columnOf(key);
    // The key must be a column this insert writes, as its value is read from the row when rows go
    // one at a time.
    if (keyColumn < 0)
        throw DbError(QStringLiteral("表没有列") + key);
    prepare(rows);
    const int per = perStatement();
    for (qsizetype start = 0; start < rows.size(); start += per) {
        const qsizetype n = qMin<qsizetype>(per, rows.size() - start);
        if (n == 1) {
            // One row: whether it was added is the count the kept statement gives.
            QVariantList binds;
            bindRow(rows.at(start), binds);
            if (target_.write(statement(1, QString()), binds) > 0)
                added.insert(rows.at(start).at(keyColumn).toString().trimmed());
            continue;
        }
        QVariantList binds;
        for (qsizetype r = 0; r < n; ++r)
            bindRow(rows.at(start + r), binds);
        // The returning clause yields inserted rows and not those skipped by the conflict rule, so
        // the set holds just the new keys. They are trimmed as in the single-row branch, so both
        // give the same form.
        target_.query(statement(n, QStringLiteral(" returning ") + names_.at(keyColumn)), binds,
                      [&](QSqlQuery& q) {
                          while (q.next())
                              added.insert(q.value(0).toString().trimmed());
                      });
    }
    return added;
}
