/*
 * Builds suggested purchase quantities by three rules: stock below a minimum, quantities sold
 * recently, and a weighted demand model. Each rule joins SQL text from shared product and
 * department conditions, opens it into the caller's rows and leaves the cursor on the first row.
 * The stock and model rules then drop rows and fill DHSL in memory, while the sales rule takes
 * DHSL straight from the query. Binds are positional, so each condition must be built in the order
 * in which its placeholders stand in the final text.
 */
#include "trade/document/OrderSuggestions.h"

#include "shell/datamodule/DMForm.h"

#include <cmath>

namespace {

// A GZJ that is null fails the comparison and falls to JJ just as zero does: GZJ 0 with JJ 12
// gives DHDJ 12.
const QString kProductColumns =
    QStringLiteral("P.BM as SPBM,P.MC as SPMC,P.SX01,P.SX02,P.SX03,P.SX04,P.JLDW,P.PFJ,P.LSJ,P.HYJ,"
                   "case when P.GZJ>0 then P.GZJ else P.JJ end as DHDJ");

// The category and supplier conditions on products aliased P.
QString productCondition(const SuggestionFilter& f, QVariantList& binds) {
    // Appends at most two binds, the category before the supplier, so the caller has to add this
    // text after the conditions whose binds are already in the list.
    QString sql;
    if (!f.category.isEmpty() && f.category != QLatin1String("%")) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("P.LB"));
        binds << Dialect::likeValue(f.category, Dialect::Match::Prefix);
    }
    if (LimitItemsBySupplier) {
        sql += QStringLiteral(" and P.GHSBM=?");
        binds << f.supplier;
    }
    return sql;
}

bool allDepartments(const SuggestionFilter& f) {
    return f.department.isEmpty() || f.department == QLatin1String("%");
}

// The department condition on column (a stock row's or a bill header's BMBM).
QString deptCondition(const SuggestionFilter& f, const QString& column, QVariantList& binds) {
    // With no department chosen, the operator's rights supply the condition and no bind is added;
    // a chosen department adds exactly one. Callers therefore can't assume a fixed number of binds
    // and must call this at the point where the text belongs.
    if (allDepartments(f))
        return TFormDM::DeptFilter(column, QStringLiteral("and"));
    binds << Dialect::likeValue(f.department, Dialect::Match::Prefix);
    return QStringLiteral(" and ") + Dialect::like(column);
}

// An operator without any department right sees no stock row and no bill: no suggestion.
bool noDepartmentRights(const SuggestionFilter& f) {
    // Only the returned text is inspected for the 1=2 condition, so the column name X is a mere
    // placeholder and never reaches a query. A chosen department makes this false without asking
    // for the filter.
    return allDepartments(f) &&
           TFormDM::DeptFilter(QStringLiteral("X"), QString()).contains(QLatin1String("1=2"));
}

void openEmpty(Connection& conn, Dataset& rows, const QString& extraColumns) {
    // The impossible condition yields no rows but keeps the column set of a filled result, so code
    // that looks up fields by name works the same on an empty suggestion.
    rows.open(QStringLiteral("select ") + kProductColumns + extraColumns +
              QStringLiteral(" from BM_SP P where 1=0"));
    Q_UNUSED(conn);
}

void setDhsl(Dataset& rows, int row, double value) {
    rows.setValueAt(row, rows.fieldIndex(QStringLiteral("DHSL")), value);
}

} // namespace

double RoundSuggested(double value, int decimals) {
    // Scaling moves the wanted decimals in front of the point, and adding 0.5 before truncating
    // rounds a positive value: 1.26 at one decimal becomes 12.6, then 13.1, then 13, and returns
    // 1.3.
    const double scale = std::pow(10.0, decimals);
    return std::trunc(value * scale + 0.5) / scale;
}

