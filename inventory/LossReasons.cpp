/*
 * Looks up loss reasons in one query whose three placeholders take the typed text unchanged for an
 * exact BM match, then the same contains pattern for MC and for JP.
 */
#include "inventory/LossReasons.h"

#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"

namespace LossReasons {

void find(Connection& conn, const QString& text, Dataset& rows) {
    rows.setConnection(&conn);
    const QString like = Dialect::likeValue(text, Dialect::Match::Contains);
    rows.open(QStringLiteral("select BM,MC,JP from BM_BSYY where BM=? or ") +
                  Dialect::like(QStringLiteral("MC")) + QStringLiteral(" or ") +
                  Dialect::like(QStringLiteral("JP")) + QStringLiteral(" order by BM"),
              {text, like, like});
}

} // namespace LossReasons
