/*
 * Fills a bill's settlement lines from the chosen method and later turns their amounts into header
 * values. rebuildLines makes the lines; once amounts are on them, checkSettlement walks them,
 * stops at the first refusal and otherwise writes the stored-value and points figures to the
 * header. checkCard judges a member card row on its own. The functions keep no state: they work on
 * the caller's datasets and return refusals as text.
 */
#include "trade/document/SalesSettlement.h"

#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/CashCoupon.h"
#include "trade/document/SalesPricing.h"

#include <cmath>

namespace SalesSettlement {

using DecimalRounding::money;

// The old lines go before the method is looked up, so an unlisted methodCode leaves the settlement
// empty.
void rebuildLines(Dataset& settlement, const QString& billNo, const Dataset& methods,
                  const QString& methodCode) {
    if (!settlement.isOpen())
        return;
    // Counted, so a refusing delete handler cannot keep the loop going.
    for (int n = settlement.recordCount(); n > 0; --n) {
        settlement.first();
        settlement.remove();
    }
    // If several rows carry the same BM, the last one is used.
    int chosen = -1;
    for (int r = 0; r < methods.recordCount(); ++r)
        if (methods.valueAt(r, QStringLiteral("BM")).toString() == methodCode)
            chosen = r;
    if (chosen < 0)
        return;
    QList<int> rows;
    // With methods of kinds 0, 2 and 9, choosing the last gives rows 0 and 1, numbered XH 1 and 2;
    // choosing the second gives row 1 alone with XH 1.
    if (methods.valueAt(chosen, QStringLiteral("LX")).toInt() == 9) {
        for (int r = 0; r < methods.recordCount(); ++r)
            if (methods.valueAt(r, QStringLiteral("LX")).toInt() != 9)
                rows << r;
    } else {
        rows << chosen;
    }
    int xh = 0;
    for (int r : std::as_const(rows)) {
        settlement.append();
        settlement.setValue(QStringLiteral("ID"), billNo);
        settlement.setValue(QStringLiteral("XH"), ++xh);
        CopySettlementMethod(settlement, methods, r);
        settlement.post();
    }
    settlement.first();
}

// A refusal returns before the header is written, but coupon numbers and DXJF values taken from
// earlier lines stay, so coupons is complete only when the result is empty.
QString checkSettlement(Dataset& settlement, Dataset& header, const Member& m,
                        QStringList* coupons) {
    double card = 0, couponAmount = 0, pointsCash = 0, pointsSpent = 0;
    for (int r = 0; settlement.isOpen() && r < settlement.recordCount(); ++r) {
        const double settled = settlement.valueAt(r, QStringLiteral("JSJE")).toDouble();
        if (settled == 0)
            continue;
        switch (settlement.valueAt(r, QStringLiteral("LX")).toInt()) {
        case 2:
            if (!m.member)
                return QStringLiteral("普通客户不能使用[储值卡]结算方式！");
            card += settled;
            break;
        case 4:
            if (!VoucherEarnsPoints)
                couponAmount += settled;
            if (coupons)
                *coupons << CashCoupon::numbers(
                    settlement.valueAt(r, QStringLiteral("PH")).toString());
            break;
        case 8: {
            if (!m.member)
                return QStringLiteral("普通客户不能使用[积分兑现金]结算方式！");
            if (PointsPerCashYuan <= 0)
                return QStringLiteral(
                    "系统中没有设置积分兑现金的比例，不能使用[积分兑现金]结算方式！");
            const int dxjf = settlement.fieldIndex(QStringLiteral("DXJF"));
            // Rounding comes before truncation because 0.29 * 100 is slightly under 29 in binary;
            // truncated directly it would give 28 points.
            if (settlement.valueAt(r, dxjf).toDouble() == 0)
                settlement.setValueAt(r, dxjf, std::trunc(money(settled * PointsPerCashYuan)));
            pointsCash += settled;
            pointsSpent += settlement.valueAt(r, dxjf).toDouble();
            break;
        }
        default:
            break;
        }
    }
    if (settlement.isOpen() && !settlement.isEmpty())
        settlement.post();
    header.setValue(QStringLiteral("CZJE"), money(card));
    header.setValue(QStringLiteral("DXJF"), pointsSpent);
    // Cleared first, so a points value from an earlier run does not survive when the customer is
    // no member or earns nothing.
    header.setValue(QStringLiteral("BCJF"), QVariant());
    if (m.member) {
        const double points =
            SalesPricing::billPoints(m.pointsBase, pointsCash, couponAmount, PointsRate,
                                     PointsDecimals, m.extraPoints, m.doublePoints);
        if (points > 0)
            header.setValue(QStringLiteral("BCJF"), points);
    }
    return {};
}

CardCheck checkCard(const Dataset& card) {
    CardCheck check;
    // checked stays false here, which tells "no card to check" from a checked card with an empty
    // refusal.
    if (!card.isOpen() || card.isEmpty())
        return check;
    check.checked = true;
    const QDate until =
        QDate::fromString(card.asString(QStringLiteral("YXQZ")).left(10), Qt::ISODate);
    const QString state = card.asString(QStringLiteral("STATE"));
    // The card still passes on its last day. A date that does not parse counts as no expiry, and
    // expiry is reported ahead of the state.
    if (until.isValid() && until < ServerDate)
        check.refusal = QStringLiteral("该会员卡号已过期！\n\n有效期至：") +
                        until.toString(QStringLiteral("yyyy-MM-dd"));
    else if (state != QStringLiteral("在用"))
        check.refusal = QStringLiteral("该会员卡号已") + state + QStringLiteral("！");
    check.passwordDigest = card.asString(QStringLiteral("MM"));
    return check;
}

} // namespace SalesSettlement