void SuggestByStockLimits(Connection& conn, const SuggestionFilter& filter, Dataset& rows) {
    // These extra columns must match the ones the full query adds below, since both results go to
    // the same caller.
    const QString extra = QStringLiteral(",0 as KCSL,0 as MINSL,0 as MAXSL,0 as DHSL");
    if (noDepartmentRights(filter)) {
        openEmpty(conn, rows, extra);
        return;
    }
    // Binds are collected as the text reads: the department of the stock subquery, the department
    // of the limits join, then category and supplier.
    QVariantList binds;
    QString stock = QStringLiteral("select SPBM,sum(KCSL) as KCSL from KC_KCDTB where 1=1") +
                    deptCondition(filter, QStringLiteral("BMBM"), binds) +
                    QStringLiteral(" group by SPBM");
    // One chosen department takes its own limits where SP_KCYJ has them.
    QString minExpr = QStringLiteral("P.MIN_KC"), maxExpr = QStringLiteral("P.MAX_KC"), join;
    // The stock sum matches the department as a prefix, but the limits join needs the exact code.
    // Testing Y.SPBM tells a missing limits row from one whose limits are null: the first falls
    // back to the product's limits, the second ends as 0 through coalesce.
    if (!allDepartments(filter)) {
        minExpr = QStringLiteral("case when Y.SPBM is null then P.MIN_KC else Y.MIN_KC end");
        maxExpr = QStringLiteral("case when Y.SPBM is null then P.MAX_KC else Y.MAX_KC end");
        join = QStringLiteral(" left join SP_KCYJ Y on Y.SPBM=P.BM and Y.BMBM=?");
        binds << filter.department;
    }
    QString sql = QStringLiteral("select ") + kProductColumns +
                  QStringLiteral(",coalesce(K.KCSL,0) as KCSL,coalesce(") + minExpr +
                  QStringLiteral(",0) as MINSL,coalesce(") + maxExpr +
                  QStringLiteral(",0) as MAXSL,0 as DHSL from BM_SP P left join (") + stock +
                  QStringLiteral(") K on K.SPBM=P.BM") + join +
                  QStringLiteral(" where P.QY_FLAG='T' and P.MAX_KC>0") +
                  productCondition(filter, binds) + QStringLiteral(" order by P.LB,P.BM");
    rows.open(sql, binds);
    int r = 0;
    // Removing a row moves the next one into position r, so r advances only when a row is kept.
    // valueAt counts from 0 and setRecNo from 1, hence r + 1. With stock 3, minimum 5 and maximum
    // 20 the row stays and DHSL is 17; stock equal to the minimum drops it.
    while (r < rows.recordCount()) {
        const double stockQty = rows.valueAt(r, QStringLiteral("KCSL")).toDouble();
        if (!(stockQty < rows.valueAt(r, QStringLiteral("MINSL")).toDouble())) {
            rows.setRecNo(r + 1);
            rows.remove();
            continue;
        }
        setDhsl(rows, r, rows.valueAt(r, QStringLiteral("MAXSL")).toDouble() - stockQty);
        ++r;
    }
    rows.post();
    rows.acceptChanges();
    rows.first();
}

void SuggestBySales(Connection& conn, const SuggestionFilter& filter, int days,
                    const QVariant& stockBelow, Dataset& rows) {
    if (noDepartmentRights(filter)) {
        openEmpty(conn, rows, QStringLiteral(",0 as DHSL"));
        return;
    }
    QVariantList binds;
    const Dialect& d = conn.dialect();
    QString sold = QStringLiteral("select M.SPBM,sum(M.SL) as XSSL from XSD_MX M join XSD_ZB Z on "
                                  "Z.ID=M.ID where Z.SH='T' and ") +
                   d.daysBetween(QStringLiteral("Z.RQ"), d.today()) +
                   QStringLiteral(" between 0 and ?");
    // The day count is bound before the department because its placeholder comes first in the
    // subquery. A value of 0 leaves only bills dated today, and bills dated later than today fall
    // outside the range.
    binds << days;
    sold +=
        deptCondition(filter, QStringLiteral("Z.BMBM"), binds) + QStringLiteral(" group by M.SPBM");
    QString sql = QStringLiteral("select ") + kProductColumns +
                  QStringLiteral(",S.XSSL as DHSL from (") + sold +
                  QStringLiteral(") S join BM_SP P on P.BM=S.SPBM where 1=1");
    const QString products = productCondition(filter, binds);
    if (!products.isEmpty())
        sql += QStringLiteral(" and P.QY_FLAG='T'") + products;
    // An invalid or null stockBelow switches the stock limit off. Otherwise the department
    // condition is built a second time, now for the stock rows, and its bind goes in ahead of the
    // limit itself.
    if (stockBelow.isValid() && !stockBelow.isNull()) {
        sql += QStringLiteral(" and (select sum(K.KCSL) from KC_KCDTB K where K.SPBM=P.BM") +
               deptCondition(filter, QStringLiteral("K.BMBM"), binds) + QStringLiteral(")<?");
        binds << stockBelow.toDouble();
    }
    rows.open(sql + QStringLiteral(" order by P.LB,P.BM"), binds);
    rows.first();
}

