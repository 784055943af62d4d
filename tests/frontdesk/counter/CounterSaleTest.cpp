/*
 * Takes a counter sale from filling and checking through hanging (save) to posting (audit), and
 * reads the effects on stock, partner, coupon and prescription rows back from the database. A bill
 * is filled, must pass checks(false), is saved and only then audited; audit() also works on a hung
 * bill that another object loads by number. snapshot() turns the tables involved into text, so
 * that "nothing changed" becomes a comparison of two lists. The header and line checks are also
 * tested alone, on bills that are never saved.
 */
#include "frontdesk/counter/CounterSale.h"
#include "tests/support/Concurrently.h"
#include "tests/trade/SalesFixture.h"

namespace {

using State = BusinessDocument::State;

// A prescription row of the spectacle-job flow the counter sells from.
class CounterSaleTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it must
        // be tested here before any SQL is run.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("create table if not exists YGD_ZB(ID varchar(16) primary key, ID_XSD varchar(16), "
             "XJZT varchar(20), JGZT varchar(20), QJZT varchar(20), QJRQ timestamp)");
        exec("insert into YGD_ZB(ID) values('Y1')");
        // Quantity, value and unit cost agree: 10 at 50 is 500, and 5 at 30 is 150. The tests
        // below count down from these quantities.
        stock("01", "P1", 10, 500, 50);
        stock("01", "P2", 5, 150, 30);
    }
    // A member sale of three lines paid by card, two coupons and cash, with open rest.
    void fillMemberSale(CounterSale& bill, const QString& no, double open) {
        // The total is 2 x 100 + 60 + 60 = 320. P2 stands on two lines, so posting has to take the
        // same stock row down twice.
        fillSale(bill, no, "H1", {{"P1", 2, 100}, {"P2", 1, 60}, {"P2", 1, 60}}, "09");
        bill.member = true;
        // Each line gets the unit cost of its stock row: 50 for P1 in row 0, 30 for the two P2
        // lines.
        for (int r = 0; r < 3; ++r)
            bill.SQL_MX.setValueAt(r, bill.SQL_MX.fieldIndex("CBJJ"), r ? 30 : 50);
        pay(bill, "02", 50);
        pay(bill, "04", 60, "A,B");
        bill.calcTotals();
        // These amounts are set by hand after calcTotals(), so they are what the bill carries into
        // the checks. With open = 0, paid is the full 320.
        const double paid = 320 - open;
        bill.SQL_ZB.setValue("SK", paid);
        bill.SQL_ZB.setValue("XJS", paid);
        bill.SQL_ZB.setValue("EJS", paid);
        bill.SQL_ZB.setValue("WJS", open);
    }
    // Each query has an order by, so two snapshots of the same data compare equal whatever order
    // the engine would return the rows in.
    QStringList snapshot() {
        return rowsOf({"select ID,SH,YJS,WJS,BCJF,CZJE from XSD_ZB order by ID",
                       "select ID,XH,SPBM,SL from XSD_MX order by ID,XH",
                       "select BMBM,SPBM,KCSL,KCJE,CBJJ from KC_KCDTB order by BMBM,SPBM",
                       "select BM,YINSYE,LJXF,LJJF,SYJF,CARD_YE from BM_WLDW order by BM",
                       "select HM,ZT,ID from DJQ_MX order by HM",
                       "select ID,ID_XSD,XJZT,JGZT,QJZT from YGD_ZB order by ID"});
    }
};

