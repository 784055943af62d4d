/*
 * Builds three sales analyses over audited documents: the sale lines of one product, a supplier's
 * receipts, sales and stock per product, and stocked products whose sales meet an upper limit or
 * an exact quantity. Each runs its SQL through ReportSummary::Table and returns the rows in
 * memory. The supplier analysis merges several statements by product code, while the other two
 * read a single statement without merging. Cells are filled by position, so a field list, its
 * select list and the indexes in the fill function have to change together.
 */
#include "reports/SalesAnalyses.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>

namespace SalesAnalyses {

using ReportSummary::Field;
using ReportSummary::kInteger;
using ReportSummary::kNumber;
using ReportSummary::kText;
using ReportSummary::SumAt;
using ReportSummary::Table;

namespace {

// The department restriction on column, its value appended to binds.
QString department(const ReportSummary::Filter& filter, const QString& column,
                   QVariantList& binds) {
    // Without a chosen department the restriction comes from the login and adds no bind here.
    if (filter.department.isEmpty() || filter.department == QLatin1String("%"))
        return TFormDM::DeptFilter(column, QStringLiteral("and"));
    // The prefix match lets a department 01 also take in 0102. The bind is added at once, so the
    // caller must append the returned text before adding any later placeholder.
    binds << Dialect::likeValue(filter.department, Dialect::Match::Prefix);
    return QStringLiteral(" and ") + Dialect::like(column);
}

using ReportSummary::kProductKeys;

// The condition with one more predicate, its value quoted so that it is bound.
QString andEquals(const QString& condition, const QString& column, const QString& value) {
    // The existing condition is put in parentheses, so "a or b" becomes "(a or b) and S.GHSBM =
    // 'X'" and the new predicate applies to both alternatives.
    const QString own = column + QStringLiteral(" = ") + sqlQuote(value);
    return condition.trimmed().isEmpty()
               ? own
               : QStringLiteral("(") + condition + QStringLiteral(") and ") + own;
}

} // namespace

QList<Field> FlowFields() {
    return {{"RQ", "单据日期", ReportSummary::kDateTime, 0, 10},
            {"ID", "单据号码", kText, 16, 16},
            {"DWBM", "客户编码", kText, 15, 10},
            {"DWMC", "客户名称", kText, 50, 20},
            {"DZ", "地址", kText, 100, 25},
            {"DH", "电话", kText, 30, 12},
            {"SJ", "手机", kText, 30, 12},
            {"SL", "数量", kNumber, 0, 10},
            {"DJ", "单价", kNumber, 0, 10},
            {"JE", "金额", kNumber, 0, 10},
            {"XSCB", "销售成本", kNumber, 0, 10},
            {"XSML", "销售毛利", kNumber, 0, 10},
            {"BMMC", "部门", kText, 50, 15}};
}

// Of the filter only the dates are used; the departments are those of the login.
Table ProductFlow(Connection& conn, const ReportSummary::Filter& filter, const QString& product) {
    ReportSummary::Statement s;
    s.sql = QStringLiteral("select Z.RQ,Z.ID,Z.DWBM,Z.DWMC,W.DZ,W.DH,W.SJ,M.SL,M.DJ,M.JE,M.XSCB,"
                           "M.XSML,Z.BMMC from XSD_ZB Z,XSD_MX M,BM_WLDW W where Z.ID=M.ID and "
                           "Z.DWBM=W.BM and Z.SH='T' and Z.RQ between ? and ? and M.SPBM=?");
    s.binds = DateFormats::dayRangeBinds(filter.from, filter.to);
    // The product is bound after the two dates because its placeholder comes last in the text.
    s.binds << product;
    s.sql += TFormDM::DeptFilter(QStringLiteral("Z.BMBM"), QStringLiteral("and"));
    s.sql += QStringLiteral(" order by Z.RQ desc,Z.ID desc");
    // With no key columns and no merging, each sale line stays a row of its own in the statement's
    // order, and the fill function sets all the cells.
    Table t(ReportSummary::FieldNames(FlowFields()), 0);
    t.read(conn, s, false, [](QVariantList& r, const QSqlQuery& q) {
        // The date is kept as the database value and not turned into text, as its field is a
        // date-time.
        r[0] = q.value(0);
        for (int c = 1; c < 7; ++c)
            r[c] = q.value(c).isNull() ? QVariant() : QVariant(q.value(c).toString());
        // SumAt is used on single values here, for its rounding to four places and because it
        // keeps null as null.
        for (int c = 7; c < 12; ++c)
            r[c] = SumAt(q, c);
        r[12] = q.value(12).toString();
    });
    return t;
}

// The first six fields match kProductKeys. The value fields must stay in their groups, since
// SupplierSales writes each group by offset from RKSL, XSSL or KCSL.
QList<Field> SupplierFields() {
    return {{"SPBM", "商品编码", kText, 30, 15},   {"SPMC", "商品名称", kText, 50, 30},
            {"SX01", "", kText, 50, 15},           {"SX02", "", kText, 50, 15},
            {"SX03", "", kText, 50, 15},           {"JLDW", "单位", kText, 4, 0},
            {"RKSL", "入库|数量", kNumber, 0, 10}, {"RKJE", "入库|金额", kNumber, 0, 10},
            {"XSSL", "销售|数量", kNumber, 0, 10}, {"XSJE", "销售|金额", kNumber, 0, 10},
            {"XSCB", "销售|成本", kNumber, 0, 10}, {"XSML", "销售|毛利", kNumber, 0, 10},
            {"KCSL", "库存|数量", kNumber, 0, 10}, {"KCJE", "库存|金额", kNumber, 0, 10},
            {"IsMC", "名次", kInteger, 0, 6},      {"Sort", "", kInteger, 0, 0, false}};
}

// Four document statements and one stock statement are merged into one row per product. The key is
// the product code, the first of the six descriptive columns.
Table SupplierSales(Connection& conn, const ReportSummary::Filter& filter, const QString& supplier,
                    const QString& method) {
    Table t(ReportSummary::FieldNames(SupplierFields()), 6);
    ReportSummary::Filter own = filter;
    // The supplier takes the place of the category as the product restriction, so a category in
    // the filter has no effect.
    own.category = QStringLiteral("%");
    own.condition = andEquals(filter.condition, QStringLiteral("S.GHSBM"), supplier);
    // The method narrows only the sales kinds XSD and XTD. Receipts and returns to the supplier
    // keep the plain filter, and so does the stock, which reads only the department.
    ReportSummary::Filter paid = own;
    if (!method.isEmpty() && method != QLatin1String("%"))
        paid.condition = andEquals(own.condition, QStringLiteral("Z.JSFSBM"), method);
    // The kind is the prefix of both document tables: XSD gives "XSD_ZB Z,XSD_MX M,BM_SP S".
    auto statement = [&conn](const char* kind, const QString& sums,
                             const ReportSummary::Filter& f) {
        return ReportSummary::Build(
            conn.dialect(),
            {kProductKeys, sums, QStringLiteral("%1_ZB Z,%1_MX M,BM_SP S").arg(QLatin1String(kind)),
             QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM")},
            f);
    };
    const int RKSL = t.column(QStringLiteral("RKSL")), XSSL = t.column(QStringLiteral("XSSL"));
    const QString two = QStringLiteral(",sum(M.SL),sum(M.JE)");
    const QString four = QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML)");
    // sums and filter are references to the locals above, so a Read must not outlive this
    // function.
    struct Read {
        const char* kind;
        const QString& sums;
        const ReportSummary::Filter& filter;
        int into, count;
        double sign;
    };
    // Returns are subtracted: 10 received under RKD and 3 sent back under THD leave an RKSL of 7.
    // A product that has only returns gets a negative figure.
    for (const Read& r :
         {Read{"RKD", two, own, RKSL, 2, 1}, Read{"THD", two, own, RKSL, 2, -1},
          Read{"XSD", four, paid, XSSL, 4, 1}, Read{"XTD", four, paid, XSSL, 4, -1}})
        t.read(conn, statement(r.kind, r.sums, r.filter), true,
               [&](QVariantList& row, const QSqlQuery& q) {
                   // The sums start at query column 6, after the six product keys. n reads the
                   // null cells of a new row as 0, so the first kind and later ones are added in
                   // the same way.
                   for (int i = 0; i < r.count; ++i)
                       row[r.into + i] =
                           ReportSummary::stored(ReportSummary::n(row[r.into + i]) +
                                                 r.sign * ReportSummary::n(q.value(6 + i)));
               });

    // The supplier's stock in the departments, also of products without movements.
    ReportSummary::Statement stock;
    // Stock is read without the date range and the condition text, so it is the quantity held in
    // KC_KCDTB and not that of the period.
    stock.sql = QStringLiteral("select ") + kProductKeys +
                QStringLiteral(",sum(Z.KCSL),sum(Z.KCJE) from KC_KCDTB Z,BM_SP S where "
                               "Z.SPBM=S.BM and S.GHSBM=?");
    stock.binds << supplier;
    stock.sql += department(filter, QStringLiteral("Z.BMBM"), stock.binds);
    // Products whose stock nets to 0 over the departments are left out, so they add no row of
    // their own.
    stock.sql +=
        QStringLiteral(" group by ") + kProductKeys + QStringLiteral(" having sum(Z.KCSL)<>0");
    const int KCSL = t.column(QStringLiteral("KCSL"));
    // Merging fills the stock cells of products that already have movements and appends the others
    // after them. The values are assigned and not added, as only this statement writes these
    // cells.
    t.read(conn, stock, true, [&](QVariantList& row, const QSqlQuery& q) {
        row[KCSL] = SumAt(q, 6);
        row[KCSL + 1] = SumAt(q, 7);
    });

    // IsMC and Sort are not summed and stay empty here; ReportSummary::Fill and Rank set them in
    // the dataset.
    const QStringList summed{"RKSL", "RKJE", "XSSL", "XSJE", "XSCB", "XSML", "KCSL", "KCJE"};
    t.clearZeros(summed);
    t.makeTotal(QStringLiteral("SPMC"), QStringLiteral("合  计"), summed);
    return t;
}

QList<Field> SlowMovingFields() {
    return {{"BM", "商品编码", kText, 30, 15},     {"MC", "商品名称", kText, 50, 20},
            {"SX01", "", kText, 50, 15},           {"SX02", "", kText, 50, 15},
            {"SX03", "", kText, 50, 15},           {"JLDW", "单位", kText, 10, 4},
            {"XS_SL", "销售数量", kNumber, 0, 10}, {"KC_SL", "库存数量", kNumber, 0, 10},
            {"KC_JE", "库存金额", kNumber, 0, 10}, {"LB", "", kText, 20, 0, false}};
}

// The inner query L holds products with stock, and X their sales in the period. The binds follow
// the text: stock department, category, dates, sales department, threshold. Moving a part of the
// SQL means moving its bind as well.
ReportSummary::Statement SlowMovingStatement(const ReportSummary::Filter& filter, Compare compare,
                                             double threshold) {
    ReportSummary::Statement s;
    // Stock rows that are not above 0 are dropped before summing, so a shortage in one department
    // does not reduce the quantity held in another.
    s.sql = QStringLiteral("select L.BM,L.MC,L.SX01,L.SX02,L.SX03,L.JLDW,X.XS_SL,L.KC_SL,L.KC_JE,"
                           "L.LB from (select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.JLDW,S.LB,K.KC_SL,"
                           "K.KC_JE from BM_SP S inner join (select SPBM,sum(KCSL) as KC_SL,"
                           "sum(KCJE) as KC_JE from KC_KCDTB where KCSL>0");
    // The column has no alias because this subquery reads KC_KCDTB alone.
    s.sql += department(filter, QStringLiteral("BMBM"), s.binds);
    s.sql += QStringLiteral(" group by SPBM having sum(KCSL)>0) K on S.BM=K.SPBM");
    if (!filter.category.isEmpty() && filter.category != QLatin1String("%")) {
        s.sql += QStringLiteral(" where ") + Dialect::like(QStringLiteral("S.LB"));
        s.binds << Dialect::likeValue(filter.category, Dialect::Match::Prefix);
    }
    // The left join keeps stocked products without any sale in the period; their XS_SL is null.
    s.sql += QStringLiteral(") L left join (select M.SPBM,sum(M.SL) as XS_SL from XSD_ZB Z,XSD_MX "
                            "M where Z.ID=M.ID and Z.RQ between ? and ?");
    s.binds += DateFormats::dayRangeBinds(filter.from, filter.to);
    s.sql += department(filter, QStringLiteral("Z.BMBM"), s.binds);
    s.sql += QStringLiteral(" and Z.SH='T' group by M.SPBM) X on L.BM=X.SPBM where ");
    switch (compare) {
    // A comparison with null is not true in SQL, so products without sales need their own test.
    // They count as 0, so they match an Equal threshold of 0 but not one of 5.
    case Compare::Equal:
        s.sql += threshold == 0 ? QStringLiteral("(X.XS_SL is null or X.XS_SL=?)")
                                : QStringLiteral("X.XS_SL=?");
        break;
    // Products without sales are included here whatever the threshold is.
    case Compare::Less:
        s.sql += QStringLiteral("(X.XS_SL is null or X.XS_SL<?)");
        break;
    case Compare::LessOrEqual:
        s.sql += QStringLiteral("(X.XS_SL is null or X.XS_SL<=?)");
        break;
    }
    // Each branch holds exactly one placeholder, so one bind serves them all.
    s.binds << threshold;
    s.sql += QStringLiteral(" order by L.LB,L.BM");
    return s;
}

// No total row is made, so Fill would write data rows only. Sales that are null stay empty cells,
// which sets products without sales apart from those whose sales sum to 0.
ReportSummary::Table SlowMoving(Connection& conn, const ReportSummary::Filter& filter,
                                Compare compare, double threshold) {
    const ReportSummary::Statement s = SlowMovingStatement(filter, compare, threshold);
    const QList<Field> fields = SlowMovingFields();
    ReportSummary::Table t(ReportSummary::FieldNames(fields), 6);
    t.read(conn, s, false, [](QVariantList& r, const QSqlQuery& q) {
        for (int c = 6; c < 9; ++c)
            r[c] = ReportSummary::SumAt(q, c);
        r[9] = q.value(9).toString();
    });
    return t;
}

} // namespace SalesAnalyses
