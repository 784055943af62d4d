/*
 * Builds the sales-order and sales report tables by running grouped SQL sums and loading them into
 * a Table whose leading columns identify the row. The order reports need one read of XDD. The
 * sales reports read the XSD bills first and the XTD returns second into the same rows, then work
 * out net figures in memory, blank zero cells, compute margin rates and add the total row, in that
 * order. ReadQuantities and NetQuantities hold this sequence for tables with quantities and must
 * be called in that order; SalesDetail adds the stock between them.
 */
#include "reports/SalesReports.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace SalesReports {

namespace {

using ReportSummary::Field;
using ReportSummary::FieldNames;
using ReportSummary::Filter;
using ReportSummary::Grouping;
using ReportSummary::kInteger;
using ReportSummary::kNumber;
using ReportSummary::kProductKeys;
using ReportSummary::kText;
using ReportSummary::Minus;
using ReportSummary::n;
using ReportSummary::Query;
using ReportSummary::stored;
using ReportSummary::SumAt;
using ReportSummary::Table;

// Gives the comma-separated from list; arg puts kind into both names, so XSD yields XSD_ZB
// Z,XSD_MX M and the two master tables. extra is appended as it stands and has to bring its own
// leading comma.
QString tables(const char* kind, const QString& extra = QString()) {
    return QStringLiteral("%1_ZB Z,%1_MX M,BM_WLDW W,BM_SP S").arg(QLatin1String(kind)) + extra;
}
// These are inner joins, so a line whose DWBM or SPBM has no row in BM_WLDW or BM_SP is left out
// of the sums. extra must begin with its own " and ".
QString joins(const QString& extra = QString()) {
    return QStringLiteral("Z.ID=M.ID and Z.DWBM=W.BM and M.SPBM=S.BM") + extra;
}

} // namespace

QList<Field> OrderSummaryFields() {
    return {{"BM", "", kText, 15, 0},
            {"MC", "", kText, 50, 20},
            {"JE", "金额", kNumber, 0, 16},
            {"SE", "税额", kNumber, 0, 16},
            {"HJ", "合计", kNumber, 0, 16}};
}

QList<Field> OrderDetailFields() {
    QList<Field> f = ReportSummary::ProductColumns();
    f << Field{"SL", "数量", kNumber, 0, 10} << Field{"JE", "金额", kNumber, 0, 10}
      << Field{"SE", "税额", kNumber, 0, 10} << Field{"HJ", "合计", kNumber, 0, 10};
    return f;
}

// SalesSummary writes each amount, tax and total trio as a start column plus 0 to 2, so XSJE, THJE
// and SXJE must each stay directly followed by their tax and total.
QList<Field> SalesSummaryFields() {
    return {{"BM", "", kText, 15, 0},
            {"MC", "", kText, 50, 20},
            {"XSJE", "销售出库|金额", kNumber, 0, 10},
            {"XSSE", "销售出库|税额", kNumber, 0, 10},
            {"XSHJ", "销售出库|合计", kNumber, 0, 10},
            {"THJE", "销售退货|金额", kNumber, 0, 10},
            {"THSE", "销售退货|税额", kNumber, 0, 10},
            {"THHJ", "销售退货|合计", kNumber, 0, 10},
            {"SXJE", "实际销售|金额", kNumber, 0, 10},
            {"SXSE", "实际销售|税额", kNumber, 0, 10},
            {"SXHJ", "实际销售|合计", kNumber, 0, 10},
            {"XSCB", "实际销售|成本", kNumber, 0, 10},
            {"XSML", "实际销售|毛利", kNumber, 0, 10},
            {"XSMLL", "实际销售|毛利率(%)", kNumber, 0, 16},
            {"IsMC", "名次", kInteger, 0, 6},
            {"Sort", "", kInteger, 0, 0, false}};
}

// ReadQuantities fills XSJE and THJE as the column after XSSL and THSL, so each quantity must stay
// directly before its amount.
QList<Field> SalesDetailFields() {
    QList<Field> f = ReportSummary::ProductColumns();
    f << Field{"XSSL", "销售|数量", kNumber, 0, 10} << Field{"XSJE", "销售|金额", kNumber, 0, 10}
      << Field{"THSL", "退货|数量", kNumber, 0, 10} << Field{"THJE", "退货|金额", kNumber, 0, 10}
      << Field{"SXSL", "实际销售|数量", kNumber, 0, 10}
      << Field{"SXJE", "实际销售|金额", kNumber, 0, 10}
      << Field{"XSCB", "实际销售|成本", kNumber, 0, 10}
      << Field{"XSML", "实际销售|毛利", kNumber, 0, 10}
      << Field{"XSMLL", "实际销售|毛利率(%)", kNumber, 0, 10}
      << Field{"KCSL", "库存数量", kNumber, 0, 10} << Field{"IsMC", "名次", kInteger, 0, 6}
      << Field{"Sort", "", kInteger, 0, 0, false};
    return f;
}

