/*
 * Books the whole of 2024 with a month-end run after each month, then checks the statements
 * against each other and against the ledger. bookYear() has to come first, since the test only
 * reads afterwards. The balance sheet is compared side with side at three dates. The income
 * statement is compared with the profit that movedIntoProfit() sums straight from the
 * carry-forward vouchers, so the two figures come by different routes.
 */
#include "tests/ledger/statements/StatementsFixture.h"

namespace {

// A balanced year: the opening document balances, generated and manual vouchers in every month,
// the month-end carried forward for each; every account with a balance is listed on a row and
// the cost class has no movements.
class StatementsCrossCheckTest : public StatementsTest {
protected:
    void bookYear() {
        setPeriod(2024, 1, 1);
        // Debits 3000+2000+1500+100 and credits 200+1400+5000 both come to 6600; a difference here
        // would show up in the sheets.
        opening("QC1", {{"1001", "借", 3000, 0},
                        {"1002", "借", 2000, 0},
                        {"1131", "借", 1500, 200},
                        {"2121", "贷", 100, 1400},
                        {"3101", "贷", 0, 5000}});
        for (int m = 1; m <= 12; ++m) {
            const QString id = QStringLiteral("V%1-").arg(m);
            const double sale = 1000 + 37.25 * m;
            voucher(id + "1", QDate(2024, m, 3), {{"1131", sale, 0}, {"5101,510101", 0, sale}},
                    true, QStringLiteral("XS"));
            voucher(id + "2", QDate(2024, m, 4), {{"5401", sale * 0.6, 0}, {"1243", 0, sale * 0.6}},
                    true, QStringLiteral("XS"));
            voucher(id + "3", QDate(2024, m, 10), {{"1243", 700, 0}, {"2121", 0, 700}}, true,
                    QStringLiteral("CG"));
            voucher(id + "4", QDate(2024, m, 12), {{"1002", 900, 0}, {"1131", 0, 900}}, true,
                    QStringLiteral("SK"));
            voucher(id + "5", QDate(2024, m, 15), {{"5502", 120.5, 0}, {"1001", 0, 120.5}});
            if (m % 3 == 0)
                voucher(id + "6", QDate(2024, m, 20),
                        {{"5301", 200, 0}, {"5301", 0, 260}, {"1001", 60, 0}});
            if (m == 12)
                voucher(id + "7", QDate(2024, m, 28), {{"5701", 300, 0}, {"2171", 0, 300}});
            // The month's vouchers must be in before this call. The period is set only once, so
            // the loop relies on each run moving it on.
            ASSERT_FALSE(carry().vouchers.isEmpty()) << m;
        }
    }
    double movedIntoProfit() {
        // Credit minus debit, so a profit is positive: sales 14905.50 less 8943.30, 1446.00 and
        // 300.00, plus 240.00 net on 5301, gives 4456.20.
        return db()
            .scalar("select sum(coalesce(M.DFJE,0))-sum(coalesce(M.JFJE,0)) from JZPZ_ZB Z,"
                    "JZPZ_MX M where Z.ID=M.ID and Z.DJLX='JZ' and Z.SH='T' and M.KM1BM='3131'")
            .toDouble();
    }
};

TEST_P(StatementsCrossCheckTest, AssetsEqualLiabilitiesAndEquityAndNetProfitIsWhatWasCarried) {
    bookYear();
    // An ASSERT inside bookYear() leaves only that method, so the test has to stop itself.
    if (HasFatalFailure())
        return;
    for (const QDate& date : {QDate(2024, 3, 31), QDate(2024, 8, 31), QDate(2024, 12, 31)}) {
        SCOPED_TRACE(date.toString(Qt::ISODate).toStdString());
        const QList<BalanceSheet::Row> rows = BalanceSheet::Compute(db(), date);
        const BalanceSheet::Row& total = rows.last();
        ASSERT_EQ(total.side[0].line.toInt(), 50);
        ASSERT_EQ(total.side[1].line.toInt(), 100);
        // cell() turns null into "-", so two empty totals would pass as equal without this check.
        EXPECT_FALSE(total.side[0].ye.isNull());
        EXPECT_EQ(cell(total.side[0].ye), cell(total.side[1].ye));
    }
    const double profit = movedIntoProfit();
    EXPECT_NE(profit, 0);
    const QList<IncomeStatement::Row> income =
        IncomeStatement::Compute(db(), QDate(2024, 1, 1), QDate(2024, 12, 31));
    EXPECT_EQ(cell(income.last().year), QString::number(profit, 'f', 2));
    EXPECT_EQ(cell(income.last().period), QString::number(profit, 'f', 2));
    // The month-end vouchers left out, the December rows hold December's movements only.
    const QList<IncomeStatement::Row> december =
        IncomeStatement::Compute(db(), QDate(2024, 12, 1), QDate(2024, 12, 31));
    // 1000 + 37.25 * 12 = 1447.
    EXPECT_EQ(cell(december[0].period), "1447.00");
    EXPECT_EQ(cell(december[14].period), "300.00");
}

} // namespace

STATEMENTS_ENGINES(StatementsCrossCheckTest);