// Every statement of the hang (save) and then of the posting fails in turn: each failure leaves
// the database exactly as before that step; at the end the sale is booked exactly once, under
// one number, and posting it again is refused without touching anything.
TEST_P(CounterSaleTest, HangAndPostAreEachAllOrNothingAndASaleIsBookedOnce) {
    PointsRate = 10;
    CounterSale bill(db());
    // With a prescription attached, posting also updates the job row, which puts that update under
    // the all-or-nothing test.
    bill.prescriptionId = "Y1";
    bill.flowProcessingDone = true;
    bill.flowCustomerPickup = true;
    fillMemberSale(bill, "S1", 0);
    ASSERT_EQ(bill.checks(false), BillRefusal());
    for (int step = 0; step < 2; ++step) {
        SCOPED_TRACE(step ? "post" : "hang");
        // The same bill object is used for each attempt, so it must stay usable after a failed
        // save() or audit(). The lower bound on k keeps the test from passing when hardly any
        // statement was made to fail.
        const int k = failEachStatement(
            db(),
            [&] {
                if (step == 0)
                    bill.save();
                else
                    bill.audit();
            },
            [&] { return snapshot(); });
        ASSERT_FALSE(HasFailure());
        EXPECT_GT(k, 3);
        EXPECT_EQ(bill.state(), step ? State::Audited : State::Saved);
    }
    EXPECT_EQ(scalar("select count(*) from XSD_ZB").toInt(), 1);
    // Compared with billNo() and not with "S1", because save() may store a bill under another
    // number than the one proposed.
    EXPECT_EQ(scalar("select ID_XSD from YGD_ZB").toString(), bill.billNo());
    // P1 goes from 10 to 8, and P2 from 5 to 3 through its two lines of 1. The card balance is
    // down by the 50 paid with it.
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 8, 1e-9);
    EXPECT_NEAR(stockRow("01", "P2").KCSL, 3, 1e-9);
    EXPECT_NEAR(partner("CARD_YE", "H1"), 450, 1e-9);
    EXPECT_EQ(couponState("A"), 1);
    EXPECT_EQ(couponState("B"), 1);
    // Coupon AB was not handed in: the list "A,B" has to be matched by whole numbers, not by parts
    // of them.
    EXPECT_EQ(couponState("AB"), 0);
    EXPECT_EQ(scalar("select ID from DJQ_MX where HM='B'").toString(), bill.billNo());

    const QStringList booked = snapshot();
    // A fresh object has to load the posted bill, which shows that the refusal comes from audit()
    // and not from a failed load.
    CounterSale again(db());
    ASSERT_TRUE(again.load(bill.billNo()));
    EXPECT_THROW(again.audit(), DbError);
    EXPECT_EQ(snapshot(), booked);
}

// Two tills posting the same hung sale at once: one books it, the other is refused.
TEST_P(CounterSaleTest, TwoTillsPostingOneHungSaleBookItOnce) {
    {
        CounterSale bill(db());
        fillMemberSale(bill, "S1", 0);
        ASSERT_EQ(bill.checks(false), BillRefusal());
        bill.save();
    }
    const ConnectionParams params = set->params();
    const QStringList errors = runConcurrently(2, [&](int) {
        // Each till opens its own connection, so the two postings meet in the database as separate
        // sessions.
        Connection conn;
        conn.open(params);
        CounterSale bill(conn);
        // A bill that is not found counts as an error too; if both tills failed this way there
        // would be two errors and the test would fail.
        if (!bill.load("S1"))
            throw DbError("bill not found");
        bill.audit();
    });
    // No error would mean that both tills booked the sale, two that neither did. A double booking
    // would also show as stock 6 and card balance 400.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 8, 1e-9);
    EXPECT_NEAR(partner("CARD_YE", "H1"), 450, 1e-9);
}

