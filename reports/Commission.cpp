/*
 * Computes commission in two shapes, sums per handler and single bill lines, from the same joins.
 * Both read the sales tables first and the returns tables second, with the returns' figures
 * negated so that they reduce the commission. The basis decides which master table is joined under
 * the alias Y, which lets the commission expressions read Y.TCL_* unchanged for either. Cells are
 * filled by position, so the field lists, the select lists and the index arithmetic have to change
 * together.
 */
#include "reports/Commission.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlQuote.h"

#include <QSqlQuery>

namespace Commission {

namespace {

using ReportSummary::Field;
using ReportSummary::FieldNames;
using ReportSummary::kDateTime;
using ReportSummary::kInteger;
using ReportSummary::kNumber;
using ReportSummary::kText;
using ReportSummary::n;
using ReportSummary::stored;
using ReportSummary::SumAt;
using ReportSummary::Table;

// A value that is exactly 0 shows empty.
QVariant nonZero(const QVariant& v) {
    return v.isNull() || v.toDouble() == 0 ? QVariant() : v;
}

struct Source {
    QString tables, joins;
};
// The kind is the table prefix: "XSD" gives XSD_ZB as Z and XSD_MX as M. These are inner joins, so
// on the employee basis a bill whose JBRBM has no row in BM_YG drops out, and on the product basis
// so does a line whose product has no positive rate.
Source source(const char* kind, Basis basis) {
    const QString k = QLatin1String(kind);
    if (basis == Basis::Employee)
        return {QStringLiteral("%1_ZB Z,%1_MX M,BM_YG Y").arg(k),
                QStringLiteral("Z.ID=M.ID and Z.JBRBM=Y.BM and M.ZP='F'")};
    return {QStringLiteral("%1_ZB Z,%1_MX M,BM_SP Y").arg(k),
            QStringLiteral("Z.ID=M.ID and M.SPBM=Y.BM and (Y.TCL_SL>0 or Y.TCL_JE>0 or "
                           "Y.TCL_LR>0) and M.ZP='F'")};
}

// The filter with the handler restriction, its code a bound value.
ReportSummary::Filter forHandler(ReportSummary::Filter f, const QString& code) {
    // Without a code the filter stays as it is and the rows of every handler come back.
    if (code.isEmpty())
        return f;
    const QString own = QStringLiteral("Z.JBRBM = ") + sqlQuote(code);
    // The parentheses hold an "or" in the caller's condition together; without them "a or b and
    // own" would let through every row matching a, whoever handled it.
    f.condition = f.condition.trimmed().isEmpty()
                      ? own
                      : QStringLiteral("(") + f.condition + QStringLiteral(") and ") + own;
    return f;
}

// 3 units at a TCL_SL of 2 earn 6; an amount of 200 at a TCL_JE of 5 earns 10. Lines reads the
// three as result columns 15 to 17.
const QString kCommissions = QStringLiteral("M.SL*Y.TCL_SL,M.JE*Y.TCL_JE/100,M.XSML*Y.TCL_LR/100");

} // namespace

Basis BasisOf(const QString& setting) {
    // Besides an empty setting only the trimmed text "0" selects the employee: " 0 " does, "00"
    // gives Product.
    const QString s = setting.trimmed();
    return s.isEmpty() || s == QLatin1String("0") ? Basis::Employee : Basis::Product;
}

QList<Field> SummaryFields(bool hideCost) {
    // Summary fills SL to TC_LR as one run of six cells, so these have to stay adjacent and in
    // this order. hideCost changes only a flag on LR and TC_LR, not the set of columns.
    return {{"BM", "员工|编码", kText, 8, 8},
            {"MC", "员工|名称", kText, 10, 10},
            {"SL", "销售|数量", kNumber, 0, 15},
            {"JE", "销售|金额", kNumber, 0, 15},
            {"LR", "销售|毛利", kNumber, 0, 15, !hideCost},
            {"TC_SL", "数量提成", kNumber, 0, 10},
            {"TC_JE", "金额提成", kNumber, 0, 10},
            {"TC_LR", "毛利提成", kNumber, 0, 10, !hideCost},
            {"TC_HJ", "提成合计", kNumber, 0, 10},
            {"IsMC", "名次", kInteger, 0, 10},
            {"Sort", "", kInteger, 0, 0, false}};
}

Table Summary(Connection& conn, const ReportSummary::Filter& filter, Basis basis,
              const QString& ownCode) {
    Table t(FieldNames(SummaryFields(false)), 2);
    const QString sums =
        QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSML),sum(M.SL*Y.TCL_SL),sum(M.JE*Y.TCL_JE/100),"
                       "sum(M.XSML*Y.TCL_LR/100)");
    const ReportSummary::Filter f = forHandler(filter, ownCode);
    const int SL = t.column(QStringLiteral("SL"));
    for (const char* kind : {"XSD", "XTD"}) {
        const bool sales = kind[1] == 'S';
        const Source s = source(kind, basis);
        t.read(conn,
               ReportSummary::Build(
                   conn.dialect(), {QStringLiteral("Z.JBRBM,Z.JBRMC"), sums, s.tables, s.joins}, f),
               !sales, [&](QVariantList& r, const QSqlQuery& q) {
                   // Result columns 0 and 1 are the handler, 2 to 7 the six sums in cell order.
                   // Adding to what the cell holds nets the two passes: a sales sum of 100
                   // followed by a returns sum of 30 leaves 70.
                   for (int i = 0; i < 6; ++i)
                       r[SL + i] = stored(n(r[SL + i]) + (sales ? 1 : -1) * n(q.value(2 + i)));
               });
    }
    const int TC_SL = t.column(QStringLiteral("TC_SL")), TC_HJ = t.column(QStringLiteral("TC_HJ"));
    // Runs after both passes, since a commission may reach zero only once the returns are in. Each
    // value is summed before it is blanked, and the total row has to wait until TC_HJ is filled.
    for (QVariantList& r : t.rows()) {
        double sum = 0;
        for (int c = TC_SL; c < TC_SL + 3; ++c) {
            sum += n(r[c]);
            r[c] = nonZero(r[c]);
        }
        r[TC_HJ] = nonZero(stored(sum));
    }
    t.makeTotal(QStringLiteral("MC"), QStringLiteral("合计"),
                {QStringLiteral("TC_SL"), QStringLiteral("TC_JE"), QStringLiteral("TC_LR"),
                 QStringLiteral("TC_HJ")});
    return t;
}

