/*
 * Checks the arithmetic of gift promotions and of product definition lines with plain values,
 * without a database or a window. The promotion tests build a scheme, pass it a quantity and an
 * amount, and compare the gift or the reduction that comes back. The definition tests pass in
 * lines and compare the finding: the row that stopped the check, the message and the completed
 * shares.
 */
#include "masterdata/DefinitionCheck.h"
#include "masterdata/GiftPromotion.h"

#include <gtest/gtest.h>

namespace {

// Builds a scheme of kind "0". The first two values are the quantity and the amount that trigger
// it, where 0 switches a trigger off. The rest say what is given each time: more of the same
// product, money back, or zpsl units of product zpbm.
GiftScheme single(double mzsl, double mzje, double zssl, double zsje, const QString& zpbm = {},
                  double zpsl = 0) {
    GiftScheme s;
    s.kind = QStringLiteral("0");
    s.MZSL = mzsl;
    s.MZJE = mzje;
    s.ZSSL = zssl;
    s.ZSJE = zsje;
    s.ZPBM = zpbm;
    s.ZPSL = zpsl;
    return s;
}

TEST(GiftPromotionTest, SingleProductGifts) {
    // The gift is the number of whole times the trigger fits, multiplied by the gift per time: 7
    // units at 3 each give 2 times, and 320 at 100 each gives 3 times 15 = 45. When the quantity
    // falls short the amount is tried, so 2 units worth 250 still count twice at 100 each. A
    // scheme without a trigger, or with nothing to give, yields None.
    const struct {
        const char* what;
        GiftScheme scheme;
        double quantity, amount;
        SingleProductGift::Kind kind;
        int times;
        double giftQuantity, giftAmount;
    } cases[] = {
        {"7 units, 3 buy 1 free", single(3, 0, 1, 0), 7, 700, SingleProductGift::SameProduct, 2, 2,
         0},
        {"below the quantity", single(3, 0, 1, 0), 2, 200, SingleProductGift::None, 0, 0, 0},
        {"quantity short, amount reached", single(3, 100, 1, 0), 2, 250,
         SingleProductGift::SameProduct, 2, 2, 0},
        {"money back per 100", single(0, 100, 0, 15), 1, 320, SingleProductGift::MoneyBack, 3, 0,
         45},
        {"another product", single(2, 0, 0, 0, QStringLiteral("P9"), 1), 5, 0,
         SingleProductGift::OtherProduct, 2, 2, 0},
        {"no trigger at all", single(0, 0, 1, 0), 10, 1000, SingleProductGift::None, 0, 0, 0},
        {"nothing to give", single(2, 0, 0, 0), 5, 0, SingleProductGift::None, 0, 0, 0},
        {"decimal quantities count whole", single(0.3, 0, 1, 0), 0.9, 0,
         SingleProductGift::SameProduct, 3, 3, 0},
    };
    for (const auto& c : cases) {
        const SingleProductGift g = SingleProductGiftOf(c.scheme, c.quantity, c.amount);
        EXPECT_EQ(g.kind, c.kind) << c.what;
        EXPECT_EQ(g.times, c.times) << c.what;
        EXPECT_DOUBLE_EQ(g.quantity, c.giftQuantity) << c.what;
        EXPECT_DOUBLE_EQ(g.amount, c.giftAmount) << c.what;
    }
    // The table has no column for the product code, so it is checked separately.
    EXPECT_EQ(SingleProductGiftOf(single(2, 0, 0, 0, QStringLiteral("P9"), 1), 5, 0).productCode,
              QStringLiteral("P9"));
}

// The count is the whole part of the exact quotient of the stored four-decimal values: a
// quotient a hair below a whole number counts the times below it, one that the binary form
// puts a hair below (0.9 / 0.3) counts the whole.
TEST(GiftPromotionTest, TimesAreTheWholePartOfTheExactQuotient) {
    // In binary 0.7 / 0.1 comes out just below 7, yet it must count 7. In contrast, 5.9999 / 2 is
    // 2.99995 and must stay at 2, so neither plain truncation nor generous rounding will do.
    const struct {
        double value, step;
        int times;
    } quantities[] = {
        {0.9, 0.3, 3},  {0.0003, 0.0001, 3}, {2.9999, 1, 2}, {1.0001, 0.0001, 10001},
        {5.9999, 2, 2}, {6, 2, 3},           {0.7, 0.1, 7},  {99999999.9999, 33333333.3333, 3},
        {3, 3, 1},
    };
    for (const auto& c : quantities) {
        // The amount trigger is off and one unit is given per time, so the count depends on the
        // quantity alone.
        const SingleProductGift g = SingleProductGiftOf(single(c.step, 0, 1, 0), c.value, 0);
        EXPECT_EQ(g.times, c.times) << c.value << " / " << c.step;
    }
    // The same rule for amounts: 1000000 / 0.3333 is 3000300.03 and counts 3000300 times, while
    // 99.9999 does not reach 100 even once.
    const struct {
        double spent, step;
        int times;
    } amounts[] = {
        // Within 5e-9 of 2 below it: rounding the quotient to 8 places made it 2.
        {199999999.9999, 100000000, 1}, {299999999.9999, 150000000, 1},
        {1000000, 0.3333, 3000300},     {99.9999, 100, 0},
        {100.00000000001, 100, 1}, // a sum of lines with binary noise
    };
    for (const auto& c : amounts) {
        // Paying back 5 per time shows that the amount follows the count, down to 0 when the step
        // is not reached.
        const SingleProductGift g = SingleProductGiftOf(single(0, c.step, 0, 5), 1, c.spent);
        EXPECT_EQ(g.times, c.times) << c.spent << " / " << c.step;
        EXPECT_DOUBLE_EQ(g.amount, 5.0 * c.times) << c.spent << " / " << c.step;
    }
    // A sum just short of the quantity trigger by binary noise still reaches it.
    EXPECT_EQ(SingleProductGiftOf(single(0.3, 0, 1, 0), 0.7 - 0.4, 0).times, 1);
}

TEST(GiftPromotionTest, CombinedTiersGiveTheHighestReached) {
    GiftScheme s;
    // Kind "1" is the combined scheme, with up to three tiers of an amount and its reduction.
    s.kind = QStringLiteral("1");
    s.JE[0] = 100, s.ZS[0] = 10;
    s.JE[1] = 200, s.ZS[1] = 25;
    s.JE[2] = 300, s.ZS[2] = 40;
    // The reduction of the highest tier reached is given once, so 5000 brings 40 and not a
    // multiple of it. 199.999 counts as 200, as it does when rounded to two decimals, while 99.99
    // stays below 100.
    const std::pair<double, double> cases[] = {{250, 25}, {99.99, 0}, {100, 10},
                                               {300, 40}, {5000, 40}, {199.999, 25}};
    for (const auto& [amount, reduction] : cases)
        EXPECT_DOUBLE_EQ(CombinedReductionOf(s, amount), reduction) << amount;
    // Unused upper tiers do not swallow the first.
    s.JE[1] = s.ZS[1] = s.JE[2] = s.ZS[2] = 0;
    // A threshold of 0 is met by any positive amount, so an empty tier taken as the highest would
    // turn the reduction of 10 into 0.
    EXPECT_DOUBLE_EQ(CombinedReductionOf(s, 150), 10);
    // A single-product scheme gives no reduction, a combined one no gift.
    EXPECT_DOUBLE_EQ(CombinedReductionOf(single(1, 0, 1, 0), 500), 0);
    EXPECT_EQ(SingleProductGiftOf(s, 10, 500).kind, SingleProductGift::None);
}

// Both end days belong to the period. The scheme is enabled unless it is told otherwise.
TEST(GiftPromotionTest, ASchemeRunsFromItsStartDayThroughItsEndDay) {
    GiftScheme s;
    s.from = QDate(2026, 3, 1);
    s.to = QDate(2026, 3, 31);
    EXPECT_FALSE(s.activeOn(QDate(2026, 2, 28)));
    EXPECT_TRUE(s.activeOn(QDate(2026, 3, 1)));
    EXPECT_TRUE(s.activeOn(QDate(2026, 3, 31)));
    EXPECT_FALSE(s.activeOn(QDate(2026, 4, 1)));
    // Switching the scheme off overrides the dates, even for a day in the middle of the period.
    s.enabled = false;
    EXPECT_FALSE(s.activeOn(QDate(2026, 3, 15)));
}

// Leaving out the share means that the cell was not filled in.
DefinitionLine line(const char* code, double qty, std::optional<double> share = std::nullopt) {
    return {QString::fromLatin1(code), qty, share};
}

// The expected shares follow one pattern. An empty share above the last row becomes 100 divided by
// the number of rows, and an empty last row takes what is missing to 100, as in 33.33, 33.33 and
// 33.34. With 0 and 25 the first becomes 50, the last keeps its typed 25, and the total of 75
// fails. Quantities have no influence.
TEST(DefinitionCheckTest, SplitSharesAreFilledAndMustTotal100) {
    const struct {
        const char* what;
        QVector<DefinitionLine> lines;
        QVector<double> shares;
        bool passes;
    } cases[] = {
        {"one piece", {line("A", 1)}, {100}, true},
        {"three empty", {line("A", 1), line("B", 1), line("C", 2)}, {33.33, 33.33, 33.34}, true},
        {"60 and empty", {line("A", 1, 60), line("B", 1)}, {60, 40}, true},
        {"0 counts as empty", {line("A", 1, 0), line("B", 1, 25)}, {50, 25}, false},
        {"50 and 60", {line("A", 1, 50), line("B", 1, 60)}, {50, 60}, false},
        {"99.99",
         {line("A", 1, 33.33), line("B", 1, 33.33), line("C", 1, 33.33)},
         {33.33, 33.33, 33.33},
         false},
        {"typed thirds",
         {line("A", 1, 33.33), line("B", 1, 33.33), line("C", 1, 33.34)},
         {33.33, 33.33, 33.34},
         true},
        {"no rows", {}, {}, true},
    };
    for (const auto& c : cases) {
        const DefinitionFinding f = CheckDefinitionLines(c.lines, true);
        EXPECT_EQ(f.passed(), c.passes) << c.what;
        if (!c.passes) {
            EXPECT_EQ(f.message, QStringLiteral("[分摊成本比例]的合计不等于100！")) << c.what;
        }
        // The shares come back even when the check fails. The sizes must agree before the loop
        // below indexes both lists.
        ASSERT_EQ(f.shares.size(), c.shares.size()) << c.what;
        for (int i = 0; i < c.shares.size(); ++i)
            EXPECT_DOUBLE_EQ(f.shares[i], c.shares[i]) << c.what << " row " << i;
    }
}

TEST(DefinitionCheckTest, TheFirstIncompleteRowStopsTheCheckAndTheCodeIsNamedFirst) {
    // Rows count from 0, so 1 is the second line. It lacks both code and quantity, and the code is
    // named. The third line is not reached.
    DefinitionFinding f = CheckDefinitionLines({line("A", 1), line("", 0), line("C", 0)}, true);
    EXPECT_EQ(f.row, 1);
    EXPECT_EQ(f.message, QStringLiteral("当前行的[商品编码]还没有填写呢！"));
    // A negative quantity is treated like a missing one.
    f = CheckDefinitionLines({line("A", 1), line("C", -1)}, false);
    EXPECT_EQ(f.row, 1);
    EXPECT_EQ(f.message, QStringLiteral("当前行的[数量]还没有填写呢！"));
    // Assemblies have no shares.
    f = CheckDefinitionLines({line("A", 2), line("B", 1)}, false);
    EXPECT_TRUE(f.passed());
    EXPECT_TRUE(f.shares.isEmpty());
}

} // namespace
