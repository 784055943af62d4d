/*
 * Checks how TFormDM rounds amounts, recalculates a bill line and spells an amount in words, and
 * how DecimalRounding turns a double into text. The rounding and wording tests call static
 * functions directly. The line tests go through a fixture: line() writes one row to a scratch
 * table, opens it in edit mode and hands the dataset to the calculation, and expectFields() then
 * reads the results from that same dataset. Decimals and price rules are globals, so the fixture
 * sets them before a test and resets the login state after it. A ScriptedPrompt records the
 * messages shown while it exists.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <iomanip>
#include <limits>
#include <map>
#include <random>
#include <stdexcept>
#include <string>

namespace {

using Fields = std::map<std::string, double>;

// SetUp makes a numeric column from each name, and the zero divisor test scans the same list for
// values that are not finite, so a name added here is covered by both.
const char* const kLineFields[] = {"SL", "YJ", "YJ_HS", "ZK", "DJ",   "DJ_HS",
                                   "RT", "JE", "SE",    "HJ", "YDSL", "WDSL"};

// One bill line in a scratch table, opened in a dataset and put in edit mode like a grid row.
class LineTest : public ::testing::Test {
protected:
    // The scratch database has to exist before conn can open its parameters. The globals are reset
    // first and set afterwards, because the reset would otherwise be free to undo the values
    // chosen here.
    void SetUp() override {
        db = std::make_unique<ScratchDatabase>(Engine::Sqlite);
        conn.open(db->params());
        // The default of 0 lets line() insert just the key and the gift flag and then update the
        // fields a test names.
        QString cols;
        for (const char* f : kLineFields)
            cols += QStringLiteral(", %1 double precision default 0").arg(QLatin1String(f));
        conn.exec(QStringLiteral("create table LINE_MX(XH integer primary key, ZP varchar(1)") +
                  cols + QStringLiteral(")"));
        ResetLoginState();
        PriceDecimals = 2;
        AmountDecimals = 2;
        PurchasePriceRule = QStringLiteral("DJ");
        SalePriceRule = QStringLiteral("DJ");
    }
    void TearDown() override { ResetLoginState(); }

    // Opens a line with the given values (others 0) and puts it in edit mode.
    Dataset& line(const Fields& values, bool gift = false) {
        // The old row goes first, since the new one reuses key 1. A test can therefore call line()
        // many times and start from fresh values each time.
        conn.exec(QStringLiteral("delete from LINE_MX"));
        conn.exec(QStringLiteral("insert into LINE_MX(XH, ZP) values(1, ?)"),
                  {gift ? QStringLiteral("T") : QStringLiteral("F")});
        for (const auto& [f, v] : values)
            conn.exec(QStringLiteral("update LINE_MX set %1=?").arg(QLatin1String(f.c_str())), {v});
        // The dataset is opened after the updates so that it reads the finished row. Replacing ds
        // destroys the previous dataset, so a reference from an earlier call must not be used any
        // more.
        ds = std::make_unique<Dataset>(&conn);
        ds->open(QStringLiteral("select * from LINE_MX"));
        ds->edit();
        return *ds;
    }

    // Compares the named fields and no others, so a field that has to stay unchanged must be
    // listed too. The values come from the open dataset, which needs no post to the table first.
    void expectFields(const Fields& expected) {
        for (const auto& [f, v] : expected)
            EXPECT_NEAR(ds->asFloat(QLatin1String(f.c_str())), v, 1e-9) << f;
    }

    // Members are destroyed in reverse order: the dataset that points to conn goes first, then the
    // connection, then the database under it.
    std::unique_ptr<ScratchDatabase> db;
    Connection conn;
    std::unique_ptr<Dataset> ds;
};

// A half is judged on the decimal value, not on the binary one. The double nearest to 1.005 lies
// slightly below it, so plain binary rounding would give 1.00 where 1.01 is expected; 2.675 to
// 2.68 is the same case. Negative values mirror positive ones, and -1 places rounds to tens,
// taking 15 to 20.
TEST(Rounding, HalfAwayFromZeroOnTheDecimalValue) {
    ScriptedPrompt p;
    struct Case {
        int places;
        double value;
        double expected;
    } cases[] = {
        {2, 0.125, 0.13},
        {2, -0.125, -0.13},
        {2, 2.345, 2.35},
        {2, -2.345, -2.35},
        {2, 1.005, 1.01},
        {2, 2.675, 2.68},
        {2, 1.0049999, 1.0},
        {0, 2.5, 3},
        {0, -2.5, -3},
        {0, 0.5, 1},
        {0, 0.49, 0},
        {2, 0.004, 0},
        {2, 99.995, 100},
        {4, 1.23455, 1.2346},
        {2, 1.17 * 85, 99.45},
        {-1, 15, 20},
        {2, 0, 0},
        {2, 123456789.125, 123456789.13},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(TFormDM::RoundTo(c.places, QStringLiteral("金额"), c.value), c.expected)
            << c.value << " to " << c.places;
    // None of the values above is out of range, so no message may have appeared although a caption
    // was passed.
    EXPECT_EQ(p.count(), 0);
    EXPECT_DOUBLE_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), 0.125), 0.13);
    EXPECT_DOUBLE_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), -0.125), -0.13);
}

// A value that is too long gives 0 and a message naming the caption and the value. The minus sign
// takes up room as well: 1234567890 passes but -1234567890 does not, and 123456789.12 passes while
// its negative is refused.
TEST(Rounding, RangeLimitsAndTheirMessage) {
    ScriptedPrompt p;
    EXPECT_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), 12345678901.0), 0);
    // An assertion that ends the test, because last() is read next and needs a recorded message.
    ASSERT_EQ(p.count(), 1);
    EXPECT_EQ(p.last().text, QStringLiteral("[金额]的值[12345678901]超出允许范围！"));
    EXPECT_EQ(p.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(p.last().flags, MB::OK | MB::ICONWARNING);

    EXPECT_EQ(TFormDM::RoundAmount(QStringLiteral("税额"), -1234567890.0), 0);
    EXPECT_EQ(p.last().text, QStringLiteral("[税额]的值[-1234567890]超出允许范围！"));
    // RoundAmount shows the message even without a caption.
    EXPECT_EQ(TFormDM::RoundAmount(QString(), 1e15), 0);
    EXPECT_EQ(p.last().text, QStringLiteral("[]的值[1000000000000000]超出允许范围！"));
    EXPECT_EQ(p.count(), 3);

    // Values just inside the limit come back unchanged and add no message; of these four calls the
    // last one alone raises the count, from 3 to 4.
    EXPECT_DOUBLE_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), 123456789.12), 123456789.12);
    EXPECT_DOUBLE_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), 1234567890.0), 1234567890.0);
    EXPECT_DOUBLE_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), -123456789.1), -123456789.1);
    EXPECT_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), -123456789.12), 0);
    EXPECT_EQ(p.count(), 4);

    // RoundTo is silent without a caption but still gives 0.
    EXPECT_EQ(TFormDM::RoundTo(2, QString(), 12345678901.0), 0);
    EXPECT_EQ(p.count(), 4);
}

// Infinities, NaN and integers from 2^53 upwards give 0 for both functions, whatever the number of
// places. The literal -9007199254740993 has no double of its own and becomes -9007199254740992,
// which is shown with 15 significant digits and a filling zero.
TEST(Rounding, NonFiniteAndHugeValuesAreOutOfRange) {
    ScriptedPrompt p;
    const double inf = std::numeric_limits<double>::infinity();
    const struct {
        double value;
        const char* shown;
    } cases[] = {
        {inf, "inf"},
        {-inf, "-inf"},
        {std::nan(""), "nan"},
        {9007199254740992.0, "9007199254740990"}, // 2^53, shown with 15 digits
        {-9007199254740993.0, "-9007199254740990"},
    };
    for (const auto& c : cases) {
        // Clearing per case lets the later comparison demand exactly two messages in call order:
        // one from RoundTo with a caption and one from RoundAmount. The first RoundTo has no
        // caption and must stay silent.
        p.clear();
        EXPECT_EQ(TFormDM::RoundTo(2, QString(), c.value), 0) << c.shown;
        EXPECT_EQ(p.count(), 0) << c.shown;
        EXPECT_EQ(TFormDM::RoundTo(4, QStringLiteral("单价"), c.value), 0) << c.shown;
        EXPECT_EQ(TFormDM::RoundAmount(QStringLiteral("金额"), c.value), 0) << c.shown;
        EXPECT_EQ(p.texts(),
                  (QStringList{QStringLiteral("[单价]的值[%1]超出允许范围！").arg(c.shown),
                               QStringLiteral("[金额]的值[%1]超出允许范围！").arg(c.shown)}));
    }
}

// Fifteen significant digits hide binary noise: 0.1 + 0.2 is stored as 0.30000000000000004 but
// reads 0.3. The same limit rounds 123456789012345.67 to a whole number, since 15 digits are used
// up before the point.
TEST(Rounding, DecimalTextHasNoExponent) {
    using DecimalRounding::decimalText;
    EXPECT_EQ(decimalText(0.13), QStringLiteral("0.13"));
    EXPECT_EQ(decimalText(-0.125), QStringLiteral("-0.125"));
    EXPECT_EQ(decimalText(1e-6), QStringLiteral("0.000001"));
    EXPECT_EQ(decimalText(1e15), QStringLiteral("1000000000000000"));
    EXPECT_EQ(decimalText(298.35), QStringLiteral("298.35"));
    EXPECT_EQ(decimalText(0.1 + 0.2), QStringLiteral("0.3"));
    EXPECT_EQ(decimalText(0), QStringLiteral("0"));
    EXPECT_EQ(decimalText(123456789012345.67), QStringLiteral("123456789012346"));
    EXPECT_EQ(decimalText(-0.12345678901234567), QStringLiteral("-0.123456789012346"));
    // The full text has about 300 zeros, so its beginning is enough to show that no exponent is
    // used.
    EXPECT_EQ(decimalText(1e-300).left(6), QStringLiteral("0.0000"));
}

// Whatever the value, the text is its 15 significant digits in plain form, trailing zeros
// dropped: amounts with cents, quantities, quotients and values beyond 15 digits.
TEST(Rounding, DecimalTextIsTheValueToFifteenDigits) {
    // Builds the expected text independently from printf output. For 298.35 the buffer holds
    // 2.98350000000000e+02; the digits shrink to 29835, the exponent is 2, and the point goes
    // after three digits.
    const auto plain = [](double v) {
        char buf[40];
        std::snprintf(buf, sizeof buf, "%.14e", std::fabs(v));
        std::string digits(1, buf[0]);
        // Skips the leading digit, already taken, and the decimal point. The loop relies on an e
        // being present, which holds for finite values.
        const char* p = buf + 2;
        while (*p != 'e')
            digits += *p++;
        const int exp = std::atoi(p + 1);
        // At least one digit is kept, so the text cannot become empty.
        while (digits.size() > 1 && digits.back() == '0')
            digits.pop_back();
        const int n = int(digits.size());
        std::string out = v < 0 ? "-" : "";
        // With exponent -6 and the digit 1, five zeros follow the point and give 0.000001. With
        // exponent 15 and the digit 1, the next branch appends 15 zeros instead.
        if (exp < 0)
            out += "0." + std::string(size_t(-exp - 1), '0') + digits;
        else if (exp + 1 >= n)
            out += digits + std::string(size_t(exp + 1 - n), '0');
        else
            out += digits.substr(0, size_t(exp + 1)) + "." + digits.substr(size_t(exp + 1));
        return QString::fromStdString(out);
    };
    // The fixed seed repeats the same values on each run with the same standard library, so a
    // mismatch can be reproduced.
    std::mt19937_64 random(20261227);
    std::uniform_real_distribution<double> unit(-1, 1);
    std::uniform_int_distribution<int> scale(-9, 17);
    for (int i = 0; i < 200000; ++i) {
        // A third of the values become amounts with cents, a third quotients with divisors from 1
        // to 7, and the rest keep their full binary fraction.
        double v = unit(random) * std::pow(10.0, scale(random));
        if (i % 3 == 0)
            v = std::round(v * 100) / 100; // an amount with cents
        else if (i % 3 == 1)
            v = std::round(v) / double(1 + i % 7); // a quotient
        // Small values often round to 0 in the first two kinds. Zero, possibly with a negative
        // sign, is left to the fixed checks above.
        if (v == 0)
            continue;
        // Stops at the first mismatch instead of reporting up to 200000 of them, and prints 17
        // digits, enough to identify the double.
        ASSERT_EQ(DecimalRounding::decimalText(v), plain(v)) << std::setprecision(17) << v;
    }
}

// One given price fills the others, then the amounts. By DJ: 85 x 1.17 = 99.45 for DJ_HS, 85 / 100
// gives a ZK of 85, JE is 3 x 85 = 255, HJ is 3 x 99.45 = 298.35, and SE is the difference, 43.35.
TEST_F(LineTest, PriceRuleRecomputesTheWholeLine) {
    ScriptedPrompt p;
    // Purchase line driven by DJ.
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"),
                                line({{"YJ", 100}, {"DJ", 85}, {"RT", 17}, {"SL", 3}}), 0, 0, 0);
    expectFields(
        {{"DJ_HS", 99.45}, {"ZK", 85}, {"YJ_HS", 117}, {"JE", 255}, {"HJ", 298.35}, {"SE", 43.35}});
    // Without YJ the list price follows from the discount ...
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"),
                                line({{"ZK", 85}, {"DJ", 85}, {"RT", 17}, {"SL", 3}}), 0, 0, 0);
    // The discount is turned round: 85 / 0.85 = 100, and 17 percent tax on it gives 117.
    expectFields({{"YJ", 100}, {"YJ_HS", 117}, {"ZK", 85}});
    // ... and without either it stays 0.
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line({{"DJ", 85}, {"RT", 17}, {"SL", 3}}), 0,
                                0, 0);
    expectFields({{"YJ", 0}, {"ZK", 0}, {"YJ_HS", 0}, {"DJ_HS", 99.45}});

    // Other rules.
    PurchasePriceRule = QStringLiteral("YJ");
    // By YJ the discount leads: 100 x 90% = 90 for DJ, 105.3 with tax, and two pieces give 180,
    // 210.6 and a tax of 30.6.
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"),
                                line({{"YJ", 100}, {"ZK", 90}, {"RT", 17}, {"SL", 2}}), 0, 0, 0);
    expectFields(
        {{"YJ_HS", 117}, {"DJ", 90}, {"DJ_HS", 105.3}, {"JE", 180}, {"HJ", 210.6}, {"SE", 30.6}});
    // The price with tax leads here: 117 x 90% = 105.3, and dividing both by 1.17 gives 90 and
    // 100.
    PurchasePriceRule = QStringLiteral("YJ_HS");
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"),
                                line({{"YJ_HS", 117}, {"ZK", 90}, {"RT", 17}, {"SL", 1}}), 0, 0, 0);
    expectFields({{"YJ", 100}, {"DJ_HS", 105.3}, {"DJ", 90}});
    // Now the discount is a result: 105.3 / 117 = 90 percent.
    PurchasePriceRule = QStringLiteral("DJ_HS");
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"),
                                line({{"YJ_HS", 117}, {"DJ_HS", 105.3}, {"RT", 17}, {"SL", 1}}), 0,
                                0, 0);
    expectFields({{"DJ", 90}, {"ZK", 90}, {"YJ", 100}});

    // Mode 1 sets the discount and a positive tax rate first; "ZK" ignores the price rule.
    TFormDM::CalcRowByPriceRule(QStringLiteral("ZK"),
                                line({{"YJ", 200}, {"ZK", 100}, {"RT", 0}, {"SL", 1}}), 1, 50, 13);
    // PurchasePriceRule is still DJ_HS and DJ_HS starts at 0, yet the prices follow from YJ: 200 x
    // 50% = 100, and 13 percent tax gives 113.
    expectFields({{"ZK", 50},
                  {"RT", 13},
                  {"DJ", 100},
                  {"DJ_HS", 113},
                  {"JE", 100},
                  {"HJ", 113},
                  {"SE", 13}});
    TFormDM::CalcRowByPriceRule(QStringLiteral("ZK"),
                                line({{"YJ", 200}, {"ZK", 100}, {"RT", 17}, {"SL", 1}}), 1, 50, 0);
    // A tax argument of 0 leaves the line's own rate of 17 alone, while the discount of 50 is
    // still applied.
    expectFields({{"RT", 17}, {"DJ", 100}});
    EXPECT_EQ(p.count(), 0);
}

TEST_F(LineTest, SaleAmountsUseTheWorkstationDecimalsAndGiftLinesAreFree) {
    // With 0 decimals a sale of 3 x 3.4 = 10.2 becomes 10, whereas a purchase line keeps 10.2. The
    // last argument of RecalcRowAfterChange makes the same distinction: false for sale, true for
    // purchase.
    AmountDecimals = 0;
    TFormDM::CalcRowByPriceRule(QStringLiteral("SJ"), line({{"SL", 3}, {"DJ", 3.4}}), 0, 0, 0);
    expectFields({{"JE", 10}, {"HJ", 10}, {"SE", 0}});
    TFormDM::CalcRowByPriceRule(QStringLiteral("JJ"), line({{"SL", 3}, {"DJ", 3.4}}), 0, 0, 0);
    expectFields({{"JE", 10.2}, {"HJ", 10.2}});

    bool ready = true;
    TFormDM::RecalcRowAfterChange(QStringLiteral("SL"),
                                  line({{"SL", 3}, {"DJ", 3.4}, {"DJ_HS", 3.4}}), ready, false);
    expectFields({{"JE", 10}, {"HJ", 10}});
    TFormDM::RecalcRowAfterChange(QStringLiteral("SL"),
                                  line({{"SL", 3}, {"DJ", 3.4}, {"DJ_HS", 3.4}}), ready, true);
    expectFields({{"JE", 10.2}, {"HJ", 10.2}});

    AmountDecimals = 2;
    // A consistent line before the gift flag counts: 2 x 50 = 100 plus 17 percent tax is 117.
    // Nonzero amounts are needed to see that they are cleared.
    const Fields gift = {{"SL", 2},  {"YJ", 50},  {"ZK", 100}, {"DJ", 50}, {"DJ_HS", 58.5},
                         {"RT", 17}, {"JE", 100}, {"SE", 17},  {"HJ", 117}};
    TFormDM::RecalcRowAfterChange(QStringLiteral("ZK"), line(gift, true), ready, false);
    expectFields({{"DJ", 50}, {"DJ_HS", 58.5}, {"JE", 0}, {"SE", 0}, {"HJ", 0}});
    TFormDM::CalcRowByPriceRule(QStringLiteral("SJ"), line(gift, true), 0, 0, 0);
    expectFields({{"JE", 0}, {"SE", 0}, {"HJ", 0}, {"DJ_HS", 58.5}});
    // Editing an amount of a gift line keeps the amounts the user typed.
    TFormDM::RecalcRowAfterChange(QStringLiteral("JE"), line(gift, true), ready, false);
    expectFields({{"JE", 100}, {"HJ", 117}});
    EXPECT_TRUE(ready);
}

// One row per edited field, each starting from a fresh line. Editing HJ works backwards: 234 / 2 =
// 117 for DJ_HS, 117 / 1.17 = 100 for DJ, then JE 200 and SE 34. Editing JE or SE just adds up HJ
// and leaves the prices alone.
TEST_F(LineTest, EditedFieldDrivesItsDependants) {
    ScriptedPrompt p;
    bool ready = true;
    struct Case {
        const char* field;
        // Fields not named here start at 0, which matters for the cases without a discount: 50 /
        // 1.17 is then rounded to 42.74.
        Fields before;
        Fields after;
        bool purchase;
    } cases[] = {
        {"YJ_HS",
         {{"YJ_HS", 117}, {"ZK", 90}, {"RT", 17}, {"SL", 1}},
         {{"YJ", 100}, {"DJ_HS", 105.3}, {"DJ", 90}, {"JE", 90}, {"HJ", 105.3}},
         true},
        // Without a discount DJ_HS stays and DJ follows from it.
        {"YJ_HS",
         {{"YJ_HS", 117}, {"ZK", 0}, {"RT", 17}, {"DJ_HS", 50}, {"SL", 1}},
         {{"YJ", 100}, {"DJ_HS", 50}, {"DJ", 42.74}},
         true},
        {"HJ",
         {{"HJ", 234}, {"SL", 2}, {"ZK", 100}, {"RT", 17}},
         {{"DJ_HS", 117},
          {"DJ", 100},
          {"YJ_HS", 117},
          {"YJ", 100},
          {"JE", 200},
          {"SE", 34},
          {"HJ", 234}},
         true},
        {"HJ",
         {{"HJ", 234}, {"SL", 2}, {"ZK", 100}, {"RT", 17}},
         {{"DJ_HS", 117}, {"JE", 200}, {"SE", 34}, {"HJ", 234}},
         false},
        {"JE",
         {{"JE", 100}, {"SE", 17}, {"YJ", 5}, {"DJ", 5}, {"SL", 1}},
         {{"HJ", 117}, {"YJ", 5}, {"DJ", 5}, {"JE", 100}},
         true},
        {"SE", {{"JE", 100}, {"SE", 13}}, {{"HJ", 113}}, true},
        {"YJ",
         {{"YJ", 100}, {"ZK", 80}, {"RT", 10}, {"SL", 2}},
         {{"YJ_HS", 110}, {"DJ", 80}, {"DJ_HS", 88}, {"JE", 160}, {"HJ", 176}, {"SE", 16}},
         true},
        {"DJ",
         {{"YJ", 100}, {"DJ", 85}, {"RT", 17}, {"SL", 3}},
         {{"DJ_HS", 99.45}, {"ZK", 85}, {"YJ_HS", 117}, {"JE", 255}, {"HJ", 298.35}, {"SE", 43.35}},
         true},
        {"DJ_HS",
         {{"YJ_HS", 117}, {"DJ_HS", 99.45}, {"RT", 17}, {"SL", 1}},
         {{"DJ", 85}, {"ZK", 85}, {"YJ", 100}},
         true},
        {"ZK",
         {{"YJ", 100}, {"ZK", 85}, {"RT", 17}, {"SL", 1}},
         {{"DJ", 85}, {"DJ_HS", 99.45}},
         true},
        {"RT",
         {{"YJ", 100}, {"DJ", 85}, {"RT", 13}, {"SL", 1}},
         {{"YJ_HS", 113}, {"DJ_HS", 96.05}, {"HJ", 96.05}, {"SE", 11.05}},
         true},
        {"SL",
         {{"DJ", 85}, {"DJ_HS", 99.45}, {"SL", 4}, {"YJ", 7}},
         {{"JE", 340}, {"HJ", 397.8}, {"SE", 57.8}, {"YJ", 7}},
         true},
        {"SL_DH", {{"SL", 10}, {"YDSL", 3.5}, {"DJ", 1}}, {{"WDSL", 6.5}, {"JE", 10}}, true},
    };
    // SL_DH is no column of the table but a name passed to the calculation; it also derives WDSL
    // as SL minus YDSL, 10 - 3.5 = 6.5.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.field);
        TFormDM::RecalcRowAfterChange(QLatin1String(c.field), line(c.before), ready, c.purchase);
        EXPECT_TRUE(ready);
        expectFields(c.after);
    }
    EXPECT_EQ(p.count(), 0);
}

TEST_F(LineTest, NotReadyChangesNothingAndOutOfRangeBecomesZero) {
    ScriptedPrompt p;
    bool ready = false;
    // With ready false the call returns without touching the line, and the flag stays false.
    TFormDM::RecalcRowAfterChange(QStringLiteral("DJ"), line({{"YJ", 100}, {"DJ", 85}, {"SL", 3}}),
                                  ready, true);
    EXPECT_FALSE(ready);
    expectFields({{"ZK", 0}, {"JE", 0}, {"DJ_HS", 0}});

    // A too long amount is refused with its caption and the line goes on with 0.
    ready = true;
    // 100 x 1e9 is 1e11, too long for both JE and HJ, so there are two messages. SE is the
    // difference of the two zeros and adds none.
    TFormDM::RecalcRowAfterChange(QStringLiteral("SL"),
                                  line({{"DJ", 1e9}, {"DJ_HS", 1e9}, {"SL", 100}}), ready, true);
    expectFields({{"JE", 0}, {"HJ", 0}, {"SE", 0}});
    ASSERT_EQ(p.count(), 2);
    EXPECT_EQ(p.shown()[0].text, QStringLiteral("[金额]的值[100000000000]超出允许范围！"));
    EXPECT_EQ(p.shown()[1].text, QStringLiteral("[价税合计]的值[100000000000]超出允许范围！"));
}

// Every division of the line arithmetic by a zero divisor: a tax rate of -100 (tax factor 0),
// and a quantity, list prices and discount of 0. Nothing becomes infinite or not a number, and
// no range message is shown.
TEST_F(LineTest, ZeroDivisorsNeverReachTheLine) {
    ScriptedPrompt p;
    // The rate of -100 makes the factor 1 + RT / 100 zero, while the other divisors stay usable.
    const Fields noTaxFactor = {{"RT", -100}, {"SL", 2},  {"YJ", 100},      {"YJ_HS", 117},
                                {"ZK", 90},   {"DJ", 90}, {"DJ_HS", 105.3}, {"HJ", 234}};
    // SL, YJ, YJ_HS and ZK are left out and so are 0. HJ, DJ and DJ_HS are not, so a careless
    // division would give infinity rather than NaN.
    const Fields allZero = {{"RT", -100}, {"HJ", 50}, {"DJ", 8}, {"DJ_HS", 9}};
    for (const Fields& start : {noTaxFactor, allZero}) {
        for (const char* f : {"YJ", "DJ", "YJ_HS", "DJ_HS", "ZK", "RT", "HJ", "JE", "SE", "SL"}) {
            for (const bool purchase : {true, false}) {
                bool ready = true;
                TFormDM::RecalcRowAfterChange(QLatin1String(f), line(start), ready, purchase);
                for (const char* field : kLineFields)
                    EXPECT_TRUE(std::isfinite(ds->asFloat(QLatin1String(field))))
                        << field << " after " << f << (start.size() > 4 ? "" : " (zeros)");
            }
        }
        // Both rules are set together because the sides tried below include purchase and sale.
        for (const char* rule : {"YJ", "DJ", "YJ_HS", "DJ_HS"}) {
            PurchasePriceRule = SalePriceRule = QLatin1String(rule);
            for (const char* side : {"JJ", "SJ", "ZK", "ZK_XS"}) {
                TFormDM::CalcRowByPriceRule(QLatin1String(side), line(start), 0, 0, 0);
                for (const char* field : kLineFields)
                    EXPECT_TRUE(std::isfinite(ds->asFloat(QLatin1String(field))))
                        << field << " by rule " << rule << " on side " << side;
            }
        }
    }
    EXPECT_EQ(p.count(), 0) << p.texts().join('|').toStdString();

    // Prices without tax cannot follow from a tax factor of 0: they keep their values.
    bool ready = true;
    TFormDM::RecalcRowAfterChange(QStringLiteral("HJ"), line(noTaxFactor), ready, true);
    // HJ still gives DJ_HS, 234 / 2 = 117, and YJ_HS, 117 / 0.9 = 130, since neither needs the tax
    // factor. DJ and YJ stay at 90 and 100.
    expectFields({{"DJ_HS", 117}, {"DJ", 90}, {"YJ_HS", 130}, {"YJ", 100}, {"HJ", 234}});
    TFormDM::RecalcRowAfterChange(QStringLiteral("YJ_HS"), line(noTaxFactor), ready, true);
    expectFields({{"YJ", 100}, {"DJ_HS", 105.3}, {"DJ", 90}, {"JE", 180}, {"HJ", 210.6}});
}

// The pieces per pack come from BM_SP by the product code in the row. The split cuts toward zero,
// so -25 by 12 gives -2 packs and a rest of -1. With 0 pieces per pack or an unknown code, the
// whole quantity is the rest.
TEST_F(LineTest, SplitPackQtyByPiecesPerPack) {
    TestFolder folder;
    TFormDM dm;
    // The global points to a local object, so it is set back to null at the end, before dm is
    // destroyed.
    FormDM = &dm;
    dm.MainConnection.open(db->params());
    dm.MainConnection.exec(
        QStringLiteral("create table BM_SP(BM varchar(20) primary key, MJSL double precision)"));
    dm.MainConnection.exec(QStringLiteral("insert into BM_SP values('P12', 12)"));
    dm.MainConnection.exec(QStringLiteral("insert into BM_SP values('P0', 0)"));
    conn.exec(QStringLiteral("alter table LINE_MX add column SPBM varchar(20)"));
    struct Case {
        const char* spbm;
        double sl, packs, rest;
    } cases[] = {{"P12", 25, 2, 1},
                 {"P12", -25, -2, -1},
                 {"P0", 25, 0, 25},
                 {"none", 7, 0, 7},
                 {"P12", 24, 2, 0}};
    for (const Case& c : cases) {
        Dataset& row = line({{"SL", c.sl}});
        // line() knows nothing of the added column, so the code is set in the row that is already
        // in edit mode.
        row.setValue(QStringLiteral("SPBM"), QLatin1String(c.spbm));
        // The value -99 occurs in no expected result and so reveals an output that was left
        // unwritten.
        double packs = -99, rest = -99;
        TFormDM::SplitPackQty(row, packs, rest);
        EXPECT_EQ(packs, c.packs) << c.spbm << " " << c.sl;
        EXPECT_EQ(rest, c.rest) << c.spbm << " " << c.sl;
    }
    dm.MainConnection.close();
    FormDM = nullptr;
}

// Zeros inside a number are read once, as in 1005. A missing jiao before a fen is read as zero
// too, as in 12.05, and the closing 整 appears only when there is no fraction. Amounts below one
// yuan leave the yuan part out, except for 0 itself.
TEST(AmountInWords, CapitalFigures) {
    struct Case {
        double amount;
        const char* words;
    } cases[] = {
        {1234.56, "壹仟贰佰叁拾肆元伍角陆分"},
        {100, "壹佰元整"},
        {1005, "壹仟零伍元整"},
        {101, "壹佰零壹元整"},
        {1010, "壹仟零壹拾元整"},
        {10000, "壹万整"},
        {100005.07, "壹拾万零伍元零柒分"},
        {1000001, "壹佰万零壹元整"},
        {100000000, "壹亿元整"},
        {12.05, "壹拾贰元零伍分"},
        {12.5, "壹拾贰元伍角"},
        {0.5, "伍角"},
        {0.05, "零伍分"},
        {0, "零元整"},
        {-12.3, "负壹拾贰元叁角"},
        // Beyond 32-bit integer parts, up to numeric(16,4).
        {3000000000.0, "叁拾亿元整"},
        {999999999999.99, "玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元玖角玖分"},
        {120034005006.7, "壹仟贰佰亿叁仟肆佰万伍仟零陆元柒角"},
        {100200000.5, "壹亿零贰拾万伍角"},
        {-5000000000.01, "负伍拾亿元零壹分"},
        // A fraction that rounds to a whole yuan carries.
        {9.999, "壹拾元整"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TFormDM::AmountInWords(c.amount), QString::fromUtf8(c.words)) << c.amount;
}

// Thirteen integer digits are the limit, measured after rounding: 9999999999999.999 carries to
// fourteen digits and is refused. The refusal is an exception carrying the range message, not a
// prompt.
TEST(AmountInWords, BeyondThirteenDigitsIsReported) {
    EXPECT_EQ(TFormDM::AmountInWords(9999999999999.0),
              QStringLiteral("玖万玖仟玖佰玖拾玖亿玖仟玖佰玖拾玖万玖仟玖佰玖拾玖元整"));
    const struct {
        double amount;
        const char* message;
    } cases[] = {
        {10000000000000.0, "[金额]的值[10000000000000]超出允许范围！"},
        {-12345678901234.5, "[金额]的值[-12345678901234.5]超出允许范围！"},
        {9999999999999.999, "[金额]的值[10000000000000]超出允许范围！"}, // carried into 14
        {std::numeric_limits<double>::infinity(), "[金额]的值[inf]超出允许范围！"},
        {std::nan(""), "[金额]的值[nan]超出允许范围！"},
    };
    for (const auto& c : cases) {
        // Caught by hand, since the text of the exception has to be compared as well; a call that
        // returns normally is reported as a failure with the words it gave.
        try {
            const QString words = TFormDM::AmountInWords(c.amount);
            ADD_FAILURE() << c.amount << " gave " << words.toStdString();
        } catch (const std::runtime_error& e) {
            EXPECT_EQ(QString::fromStdString(e.what()), QString::fromUtf8(c.message));
        }
    }
}

} // namespace