QList<Field> LineFields(bool hideCost) {
    return {{"SORT", "", kInteger, 0, 0, false},
            {"RQ", "单据日期", kDateTime, 0, 10},
            {"LX", "单据类型", kText, 10, 10},
            {"ID", "单据编号", kText, 16, 16},
            {"SPBM", "商品编码", kText, 30, 15},
            {"SPMC", "商品名称", kText, 50, 15},
            {"SX01", "", kText, 30, 15},
            {"SX02", "", kText, 30, 15},
            {"SX03", "", kText, 30, 15},
            {"JLDW", "单位", kText, 4, 4},
            {"SL", "销售情况|数量", kNumber, 0, 10},
            {"DJ", "销售情况|单价", kNumber, 0, 10},
            {"JE", "销售情况|金额", kNumber, 0, 10},
            {"LR", "销售情况|毛利", kNumber, 0, 10, !hideCost},
            {"TCL_SL", "提成率|数量", kNumber, 0, 10},
            {"TCL_JE", "提成率|金额(%)", kNumber, 0, 10},
            {"TCL_LR", "提成率|毛利(%)", kNumber, 0, 10},
            {"TCE_SL", "数量提成", kNumber, 0, 10},
            {"TCE_JE", "金额提成", kNumber, 0, 10},
            {"TCE_LR", "毛利提成", kNumber, 0, 10, !hideCost},
            {"TCE_HJ", "提成合计", kNumber, 0, 10}};
}

Table Lines(Connection& conn, const ReportSummary::Filter& filter, Basis basis,
            const QString& employee) {
    Table t(FieldNames(LineFields(false)), 0);
    // The callback reads these by number: 8 to 11 are the figures, 12 to 14 the rates, then the
    // commissions. A column added in the middle shifts all that follow.
    const QString columns =
        QStringLiteral("Z.ID,Z.RQ,M.SPBM,M.SPMC,M.SX01,M.SX02,M.SX03,M.JLDW,M.SL,M.DJ,M.JE,"
                       "M.XSML,Y.TCL_SL,Y.TCL_JE,Y.TCL_LR,") +
        kCommissions;
    const ReportSummary::Filter f = forHandler(filter, employee);
    const int SL = t.column(QStringLiteral("SL")), TCL = t.column(QStringLiteral("TCL_SL"));
    const int TCE = t.column(QStringLiteral("TCE_SL"));
    for (const char* kind : {"XSD", "XTD"}) {
        const bool sales = kind[1] == 'S';
        const double sign = sales ? 1 : -1;
        const Source s = source(kind, basis);
        t.read(conn,
               ReportSummary::Select(conn.dialect(), {columns, QString(), s.tables, s.joins}, f),
               false, [&](QVariantList& r, const QSqlQuery& q) {
                   r[0] = sales ? 1 : 2;
                   r[1] = q.value(1);
                   r[2] = sales ? QStringLiteral("销售出库单") : QStringLiteral("销售退货单");
                   r[3] = q.value(0).toString();
                   // A null attribute or unit stays null instead of turning into empty text.
                   for (int i = 0; i < 6; ++i)
                       r[4 + i] = q.value(2 + i).isNull() ? QVariant() : q.value(2 + i).toString();
                   // Quantity, amount and margin take the sign, price and rates do not: a return
                   // of 2 at 30 with a TCL_JE of 5 shows -2, 30 and -60, the rate 5 and a
                   // commission of -3.
                   r[SL] = nonZero(SumAt(q, 8, sign));
                   r[SL + 1] = nonZero(SumAt(q, 9));
                   r[SL + 2] = nonZero(SumAt(q, 10, sign));
                   r[SL + 3] = nonZero(SumAt(q, 11, sign));
                   double sum = 0;
                   for (int i = 0; i < 3; ++i) {
                       r[TCL + i] = nonZero(SumAt(q, 12 + i));
                       r[TCE + i] = nonZero(SumAt(q, 15 + i, sign));
                       sum += n(r[TCE + i]);
                   }
                   // Not passed through nonZero, unlike TC_HJ in Summary.
                   r[TCE + 3] = stored(sum);
               });
    }
    t.makeTotal(QStringLiteral("LX"), QStringLiteral("合计"),
                {QStringLiteral("TCE_SL"), QStringLiteral("TCE_JE"), QStringLiteral("TCE_LR"),
                 QStringLiteral("TCE_HJ")});
    return t;
}

} // namespace Commission
