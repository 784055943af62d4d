/*
 * Runs the document and ledger operations end to end on a seeded account set, gathers the plans of
 * the statements they issue, and fails if one of them reads a growing table in full. The paths run
 * inside record(), which adds to a single StatementPlans; fullReads() is asked once, at the end.
 * The order matters: the bills are saved and audited first, because voucher generation later books
 * those same bills and then undoes it. The counts checked at the end show that the paths did their
 * work and did not stop halfway.
 */
#include "tests/support/StatementPlans.h"
#include "frontdesk/TopUpBill.h"
#include "frontdesk/counter/CounterSale.h"
#include "inventory/CostDifferenceBill.h"
#include "inventory/OpeningStockBill.h"
#include "inventory/StockBill.h"
#include "ledger/books/MonthEndCarryForward.h"
#include "ledger/books/OpeningAccountBalances.h"
#include "ledger/generation/VoucherGeneration.h"
#include "tests/trade/SalesFixture.h"
#include "trade/document/PurchaseReceipt.h"

#include <memory>

namespace {

// Every statement of the save, audit and posting paths finds its rows of a growing table by an
// index, on both engines: a full read of such a table is named with its statement.
class StatementPlansTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // GTEST_SKIP and FAIL in the base SetUp return from that function alone, so control comes
        // back here even when no account set was made. Without this check stock() would go on to
        // use a connection that does not exist.
        if (IsSkipped() || HasFatalFailure())
            return;
        stock("01", "P1", 10, 500, 50);
        stock("01", "P2", 5, 150, 30);
        plans = std::make_unique<StatementPlans>(db());
    }
    void TearDown() override {
        // The recorder was built on db(), so it has to go before the base teardown releases what
        // the test ran on.
        plans.reset();
        SalesTest::TearDown();
    }

    void record(const std::function<void()>& path) { plans->record(path); }
    QStringList fullReads() { return plans->fullReads(); }

    std::unique_ptr<StatementPlans> plans;
};

