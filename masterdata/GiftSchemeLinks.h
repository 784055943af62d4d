#pragma once

#include <QString>
#include <QStringList>

class Connection;

// Which products carry a gift promotion scheme (BM_SP.ZPCX): a product belongs to one scheme at
// most. Every change of links is one transaction: an error leaves every product as it was.
namespace GiftSchemeLinks {

// Gives the products the scheme (scheme "" removes their link). Throws DbError.
void setScheme(Connection& db, const QStringList& productCodes, const QString& scheme);

// The number of products linked to the scheme.
int linkedProducts(Connection& db, const QString& scheme);

} // namespace GiftSchemeLinks
