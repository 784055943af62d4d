/*
 * Looks up cash coupons, judges whether they may pay on a given day, and switches them between
 * unused and used for a bill. Marking locks each number, reads it afresh, applies the refusal rule
 * and then updates the row; in that order the judgement rests on the state held under the lock.
 * Releasing goes by number and bill together.
 */
#include "trade/document/CashCoupon.h"

#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"

namespace CashCoupon {

namespace {

// A null or unparsable value gives an invalid QDate, which the refusal rule takes as no limit on
// that side.
QDate dateOf(const QVariant& v) {
    if (v.isNull() || !v.isValid())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), Qt::ISODate);
}

} // namespace

Coupon find(Connection& conn, const QString& number) {
    Coupon c;
    Dataset q(&conn);
    q.open(QStringLiteral("select m.ZT,m.ID,z.MZ,z.QQ,z.ZQ from DJQ_MX m "
                          "left join DJQ_ZB z on z.PH=m.PH where m.HM=?"),
           {number});
    // The left join keeps a coupon whose batch row is absent: it still exists, but without
    // validity dates.
    if (q.isEmpty())
        return c;
    c.exists = true;
    c.ZT = q.asInteger(QStringLiteral("ZT"));
    c.ID = q.asString(QStringLiteral("ID"));
    c.MZ = q.asFloat(QStringLiteral("MZ"));
    c.QQ = dateOf(q.value(QStringLiteral("QQ")));
    c.ZQ = dateOf(q.value(QStringLiteral("ZQ")));
    return c;
}

QString refusal(const Coupon& coupon, const QString& number, const QDate& date) {
    const QString head = QStringLiteral("代金券编号(") + number;
    if (!coupon.exists)
        return head + QStringLiteral(")不存在！");
    if (coupon.ZT == 1)
        return head + QStringLiteral(")已使用！");
    // Both ends count: a coupon valid from the 1st to the 31st pays on either day.
    if (coupon.QQ.isValid() && coupon.QQ > date)
        return head + QStringLiteral(")尚未到使用期！");
    if (coupon.ZQ.isValid() && coupon.ZQ < date)
        return head + QStringLiteral(")已过期！");
    return {};
}

QStringList numbers(const QString& ph) {
    QStringList out;
    for (const QString& part : ph.split(QLatin1Char(','))) {
        const QString n = part.trimmed();
        if (!n.isEmpty())
            out << n;
    }
    return out;
}

bool holds(const QString& ph, const QString& number) {
    return numbers(ph).contains(number.trimmed());
}

void use(Connection& conn, const QStringList& list, const QString& billNo, const QDate& date) {
    TransactionScope scope(conn); // joins the caller's audit
    QStringList seen;
    for (const QString& number : list) {
        if (seen.contains(number))
            throw DbError(QStringLiteral("代金券编号(") + number + QStringLiteral(")已使用！"));
        seen << number;
        // Two tills meet on the row lock: the second reads the coupon as used.
        conn.lockRow(QStringLiteral("DJQ_MX"), QStringLiteral("HM"), number);
        const QString why = refusal(find(conn, number), number, date);
        if (!why.isEmpty())
            throw DbError(why);
        // The count must be 1: a ZT of 2 passes the refusal, which tests for 1, but matches no row
        // here.
        if (conn.run(QStringLiteral("update DJQ_MX set ID=?,ZT=1 where HM=? and ZT=0"),
                     {billNo, number}) != 1)
            throw DbError(QStringLiteral("代金券编号(") + number + QStringLiteral(")已使用！"));
    }
    scope.commit();
}

// Matching on ID too leaves a coupon used by another bill untouched; a number that matches nothing
// passes silently.
void release(Connection& conn, const QStringList& list, const QString& billNo) {
    TransactionScope scope(conn);
    for (const QString& number : list)
        conn.exec(QStringLiteral("update DJQ_MX set ID=null,ZT=0 where HM=? and ID=?"),
                  {number, billNo});
    scope.commit();
}

} // namespace CashCoupon