TEST_P(StatementPlansTest, TheSaveAuditAndPostingPathsFindTheirRowsByAnIndex) {
    PointsRate = 10;
    TFormDM::GetServerDate();
    record([&] {
        PurchaseReceipt receipt(db());
        fill(receipt, TFormDM::NextBillNo("RKD"), "01", {{"P1", 10, 100}, {"P2", 2, 60}});
        // The two line amounts, 100 + 60, give the 160 settled here.
        receipt.SQL_ZB.setValue("WJS", 160);
        receipt.save();
        receipt.audit();
    });
    // Kept for the check at the end: a recorder that caught nothing would report no full reads
    // either, and the test would pass without having looked at a statement.
    const int receiptStatements = plans->size();
    record([&] {
        SalesBill bill(db());
        fillSale(bill, TFormDM::NextBillNo("XSD"), "H1", {{"P1", 2, 100}}, "09");
        bill.member = true;
        // The two payments, 40 + 60, cover the line amount of 100, which is also what XJS, EJS and
        // WJS are set to below.
        pay(bill, "02", 40);
        pay(bill, "04", 60, "A,B");
        bill.calcTotals();
        bill.SQL_ZB.setValue("XJS", 100);
        bill.SQL_ZB.setValue("EJS", 100);
        bill.SQL_ZB.setValue("WJS", 100);
        // An ASSERT inside the lambda leaves the lambda, not the test. The bill would then stay
        // unsaved while the later paths still run, and the count of audited XSD bills would fail
        // as well.
        ASSERT_EQ(bill.checkSettlement(), QString());
        bill.save();
        bill.audit();
    });
    // The counter sale below pays with number C, so its row must exist first. It is inserted
    // outside record() and is no part of the measured paths.
    exec("insert into DJQ_MX(PH,HM,ZT) values('B1','C',0)");
    record([&] {
        CounterSale sale(db());
        fillSale(sale, TFormDM::NextBillNo("XSD"), "H1", {{"P1", 1, 100}, {"P2", 1, 60}}, "09");
        sale.member = true;
        pay(sale, "02", 50);
        pay(sale, "04", 30, "C");
        sale.calcTotals();
        sale.SQL_ZB.setValue("SK", 160);
        sale.SQL_ZB.setValue("XJS", 160);
        sale.SQL_ZB.setValue("EJS", 160);
        sale.SQL_ZB.setValue("WJS", 0);
        ASSERT_EQ(sale.checks(false), BillRefusal());
        sale.save();
        sale.audit();
    });
    record([&] {
        TopUpBill topUp(db());
        topUp.startNew(TFormDM::NextBillNo("CZD"));
        topUp.SQL_ZB.setValue("DWBM", "H1");
        topUp.SQL_ZB.setValue("DWMC", QStringLiteral("李女士"));
        topUp.SQL_ZB.setValue("JE", 300);
        topUp.SQL_ZB.setValue("JSFSBM", "01");
        topUp.SQL_ZB.setValue("BMBM", "01");
        topUp.SQL_ZB.setValue("JBRBM", "000");
        Dataset method(&db());
        // This read belongs to the test, but it runs inside record(), so its plan is judged with
        // the rest.
        method.open("select * from BM_JSFS where BM='01'");
        topUp.mirrorSettlementMethod(method, 300);
        ASSERT_TRUE(topUp.checkHeader().passed());
        topUp.save();
        topUp.audit();
    });
    // The stock bills: an opening, a loss and an overflow, and the residual they leave cleared.
    const auto stockBill = [&](BusinessDocument& bill, const QString& no,
                               const QList<Line>& lines) {
        bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", "01");
        // The lambda serves several kinds of bill, so it asks for the field before it sets it.
        if (bill.SQL_ZB.hasField("JBRBM"))
            bill.SQL_ZB.setValue("JBRBM", "000");
        for (const Line& l : lines) {
            bill.SQL_MX.append();
            bill.SQL_MX.setValue("SPBM", l.product);
            bill.SQL_MX.setValue("SL", l.qty);
            bill.SQL_MX.setValue("JE", l.amount);
            bill.SQL_MX.post();
        }
        // Runs after the last line is posted and before the save, so that it sees the complete set
        // of lines.
        bill.normaliseLines();
        bill.save();
        bill.audit();
    };
    // P3 exists to leave a residual: 3 pieces come in for 10 and the same 3 go out for 9.99, which
    // leaves quantity 0 and value 0.01. The cost difference bill has to find that 0.01 and clear
    // it, and KCJE is compared with 0 at the end.
    product("P3", QStringLiteral("镜布"), 5);
    record([&] {
        OpeningStockBill opening(db());
        stockBill(opening, TFormDM::NextBillNo("QCKCD"), {{"P3", 3, 10}});
        StockBill loss(StockBill::Kind::Loss, db());
        stockBill(loss, TFormDM::NextBillNo("BSD"), {{"P3", 3, 9.99}});
        StockBill overflow(StockBill::Kind::Overflow, db());
        stockBill(overflow, TFormDM::NextBillNo("BYD"), {{"P1", 1, 40}});
        CostDifferenceBill residuals(db());
        // Unlike stockBill, this block sets no RQ, and the expected number of booked bills depends
        // on that. Setting a date here would change the count.
        residuals.startNew(TFormDM::NextBillNo("TZD"));
        residuals.SQL_ZB.setValue("BMBM", "01");
        residuals.SQL_ZB.setValue("JBRBM", "000");
        ASSERT_FALSE(residuals.generate("01").isEmpty());
        residuals.save();
        residuals.audit();
    });
    // The books: an opening-balance document saved and audited, a month carried forward and back.
    exec("insert into BM_KM(ID,BM,MC,FL,CC,FX,LX,QY_FLAG) values"
         "('3131','3131','本年利润','3',0,'贷','所有者权益','T'),"
         "('5502','5502','管理费用','5',0,'借','期间费用','T')");
    // DQYF and QYND match the period `march` below; change them together.
    exec("update GG_XTBL set QYBJ='T',QYND=2026,DQYF=3,QYYF=1");
    // A local copy goes to both calls, so a change made through that argument does not reach
    // TFormDM::options.
    LoginOptions options = TFormDM::options;
    record([&] {
        OpeningAccountBalances opening(db());
        opening.startNew(TFormDM::NextBillNo("QCKMD"), QStringLiteral("管理员"));
        opening.save();
        opening.audit(QStringLiteral("管理员"));
        const MonthEndCarryForward::Period march{2026, 3};
        // The result is dropped on purpose: what counts here is the plan of the statements behind
        // it.
        MonthEndCarryForward::UnauditedVouchers(db(), march);
        MonthEndCarryForward::CarryForward(
            db(), {march, "记", "结转3月份损益", "管理员", "000", "3131"}, options);
        // CarryForward is given the month being closed, Undo the month after it.
        MonthEndCarryForward::Undo(db(), march.next(), options);
    });
    // Voucher generation of the bills above and its undo, over the seeded role accounts.
    for (const char* path :
         {"1131", "2121", "2131", "1151", "2181", "2181,218101", "1243", "5101", "5101,510101",
          "5101,510102", "5401", "1911", "1911,191101", "2171", "2171,217101",
          "2171,217101,21710101", "2171,217101,21710102", "5503", "5503,550301"})
        exec("insert into BM_KM(ID,BM,MC,QC,FL,CC,QY_FLAG) values(?,?,'科目','科目',?,?,'T')",
             {path, QString(path).section(',', -1),
              strchr(path, ',') ? QString(path).section(',', 0, -2) : QString(path).left(1),
              int(QString(path).count(','))});
    int booked = 0;
    record([&] {
        // These six kinds cover seven of the bills above, since XSD stands for both the sale and
        // the counter sale. Two are not booked, for the reasons given at the count, which leaves
        // 5. The opening stock bill is not among the kinds.
        const QList<GenerationKind> kinds = {{"RKD", "采购入库单"}, {"XSD", "销售出库单"},
                                             {"CZD", "充值单"},     {"BSD", "报损单"},
                                             {"BYD", "报溢单"},     {"TZD", "库存成本差额调整单"}};
        VoucherGeneration g(
            db(), {ServerDate, "000", QStringLiteral("管理员"), VoucherGeneration::ResolveRoles()});
        const VoucherGeneration::Report report = g.run(kinds);
        booked = report.booked;
        // EXPECT, not ASSERT, so that undo() still runs and its statements are recorded even when
        // a bill failed.
        EXPECT_TRUE(report.failures.isEmpty()) << report.failures.join('\n').toStdString();
        g.undo(kinds, ServerDate);
    });
    // The counter sale's settlement rows fall short of its XJS, the cost residual has no date.
    EXPECT_EQ(booked, 5);
    EXPECT_NEAR(number("select KCJE from KC_KCDTB where BMBM='01' and SPBM='P3'"), 0, 1e-9);
    ASSERT_GT(receiptStatements, 5);
    EXPECT_EQ(scalar("select count(*) from XSD_ZB where SH='T'").toInt(), 2);
    EXPECT_EQ(scalar("select count(*) from CZD_ZB where SH='T'").toInt(), 1);
    const QStringList reads = fullReads();
    EXPECT_TRUE(reads.isEmpty()) << reads.join(QLatin1Char('\n')).toStdString();
}

TRADE_ENGINES(StatementPlansTest);

} // namespace