QStringList OrderSummaryGroupings() {
    return {QStringLiteral("部门"), QStringLiteral("日期"),   QStringLiteral("年月"),
            QStringLiteral("客户"), QStringLiteral("经办人"), QStringLiteral("商品类别")};
}

QStringList SalesSummaryGroupings() {
    return {QStringLiteral("日期"),    QStringLiteral("部门"),   QStringLiteral("年月"),
            QStringLiteral("客户"),    QStringLiteral("经办人"), QStringLiteral("商品类别"),
            QStringLiteral("单位类别")};
}

Table OrderSummary(Connection& conn, const Filter& filter, const Grouping& grouping) {
    Table t(FieldNames(OrderSummaryFields()), 2);
    const Query q{grouping.keys(), QStringLiteral(",sum(M.JE),sum(M.SE),sum(M.HJ)"),
                  tables("XDD", grouping.tables), joins(grouping.joins)};
    t.read(conn, ReportSummary::Build(conn.dialect(), q, filter), false,
           [](QVariantList& r, const QSqlQuery& s) {
               // The two keys take result columns 0 and 1, so the three sums stand at 2 to 4 in
               // the result and in the table alike.
               for (int i = 0; i < 3; ++i)
                   r[2 + i] = SumAt(s, 2 + i);
           });
    t.makeTotal(grouping.dated ? QStringLiteral("BM") : QStringLiteral("MC"), kTotal,
                {QStringLiteral("JE"), QStringLiteral("SE"), QStringLiteral("HJ")});
    return t;
}

Table OrderDetail(Connection& conn, const Filter& filter) {
    Table t(FieldNames(OrderDetailFields()), 6);
    const Query q{kProductKeys, QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.SE),sum(M.HJ)"),
                  tables("XDD"), joins()};
    t.read(conn, ReportSummary::Build(conn.dialect(), q, filter), false,
           [](QVariantList& r, const QSqlQuery& s) {
               for (int i = 0; i < 4; ++i)
                   r[6 + i] = SumAt(s, 6 + i);
           });
    t.makeTotal(
        QStringLiteral("SPMC"), kProductTotal,
        {QStringLiteral("SL"), QStringLiteral("JE"), QStringLiteral("SE"), QStringLiteral("HJ")});
    return t;
}

Table SalesSummary(Connection& conn, const Filter& filter, const Grouping& grouping) {
    Table t(FieldNames(SalesSummaryFields()), 2);
    const QString sums = QStringLiteral(",sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.XSCB),sum(M.XSML)");
    const int XSJE = t.column(QStringLiteral("XSJE")), THJE = t.column(QStringLiteral("THJE"));
    const int XSCB = t.column(QStringLiteral("XSCB")), XSML = t.column(QStringLiteral("XSML"));
    t.read(conn,
           ReportSummary::Build(
               conn.dialect(),
               {grouping.keys(), sums, tables("XSD", grouping.tables), joins(grouping.joins)},
               filter),
           false, [&](QVariantList& r, const QSqlQuery& s) {
               for (int i = 0; i < 3; ++i)
                   r[XSJE + i] = SumAt(s, 2 + i);
               r[XSCB] = SumAt(s, 5);
               r[XSML] = SumAt(s, 6);
           });
    // The returns come second because they subtract from the cost and margin already in the row: a
    // sales cost of 60 less a returned cost of 12 leaves 48. Read before the sales, that netting
    // would be overwritten by the plain assignments above.
    t.read(conn,
           ReportSummary::Build(
               conn.dialect(),
               {grouping.keys(), sums, tables("XTD", grouping.tables), joins(grouping.joins)},
               filter),
           true, [&](QVariantList& r, const QSqlQuery& s) {
               for (int i = 0; i < 3; ++i)
                   r[THJE + i] = SumAt(s, 2 + i);
               r[XSCB] = Minus(r[XSCB], s.value(5));
               r[XSML] = Minus(r[XSML], s.value(6));
           });
    const int SXJE = t.column(QStringLiteral("SXJE"));
    const int XSMLL = t.column(QStringLiteral("XSMLL"));
    for (QVariantList& r : t.rows()) {
        r[SXJE] = Minus(r[XSJE], r[THJE]);
        r[SXJE + 1] = Minus(r[XSJE + 1], r[THJE + 1]);
        // The net total is the net amount plus the net tax, not XSHJ less THHJ, so the three net
        // columns agree with each other: 100 less 20 and 13 less 2.6 give 80, 10.4 and 90.4.
        r[SXJE + 2] = stored(n(r[SXJE]) + n(r[SXJE + 1]));
    }
    const QStringList summed{"XSJE", "XSSE", "XSHJ", "THJE", "THSE", "THHJ",
                             "SXJE", "SXSE", "SXHJ", "XSCB", "XSML"};
    t.clearZeros(summed);
    for (QVariantList& r : t.rows())
        r[XSMLL] = ReportSummary::Rate(r[XSML], r[SXJE]);
    t.makeTotal(grouping.dated ? QStringLiteral("BM") : QStringLiteral("MC"), kTotal, summed);
    // The total's rate comes from the summed margin and amount, since row rates cannot be added:
    // margins of 10 on 100 and 30 on 50 make 40 on 150, about 26.7%, not the 35% average.
    t.total()[XSMLL] = ReportSummary::Rate(t.total()[XSML], t.total()[SXJE]);
    return t;
}

