/*
 * Checks the balance sheet's arithmetic: which accounts feed a line, how formulas combine lines,
 * and how an edited definition is stored. The database cases book an opening and vouchers, in
 * places rewrite rows of GG_ZCFZB by SQL, then read one side by line number, 0 being the left side
 * and 1 the right. A reading reflects the books and the definition as they stand at that moment,
 * so the order of booking, month-end and reading matters within a case.
 */
#include "tests/ledger/statements/StatementsFixture.h"

using namespace BalanceSheet;

namespace {

class BalanceSheetTest : public StatementsTest {};

// Blanks may surround a term but not split H from its number, and a lower-case h counts. A leading
// sign, a trailing sign and a number too large for an int are refused; an empty formula is valid.
TEST(BalanceSheetFormula, OnlyLineTermsJoinedByPlusAndMinus) {
    const struct {
        const char* text;
        bool valid;
    } cases[] = {{"", true},      {"H4-H5", true},  {" h4 - H5 +H6 ", true}, {"H24-H25", true},
                 {"H4+", false},  {"H 4", false},   {"4-5", false},          {"-H4", false},
                 {"H4H5", false}, {"H4*H5", false}, {"H99999999999", false}, {"H4-H5;", false}};
    for (const auto& c : cases)
        EXPECT_EQ(FormulaValid(QString::fromUtf8(c.text)), c.valid) << c.text;
    // Each pair is a line number and its sign, so "- H5" becomes {5, -1}.
    EXPECT_EQ(FormulaTerms(QStringLiteral(" h4 - H5 +H6")),
              (QList<std::pair<int, int>>{{4, 1}, {5, -1}, {6, 1}}));
    // Codes are compared whole between the commas, blanks aside, so 1001 is not found inside
    // 11001.
    EXPECT_TRUE(Lists(QStringLiteral("1001,1002"), QStringLiteral("1002")));
    EXPECT_TRUE(Lists(QStringLiteral("1001, 1002"), QStringLiteral("1002")));
    EXPECT_FALSE(Lists(QStringLiteral("11001"), QStringLiteral("1001")));
    EXPECT_FALSE(Lists(QStringLiteral("1001"), QStringLiteral("")));
    // -1 means neither side: a profit and loss account such as 5101 has no place on the sheet.
    EXPECT_EQ(SideOf(QStringLiteral("4101")), 0);
    EXPECT_EQ(SideOf(QStringLiteral("3131")), 1);
    EXPECT_EQ(SideOf(QStringLiteral("5101")), -1);
}

TEST_P(BalanceSheetTest, NetLinesAndTotalsOfTheDefaultRows) {
    opening("QC1", {{"1001", "借", 300, 0}, {"3101", "贷", 0, 300}});
    voucher("V1", QDate(2024, 5, 1), {{"1131", 5000, 0}, {"5101", 0, 5000}});
    voucher("V2", QDate(2024, 5, 2), {{"5502", 500, 0}, {"1141", 0, 500}});
    voucher("V3", QDate(2024, 5, 3), {{"1501", 10000, 0}, {"1001", 0, 10000}});
    voucher("V4", QDate(2024, 5, 4), {{"5502", 2000, 0}, {"1502", 0, 2000}});
    // After the date: not counted.
    voucher("V5", QDate(2024, 6, 1), {{"1131", 777, 0}, {"5101", 0, 777}});
    const auto assets = sheet(0);
    EXPECT_EQ(ye(assets, 4), "5000.00");
    EXPECT_EQ(ye(assets, 5), "500.00");
    EXPECT_EQ(ye(assets, 6), "4500.00");
    // A debit line whose credits exceed its debits and year start is negative.
    EXPECT_EQ(ye(assets, 1), "-9700.00");
    EXPECT_EQ(cell(assets.value(1).nc), "300.00");
    EXPECT_EQ(cell(assets.value(1).df), "10000.00");
    EXPECT_EQ(ye(assets, 20), "-5200.00"); // lines 1 and 6, not 4 and 5
    EXPECT_EQ(ye(assets, 24), "10000.00");
    EXPECT_EQ(ye(assets, 25), "2000.00");
    EXPECT_EQ(ye(assets, 26), "8000.00");
    EXPECT_EQ(ye(assets, 35), "8000.00");
    EXPECT_EQ(ye(assets, 50), "2800.00");
    // Profit and loss feeds no line until the month-end moves it into the profit account.
    const auto before = sheet(1);
    EXPECT_EQ(ye(before, 59), "-");
    EXPECT_EQ(ye(before, 100), "300.00");
    ASSERT_FALSE(carry().vouchers.isEmpty());
    const auto after = sheet(1);
    EXPECT_EQ(ye(after, 59), "2500.00");
    EXPECT_EQ(ye(after, 100), "2800.00");
    // Headings (line 0) stay empty.
    const QList<Row> rows = Compute(db(), QDate(2024, 5, 31));
    EXPECT_TRUE(rows[0].side[0].line.isNull());
    EXPECT_TRUE(rows[0].side[0].ye.isNull());
    EXPECT_EQ(rows[0].side[0].item, "流动资产：");
}

TEST_P(BalanceSheetTest, CodesMatchWholeAndFeedTheFirstRowThatListsThem) {
    opening("QC1", {{"1001", "借", 100, 0}, {"1131", "借", 40, 0}, {"3101", "贷", 0, 140}});
    voucher("V1", QDate(2024, 5, 3), {{"1131", 60, 0}, {"1001", 0, 60}});
    // Sub-account movements land through their level-1 code.
    voucher("V2", QDate(2024, 5, 4), {{"5101,510101", 0, 25}, {"1001", 25, 0}});
    // 100 at the opening, less 60 from V1, plus 25 from V2.
    EXPECT_EQ(ye(sheet(0), 1), "65.00");

    // A listed "11001" never takes the account 1001.
    exec("update GG_ZCFZB set KMBM1='11001,1002' where ID=2");
    EXPECT_EQ(ye(sheet(0), 1), "-");
    // A code on two rows of a side feeds only the first: opening and movements alike.
    exec("update GG_ZCFZB set KMBM1='1131' where ID=3");
    const auto assets = sheet(0);
    EXPECT_EQ(ye(assets, 2), "100.00");
    EXPECT_EQ(ye(assets, 4), "-");
}

TEST_P(BalanceSheetTest, FormulasReadLaterLinesAsZeroAndAnyAcceptedLineHasASlot) {
    voucher("V1", QDate(2024, 5, 3), {{"1131", 5000, 0}, {"5101", 0, 5000}});
    exec("update GG_ZCFZB set GS1='H4 - h5 + H20' where ID=7");
    // Line numbers and references beyond the last row's right-side line number.
    exec("update GG_ZCFZB set HC1=300,GS1='H4+H250' where ID=30");
    const auto assets = sheet(0);
    EXPECT_EQ(ye(assets, 6), "5000.00");
    EXPECT_EQ(ye(assets, 300), "5000.00");
    EXPECT_EQ(ye(assets, 20), "5000.00");
}

TEST_P(BalanceSheetTest, ABadStoredFormulaStopsBeforeAnythingIsComputed) {
    exec("update GG_ZCFZB set GS2='H51+H52+' where ID=15");
    // Caught by hand because the text, row and side carried by the exception are checked too, not
    // only its type.
    try {
        Compute(db(), QDate(2024, 5, 31));
        ADD_FAILURE() << "computed";
    } catch (const BadFormula& e) {
        EXPECT_EQ(e.text(), "第15行[计算公式]不正确！");
        EXPECT_EQ(e.rowNumber(), 15);
        EXPECT_EQ(e.side(), 1);
    }
}

TEST_P(BalanceSheetTest, SavedDefinitionIsOneTransaction) {
    QList<Row> rows = ReadDefinition(db());
    ASSERT_EQ(rows.size(), 36);
    EXPECT_EQ(rows[21].side[0].formula, "H24-H25");
    rows[2].side[0].codes = QStringLiteral("1131");
    rows[2].side[1].item = QStringLiteral("    应付票据（新）");
    rows[6].side[0].formula = QStringLiteral("H4+H5");
    // Starts at -1 so that the later check for 1 proves CheckRow set it.
    int side = -1;
    EXPECT_EQ(CheckRow(rows[6], 7, &side), "");
    rows[6].side[1].line = -1;
    bool lineAtFault = false;
    EXPECT_EQ(CheckRow(rows[6], 7, &side, &lineAtFault), "第7行[行次]不正确！");
    EXPECT_EQ(side, 1);
    EXPECT_TRUE(lineAtFault);
    // A valid line number has to return before the rows are saved below.
    rows[6].side[1].line = 56;
    const QStringList before = rowsOf({"select * from GG_ZCFZB order by ID"});
    // Makes the fifth statement fail, after earlier ones have run, so the unchanged table proves a
    // rollback. The 0 below switches the failure off before the table is read again.
    db().failAtStatement(5);
    EXPECT_THROW(SaveDefinition(db(), rows), DbError);
    db().failAtStatement(0);
    EXPECT_EQ(rowsOf({"select * from GG_ZCFZB order by ID"}), before);
    SaveDefinition(db(), rows);
    const QList<Row> stored = ReadDefinition(db());
    EXPECT_EQ(stored[2].side[0].codes, "1131");
    EXPECT_EQ(stored[2].side[1].item, "    应付票据（新）");
    EXPECT_EQ(stored[6].side[0].formula, "H4+H5");
}

} // namespace

STATEMENTS_ENGINES(BalanceSheetTest);