void SuggestByModel(Connection& conn, const SuggestionFilter& filter, const QDate& from,
                    const QDate& to, double k, Dataset& rows) {
    const QString extra =
        QStringLiteral(",0 as XSDHSL,0 as XSCKSL,0 as SJKCSL,0 as CGDHSL,0 as DHSL");
    if (noDepartmentRights(filter)) {
        openEmpty(conn, rows, extra);
        return;
    }
    // The day alone: a bill date kept as the day's text sorts before its "00:00:00".
    const QString start = from.toString(QStringLiteral("yyyy-MM-dd"));
    // The time is added so that bills stamped during the last day still fall within the period.
    const QString end = to.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(" 23:59:59");
    QVariantList binds;
    // Builds one correlated sum per product over audited bills. The extra condition stands before
    // the department condition in the text, so the caller must push the binds of that extra
    // condition before calling; the lambda then appends the department's own.
    auto billSum = [&](const char* table, const char* column, const QString& more) {
        const QString t = QLatin1String(table);
        return QStringLiteral("(select sum(M.%1) from %2_MX M join %2_ZB Z on Z.ID=M.ID where "
                              "M.SPBM=P.BM and Z.SH='T'")
                   .arg(QLatin1String(column), t) +
               more + deptCondition(filter, QStringLiteral("Z.BMBM"), binds) + QLatin1Char(')');
    };
    QString columns;
    binds << start << end;
    columns += billSum("XDD", "SL", QStringLiteral(" and Z.RQ between ? and ?")) +
               QStringLiteral(" as XSDHSL,");
    binds << start << end;
    columns += billSum("XSD", "SL", QStringLiteral(" and Z.RQ between ? and ?")) +
               QStringLiteral(" as XSCKSL,");
    columns += QStringLiteral("(select sum(K.KCSL) from KC_KCDTB K where K.SPBM=P.BM") +
               deptCondition(filter, QStringLiteral("K.BMBM"), binds) +
               QStringLiteral(") as SJKCSL,");
    // Open purchase orders count whatever their date, so no period is bound here; ZZ='F' leaves
    // out terminated orders.
    columns +=
        billSum("DHD", "WDSL", QStringLiteral(" and Z.ZZ='F'")) + QStringLiteral(" as CGDHSL");
    QString sql = QStringLiteral("select ") + kProductColumns + QLatin1Char(',') + columns +
                  QStringLiteral(",0 as DHSL from BM_SP P where P.QY_FLAG='T'");
    sql += productCondition(filter, binds) + QStringLiteral(" order by P.LB,P.BM");
    rows.open(sql, binds);
    const QStringList sources = {QStringLiteral("XSDHSL"), QStringLiteral("XSCKSL"),
                                 QStringLiteral("SJKCSL"), QStringLiteral("CGDHSL")};
    // Going backwards keeps the indexes of unvisited rows valid when one is removed. Sums of 10
    // ordered and 5 sold with k 1.2 give 18; stock 4 and 6 still to come leave DHSL 8. Rounding
    // applies to the demand before the subtraction, and a result of 0 or less drops the row.
    for (int r = rows.recordCount() - 1; r >= 0; --r) {
        bool found = false;
        for (const QString& s : sources)
            found = found || !rows.valueAt(r, s).isNull();
        auto v = [&](const QString& s) { return rows.valueAt(r, s).toDouble(); };
        const double suggested = RoundSuggested((v(sources[0]) + v(sources[1])) * k, QtyDecimals) -
                                 v(sources[2]) - v(sources[3]);
        if (!found || !(suggested > 0)) {
            rows.setRecNo(r + 1);
            rows.remove();
            continue;
        }
        // A sum without matching bills or stock is null, so kept rows get an explicit 0 in its
        // place.
        for (const QString& s : sources)
            if (rows.valueAt(r, s).isNull())
                rows.setValueAt(r, rows.fieldIndex(s), 0);
        setDhsl(rows, r, suggested);
    }
    rows.post();
    rows.acceptChanges();
    rows.first();
}
