/*
 * Copies the terms of the member levels into the member rows holding them, and lists the price
 * kinds as separate names. The levels are read first, then one update per level touches the
 * members whose copy differs, all within one transaction.
 */
#include "masterdata/MemberLevelRules.h"

#include "platform/db/Connection.h"
#include "platform/db/TransactionScope.h"
#include "shell/business/BLL_2.h"

#include <QSqlQuery>
#include <QVariant>

namespace MemberLevelRules {

QStringList priceKinds() {
    return PriceKindNames(false).split(QLatin1Char(','));
}

int pushTermsToMembers(Connection& db) {
    struct Level {
        // QVariant keeps a database null apart from 0 or "", so a null term reaches the members as
        // null.
        QVariant code, discount, priceKind, doublePoints, autoUpgrade;
    };
    TransactionScope transaction(db);
    QList<Level> levels;
    {
        QSqlQuery q =
            db.exec(QStringLiteral("select BM,ZK,JG,SB_FLAG,SJ_FLAG from BM_HYJB order by BM"));
        while (q.next())
            levels.append({q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)});
    }
    // Only members whose copy differs count as changed.
    const QString sql = QStringLiteral(
        "update BM_WLDW set SYZK=?,SYJG=?,SB_FLAG=?,SJ_FLAG=? where DWLX=3 and HYJB=? and "
        "(coalesce(SYZK,-1)<>? or coalesce(SYJG,'')<>? or coalesce(SB_FLAG,'')<>? or "
        "coalesce(SJ_FLAG,'')<>?)");
    int changed = 0;
    for (const Level& l : std::as_const(levels)) {
        // The -1 matches coalesce(SYZK,-1) in the statement: a null discount compared with a
        // member's null gives -1 on both sides and no update.
        const double discount = l.discount.isNull() ? -1 : l.discount.toDouble();
        // The values follow the placeholders: four new terms, the level code, then the four terms
        // to compare.
        QSqlQuery q = db.exec(
            sql, {l.discount.isNull() ? QVariant() : QVariant(l.discount.toDouble()), l.priceKind,
                  l.doublePoints, l.autoUpgrade, l.code, discount, l.priceKind.toString(),
                  l.doublePoints.toString(), l.autoUpgrade.toString()});
        // Qt reports -1 when the row count is unknown, which must not lower the total.
        changed += std::max(0, q.numRowsAffected());
    }
    transaction.commit();
    return changed;
}

} // namespace MemberLevelRules
