/*
 * Builds purchase order and receipt reports by summing document lines in SQL, and supplies the
 * column layouts and grouping captions that go with them. A report creates a Table from its field
 * list, has ReportSummary::Build turn keys, sums, tables and joins into a statement, and copies
 * each record's sums into the row by position. The field lists, the sum strings and the column
 * offsets therefore have to change together. Receipt reports read RKD and then THD into one Table
 * and derive the net columns from both. PriceList differs: it only returns a statement with its
 * binds, for the caller to run.
 */
#include "reports/PurchaseReports.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>

namespace PurchaseReports {

namespace {

using ReportSummary::Field;
using ReportSummary::Filter;
using ReportSummary::Grouping;
using ReportSummary::kProductKeys;
using ReportSummary::n;
using ReportSummary::Query;
using ReportSummary::stored;
using ReportSummary::Table;

constexpr int kText = 1;
constexpr int kNumber = 8;

// For "DHD" this gives "DHD_ZB Z,DHD_MX M,BM_SP S". The extra text is appended as it stands, so it
// must bring its own leading comma.
QString tables(const char* kind, const QString& extra = QString()) {
    return QStringLiteral("%1_ZB Z,%1_MX M,BM_SP S").arg(QLatin1String(kind)) + extra;
}
// These are inner joins, so a line whose SPBM has no match in BM_SP drops out of the sums. Extra
// conditions must start with their own " and".
QString joins(const QString& extra = QString()) {
    return QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM") + extra;
}

// Picks the key column that carries the total row's caption: BM for a dated grouping, MC
// otherwise.
QString totalField(const Grouping& grouping) {
    return grouping.dated ? QStringLiteral("BM") : QStringLiteral("MC");
}

// Same order as the sums in kOrderSums and as the value columns of both order field lists.
const QStringList kOrderValues{"DHSL", "DHJE", "DHSE", "DHHJ", "YDSL", "WDSL"};
// Starts with a comma because it follows the key columns in the select list.
const QString kOrderSums =
    QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.YDSL),sum(M.WDSL)");

// The six order sums from query column from on into the row's columns from first on.
void orderValues(QVariantList& r, const QSqlQuery& q, int first, int from) {
    for (int i = 0; i < 6; ++i)
        r[first + i] = ReportSummary::SumAt(q, from + i);
}

} // namespace

// BM and MC receive the two columns of grouping.keys(), so what they hold changes with the
// grouping. The sums follow from index 2.
QList<Field> OrderSummaryFields() {
    return {{"BM", "", kText, 15, 10},
            {"MC", "", kText, 50, 20},
            {"DHSL", "订货|数量", kNumber, 0, 16},
            {"DHJE", "订货|金额", kNumber, 0, 16},
            {"DHSE", "订货|税额", kNumber, 0, 16},
            {"DHHJ", "订货|合计", kNumber, 0, 16},
            {"YDSL", "已到货数量", kNumber, 0, 16},
            {"WDSL", "未到货数量", kNumber, 0, 16}};
}

// ProductColumns() has to supply exactly six fields, because OrderDetail writes the sums from
// index 6 on.
QList<Field> OrderDetailFields() {
    QList<Field> f = ReportSummary::ProductColumns();
    f << Field{"DHSL", "订货|数量", kNumber, 0, 10} << Field{"DHJE", "订货|金额", kNumber, 0, 10}
      << Field{"DHSE", "订货|税额", kNumber, 0, 10} << Field{"DHHJ", "订货|合计", kNumber, 0, 10}
      << Field{"YDSL", "已到货数量", kNumber, 0, 10} << Field{"WDSL", "未到货数量", kNumber, 0, 10};
    return f;
}

