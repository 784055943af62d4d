/*
 * Lists the products whose stock breaks a limit, with the size of the breach. One query sums the
 * stock rows per product, joins the limits to the sums and narrows by category; the row callback
 * then compares each sum with the limit the mode asks for and keeps the row if a gap remains. The
 * placeholders are bound by position, so the conditions have to enter the SQL text and the bind
 * list in the same order.
 */
#include "inventory/StockAlarm.h"

#include "inventory/MovementSources.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

namespace StockAlarm {

QString Title(Mode mode) {
    return mode == Mode::Lower ? QStringLiteral("商品库存下限报警表")
                               : QStringLiteral("商品库存上限报警表");
}

QList<Row> Compute(Connection& conn, const QString& department, const QString& category,
                   Mode mode) {
    const bool one = !department.isEmpty() && department != QLatin1String("%");
    QVariantList binds;
    QString stock = QStringLiteral("select SPBM,sum(KCSL) as SL from KC_KCDTB where 1=1");
    // Its binds come first because this subselect stands before the SP_KCYJ join and the category
    // test in the finished statement.
    stock += MovementSources::Departments::forLogin(one ? department : QStringLiteral("%"))
                 .condition(QStringLiteral("BMBM"), binds);
    stock += QStringLiteral(" group by SPBM");
    // The chosen department's own limits, when it has a row for the product, replace both.
    QString sql = QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,") +
                  (one ? QStringLiteral("case when Y.SPBM is null then S.MIN_KC else Y.MIN_KC end,"
                                        "case when Y.SPBM is null then S.MAX_KC else Y.MAX_KC end,")
                       : QStringLiteral("S.MIN_KC,S.MAX_KC,")) +
                  QStringLiteral("K.SL,W.MC,W.DH,W.SJ from BM_SP S left join (") + stock +
                  QStringLiteral(") K on S.BM=K.SPBM left join BM_WLDW W on S.GHSBM=W.BM");
    if (one) {
        sql += QStringLiteral(" left join SP_KCYJ Y on Y.BMBM=? and Y.SPBM=S.BM");
        binds << department;
    }
    sql += QStringLiteral(" where S.MAX_KC>0 and S.QY_FLAG='T'");
    if (!category.isEmpty() && category != QLatin1String("%")) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
        binds << Dialect::likeValue(category, Dialect::Match::Prefix);
    }
    sql += QStringLiteral(" order by S.BM");
    QList<Row> rows;
    conn.query(sql, binds, [&](QSqlQuery& q) {
        while (q.next()) {
            const double minimum = q.value(7).toDouble();
            const double maximum = q.value(8).toDouble();
            // The left join leaves SL null for a product without stock rows in these departments,
            // which reads as 0: with a minimum of 10 the Lower mode reports a gap of 10.
            const double held = q.value(9).toDouble();
            double gap = 0;
            // A limit that is null or 0 raises no alarm, and stock exactly at the limit leaves the
            // gap at 0.
            if (mode == Mode::Lower && minimum > 0 && held < minimum)
                gap = minimum - held;
            if (mode == Mode::Upper && maximum > 0 && held > maximum)
                gap = held - maximum;
            if (!(gap > 0))
                continue;
            Row r;
            r.SPBM = q.value(0).toString();
            r.SPMC = q.value(1).toString();
            r.SX01 = q.value(2).toString();
            r.SX02 = q.value(3).toString();
            r.SX03 = q.value(4).toString();
            r.SX04 = q.value(5).toString();
            r.JLDW = q.value(6).toString();
            r.MINSL = minimum;
            r.MAXSL = maximum;
            r.KCSL = held;
            r.CYSL = gap;
            r.DWMC = q.value(10).toString();
            r.DH = q.value(11).toString();
            r.SJ = q.value(12).toString();
            rows << r;
        }
    });
    return rows;
}

} // namespace StockAlarm
