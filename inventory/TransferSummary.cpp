/*
 * Sums the transfer bills that pass the filter by product and loads the result into an in-memory
 * table with a total row. The statement and its binds are composed together, compute runs them and
 * turns each group into a Row by column position, and fillTable writes those rows. openTable has
 * to run before fillTable, which looks up by name the fields that openTable adds. The select list,
 * the members of Row and the column array in fillTable share one order, so a change to one has to
 * be made in the others.
 */
#include "inventory/TransferSummary.h"

#include "inventory/InventoryBill.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

namespace TransferSummary {

namespace {

constexpr int kText = 1;
constexpr int kNumber = 8;

// A department condition: the code and its sub-departments, or the operator's departments.
void department(QString& sql, QVariantList& binds, const QString& column, const QString& code) {
    // An empty code and "%" both mean no chosen department. The condition then comes from
    // DeptFilter as plain text and nothing is added to binds.
    if (code.isEmpty() || code == QLatin1String("%")) {
        sql += TFormDM::DeptFilter(column, QStringLiteral("and"));
        return;
    }
    sql += QStringLiteral(" and ") + column + QStringLiteral(" like ?");
    // The code is a prefix: "01" binds "01%", which matches "01" itself and "0102". The column
    // name goes into the text, so it has to come from code and not from input.
    binds << code + QLatin1Char('%');
}

} // namespace

QString totalCaption() {
    return QStringLiteral("合  计");
}

QString statement(const Filter& filter, QVariantList& binds) {
    QString sql = QStringLiteral(
        "select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW,sum(M.SL),sum(M.JE),sum(M.DBCB),"
        "sum(M.DBCE) from DBD_ZB Z,DBD_MX M,BM_SP S where Z.ID=M.ID and M.SPBM=S.BM "
        "and Z.SH='T' and Z.RQ between ? and ?");
    // Assigned, not appended, so it must precede the conditions below. It fills the two marks of
    // "between"; each later condition adds its mark and its bind together, which keeps both in the
    // same order.
    binds = DateFormats::dayRangeBinds(filter.from, filter.to);
    department(sql, binds, QStringLiteral("Z.DCBMBM"), filter.outDepartment);
    department(sql, binds, QStringLiteral("Z.DRBMBM"), filter.inDepartment);
    if (!filter.category.isEmpty() && filter.category != QLatin1String("%")) {
        sql += QStringLiteral(" and S.LB like ?");
        binds << filter.category + QLatin1Char('%');
    }
    // The grouping closes the statement, so conditions can only be added before it. It repeats the
    // six columns that are selected without a sum.
    return sql + QStringLiteral(" group by S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW");
}

QList<Row> compute(Connection& conn, const Filter& filter) {
    QVariantList binds;
    const QString sql = statement(filter, binds);
    QList<Row> rows;
    // The positions 0 to 9 follow the select list: six texts, then four sums. A null sum reads as
    // 0 and so ends as an empty cell.
    conn.query(sql, binds, [&rows](QSqlQuery& q) {
        while (q.next())
            rows.append({q.value(0).toString(), q.value(1).toString(), q.value(2).toString(),
                         q.value(3).toString(), q.value(4).toString(), q.value(5).toString(),
                         q.value(6).toDouble(), q.value(7).toDouble(), q.value(8).toDouble(),
                         q.value(9).toDouble()});
    });
    return rows;
}

void openTable(Connection& conn, Dataset& table) {
    table.setConnection(&conn);
    // The condition 1=0 fetches no product and only gives the table its text columns.
    table.open(QStringLiteral("select BM as SPBM,MC as SPMC,SX01,SX02,SX03,JLDW from BM_SP "
                              "where 1=0"));
    TFormDM::AddField(table, QStringLiteral("SPBM"), QStringLiteral("商品编码"), kText, 30, 15,
                      true);
    TFormDM::AddField(table, QStringLiteral("SPMC"), QStringLiteral("商品名称"), kText, 30, 0,
                      true);
    for (int i = 1; i <= 3; ++i)
        TFormDM::AddField(table, QStringLiteral("SX0%1").arg(i), attributeTitle(i), kText, 30, 15,
                          true);
    TFormDM::AddField(table, QStringLiteral("JLDW"), QStringLiteral("单位"), kText, 4, 0, true);
    const std::pair<const char*, const char*> figures[] = {
        {"DBSL", "调拨数量"}, {"DBJE", "调拨金额"}, {"DBCB", "调拨成本"}, {"DBCE", "调拨差额"}};
    for (const auto& [field, title] : figures)
        TFormDM::AddField(table, QLatin1String(field), QString::fromUtf8(title), kNumber, 0, 10,
                          true);
}

void fillTable(Dataset& table, const QList<Row>& rows) {
    // A zero sum leaves its cell empty.
    auto figure = [](double v) { return v == 0 ? QVariant() : QVariant(v); };
    // Same order as the values below: 0 to 5 are the texts, 6 to 9 the figures. The total row
    // relies on both index 1 and the offset 6.
    const int columns[] = {
        table.fieldIndex(QStringLiteral("SPBM")), table.fieldIndex(QStringLiteral("SPMC")),
        table.fieldIndex(QStringLiteral("SX01")), table.fieldIndex(QStringLiteral("SX02")),
        table.fieldIndex(QStringLiteral("SX03")), table.fieldIndex(QStringLiteral("JLDW")),
        table.fieldIndex(QStringLiteral("DBSL")), table.fieldIndex(QStringLiteral("DBJE")),
        table.fieldIndex(QStringLiteral("DBCB")), table.fieldIndex(QStringLiteral("DBCE"))};
    ControlsDisabled fill(table);
    Row total;
    for (const Row& r : rows) {
        table.append();
        const QVariant values[] = {r.SPBM,         r.SPMC,        r.SX01,         r.SX02,
                                   r.SX03,         r.JLDW,        figure(r.DBSL), figure(r.DBJE),
                                   figure(r.DBCB), figure(r.DBCE)};
        for (int c = 0; c < int(std::size(values)); ++c)
            if (!values[c].isNull())
                table.setValue(columns[c], values[c]);
        table.post();
        // The total adds the unrounded group sums; rounding happens once, after the last row.
        total.DBSL += r.DBSL;
        total.DBJE += r.DBJE;
        total.DBCB += r.DBCB;
        total.DBCE += r.DBCE;
    }
    table.append();
    // The caption stands in the product name column; the code and the other text columns of the
    // total row stay unset.
    table.setValue(columns[1], totalCaption());
    const double sums[] = {total.DBSL, total.DBJE, total.DBCB, total.DBCE};
    // Adding 0.1 and 0.2 gives 0.30000000000000004, written as 0.3. Sums that cancel out to a tiny
    // remainder become 0 and leave the cell empty, as in the product rows.
    for (int i = 0; i < 4; ++i) {
        // The sums of four-place figures, without the float noise of adding them up.
        const double sum = DecimalRounding::roundHalfAway(sums[i], 4);
        if (sum != 0)
            table.setValue(columns[6 + i], sum);
    }
    table.post();
    table.acceptChanges();
    table.first();
}

} // namespace TransferSummary