// Each block keeps the order amount, tax, total, since ReceiptSummary reaches the second and third
// column as an offset from the first.
QList<Field> ReceiptSummaryFields() {
    return {{"BM", "", kText, 15, 10},
            {"MC", "", kText, 50, 20},
            {"RKJE", "采购入库|金额", kNumber, 0, 10},
            {"RKSE", "采购入库|税额", kNumber, 0, 10},
            {"RKHJ", "采购入库|合计", kNumber, 0, 10},
            {"THJE", "采购退货|金额", kNumber, 0, 10},
            {"THSE", "采购退货|税额", kNumber, 0, 10},
            {"THHJ", "采购退货|合计", kNumber, 0, 10},
            {"SRJE", "实际入库|金额", kNumber, 0, 10},
            {"SRSE", "实际入库|税额", kNumber, 0, 10},
            {"SRHJ", "实际入库|合计", kNumber, 0, 10}};
}

// Quantity and amount must stay adjacent in each pair; ReceiptDetail addresses the amount as the
// quantity's index plus one.
QList<Field> ReceiptDetailFields() {
    QList<Field> f = ReportSummary::ProductColumns();
    f << Field{"RKSL", "入库|数量", kNumber, 0, 10} << Field{"RKJE", "入库|金额", kNumber, 0, 10}
      << Field{"THSL", "退货|数量", kNumber, 0, 10} << Field{"THJE", "退货|金额", kNumber, 0, 10}
      << Field{"SRSL", "实际入库|数量", kNumber, 0, 10}
      << Field{"SRJE", "实际入库|金额", kNumber, 0, 10};
    return f;
}

QStringList OrderSummaryGroupings() {
    return {QStringLiteral("部门"), QStringLiteral("日期"), QStringLiteral("年月"),
            QStringLiteral("供货商"), QStringLiteral("经办人")};
}

// The order summary's choices plus 类别.
QStringList ReceiptSummaryGroupings() {
    return {QStringLiteral("部门"), QStringLiteral("日期"),   QStringLiteral("年月"),
            QStringLiteral("类别"), QStringLiteral("供货商"), QStringLiteral("经办人")};
}

Table OrderSummary(Connection& conn, const Filter& filter, const Grouping& grouping) {
    Table t(ReportSummary::FieldNames(OrderSummaryFields()), 2);
    const Query q{grouping.keys(), kOrderSums, tables("DHD", grouping.tables),
                  joins(grouping.joins)};
    // Both 2s count the key columns: the first sum is query column 2 and lands in DHSL, the last
    // is column 7 and lands in WDSL.
    t.read(conn, ReportSummary::Build(conn.dialect(), q, filter), false,
           [](QVariantList& r, const QSqlQuery& s) { orderValues(r, s, 2, 2); });
    t.clearZeros(kOrderValues);
    t.makeTotal(totalField(grouping), QStringLiteral("合计"), kOrderValues);
    return t;
}

Table OrderDetail(Connection& conn, const Filter& filter) {
    Table t(ReportSummary::FieldNames(OrderDetailFields()), 6);
    const Query q{kProductKeys, kOrderSums, tables("DHD"), joins()};
    t.read(conn, ReportSummary::Build(conn.dialect(), q, filter), false,
           [](QVariantList& r, const QSqlQuery& s) { orderValues(r, s, 6, 6); });
    t.clearZeros(kOrderValues);
    t.makeTotal(QStringLiteral("SPMC"), QStringLiteral("合  计"), kOrderValues);
    return t;
}

