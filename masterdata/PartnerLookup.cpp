/*
 * Builds and opens the queries that find partners by typed text, by exact code or by kind.
 * openTyped and openCode share select, which turns the filter into conditions and starts the list
 * of bound values; the caller adds its own values behind them. The open functions replace the rows
 * of the caller's dataset, while exists just counts.
 */
#include "masterdata/PartnerLookup.h"

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"

#include <QStringList>
#include <QVariantList>

namespace PartnerLookup {

namespace {

// The partners of the filter meeting term, whose values follow the filter's in binds.
QString select(const Filter& filter, const QString& term, QVariantList& binds) {
    QStringList where;
    if (filter.enabledOnly)
        where << QStringLiteral("QY_FLAG='T'");
    if (filter.kind != 0) {
        where << QStringLiteral("DWLX=?");
        // The kind's placeholder stands before those in term, so its value must be the first in
        // binds.
        binds << filter.kind;
    }
    where << term;
    return QStringLiteral("select * from BM_WLDW where ") + where.join(QStringLiteral(" and "));
}

} // namespace

void openTyped(Dataset& rows, const QString& text, const Filter& filter) {
    QVariantList binds;
    // The brackets keep the "or" terms together; without them a match on phone or short code would
    // bypass the enabled and kind conditions.
    const QString sql =
        select(filter,
               QStringLiteral("(BM=? or %1 or %2 or %3)")
                   .arg(Dialect::like(QStringLiteral("JP")), Dialect::like(QStringLiteral("DH")),
                        Dialect::like(QStringLiteral("SJ"))),
               binds);
    const QString like = Dialect::likeValue(text, Dialect::Match::Contains);
    // One value for the exact code, then the same pattern three times for JP, DH and SJ.
    binds << text << like << like << like;
    rows.open(sql + QStringLiteral(" order by BM"), binds);
}

void openCode(Dataset& rows, const QString& code, const Filter& filter) {
    QVariantList binds;
    const QString sql = select(filter, QStringLiteral("BM=?"), binds);
    binds << code;
    rows.open(sql, binds);
}

void openRow(Dataset& row, const QString& code) {
    row.open(QStringLiteral("select * from BM_WLDW where BM=?"), {code});
}

bool openFirst(Dataset& rows, int kind) {
    // The dataset needs its connection beforehand, because the dialect supplies the row limit.
    // Ordering by BM makes the single row the lowest code.
    rows.open(
        rows.connection()->dialect().limit(
            QStringLiteral("select * from BM_WLDW where QY_FLAG='T' and DWLX=? order by BM"), 1),
        {kind});
    return !rows.isEmpty();
}

bool exists(Connection& conn, const QString& code) {
    // count(*) returns a row even without a match, so a missing or disabled partner gives 0.
    return conn.scalar(QStringLiteral("select count(*) from BM_WLDW where QY_FLAG='T' and BM=?"),
                       {code})
               .toInt() > 0;
}

} // namespace PartnerLookup
