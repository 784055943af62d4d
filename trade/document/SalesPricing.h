#pragma once

#include <QString>

// The sales bill's arithmetic that needs no database: discounts, points, promotions, the
// settlement spread and the barcode box. Table-tested apart from the windows.
namespace SalesPricing {

// The discount a customer's lines start with: a member's level discount SYZK (0 means none,
// 100), else 100; a store-wide rate below 100 wins when it is lower.
double currentDiscount(bool member, double levelDiscount, double storeDiscountRate);

// A points rule JFGZ: type digit, "-", number. Without "-" (or with an unknown type) the line
// earns by the bill's ratio.
struct PointsRule {
    int type = 0; // 1..4; 0 = no rule of its own
    double number = 0;
    bool hasRule() const { return type >= 1 && type <= 4; }
};
PointsRule parsePointsRule(const QString& jfgz);
// The extra points of a line under its rule, rounded to decimals; 0 when the number is not
// above 0.
double rulePoints(const PointsRule& rule, double je, double sl, double xsml, int decimals);

// Points a member earns by the bill: (base - paid by points - coupons) / rate rounded to
// decimals, plus the rule points, doubled for double-point members; 0 when not above 0.
double billPoints(double base, double paidByPoints, double couponAmount, double rate, int decimals,
                  double extraPoints, bool doublePoints);

// Received amount SK on the header against the receivable YJS, spread onto the first
// settlement line.
struct Spread {
    double settled = 0;     // XJS = EJS
    double open = 0;        // WJS
    double change = 0;      // ZL (also the first line's ZL)
    double lineSettled = 0; // the first line's JSJE
};
Spread spreadReceived(double received, double due);

// What the barcode box does with a text.
enum class BarcodeEntry { Quantity, Price, SettlementMethod, Product, Nothing };
// methodCode: the text is the code of an active settlement method.
BarcodeEntry classifyBarcodeText(const QString& text, bool priceEditable, bool methodCode);
// The number of "+3" or "12.5".
double barcodeNumber(const QString& text);

// The coupon promotion of the counter: base B against threshold and coupon amount per step.
struct CouponAllowance {
    bool applies = false;
    double allowed = 0;
    double stillToSpend = 0; // R; 0 when none
    QString hint;            // appended to the message panel
};
CouponAllowance couponAllowance(double base, double threshold, double perStep);

} // namespace SalesPricing