Table ReceiptSummary(Connection& conn, const Filter& filter, const Grouping& grouping) {
    Table t(ReportSummary::FieldNames(ReceiptSummaryFields()), 2);
    const QString sums = QStringLiteral(",sum(M.JE),sum(M.SE),sum(M.HJ)");
    const int RKJE = t.column(QStringLiteral("RKJE")), THJE = t.column(QStringLiteral("THJE"));
    const int SRJE = t.column(QStringLiteral("SRJE"));
    for (const char* kind : {"RKD", "THD"}) {
        // The first target column also tells the passes apart: compared with THJE below, it gives
        // read false for RKD and true for THD.
        const int into = QLatin1String(kind) == QLatin1String("RKD") ? RKJE : THJE;
        t.read(conn,
               ReportSummary::Build(
                   conn.dialect(),
                   {grouping.keys(), sums, tables(kind, grouping.tables), joins(grouping.joins)},
                   filter),
               into == THJE, [into](QVariantList& r, const QSqlQuery& s) {
                   for (int i = 0; i < 3; ++i)
                       r[into + i] = ReportSummary::SumAt(s, 2 + i);
               });
    }
    // Runs after both reads, since a row's net needs its receipts and its returns. With receipts
    // of 100 plus 13 tax and returns of 20 plus 2.6 tax, the net is 80 and 10.4, and SRHJ becomes
    // 90.4.
    for (QVariantList& r : t.rows()) {
        r[SRJE] = ReportSummary::Minus(r[RKJE], r[THJE]);
        r[SRJE + 1] = ReportSummary::Minus(r[RKJE + 1], r[THJE + 1]);
        // Net amount plus net tax, not the difference of the totals with tax.
        r[SRJE + 2] = stored(n(r[SRJE]) + n(r[SRJE + 1]));
    }
    const QStringList summed{"RKJE", "RKSE", "RKHJ", "THJE", "THSE",
                             "THHJ", "SRJE", "SRSE", "SRHJ"};
    // Comes after the subtraction so that net columns are covered too, such as a group with 50
    // received and 50 returned.
    t.clearZeros(summed);
    t.makeTotal(totalField(grouping), QStringLiteral("合计"), summed);
    return t;
}

Table ReceiptDetail(Connection& conn, const Filter& filter) {
    Table t(ReportSummary::FieldNames(ReceiptDetailFields()), 6);
    const QString sums = QStringLiteral(",sum(M.SL),sum(M.JE)");
    const int RKSL = t.column(QStringLiteral("RKSL")), THSL = t.column(QStringLiteral("THSL"));
    const int SRSL = t.column(QStringLiteral("SRSL"));
    for (const char* kind : {"RKD", "THD"}) {
        const int into = QLatin1String(kind) == QLatin1String("RKD") ? RKSL : THSL;
        t.read(conn,
               ReportSummary::Build(conn.dialect(), {kProductKeys, sums, tables(kind), joins()},
                                    filter),
               into == THSL, [into](QVariantList& r, const QSqlQuery& s) {
                   // Query columns 0 to 5 are the product keys, so the quantity is column 6 and
                   // the amount column 7.
                   r[into] = ReportSummary::SumAt(s, 6);
                   r[into + 1] = ReportSummary::SumAt(s, 7);
               });
    }
    // Net quantity and net amount are subtracted separately; neither is derived from a price.
    for (QVariantList& r : t.rows()) {
        r[SRSL] = ReportSummary::Minus(r[RKSL], r[THSL]);
        r[SRSL + 1] = ReportSummary::Minus(r[RKSL + 1], r[THSL + 1]);
    }
    const QStringList summed{"RKSL", "RKJE", "THSL", "THJE", "SRSL", "SRJE"};
    t.clearZeros(summed);
    t.makeTotal(QStringLiteral("SPMC"), QStringLiteral("合  计"), summed);
    return t;
}

// Lists single RKD lines without summing, so a product entered twice on one bill gives two rows.
// Returns (THD) are not included. Rows come by ascending DJ, then by date and ID.
ReportSummary::Statement PriceList(const QString& product, const QDate& from, const QDate& to) {
    ReportSummary::Statement s;
    s.sql = QStringLiteral("select Z.ID as ID,Z.RQ,Z.BMMC,Z.DWMC,M.SL,M.DJ,M.JE from RKD_ZB "
                           "Z,RKD_MX M where Z.ID=M.ID and Z.SH='T' and Z.RQ between ? and ? "
                           "and M.SPBM=?") +
            TFormDM::DeptFilter(QStringLiteral("Z.BMBM"), QStringLiteral("and")) +
            QStringLiteral(" order by M.DJ,Z.RQ,Z.ID");
    // Binds are positional: the date range first, then the product. The department filter's text
    // stands after the last placeholder and gets no bind here, so it must not contain a
    // placeholder of its own.
    s.binds = DateFormats::dayRangeBinds(from, to);
    s.binds << product;
    return s;
}

} // namespace PurchaseReports