void ReadQuantities(Connection& conn, Table& t, int first,
                    const std::function<ReportSummary::Statement(const char* kind,
                                                                 const QString& sums)>& statement) {
    // The callers put this right after their key columns, hence the leading comma; the order
    // quantity, amount, cost, margin is what the offsets from first rely on. first is 7 for
    // SalesDetail and 1 for the hourly report.
    const QString sums = QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML)");
    const int XSSL = t.column(QStringLiteral("XSSL")), THSL = t.column(QStringLiteral("THSL"));
    const int XSCB = t.column(QStringLiteral("XSCB")), XSML = t.column(QStringLiteral("XSML"));
    t.read(conn, statement("XSD", sums), false, [&](QVariantList& r, const QSqlQuery& s) {
        r[XSSL] = SumAt(s, first);
        r[XSSL + 1] = SumAt(s, first + 1);
        r[XSCB] = SumAt(s, first + 2);
        r[XSML] = SumAt(s, first + 3);
    });
    t.read(conn, statement("XTD", sums), true, [&](QVariantList& r, const QSqlQuery& s) {
        r[THSL] = SumAt(s, first);
        r[THSL + 1] = SumAt(s, first + 1);
        r[XSCB] = Minus(r[XSCB], s.value(first + 2));
        r[XSML] = Minus(r[XSML], s.value(first + 3));
    });
}

void NetQuantities(Table& t, const QString& captionField, const QString& caption) {
    const int XSSL = t.column(QStringLiteral("XSSL")), THSL = t.column(QStringLiteral("THSL"));
    const int SXSL = t.column(QStringLiteral("SXSL")), SXJE = t.column(QStringLiteral("SXJE"));
    const int XSML = t.column(QStringLiteral("XSML")), XSMLL = t.column(QStringLiteral("XSMLL"));
    // XSCB and XSML were already netted by ReadQuantities and must not be reduced again; only
    // quantity and amount are. 10 sold for 500 with 2 returned for 100 give SXSL 8 and SXJE 400.
    for (QVariantList& r : t.rows()) {
        r[SXSL] = Minus(r[XSSL], r[THSL]);
        r[SXJE] = Minus(r[XSSL + 1], r[THSL + 1]);
    }
    // Only the listed columns are totalled, so a stock column such as KCSL gets no sum in the
    // total row.
    const QStringList summed{"XSSL", "XSJE", "THSL", "THJE", "SXSL", "SXJE", "XSCB", "XSML"};
    t.clearZeros(summed);
    for (QVariantList& r : t.rows())
        r[XSMLL] = ReportSummary::Rate(r[XSML], r[SXJE]);
    t.makeTotal(captionField, caption, summed);
    t.total()[XSMLL] = ReportSummary::Rate(t.total()[XSML], t.total()[SXJE]);
}

