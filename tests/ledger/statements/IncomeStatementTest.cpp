/*
 * Checks the income statement's period and year-to-date columns, from booked vouchers through the
 * row definitions in GG_LRB to the totals. Each result is a string of the form line:period/year,
 * with a dash for an empty value, so a whole statement can be compared as one list. Vouchers and
 * definition changes accumulate within a case, and later expectations build on the earlier ones.
 */
#include "tests/ledger/statements/StatementsFixture.h"

namespace {

class IncomeStatementTest : public StatementsTest {
protected:
    // Cash is debited and revenue credited with the same amount, so the voucher balances and only
    // 5101 reaches the statement.
    void sale(const QString& id, const QDate& date, double amount) {
        voucher(id, date, {{"1001", amount, 0}, {"5101", 0, amount}});
    }
};

const QStringList kRevenueOnly{"1:1000.00/1000.00",
                               "2:-/-",
                               "3:-/-",
                               "4:-/-",
                               "5:1000.00/1000.00",
                               "6:-/-",
                               "7:-/-",
                               "8:-/-",
                               "9:-/-",
                               "10:1000.00/1000.00",
                               "11:-/-",
                               "12:-/-",
                               "13:-/-",
                               "14:1000.00/1000.00",
                               "15:-/-",
                               "16:1000.00/1000.00"};

TEST_P(IncomeStatementTest, DefaultRowsCarryRevenueAndCostIntoEveryTotalAndLeaveOutTheMonthEnd) {
    sale("V1", QDate(2024, 5, 10), 1000);
    EXPECT_EQ(may(), kRevenueOnly);

    voucher("V2", QDate(2024, 5, 12), {{"5401", 600, 0}, {"1243", 0, 600}});
    const QStringList withCost{"1:1000.00/1000.00",
                               "2:600.00/600.00",
                               "3:-/-",
                               "4:-/-",
                               "5:400.00/400.00",
                               "6:-/-",
                               "7:-/-",
                               "8:-/-",
                               "9:-/-",
                               "10:400.00/400.00",
                               "11:-/-",
                               "12:-/-",
                               "13:-/-",
                               "14:400.00/400.00",
                               "15:-/-",
                               "16:400.00/400.00"};
    EXPECT_EQ(may(), withCost);

    // The month-end vouchers move revenue and cost into the profit account: left out here.
    ASSERT_EQ(carry().vouchers.size(), 2);
    // Counting the month-end vouchers would cancel the 1000 and the 600 and empty these lines.
    EXPECT_EQ(may(), withCost);
    // A later month has no period amounts; the year keeps May's.
    const QStringList june = income(QDate(2024, 6, 1), QDate(2024, 6, 30));
    EXPECT_EQ(june.at(0), "1:-/1000.00");
    EXPECT_EQ(june.at(15), "16:-/400.00");
}

TEST_P(IncomeStatementTest, OperatorsHeadingsLineNumbersAndLevels) {
    sale("V1", QDate(2024, 5, 10), 1000);
    // A revenue account with more debits than credits is negative and lowers the totals.
    voucher("V2", QDate(2024, 5, 20), {{"5101", 1300, 0}, {"1001", 0, 1300}});
    QStringList rows = may();
    EXPECT_EQ(rows.at(0), "1:-300.00/-300.00");
    EXPECT_EQ(rows.at(4), "5:-300.00/-300.00");

    // A parent code takes its children's lines; a sub-account row only its own.
    voucher("V3", QDate(2024, 5, 21), {{"1001", 500, 0}, {"5101,510101", 0, 500}});
    exec("update GG_LRB set KMBM='510101' where ID=6");
    rows = may();
    EXPECT_EQ(rows.at(0), "1:200.00/200.00");
    EXPECT_EQ(rows.at(5), "6:500.00/500.00");
    EXPECT_EQ(rows.at(9), "10:700.00/700.00");

    // A heading (no account, "+") stays empty and changes no total; an account row with "="
    // is subtracted; a line number 0 shows empty.
    exec("update GG_LRB set KMBM=null,YSF='+',HC=0 where ID=6");
    exec("update GG_LRB set YSF='=' where ID=1");
    rows = may();
    EXPECT_EQ(rows.at(0), "1:-200.00/-200.00");
    EXPECT_EQ(rows.at(4), "5:200.00/200.00");
    EXPECT_EQ(rows.at(5), "-:-/-");
    EXPECT_EQ(rows.at(9), "10:200.00/200.00");
}

TEST_P(IncomeStatementTest, YearAddsTheOpeningAndCountsManualVouchersWithoutOrigin) {
    // Pre-live movements of the year on the row's side; the other side is left out.
    opening("QC1", {{"5101", "贷", 0, 0, 70, 250}, {"5502", "借", 0, 0, 90, 30}});
    sale("V1", QDate(2024, 3, 10), 100);
    // The empty last argument leaves the voucher without an origin; it must count like the others.
    voucher("V2", QDate(2024, 5, 10), {{"5502", 40, 0}, {"1001", 0, 40}}, true, QString());
    // Not audited, so its 999 must appear in neither column.
    voucher("V3", QDate(2024, 5, 11), {{"5502", 999, 0}, {"1001", 0, 999}}, false);
    const QStringList rows = may();
    EXPECT_EQ(rows.at(0), "1:-/350.00");
    EXPECT_EQ(rows.at(7), "8:40.00/130.00");
    EXPECT_EQ(rows.at(15), "16:-40.00/220.00");
}

TEST_P(IncomeStatementTest, SavedDefinitionShowsAtTheNextSummaryAndAFailedSaveWritesNothing) {
    sale("V1", QDate(2024, 5, 10), 1000);
    voucher("V2", QDate(2024, 5, 12), {{"5301", 0, 30}, {"1001", 30, 0}});
    // The list is indexed from 0, so rows[5] is the row with line number 6.
    QList<IncomeStatement::Row> rows = IncomeStatement::ReadDefinition(db());
    ASSERT_EQ(rows.size(), 16);
    rows[5].account = QStringLiteral("5301");
    rows[5].item = QStringLiteral("    加：营业外收入");
    rows[6].op = QStringLiteral("+");
    const QStringList before = rowsOf({"select * from GG_LRB order by ID"});
    // The third statement fails, when some rows may already be written; the table must still equal
    // the copy taken above.
    db().failAtStatement(3);
    EXPECT_THROW(IncomeStatement::SaveDefinition(db(), rows), DbError);
    db().failAtStatement(0);
    EXPECT_EQ(rowsOf({"select * from GG_LRB order by ID"}), before);

    IncomeStatement::SaveDefinition(db(), rows);
    const QList<IncomeStatement::Row> stored = IncomeStatement::ReadDefinition(db());
    EXPECT_EQ(stored[5].item, "    加：营业外收入");
    EXPECT_EQ(stored[6].op, "+");
    EXPECT_EQ(may().at(5), "6:30.00/30.00");
    EXPECT_EQ(may().at(9), "10:1030.00/1030.00");
}

} // namespace

STATEMENTS_ENGINES(IncomeStatementTest);
