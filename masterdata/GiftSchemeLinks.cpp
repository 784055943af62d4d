/*
 * Links products to a gift scheme or unlinks them through BM_SP.ZPCX, and counts a scheme's
 * products.
 */
#include "masterdata/GiftSchemeLinks.h"

#include "platform/db/TransactionScope.h"

namespace GiftSchemeLinks {

void setScheme(Connection& db, const QStringList& productCodes, const QString& scheme) {
    TransactionScope transaction(db);
    // Removing a link writes null, not an empty string. A code without a product row updates
    // nothing and raises no error.
    for (const QString& code : productCodes)
        if (scheme.isEmpty())
            db.exec(QStringLiteral("update BM_SP set ZPCX=null where BM=?"), {code});
        else
            db.exec(QStringLiteral("update BM_SP set ZPCX=? where BM=?"), {scheme, code});
    transaction.commit();
}

int linkedProducts(Connection& db, const QString& scheme) {
    return db.scalar(QStringLiteral("select count(*) from BM_SP where ZPCX=?"), {scheme}).toInt();
}

} // namespace GiftSchemeLinks
