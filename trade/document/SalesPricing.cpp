/*
 * Pure calculations for a sales bill: a line's starting discount, points per line and per bill,
 * the split of a received amount, the meaning of barcode box text and the coupon allowance. A
 * line's points text goes through parsePointsRule into rulePoints, and the summed result enters
 * billPoints as extraPoints. Nothing is kept between calls, so each result depends on the
 * arguments alone.
 */
#include "trade/document/SalesPricing.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <cmath>

namespace SalesPricing {

// A member at 90 with a store rate of 85 gets 85; with a store rate of 95 the 90 stays.
double currentDiscount(bool member, double levelDiscount, double storeDiscountRate) {
    double discount = 100;
    if (member)
        discount = levelDiscount == 0 ? 100 : levelDiscount;
    if (storeDiscountRate < 100 && storeDiscountRate < discount)
        discount = storeDiscountRate;
    return discount;
}

PointsRule parsePointsRule(const QString& jfgz) {
    PointsRule rule;
    const QString text = jfgz.trimmed();
    if (!text.contains(QLatin1Char('-')) || text.isEmpty())
        return rule;
    const int type = text.left(1).toInt();
    if (type < 1 || type > 4)
        return rule;
    rule.type = type;
    bool ok = false;
    // The number starts after the type digit and the character behind it, so "2-0.5" gives type 2
    // and 0.5. Unreadable text gives 0 but keeps the type, and rulePoints then yields 0.
    const double n = text.mid(2, 10).trimmed().toDouble(&ok);
    rule.number = ok ? n : 0;
    return rule;
}

double rulePoints(const PointsRule& rule, double je, double sl, double xsml, int decimals) {
    // This also keeps type 1 from dividing by zero.
    if (!rule.hasRule() || rule.number <= 0)
        return 0;
    double points = 0;
    switch (rule.type) {
    case 1:
        points = je / rule.number;
        break;
    case 2:
        points = rule.number * sl;
        break;
    case 3:
        points = rule.number * je / 100;
        break;
    case 4:
        points = rule.number * xsml / 100;
        break;
    }
    return TFormDM::RoundTo(decimals, QString(), points);
}

double billPoints(double base, double paidByPoints, double couponAmount, double rate, int decimals,
                  double extraPoints, bool doublePoints) {
    // Only the ordinary part is rounded here. With base 200, 20 paid by points, coupons 10 and
    // rate 10 it is 17; 3 extra points make 20, doubled 40.
    const double ordinary = rate > 0 ? TFormDM::RoundTo(decimals, QString(),
                                                        (base - paidByPoints - couponAmount) / rate)
                                     : 0;
    const double points = ordinary + extraPoints;
    if (points <= 0)
        return 0;
    return doublePoints ? points * 2 : points;
}

Spread spreadReceived(double received, double due) {
    Spread s;
    double change = DecimalRounding::roundHalfAway(received - due, 4);
    if (change < 0)
        change = 0;
    if (change > 0) {
        s.settled = due;
        s.change = change;
        s.open = 0;
    } else {
        s.settled = received;
        s.open = DecimalRounding::roundHalfAway(due - received, 4);
    }
    s.lineSettled = DecimalRounding::roundHalfAway(received - change, 4);
    return s;
}

BarcodeEntry classifyBarcodeText(const QString& text, bool priceEditable, bool methodCode) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return BarcodeEntry::Nothing;
    // The order of the tests decides: a price needs a decimal point, so "12" can only be a
    // settlement method or a product.
    if (TFormDM::IsPlusNumber(t))
        return BarcodeEntry::Quantity;
    if (t.contains(QLatin1Char('.')) && TFormDM::IsDecimalText(t))
        return priceEditable ? BarcodeEntry::Price : BarcodeEntry::Product;
    if (t.size() <= 2 && methodCode)
        return BarcodeEntry::SettlementMethod;
    return BarcodeEntry::Product;
}

double barcodeNumber(const QString& text) {
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('+')))
        t.remove(0, 1);
    return t.toDouble();
}

CouponAllowance couponAllowance(double base, double threshold, double perStep) {
    CouponAllowance a;
    if (base < threshold)
        return a;
    a.applies = true;
    if (threshold == 0 || perStep == 0) {
        a.allowed = base;
    } else {
        // Only full steps count: base 250, threshold 100 and 20 per step allow 40, with 50 still
        // to spend for 60.
        const double steps = std::trunc(base / threshold);
        a.allowed = DecimalRounding::roundHalfAway(perStep * steps, 4);
        a.stillToSpend = DecimalRounding::roundHalfAway(threshold - (base - threshold * steps), 4);
    }
    a.hint = QStringLiteral(" 消费已满") + DecimalRounding::decimalText(base) +
             QStringLiteral("元，可抵扣代金券") + DecimalRounding::decimalText(a.allowed) +
             QStringLiteral("元。");
    if (a.stillToSpend > 0)
        a.hint += QStringLiteral("若再消费") + DecimalRounding::decimalText(a.stillToSpend) +
                  QStringLiteral("元，即可抵扣代金券") +
                  DecimalRounding::decimalText(perStep + a.allowed) + QStringLiteral("元。");
    return a;
}

} // namespace SalesPricing
