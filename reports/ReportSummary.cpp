/*
 * Turns a report's query parts and filter into one parameterised statement, runs it into an
 * in-memory table and copies the result to the dataset a window shows. GroupingOf supplies SQL
 * fragments for a query, Build and Select add the shared restrictions, and Table::read merges the
 * rows of several statements by their first column. Zero clearing and the total work on those
 * merged rows, so they come after the last read. Fill then writes to a dataset already opened with
 * the fields, and Rank relies on the Sort values that Fill sets.
 */
#include "reports/ReportSummary.h"

#include "platform/core/DateFormats.h"

#include "inventory/StockRounding.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/PrefixRange.h"
#include "shell/business/QueryCondition.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>
#include <algorithm>

namespace ReportSummary {

QStringList FieldNames(const QList<Field>& fields) {
    QStringList out;
    for (const Field& f : fields)
        out << QLatin1String(f.name);
    return out;
}

// The field list must not be empty, because its first name becomes the alias in the query that
// creates the row set. Any filter and sort left from an earlier run are dropped before the table
// is opened again.
void OpenTable(Dataset& table, const QList<Field>& fields) {
    table.close();
    table.clearFilter();
    table.setSort(QString());
    // A row set of the first column; the other fields stand beside it.
    table.open(QStringLiteral("select BM as %1 from BM_SP where 1=0")
                   .arg(QLatin1String(fields.first().name)));
    for (const Field& f : fields) {
        const QString name = QLatin1String(f.name);
        QString label = QString::fromUtf8(f.label);
        // The attribute columns take the account set's captions.
        if (label.isEmpty() && name.size() == 4 && name.startsWith(QLatin1String("SX0")))
            label = attributeTitle(name.right(1).toInt());
        TFormDM::AddField(table, name, label, f.type, f.size, f.width, f.visible);
    }
}

// The name is only compared, never spliced into SQL; the fragments returned are fixed texts or
// come from the dialect. A name that matches no branch leaves code empty, which is what valid()
// tests.
Grouping GroupingOf(const Dialect& dialect, const QString& name) {
    Grouping g;
    g.name = name;
    auto pair = [&g](const QString& code, const QString& label) {
        g.code = code;
        g.label = label;
    };
    if (name == QStringLiteral("部门")) {
        pair(QStringLiteral("Z.BMBM"), QStringLiteral("Z.BMMC"));
    } else if (name == QStringLiteral("日期")) {
        const QString day = dialect.dateText(QStringLiteral("Z.RQ"));
        pair(day, day);
        g.dated = true;
    } else if (name == QStringLiteral("年月")) {
        // The first seven characters of the day text are the year and month, so 2024-03-15 falls
        // into the group 2024-03.
        const QString month = dialect.substring(dialect.dateText(QStringLiteral("Z.RQ")), 1, 7);
        pair(month, month);
        g.dated = true;
    } else if (name == QStringLiteral("客户") || name == QStringLiteral("供货商")) {
        pair(QStringLiteral("Z.DWBM"), QStringLiteral("Z.DWMC"));
    } else if (name == QStringLiteral("经办人")) {
        pair(QStringLiteral("Z.JBRBM"), QStringLiteral("Z.JBRMC"));
    } else if (name == QStringLiteral("制单人")) {
        pair(QStringLiteral("Z.ZDR"), QStringLiteral("Z.ZDR"));
    } else if (name == QStringLiteral("审核人")) {
        pair(QStringLiteral("Z.SHR"), QStringLiteral("Z.SHR"));
    } else if (name == QStringLiteral("商品类别") || name == QStringLiteral("类别")) {
        // This join refers to S, so the query must already read the product table. The joins text
        // starts with "and" and the tables text with a comma, so both can only be appended to
        // existing text.
        pair(QStringLiteral("L.BM"), QStringLiteral("L.MC"));
        g.tables = QStringLiteral(",BM_SPLB L");
        g.joins = QStringLiteral(" and S.LB=L.BM");
    } else if (name == QStringLiteral("单位类别")) {
        // This join refers to W, so the query must already read the partner table.
        pair(QStringLiteral("D.BM"), QStringLiteral("D.MC"));
        g.tables = QStringLiteral(",BM_DWLB D");
        g.joins = QStringLiteral(" and W.LB=D.BM");
    }
    return g;
}

// The same keys text is selected and grouped, so each selected column outside the aggregates is
// also a grouping column.
Statement Build(const Dialect& dialect, const Query& query, const Filter& filter) {
    Statement s = Select(dialect, query, filter);
    s.sql += QStringLiteral(" group by ") + query.keys;
    return s;
}

// The placeholders are positional: each restriction must add its binds in the order its text is
// appended, here dates, condition, department, category. query.joins must not be empty, since the
// fixed restrictions follow it with "and".
Statement Select(const Dialect& dialect, const Query& query, const Filter& filter) {
    Statement s;
    const bool department = !filter.department.isEmpty() && filter.department != QLatin1String("%");
    // A chosen department is read by its codes, not by the dates of the whole chain.
    const QString date = department && PrefixRange::hasRange(filter.department)
                             ? PrefixRange::unindexed(dialect, QStringLiteral("Z.RQ"))
                             : QStringLiteral("Z.RQ");
    s.sql = QStringLiteral("select ") + query.keys + query.aggregates + QStringLiteral(" from ") +
            query.tables + QStringLiteral(" where ") + query.joins +
            QStringLiteral(" and Z.SH='T' and ") + date + QStringLiteral(" between ? and ?");
    s.binds = DateFormats::dayRangeBinds(filter.from, filter.to);
    // The parentheses keep an "or" inside the condition from overriding the joins and the other
    // restrictions.
    if (!filter.condition.trimmed().isEmpty()) {
        const QueryCondition::Bound c = QueryCondition::bound(filter.condition);
        s.sql += QStringLiteral(" and (") + c.sql + QLatin1Char(')');
        s.binds += c.binds;
    }
    // An empty department counts as "%" and takes the login's departments. For a chosen one,
    // PrefixRange::condition gets s.binds itself, so it has to run after the condition's binds are
    // added.
    if (!department)
        s.sql += TFormDM::DeptFilter(QStringLiteral("Z.BMBM"), QStringLiteral("and"));
    else
        s.sql +=
            PrefixRange::condition(dialect, QStringLiteral("Z.BMBM"), filter.department, s.binds);
    // The category is tested on S.LB, so a query that is given one must include the product table
    // as S.
    if (!filter.category.isEmpty() && filter.category != QLatin1String("%")) {
        s.sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
        s.binds << Dialect::likeValue(filter.category, Dialect::Match::Prefix);
    }
    return s;
}

QList<Field> ProductColumns() {
    return {{"SPBM", "商品编码", 1, 30, 15}, {"SPMC", "商品名称", 1, 50, 20},
            {"SX01", "", 1, 50, 15},         {"SX02", "", 1, 50, 15},
            {"SX03", "", 1, 50, 15},         {"JLDW", "单位", 1, 4, 0}};
}

double n(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

double stored(double v) {
    // The decimal rounding's fast path: a summary rounds every sum of every group.
    return StockRounding::stored(v);
}

// Null is kept apart from 0 here, so a cell without a sum stays empty instead of showing a zero.
QVariant SumAt(const QSqlQuery& q, int column, double sign) {
    const QVariant v = q.value(column);
    return v.isNull() ? QVariant() : QVariant(stored(sign * v.toDouble()));
}

QVariant Minus(const QVariant& a, const QVariant& b) {
    return stored(n(a) - n(b));
}

// A null value on the first call equals the initial last_, so it returns the default, invalid
// date-time without converting anything.
QDateTime DateReader::operator()(const QVariant& v) {
    if (v != last_) {
        last_ = v;
        lastDateTime_ = DateFormats::fromDbValue(v);
    }
    return lastDateTime_;
}

// A margin of 50 on a net amount of 200 gives 25, and 1 on 3 gives 33.33. A zero or negative net
// amount gives an empty cell, which also avoids dividing by zero.
QVariant Rate(const QVariant& margin, const QVariant& net) {
    const double sales = n(net);
    if (!(sales > 0))
        return QVariant();
    return StockRounding::round(n(margin) / sales * 100.0, 2);
}

Table::Table(const QStringList& fields, int keyCount) : fields_(fields), keyCount_(keyCount) {
    for (int i = 0; i < fields_.size(); ++i)
        columns_.insert(fields_[i], i);
}

// An unknown name gives -1. cell, clearZeros and makeTotal use the result directly as an index, so
// they must be given names of this table's own fields.
int Table::column(const QString& field) const {
    return columns_.value(field, -1);
}

// The pointer leads into rows_ and holds only until the next row is appended, which may move the
// rows.
QVariantList* Table::find(const QString& key) {
    const auto it = index_.constFind(key);
    return it == index_.constEnd() ? nullptr : &rows_[*it];
}

// Query column 0 is the key even when keyCount is 0. A null key reads as empty text, so with merge
// null and empty keys share one row. Without merge each record gets its own row, and the index
// keeps the latest row of a repeated key.
void Table::read(Connection& conn, const Statement& statement, bool merge,
                 const std::function<void(QVariantList& row, const QSqlQuery& q)>& fill) {
    conn.query(statement.sql, statement.binds, [&](QSqlQuery& q) {
        while (q.next()) {
            const QString key = q.value(0).toString();
            QVariantList* row = merge ? find(key) : nullptr;
            if (!row) {
                QVariantList r(fields_.size());
                // Only a new row takes its descriptive columns; a merged row keeps those of the
                // statement that first created it.
                for (int k = 0; k < keyCount_; ++k) {
                    const QVariant v = q.value(k);
                    r[k] = v.isNull() ? QVariant() : QVariant(v.toString());
                }
                // The index is taken before the append, when the current size is the position the
                // new row will have.
                index_.insert(key, int(rows_.size()));
                rows_.append(r);
                row = &rows_.last();
            }
            fill(*row, q);
        }
    });
}

void Table::clearZeros(const QStringList& fields) {
    QList<int> cols;
    for (const QString& f : fields)
        cols << column(f);
    // Row by row: each row's cells are read from memory once for all the columns.
    for (QVariantList& r : rows_) {
        QVariant* cells = r.data();
        // Null cells are skipped first, and the test is for exactly 0, so values should already
        // have been rounded by stored or SumAt.
        for (int c : std::as_const(cols))
            if (!cells[c].isNull() && cells[c].toDouble() == 0)
                cells[c] = QVariant();
    }
}

// Empty cells count as 0, so the sums are the same whether clearZeros ran before or not. Calling
// it again replaces the earlier total.
void Table::makeTotal(const QString& captionField, const QString& caption,
                      const QStringList& summed) {
    total_ = QVariantList(fields_.size());
    total_[column(captionField)] = caption;
    QList<int> cols;
    for (const QString& f : summed)
        cols << column(f);
    // Row by row, each column summed in the rows' order.
    QList<double> sums(cols.size(), 0.0);
    for (const QVariantList& r : std::as_const(rows_)) {
        const QVariant* cells = r.constData();
        for (qsizetype i = 0; i < cols.size(); ++i)
            sums[i] += n(cells[cols[i]]);
    }
    for (qsizetype i = 0; i < cols.size(); ++i) {
        // Rounding comes before the zero test: 0.1 + 0.2 - 0.3 leaves a tiny binary remainder that
        // would otherwise appear as a total.
        const double sum = stored(sums[i]);
        if (sum != 0)
            total_[cols[i]] = sum;
    }
}

void Fill(Dataset& table, const Table& rows) {
    ControlsDisabled frozen(table);
    table.clearFilter();
    while (!table.isEmpty()) {
        table.last();
        table.remove();
    }
    QList<int> into;
    for (const QString& f : rows.fields())
        into << table.fieldIndex(f);
    // Only a field named exactly Sort: a report's own SORT column keeps its values.
    int sort = table.fieldIndex(QStringLiteral("Sort"));
    if (sort >= 0 && table.fieldNames().value(sort) != QLatin1String("Sort"))
        sort = -1;
    const int width = table.fieldCount();
    // A result field that the dataset lacks has index -1 and is dropped, and null cells are left
    // unset.
    auto put = [&](const QVariantList& r, int sortValue) {
        QVector<QVariant> row(width);
        for (int c = 0; c < r.size(); ++c)
            if (into[c] >= 0 && !r[c].isNull())
                row[into[c]] = r[c];
        if (sort >= 0)
            row[sort] = sortValue;
        table.appendRead(std::move(row));
    };
    for (const QVariantList& r : rows.rows())
        put(r, 1);
    // The total is empty until makeTotal has run, so a report without one gets data rows only.
    if (!rows.total().isEmpty())
        put(rows.total(), 0);
    table.acceptChanges();
    table.first();
}

void Rank(Dataset& table, const QString& column, const QString& codeColumn) {
    const int rank = table.fieldIndex(QStringLiteral("IsMC"));
    const int sort = table.fieldIndex(QStringLiteral("Sort"));
    ControlsDisabled frozen(table);
    // Ordering by the code column means no ranking, so old ranks are removed from the rows that
    // have one. valueAt counts rows from 0 while setRecNo counts from 1.
    if (column.isEmpty() || column == codeColumn) {
        if (rank >= 0)
            for (int r = 0; r < table.recordCount(); ++r)
                if (!table.valueAt(r, rank).isNull()) {
                    table.setRecNo(r + 1);
                    table.edit();
                    table.setValue(rank, QVariant());
                    table.post();
                }
        table.setSort(QStringLiteral("Sort,") + codeColumn);
        table.acceptChanges();
        table.first();
        return;
    }
    // Ascending by the value in code order, so the walk from the end meets the largest first.
    table.setSort(QStringLiteral("Sort,") + column + QLatin1Char(',') + codeColumn +
                  QStringLiteral(" desc"));
    // With A=10, B=30 and C=30 the order is A, C, B, so walking back gives B 1, C 2 and A 3.
    int counter = 1;
    for (int r = table.recordCount() - 1; r >= 0; --r) {
        // The total row has Sort 0 and gets no rank.
        if (table.valueAt(r, sort).toInt() != 1)
            continue;
        table.setRecNo(r + 1);
        table.edit();
        table.setValue(rank, counter++);
        table.post();
    }
    // The order by IsMC is set only after the walk, because the walk depends on the rows staying
    // in value order while ranks are written.
    table.setSort(QStringLiteral("IsMC"));
    table.acceptChanges();
    table.first();
}

} // namespace ReportSummary
