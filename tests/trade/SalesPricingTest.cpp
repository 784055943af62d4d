/*
 * Checks the arithmetic behind a sale: discounts, points, spend reductions, gifts, change, barcode
 * texts and coupon allowances. The functions get their figures as arguments, so plain TEST cases
 * without a database are enough. Where a rule has many branches the cases stand in a table, and
 * the streamed values name the row that failed.
 */
#include "trade/document/SalesPricing.h"
#include "trade/document/SalesPromotions.h"

#include <gtest/gtest.h>

namespace {

using namespace SalesPricing;

// Rates are percentages of the price still to pay, so the lower one favours the customer and 100
// means no discount. A member level of 0 must not win as the lowest rate, or the goods would be
// free.
TEST(SalesPricing, MemberAndStoreDiscountTakeTheLower) {
    const struct {
        bool member;
        double level, store, expected;
    } cases[] = {
        {true, 95, 90, 90},                         // the store-wide rate is lower
        {true, 95, 100, 95},                        // store-wide discount off
        {true, 0, 100, 100},                        // SYZK 0 means no discount
        {true, 0, 90, 90},   {false, 80, 100, 100}, // only members have a level discount
        {false, 0, 95, 95},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(currentDiscount(c.member, c.level, c.store), c.expected)
            << c.member << " " << c.level << " " << c.store;
}

// The digit before the hyphen picks what the points are based on, the number after it sets the
// amount. A rule whose number is unusable still counts as a rule and gives 0 points, whereas text
// without a hyphen is no rule at all.
TEST(SalesPricing, PointsRulesOfALine) {
    const struct {
        const char* rule;
        double je, sl, ml;
        bool hasRule;
        double points;
    } cases[] = {
        {"3-10", 250, 1, 0, true, 25},   // 10 x JE / 100
        {"1-50", 250, 1, 0, true, 5},    // JE / 50
        {"2-4", 250, 3, 0, true, 12},    // 4 x SL
        {"4-20", 250, 1, 100, true, 20}, // 20 x XSML / 100
        {"2-abc", 250, 3, 0, true, 0},   // unreadable number: no extra points
        {"1-0", 250, 1, 0, true, 0},     // a number of 0 never divides
        {"3", 250, 1, 0, false, 0},      // no hyphen: the ordinary ratio
        {"", 250, 1, 0, false, 0},
    };
    for (const auto& c : cases) {
        const PointsRule rule = parsePointsRule(QString::fromLatin1(c.rule));
        EXPECT_EQ(rule.hasRule(), c.hasRule) << c.rule;
        EXPECT_DOUBLE_EQ(rulePoints(rule, c.je, c.sl, c.ml, 2), c.points) << c.rule;
    }
}

TEST(SalesPricing, BillPointsLessPointsAndCouponsDoubledForDoubleMembers) {
    // (1000 - 50 - 30) / 10 = 92, and the last argument doubles the result.
    EXPECT_DOUBLE_EQ(billPoints(1000, 50, 30, 10, 0, 0, false), 92);
    EXPECT_DOUBLE_EQ(billPoints(1000, 50, 30, 10, 0, 0, true), 184);
    // 1000 / 10 = 100, to which the 25 points are added.
    EXPECT_DOUBLE_EQ(billPoints(1000, 0, 0, 10, 0, 25, false), 125);
    // 20 - 50 is negative; the result stops at 0 so that a sale never takes points away.
    EXPECT_DOUBLE_EQ(billPoints(20, 50, 0, 10, 0, 0, true), 0); // not above 0: nothing
}

TEST(SalesPricing, SpendTiersFromTheThirdDownAndAZeroTierIsNeverReached) {
    const SalesPromotions& p = SalesPromotions::instance();
    // Pairs of threshold and reduction. Only the highest tier reached counts, so 500 gives 50 and
    // not 5 + 15 + 50; a threshold is reached at exactly its own amount.
    const SalesPromotions::Tiers tiers{100, 5, 200, 15, 500, 50};
    const struct {
        double sum, reduction;
    } cases[] = {{350, 15}, {500, 50}, {499.99, 15}, {100, 5}, {99, 0}, {0, 0}};
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(p.spendReduction(tiers, c.sum), c.reduction) << c.sum;
    // Tiers are tried from the third down, so a threshold of 0 taken literally would catch every
    // sum: 250 would stop at the third tier and get 0 instead of 15.
    const SalesPromotions::Tiers partial{0, 8, 200, 15, 0, 0};
    EXPECT_DOUBLE_EQ(p.spendReduction(partial, 50), 0);
    EXPECT_DOUBLE_EQ(p.spendReduction(partial, 250), 15);
}

TEST(SalesPricing, GiftThresholdByQuantityOrAmount) {
    const SalesPromotions& p = SalesPromotions::instance();
    SalesPromotions::Gift byQty;
    byQty.MZSL = 3;
    byQty.ZSSL = 1;
    EXPECT_TRUE(p.gift(byQty, 7, 0).met);
    // Only whole multiples count: 7 / 3 gives 2 gifts, as 650 / 200 gives 3 below.
    EXPECT_DOUBLE_EQ(p.gift(byQty, 7, 0).times, 2);
    // An amount of 1000 must not meet a threshold that was left unset.
    EXPECT_FALSE(p.gift(byQty, 2, 1000).met); // no amount threshold set
    SalesPromotions::Gift byAmount;
    byAmount.MZJE = 200;
    byAmount.ZSJE = 20;
    EXPECT_DOUBLE_EQ(p.gift(byAmount, 1, 650).times, 3);
    EXPECT_FALSE(p.gift(byAmount, 1, 199).met);
}

TEST(SalesPricing, ReceivedAmountSpreadsWithChange) {
    // What is received splits into settled and change (120 = 100 + 20), and settled plus open make
    // up the amount due (40 + 60 = 100).
    Spread s = spreadReceived(120, 100);
    EXPECT_DOUBLE_EQ(s.change, 20);
    EXPECT_DOUBLE_EQ(s.settled, 100);
    EXPECT_DOUBLE_EQ(s.open, 0);
    EXPECT_DOUBLE_EQ(s.lineSettled, 100);
    s = spreadReceived(40, 100);
    EXPECT_DOUBLE_EQ(s.change, 0);
    EXPECT_DOUBLE_EQ(s.settled, 40);
    EXPECT_DOUBLE_EQ(s.open, 60);
    EXPECT_DOUBLE_EQ(s.lineSettled, 40);
}

TEST(SalesPricing, BarcodeBoxTexts) {
    // The same text can mean different things: 12.5 is a price only while prices may be edited,
    // and 01 is a settlement method only when flagged as its code. The all-digit 6901234 stays a
    // product even with editable prices.
    const struct {
        const char* text;
        bool priceEditable, methodCode;
        BarcodeEntry entry;
    } cases[] = {
        {"+3", true, false, BarcodeEntry::Quantity},
        {"+3", false, false, BarcodeEntry::Quantity},
        {"12.5", true, false, BarcodeEntry::Price},
        {"12.5", false, false, BarcodeEntry::Product}, // without SJTZ it is looked up
        {"01", true, true, BarcodeEntry::SettlementMethod},
        {"6901234", true, false, BarcodeEntry::Product},
        {"", true, false, BarcodeEntry::Nothing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(classifyBarcodeText(QString::fromLatin1(c.text), c.priceEditable, c.methodCode),
                  c.entry)
            << c.text;
    EXPECT_DOUBLE_EQ(barcodeNumber("+3"), 3);
    EXPECT_DOUBLE_EQ(barcodeNumber("12.5"), 12.5);
}

TEST(SalesPricing, CouponAllowanceOfTheCounter) {
    // 250 holds two full steps of 100, so 2 x 20 = 40 is allowed; the third step at 300 is 50 away
    // and would raise it to 60.
    CouponAllowance a = couponAllowance(250, 100, 20);
    EXPECT_TRUE(a.applies);
    EXPECT_DOUBLE_EQ(a.allowed, 40);
    EXPECT_DOUBLE_EQ(a.stillToSpend, 50);
    EXPECT_EQ(a.hint, QStringLiteral(
                          " 消费已满250元，可抵扣代金券40元。若再消费50元，即可抵扣代金券60元。"));
    EXPECT_FALSE(couponAllowance(90, 100, 20).applies);
    // A sum exactly on a step already counts it: 3 x 20 = 60.
    a = couponAllowance(300, 100, 20);
    EXPECT_DOUBLE_EQ(a.allowed, 60);
    EXPECT_DOUBLE_EQ(couponAllowance(88.5, 0, 20).allowed, 88.5); // no threshold: the whole base
}

} // namespace