// Two tills propose the same number for their new sales: they are stored under two numbers.
TEST_P(CounterSaleTest, ANumberIsNeverUsedTwice) {
    TFormDM::GetServerDate(); // the checks date the bill by the server, numbers too
    const QString no = TFormDM::NextBillNo("XSD");
    CounterSale first(db()), second(db());
    // Both bills pass the checks before either is saved, so the clash can only come up in the
    // second save(). billNo() has to be read again after it.
    for (CounterSale* bill : {&first, &second}) {
        fillSale(*bill, no, "K1", {{"P1", 1, 100}});
        ASSERT_EQ(bill->checks(false), BillRefusal());
    }
    first.save();
    second.save();
    EXPECT_EQ(first.billNo(), no);
    EXPECT_NE(second.billNo(), no);
    EXPECT_EQ(scalar("select count(distinct ID) from XSD_ZB").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from XSD_MX where ID=?", {second.billNo()}).toInt(), 1);
}

TEST_P(CounterSaleTest, ArrearsAreRefusedWithoutTheRightAndTheBillStaysHung) {
    CounterSale bill(db());
    fillSale(bill, "S1", "K1", {{"P1", 1, 100}});
    // 60 received of 100 leaves 40 open; receivedChanged() has to follow a change of SK to bring
    // WJS up to date.
    bill.SQL_ZB.setValue("SK", 60);
    bill.receivedChanged();
    ASSERT_EQ(bill.checks(false), BillRefusal());
    bill.save();
    EXPECT_EQ(bill.arrears(false), CounterSale::Arrears::Refused);
    EXPECT_EQ(bill.arrears(true), CounterSale::Arrears::Ask);
    CounterSale stored(db());
    ASSERT_TRUE(stored.load("S1"));
    EXPECT_EQ(stored.state(), State::Saved);
    EXPECT_NEAR(stored.SQL_ZB.asFloat("WJS"), 40, 1e-9);
    // With the full 100 received nothing is open, so the missing right no longer matters.
    stored.SQL_ZB.setValue("SK", 100);
    stored.receivedChanged();
    EXPECT_EQ(stored.arrears(false), CounterSale::Arrears::None);
}

// Job states by the flow flags; the pick-up only on a sale paid in full.
TEST_P(CounterSaleTest, PostingSetsTheJobStatesOfItsPrescription) {
    // An empty string means the state stays unset. In the second row done wins over start; in the
    // third, 20 of 100 is still open, so the pick-up flag has no effect.
    const struct {
        bool start, done, pickup;
        double open;
        const char *jgzt, *qjzt;
    } cases[] = {{true, false, false, 0, "加工中", ""},
                 {true, true, true, 0, "已完工", "已取镜"},
                 {false, false, true, 20, "", ""},
                 {false, false, false, 0, "", ""}};
    int n = 0;
    for (const auto& c : cases) {
        const QString no = QStringLiteral("S%1").arg(++n);
        // The cases share the one prescription row, so it is reset each time, while each bill
        // takes a new number because the earlier ones stay stored.
        exec("update YGD_ZB set ID_XSD=null,XJZT=null,JGZT=null,QJZT=null,QJRQ=null");
        CounterSale bill(db());
        bill.prescriptionId = "Y1";
        bill.flowStartProcessing = c.start;
        bill.flowProcessingDone = c.done;
        bill.flowCustomerPickup = c.pickup;
        fillSale(bill, no, "K1", {{"P1", 1, 100}});
        bill.SQL_ZB.setValue("SK", 100 - c.open);
        bill.receivedChanged();
        ASSERT_EQ(bill.checks(false), BillRefusal());
        bill.save();
        EXPECT_EQ(scalar("select XJZT from YGD_ZB").toString(), QString()) << "hung " << n;
        bill.audit();
        Dataset job(&db());
        job.open("select * from YGD_ZB where ID='Y1'");
        EXPECT_EQ(job.asString("ID_XSD"), no);
        EXPECT_EQ(job.asString("XJZT"), QStringLiteral("已选镜"));
        EXPECT_EQ(job.asString("JGZT"), QString::fromUtf8(c.jgzt)) << n;
        EXPECT_EQ(job.asString("QJZT"), QString::fromUtf8(c.qjzt)) << n;
        // The pick-up date must be filled exactly when a pick-up state is expected; !*c.qjzt is
        // true for the empty string.
        EXPECT_EQ(job.asString("QJRQ").isEmpty(), !*c.qjzt) << n;
    }
}

TEST_P(CounterSaleTest, HeaderCheckDatesTheRechecksAndNamesTheFirstMissingField) {
    CounterSale bill(db());
    fillSale(bill, "S1", "K1", {{"P1", 1, 100}});
    // Given out of order on purpose: FCZQ comes out sorted, and FCQZ is dated by the shortest
    // period, 30 days.
    bill.recheckPeriods = {90, 30};
    bill.SQL_ZB.setValue("HFZQ", 7);
    bill.SQL_ZB.setValue("SKQX", 10);
    EXPECT_EQ(bill.checkHeader(), QString());
    auto date = [&](const char* f) { return bill.SQL_ZB.value(f).toDate(); };
    EXPECT_EQ(bill.SQL_ZB.asString("FCZQ"), "30,90,");
    EXPECT_EQ(bill.SQL_ZB.asInteger("FCCS"), 1);
    EXPECT_EQ(date("FCQZ"), ServerDate.addDays(30));
    EXPECT_EQ(date("HFQZ"), ServerDate.addDays(7));
    EXPECT_EQ(date("SKQZ"), ServerDate.addDays(10));
    // Without periods the values from the first call must be cleared again, even though this call
    // reports a missing field.
    bill.recheckPeriods.clear();
    bill.SQL_ZB.setValue("HFZQ", 0);
    bill.SQL_ZB.setValue("JBRBM", QString());
    EXPECT_EQ(bill.checkHeader(), QStringLiteral("营业员"));
    EXPECT_EQ(bill.SQL_ZB.asInteger("FCCS"), 0);
    EXPECT_TRUE(bill.SQL_ZB.isNull("FCQZ"));
    EXPECT_TRUE(bill.SQL_ZB.isNull("HFQZ"));
    // JBRBM is still empty here, so the answer shows the order of the checks: BMBM before JBRBM,
    // and in checks() DWBM before both.
    bill.SQL_ZB.setValue("BMBM", QString());
    EXPECT_EQ(bill.checkHeader(), QStringLiteral("部门"));
    bill.SQL_ZB.setValue("DWBM", QString());
    EXPECT_EQ(bill.checks(false), BillRefusal::emptyField(QStringLiteral("客户")));

    // Parts that are not numbers, including the empty one after the last comma, are skipped; an
    // unknown lens text gives 0.
    EXPECT_EQ(CounterSale::periodsOf("7,30,abc,"), (QList<int>{7, 30}));
    EXPECT_EQ(CounterSale::lensPeriod(QStringLiteral("月抛")), 30);
    EXPECT_EQ(CounterSale::lensPeriod(QStringLiteral("抛")), 0);
}

TEST_P(CounterSaleTest, LineCheckDropsEmptyLinesAndRefusesAMissingQuantity) {
    CounterSale bill(db());
    fillSale(bill, "S1", "K1", {{"P1", 1, 100}});
    bill.SQL_MX.append();
    bill.SQL_MX.post();
    EXPECT_EQ(bill.checkLines(), QString());
    EXPECT_EQ(bill.SQL_MX.recordCount(), 1);
    EXPECT_TRUE(bill.SQL_ZB.asString("ZY").contains(QStringLiteral("P1")));
    bill.SQL_MX.append();
    bill.SQL_MX.setValue("SPBM", "P2");
    bill.SQL_MX.setValue("ZP", "F");
    bill.SQL_MX.post();
    EXPECT_EQ(bill.checkLines(), QStringLiteral("当前行的[数量]还没有填写呢！"));
    // The check leaves the cursor on the offending line, and the setValue() below relies on that.
    // With ZP at "T" the same line passes without a quantity.
    EXPECT_EQ(bill.SQL_MX.recNo(), 2);
    bill.SQL_MX.setValue("ZP", "T");
    bill.SQL_MX.post();
    EXPECT_EQ(bill.checkLines(), QString());
    while (!bill.SQL_MX.isEmpty())
        bill.SQL_MX.remove();
    EXPECT_EQ(bill.checkLines(), QStringLiteral("还没有填写商品明细呢！"));
}

TRADE_ENGINES(CounterSaleTest);

} // namespace