ReportSummary::Statement SalesDetailStatement(const Dialect& dialect, const char* kind,
                                              const QString& sums, const Filter& filter) {
    // Summed by product code first and the product's columns joined to the sums: the grouping
    // sorts one short key and each product row is read once, not once per line. The lines'
    // own join to the products stays only where the condition or the category needs it (the
    // outer join keeps only existing products either way).
    const bool productTerms = !filter.condition.trimmed().isEmpty() ||
                              (!filter.category.isEmpty() && filter.category != QLatin1String("%"));
    ReportSummary::Query query{
        QStringLiteral("M.SPBM"), sums,
        productTerms ? tables(kind)
                     : QStringLiteral("%1_ZB Z,%1_MX M,BM_WLDW W").arg(QLatin1String(kind)),
        productTerms ? joins() : QStringLiteral("Z.ID=M.ID and Z.DWBM=W.BM")};
    // Where the engine has a fence the lines are summed once gathered: summed first by each
    // of the server's workers, a product's numeric sums met a few lines each and cost more to
    // hand on and combine (about 80,000 partial sums for one store's year) than they saved.
    static const QRegularExpression plainSums(QStringLiteral("^(,sum\\((M\\.\\w+)\\))+$"));
    ReportSummary::Statement s;
    // Splitting works only when the whole list is plain sums of M columns; with any other
    // expression, or an engine without a fence, Build groups in a single step.
    if (!dialect.fence().isEmpty() && plainSums.match(sums).hasMatch()) {
        static const QRegularExpression sum(QStringLiteral(",sum\\((M\\.\\w+)\\)"));
        QString columns, outer;
        int n = 0;
        // For ",sum(M.SL),sum(M.JE)" the inner list becomes ",M.SL V1,M.JE V2" and the outer one
        // ",sum(V1),sum(V2)", keeping the order that the readers index by.
        for (const QRegularExpressionMatch& m : sum.globalMatch(sums)) {
            const QString name = QStringLiteral("V%1").arg(++n);
            columns += QLatin1Char(',') + m.captured(1) + QLatin1Char(' ') + name;
            outer += QStringLiteral(",sum(") + name + QLatin1Char(')');
        }
        query.aggregates = columns;
        s = ReportSummary::Select(dialect, query, filter);
        // Only the text is wrapped and no placeholder is added, so the binds from Select still
        // match in number and order.
        s.sql = QStringLiteral("select SPBM") + outer + QStringLiteral(" from (") + s.sql +
                dialect.fence() + QStringLiteral(") L group by SPBM");
    } else {
        s = ReportSummary::Build(dialect, query, filter);
    }
    // X.* yields SPBM and then the sums, so the result has the six product columns at 0 to 5, the
    // code again at 6 and the first sum at 7.
    s.sql = QStringLiteral("select P.BM,P.MC,P.SX01,P.SX02,P.SX03,P.JLDW,X.* from (") + s.sql +
            QStringLiteral(") X,BM_SP P where P.BM=X.SPBM");
    return s;
}

Table SalesDetail(Connection& conn, const Filter& filter) {
    Table t(FieldNames(SalesDetailFields()), 6);
    ReadQuantities(conn, t, 7, [&](const char* kind, const QString& sums) {
        return SalesDetailStatement(conn.dialect(), kind, sums, filter);
    });

    // The stock of the chosen store, or of the login's departments.
    ReportSummary::Statement stock;
    stock.sql = QStringLiteral("select SPBM,sum(KCSL) from KC_KCDTB");
    if (filter.department.isEmpty() || filter.department == QLatin1String("%")) {
        stock.sql += TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("where"));
    } else {
        // The store of the chosen department, read on this connection.
        QString store = filter.department;
        Dataset row(&conn);
        row.open(QStringLiteral("select BM,FL,LX from BM_BM where BM=?"), {store});
        // If the department has no row in BM_BM, store keeps the chosen code itself and the stock
        // is read under that.
        if (!row.isEmpty())
            GetStoreCode(store, &row);
        stock.sql += QStringLiteral(" where BMBM=?");
        stock.binds << store;
    }
    stock.sql += QStringLiteral(" group by SPBM having sum(KCSL)<>0");
    const int KCSL = t.column(QStringLiteral("KCSL"));
    // This runs after both reads because find only reaches rows they created: stock of a product
    // with neither sales nor returns in the period is passed over, and a listed product without
    // stock keeps an empty cell.
    conn.query(stock.sql, stock.binds, [&](QSqlQuery& q) {
        while (q.next())
            if (QVariantList* r = t.find(q.value(0).toString()))
                (*r)[KCSL] = stored(q.value(1).toDouble());
    });

    NetQuantities(t, QStringLiteral("SPMC"), kProductTotal);
    return t;
}

} // namespace SalesReports
