/*
 * Drives the return bills directly, without a form: SalesReturn stands for the back office and
 * CounterReturn for the counter. One helper fills and saves a small return, and the tests audit it
 * or read the header back. They show where the two differ in letting stock go below zero, and how
 * a new counter return gets its department, salesperson and due date.
 */
#include "frontdesk/counter/CounterReturn.h"
#include "tests/trade/SalesFixture.h"

namespace {

class CounterReturnTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        UserDept = QStringLiteral("01");
        UserCode = QStringLiteral("000");
        DefaultSettlementMethod = QStringLiteral("01");
    }
    // A saved return of K1 with one line of P1 at cost 40.
    void saveReturn(SalesReturn& bill, double qty) {
        bill.load("T1");
        bill.startNew("T1");
        Dataset& h = bill.SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("BMBM", "01");
        h.setValue("DWBM", "K1");
        h.setValue("JBRBM", "000");
        bill.storeCode = "01";
        bill.SQL_MX.append();
        for (const auto& [f, v] : {std::pair<const char*, QVariant>{"SPBM", "P1"},
                                   {"SPMC", "P1"},
                                   {"SL", qty},
                                   {"DJ", 100},
                                   {"JE", qty * 100},
                                   {"HJ", qty * 100},
                                   {"CBJJ", 40},
                                   {"ZP", "F"},
                                   {"JF", "F"}})
            bill.SQL_MX.setValue(QLatin1String(f), v);
        bill.SQL_MX.post();
        // The settlement lines and totals are worked out from the goods lines, so these calls come
        // after the line is posted and before the save.
        bill.normaliseLines();
        bill.rebuildSettlementLines(methodRows, "01");
        bill.calcTotals();
        bill.save();
    }
};

// A line with a negative quantity takes goods out: the back office refuses to go below zero,
// the counter does not.
TEST_P(CounterReturnTest, OnlyTheCounterLetsStockComingBackGoBelowZero) {
    {
        SalesReturn office(db());
        saveReturn(office, -1);
        EXPECT_THROW(office.audit(), DbError);
        EXPECT_FALSE(stockRow("01", "P1").exists);
        // Both bills use the number T1, so the refused one is removed before the counter saves its
        // own.
        office.remove();
    }
    CounterReturn counter(db());
    saveReturn(counter, -1);
    counter.audit();
    EXPECT_NEAR(stockRow("01", "P1").KCSL, -1, 1e-9);
    // One piece out at cost 40 from a store without a stock row: quantity -1, amount -1 × 40 =
    // -40.
    EXPECT_NEAR(stockRow("01", "P1").KCJE, -40, 1e-9);
}

TEST_P(CounterReturnTest, NewBillTakesTheClerksDepartmentAndTheAuditDatesIt) {
    CounterReturn bill(db());
    bill.chosenDept = "0101";
    bill.salespersonChosen = true;
    bill.load("T2");
    bill.startNew("T2");
    EXPECT_EQ(bill.SQL_ZB.asString("BMBM"), "0101");
    // The store is not the chosen department itself: 0101 gives store 01.
    EXPECT_EQ(bill.storeCode, "01");
    EXPECT_EQ(bill.SQL_ZB.asString("LX"), QStringLiteral("零售"));
    EXPECT_TRUE(bill.SQL_ZB.asString("JBRBM").isEmpty());
    // The customer is reported before the salesperson, although both are still empty here.
    EXPECT_EQ(bill.checkHeader(), QStringLiteral("客户"));
    bill.SQL_ZB.setValue("DWBM", "K1");
    bill.customerEntered();
    EXPECT_EQ(bill.SQL_ZB.asInteger("FKQX"), 1);
    EXPECT_EQ(bill.checkHeader(), QStringLiteral("营业员"));
    bill.SQL_ZB.setValue("JBRBM", "000");
    EXPECT_EQ(bill.checkHeader(), QString());
    const QDate rq = QDate::fromString(bill.SQL_ZB.asString("RQ").left(10), Qt::ISODate);
    // A credit term of one day puts the due date one day after the bill date.
    EXPECT_EQ(QDate::fromString(bill.SQL_ZB.asString("FKQZ").left(10), Qt::ISODate), rq.addDays(1));

    CounterReturn preset(db());
    preset.load("T3");
    preset.startNew("T3");
    EXPECT_EQ(preset.SQL_ZB.asString("BMBM"), "01");
    EXPECT_EQ(preset.SQL_ZB.asString("JBRBM"), "000");
}

TRADE_ENGINES(CounterReturnTest);

} // namespace
