/*
 * Answers three read-only questions about one product: its cheapest receipt lines, its stock and
 * its recent sales. The receipts go into the caller's dataset through that dataset's own
 * connection, while the two sums return a plain number.
 */
#include "trade/document/ProductFigures.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"

#include <QVariantList>

namespace ProductFigures {

void openCheapestReceipts(Dataset& rows, const QString& product) {
    rows.open(rows.connection()->dialect().limit(
                  QStringLiteral("select Z.RQ,M.SL,M.DJ,M.JE,Z.DWMC,Z.JBRMC,Z.ID,Z.BZ "
                                 "from RKD_ZB Z join RKD_MX M on M.ID=Z.ID where M.SPBM=? "
                                 "order by M.DJ,Z.RQ desc,Z.ID desc"),
                  10),
              {product});
}

double stock(Connection& conn, const QString& product, const std::optional<QString>& store) {
    QString sql = QStringLiteral("select sum(KCSL) from KC_KCDTB where SPBM=?");
    QVariantList binds = {product};
    if (store) {
        sql += QStringLiteral(" and BMBM=?");
        binds << *store;
    }
    return conn.scalar(sql, binds).toDouble();
}

// Both ends of the range count: days 7 covers today and the seven days before it, and later dates
// are left out.
double sold(Connection& conn, const QString& product, int days,
            const std::optional<QString>& store) {
    QString sql = QStringLiteral("select sum(M.SL) from XSD_ZB Z join XSD_MX M on M.ID=Z.ID "
                                 "where M.SPBM=? and ") +
                  conn.dialect().daysBetween(QStringLiteral("Z.RQ"), conn.dialect().today()) +
                  QStringLiteral(" between 0 and ?");
    QVariantList binds = {product, days};
    if (store) {
        sql += QStringLiteral(" and Z.BMBM=?");
        binds << *store;
    }
    return conn.scalar(sql, binds).toDouble();
}

} // namespace ProductFigures
