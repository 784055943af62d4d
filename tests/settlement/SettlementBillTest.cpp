#include "tests/settlement/SettlementFixture.h"
#include "tests/support/Concurrently.h"

#include <QThread>

namespace {

using OpenItems::SettlementSide;

class SettlementBillTest : public SettlementTest {
protected:
    void SetUp() override {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        receipt = SettlementBill::receipt(db());
        payment = SettlementBill::payment(db());
    }
    void TearDown() override {
        receipt.reset();
        payment.reset();
        SettlementTest::TearDown();
    }
    QList<double> allotted(const SettlementBill& bill) {
        QList<double> out;
        for (int r = 0; r < bill.SQL_MX.recordCount(); ++r)
            out << bill.SQL_MX.valueAt(r, "XJS").toDouble();
        return out;
    }
    // The step refuses with text and changes nothing a settlement touches.
    void expectRefused(const std::function<void()>& step, const QString& text) {
        const QStringList before = settlementTables();
        try {
            step();
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), text);
        }
        EXPECT_EQ(settlementTables(), before);
    }
    // The audit of bill refuses naming the line the window makes current.
    static void expectLine(SettlementBill& bill, int line) {
        try {
            bill.audit();
            ADD_FAILURE() << "not refused";
        } catch (const LineRefusal& e) {
            EXPECT_EQ(e.line(), line);
        }
    }
    // A workstation of its own auditing the stored receipt no; prepare sees its connection
    // first.
    static void auditOwnConnection(const ConnectionParams& params, const QString& no,
                                   const std::function<void(Connection&)>& prepare = {}) {
        Connection conn;
        conn.open(params);
        if (prepare)
            prepare(conn);
        SettlementBill bill(SettlementSide::receipt(), conn);
        if (!bill.load(no))
            throw DbError("bill not found");
        bill.audit();
    }
    std::unique_ptr<SettlementBill> receipt, payment;
};

// One amount rule for every settlement line: 0, or the open amount's sign and not larger.
TEST(SettlementAmountRule, ZeroOrTheOpenAmountsSignAndNotLarger) {
    const struct {
        double amount, open;
        bool fits;
    } cases[] = {{-50, -100, true}, {-100, -100, true}, {-150, -100, false}, {10, -100, false},
                 {0, -100, true},   {30, 30, true},     {30.01, 30, false},  {-1, 30, false},
                 {0, 0, true},      {5, 0, false},      {30.004, 30, true}};
    for (const auto& c : cases)
        EXPECT_EQ(OpenItems::amountFits(c.amount, c.open), c.fits) << c.amount << " " << c.open;
}

// The automatic allocation walks the lines in order: 100 over 30, 50, 40 gives 30, 50, 20; 200
// over 30 and 50 takes both and lowers the amount to 80; an amount of 0 takes every open amount.
TEST_P(SettlementBillTest, AutomaticAllocationFillsTheLinesInOrder) {
    source("XSD", "S1", "K1", 30, "01", QDate(2026, 3, 1));
    source("XSD", "S2", "K1", 50, "01", QDate(2026, 3, 2));
    source("XSD", "S3", "K1", 40, "01", QDate(2026, 3, 3));
    start(*receipt, "R1", "K1");
    ASSERT_EQ(receipt->SQL_MX.recordCount(), 3);
    receipt->SQL_ZB.setValue("ZJE", 100);
    receipt->allocate();
    EXPECT_EQ(allotted(*receipt), (QList<double>{30, 50, 20}));
    EXPECT_DOUBLE_EQ(receipt->SQL_ZB.asFloat("ZJE"), 100);
    EXPECT_TRUE(receipt->SQL_ZB.isNull("TJE"));
    EXPECT_DOUBLE_EQ(receipt->SQL_JS.asFloat("JSJE"), 100);

    exec("update XSD_ZB set WJS=0 where ID='S3'");
    start(*receipt, "R2", "K1");
    ASSERT_EQ(receipt->SQL_MX.recordCount(), 2);
    receipt->SQL_ZB.setValue("ZJE", 200);
    receipt->allocate();
    EXPECT_EQ(allotted(*receipt), (QList<double>{30, 50}));
    EXPECT_DOUBLE_EQ(receipt->SQL_ZB.asFloat("ZJE"), 80);

    receipt->SQL_ZB.setValue("ZJE", 0);
    for (int r = 0; r < 2; ++r)
        receipt->SQL_MX.setValueAt(r, receipt->SQL_MX.fieldIndex("XJS"), QVariant());
    receipt->allocate();
    EXPECT_EQ(allotted(*receipt), (QList<double>{30, 50}));
    EXPECT_DOUBLE_EQ(receipt->SQL_ZB.asFloat("ZJE"), 80);
}

// With the reduction right the amount and the reduction make up the allocated total whichever
// is typed; a change of the allocation drops the reduction. The save checks the amount against
// the total in cents, and without a reduction a short amount is refused.
TEST_P(SettlementBillTest, AmountAndReductionMakeUpTheAllocatedTotal) {
    source("XSD", "S1", "K1", 100);
    start(*receipt, "R1", "K1");
    receipt->reductionAllowed = true;
    allot(*receipt, "S1", 100);
    receipt->SQL_ZB.setValue("TJE", 10);
    receipt->reductionChanged();
    EXPECT_DOUBLE_EQ(receipt->SQL_ZB.asFloat("ZJE"), 90);
    receipt->SQL_ZB.setValue("ZJE", 95);
    receipt->amountChanged();
    EXPECT_DOUBLE_EQ(receipt->SQL_ZB.asFloat("TJE"), 5);
    EXPECT_DOUBLE_EQ(receipt->SQL_JS.asFloat("JSJE"), 95);
    EXPECT_FALSE(receipt->checkAmounts());
    allot(*receipt, "S1", 60);
    EXPECT_TRUE(receipt->SQL_ZB.isNull("TJE"));
    EXPECT_DOUBLE_EQ(receipt->SQL_ZB.asFloat("ZJE"), 60);

    allot(*receipt, "S1", 100);
    const QString above = QStringLiteral("[实收金额]不能大于[收款合计]！");
    const QString below = QStringLiteral("[实收金额]+[调减]不能小于[收款合计]！");
    const struct {
        double amount, reduction;
        QString refusal;
    } cases[] = {{100.005, 0, {}},
                 {100.01, 0, {}},
                 {100.02, 0, above},
                 {99.99, 0, {}},
                 {80, 0, below},
                 {80, 20, {}},
                 {0, 0, QStringLiteral("还没有填写[实收金额]或[调减]呢！")}};
    receipt->reductionAllowed = false;
    for (const auto& c : cases) {
        receipt->SQL_ZB.setValue("ZJE", c.amount);
        receipt->SQL_ZB.setValue("TJE", c.reduction);
        EXPECT_EQ(receipt->checkAmounts().message, c.refusal) << c.amount;
    }
    payment->startNew("P1");
    EXPECT_EQ(payment->checkAmounts().message, QStringLiteral("还没有填写[实付金额]或[调减]呢！"));
    payment->setAdvance(true);
    EXPECT_EQ(payment->checkAmounts().message, QStringLiteral("还没有填写[实付金额]呢！"));
}

// The listing: the side's kinds in order, each by date and number, of the receipt's department
// unless on behalf; negative open items too; from the start date when an audited opening bill
// of the year exists, opening items found without their department.
TEST_P(SettlementBillTest, OpenItemsListInKindOrderFromTheStartDate) {
    source("XSD", "S2", "K1", 20, "01", QDate(2026, 2, 1));
    source("XSD", "S1", "K1", 10, "01", QDate(2026, 2, 1));
    source("XSD", "S0", "K1", 15, "01", QDate(2025, 6, 1));
    source("DHD", "D1", "K1", 5);
    source("THD", "T1", "K1", -8);
    source("FKD", "F1", "K1", 7, "01", QDate(2026, 3, 1), true);
    source("FKD", "F2", "K1", 9); // not an advance: not listed
    source("SRD", "I1", "K1", 6);
    source("XSD", "S9", "K1", 4, "02");
    source("XSD", "SX", "G1", 4);
    openingBill("Q1", QDate(2025, 1, 1),
                {{"K1", "应收账款", 300, 0, 300}, {"K1", "预付账款", 40, 0, 40, "02"}});
    start(*receipt, "R1", "K1");
    QStringList listed;
    for (int r = 0; r < receipt->SQL_MX.recordCount(); ++r)
        listed << receipt->SQL_MX.valueAt(r, "DJLX").toString() + ":" +
                      receipt->SQL_MX.valueAt(r, "DJID").toString() + ":" +
                      QString::number(receipt->SQL_MX.valueAt(r, "XH").toInt());
    EXPECT_EQ(listed, (QStringList{"DHD:D1:1", "XSD:S0:2", "XSD:S1:3", "XSD:S2:4", "THD:T1:5",
                                   "FKD:F1:6", "SRD:I1:7", "QCWLD-YS:Q1:8"}));
    ASSERT_TRUE(receipt->SQL_MX.locate("DJID", "Q1"));
    EXPECT_EQ(receipt->SQL_MX.asString("ZY"), QStringLiteral("期初往来余额-应收账款"));
    ASSERT_TRUE(receipt->SQL_MX.locate("DJID", "F1"));
    EXPECT_DOUBLE_EQ(receipt->SQL_MX.asFloat("YJS"), 7);

    start(*receipt, "R2", "K1", false, "01", true);
    EXPECT_EQ(receipt->SQL_MX.recordCount(), 10); // S9 and the prepaid item of 02 as well
    ASSERT_TRUE(receipt->SQL_MX.locate("DJLX", "QCWLD-YF"));

    // An audited opening bill of the year starts the list on 1 January.
    openingBill("Q2", QDate(2026, 1, 1), {{"G1", "应付账款", 1, 0, 1}});
    EXPECT_EQ(OpenItems::startDate(db(), ServerDate), QDate(2026, 1, 1));
    EXPECT_EQ(OpenItems::startDate(db(), QDate(2025, 5, 5)), QDate(2025, 1, 1));
    EXPECT_EQ(OpenItems::startDate(db(), QDate(2024, 5, 5)), QDate(1899, 1, 1));
    start(*receipt, "R3", "K1");
    EXPECT_FALSE(receipt->SQL_MX.locate("DJID", "S0"));
    EXPECT_FALSE(receipt->SQL_MX.locate("DJID", "Q1"));
    EXPECT_TRUE(receipt->SQL_MX.locate("DJID", "S1"));
    exec("update QCWLD_ZB set SH='F' where ID='Q2'");
    EXPECT_EQ(OpenItems::startDate(db(), ServerDate), QDate(1899, 1, 1));

    start(*receipt, "R4", "K1", true);
    EXPECT_TRUE(receipt->SQL_MX.isEmpty());
}

// A receipt of one due line of 30 and one advance line of 20 lowers YINSYE by 30 and YUFYE by
// 20 and settles both sources; un-audit restores them; a negative advance part raises YUFYE.
TEST_P(SettlementBillTest, DueAndAdvanceLinesMoveTheirBalancesBothWays) {
    source("XSD", "S1", "K1", 30);
    source("DHD", "D1", "K1", 20);
    source("DHD", "D2", "K1", -15);
    openingBill("Q1", QDate(2025, 1, 1), {{"K1", "应收账款", 300, 0, 300, "02"}});
    start(*receipt, "R1", "K1", false, "01", true);
    allot(*receipt, "S1", 30);
    allot(*receipt, "D1", 20);
    allot(*receipt, "Q1", 100);
    saveSilently(*receipt);
    EXPECT_EQ(scalar("select count(*) from SKD_MX where ID='R1'").toInt(), 3);
    EXPECT_DOUBLE_EQ(number("select YSE from SKD_ZB where ID='R1'"), 130);
    EXPECT_DOUBLE_EQ(number("select YFE from SKD_ZB where ID='R1'"), 20);
    EXPECT_EQ(scalar("select ZY from SKD_ZB where ID='R1'").toString(),
              QStringLiteral("收款[收款：K1]"));
    receipt->audit();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), -130);
    EXPECT_DOUBLE_EQ(partner("YUFYE", "K1"), -20);
    EXPECT_DOUBLE_EQ(partner("WLYE", "K1"), -150);
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 0);
    EXPECT_DOUBLE_EQ(settled("XSD", "S1"), 30);
    EXPECT_DOUBLE_EQ(open("DHD", "D1"), 0);
    EXPECT_DOUBLE_EQ(number("select WJS from QCWLD_MX where ID='Q1'"), 200);
    EXPECT_DOUBLE_EQ(number("select EJS from QCWLD_MX where ID='Q1'"), 100);

    receipt->unaudit();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 0);
    EXPECT_DOUBLE_EQ(partner("YUFYE", "K1"), 0);
    EXPECT_DOUBLE_EQ(partner("WLYE", "K1"), 0);
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 30);
    EXPECT_DOUBLE_EQ(settled("XSD", "S1"), 0);
    EXPECT_DOUBLE_EQ(open("DHD", "D1"), 20);
    EXPECT_DOUBLE_EQ(number("select WJS from QCWLD_MX where ID='Q1'"), 300);

    start(*receipt, "R2", "K1");
    allot(*receipt, "D2", -15);
    receipt->SQL_ZB.setValue("ZJE", -15);
    saveSilently(*receipt);
    receipt->audit();
    EXPECT_DOUBLE_EQ(partner("YUFYE", "K1"), 15);
    EXPECT_DOUBLE_EQ(open("DHD", "D2"), 0);
}

// An opening bill may hold a receivable and an advance paid of one partner: a receipt's line
// settles the item of its own kind, both ways.
TEST_P(SettlementBillTest, EachOpeningItemOfAPartnerIsSettledByItsOwnLine) {
    openingBill("Q1", QDate(2025, 1, 1),
                {{"K1", "应收账款", 100, 0, 100}, {"K1", "预付账款", 50, 0, 50}});
    const auto items = [this] { return rowsOf({"select KXLX,EJS,WJS from QCWLD_MX order by XH"}); };
    const QStringList before = items();
    for (const char* code : {"QCWLD-YF", "QCWLD-YS"}) {
        SCOPED_TRACE(code);
        start(*receipt, QStringLiteral("R-") + QLatin1String(code), "K1");
        for (int r = 0; r < receipt->SQL_MX.recordCount(); ++r) {
            receipt->SQL_MX.setRecNo(r + 1);
            receipt->SQL_MX.edit();
            receipt->SQL_MX.setValue(
                "XJS", receipt->SQL_MX.asString("DJLX") == QLatin1String(code) ? 30 : 0);
            receipt->SQL_MX.post();
        }
        receipt->calcTotals();
        saveSilently(*receipt);
        receipt->audit();
        const bool advance = QLatin1String(code) == QLatin1String("QCWLD-YF");
        EXPECT_DOUBLE_EQ(number("select WJS from QCWLD_MX where XH=1"), advance ? 100 : 70);
        EXPECT_DOUBLE_EQ(number("select WJS from QCWLD_MX where XH=2"), advance ? 20 : 50);
        receipt->unaudit();
        EXPECT_EQ(items(), before);
    }
}

// An advance receipt of 500 raises YUSYE and is an open item of the payment; once a payment
// settled 100 of it, its un-audit is refused. The supplier case: a purchase receipt of 300 and
// an advance receipt of 50 paid in one payment lower YINFYE by 300 and YUSYE by 50.
TEST_P(SettlementBillTest, AdvanceBillsAreOpenItemsOfTheOtherSide) {
    start(*receipt, "A1", "K1", true);
    receipt->SQL_ZB.setValue("ZJE", 500);
    receipt->amountChanged();
    saveSilently(*receipt);
    EXPECT_DOUBLE_EQ(number("select WJS from SKD_ZB where ID='A1'"), 500);
    EXPECT_EQ(scalar("select ZY from SKD_ZB where ID='A1'").toString(),
              QStringLiteral("收款[预收：K1]"));
    receipt->audit();
    EXPECT_DOUBLE_EQ(partner("YUSYE", "K1"), 500);
    EXPECT_DOUBLE_EQ(partner("WLYE", "K1"), -500);

    start(*payment, "P1", "K1");
    ASSERT_EQ(payment->SQL_MX.recordCount(), 1);
    EXPECT_EQ(payment->SQL_MX.asString("DJLX"), "SKD");
    EXPECT_DOUBLE_EQ(payment->SQL_MX.asFloat("YJS"), 500);
    allot(*payment, "A1", 100);
    saveSilently(*payment);
    payment->audit();
    EXPECT_DOUBLE_EQ(partner("YUSYE", "K1"), 400);
    EXPECT_DOUBLE_EQ(open("SKD", "A1"), 400);
    expectRefused([&] { receipt->unaudit(); },
                  QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
    payment->unaudit();
    receipt->load("A1");
    EXPECT_EQ(receipt->unauditRefusal(receipt->SQL_ZB), QString());
    receipt->unaudit();
    EXPECT_DOUBLE_EQ(partner("YUSYE", "K1"), 0);

    source("RKD", "G300", "G1", 300);
    source("SKD", "A50", "G1", 50, "01", QDate(2026, 3, 1), true);
    openingBill("Q1", QDate(2025, 1, 1), {{"G1", "应付账款", 70, 0, 70}});
    start(*payment, "P2", "G1");
    ASSERT_EQ(payment->SQL_MX.recordCount(), 3);
    EXPECT_FALSE(payment->side().isAdvanceLine("RKD"));
    EXPECT_TRUE(payment->side().isAdvanceLine("SKD"));
    ASSERT_TRUE(payment->SQL_MX.locate("DJID", "Q1"));
    EXPECT_EQ(payment->SQL_MX.asString("DJLX"), "QCWLD-YF");
    allot(*payment, "G300", 300);
    allot(*payment, "A50", 50);
    saveSilently(*payment);
    EXPECT_EQ(scalar("select count(*) from FKD_MX where ID='P2'").toInt(), 2);
    EXPECT_DOUBLE_EQ(number("select YFE from FKD_ZB where ID='P2'"), 300);
    EXPECT_DOUBLE_EQ(number("select YSE from FKD_ZB where ID='P2'"), 50);
    payment->audit();
    EXPECT_DOUBLE_EQ(partner("YINFYE"), -300);
    EXPECT_DOUBLE_EQ(partner("YUSYE"), -50);
    EXPECT_DOUBLE_EQ(open("RKD", "G300"), 0);
    EXPECT_DOUBLE_EQ(open("SKD", "A50"), 0);
    EXPECT_DOUBLE_EQ(settled("SKD", "A50"), 50);

    // An advance payment of 200 raises YUFYE and is listed by the receipt as kind FKD.
    start(*payment, "P3", "K1", true);
    payment->SQL_ZB.setValue("ZJE", 200);
    payment->amountChanged();
    saveSilently(*payment);
    payment->audit();
    EXPECT_DOUBLE_EQ(partner("YUFYE", "K1"), 200);
    start(*receipt, "R9", "K1");
    ASSERT_TRUE(receipt->SQL_MX.locate("DJID", "P3"));
    EXPECT_EQ(receipt->SQL_MX.asString("DJLX"), "FKD");
    EXPECT_TRUE(receipt->side().isAdvanceLine("FKD"));
}

// What the audit finds on the sources decides, read again under lock: a source un-audited,
// settled by another bill, deleted, or named by a kind outside the side's list refuses the
// audit with that line, and nothing changes.
TEST_P(SettlementBillTest, TheAuditRefusesWhatTheSourcesNoLongerHold) {
    source("XSD", "S1", "K1", 100);
    source("XSD", "S2", "K1", 50);
    openingBill("Q1", QDate(2025, 1, 1), {{"K1", "应收账款", 80, 0, 80}});
    auto twoLines = [&](const QString& no) {
        start(*receipt, no, "K1");
        allot(*receipt, "S1", 60);
        allot(*receipt, "S2", 50);
        saveSilently(*receipt);
    };
    twoLines("R1");
    exec("update XSD_ZB set SH='F' where ID='S2'");
    expectRefused([&] { receipt->audit(); }, QStringLiteral("当前行的单据(S2)已取消审核！"));
    expectLine(*receipt, 2);
    exec("update XSD_ZB set SH='T' where ID='S2'");

    twoLines("R2");
    twoLines("R3");
    receipt->load("R2");
    receipt->audit();
    receipt->load("R3");
    // R2 left 40 on S1 and nothing on S2: the second receipt's lines no longer fit.
    expectRefused([&] { receipt->audit(); },
                  QStringLiteral("当前行的[本次收款]大于[未结算金额]！"));
    expectLine(*receipt, 2);
    EXPECT_DOUBLE_EQ(open("XSD", "S2"), 0);

    exec("delete from XSD_ZB where ID='S1'");
    start(*receipt, "R4", "K1");
    allot(*receipt, "Q1", 30);
    saveSilently(*receipt);
    exec("insert into SKD_MX(ID,XH,DJLX,DJID,XJS) values('R4',2,'XSD','S1',10)");
    exec("insert into SKD_MX(ID,XH,DJLX,DJID,XJS) values('R4',3,'BM_WLDW','K1',1)");
    receipt->load("R4");
    expectRefused([&] { receipt->audit(); }, QStringLiteral("当前行的单据(K1)已不存在！"));
    exec("delete from SKD_MX where ID='R4' and XH=3");
    expectRefused([&] { receipt->audit(); }, QStringLiteral("当前行的单据(S1)已不存在！"));
    exec("delete from SKD_MX where ID='R4' and XH=2");
    exec("update QCWLD_MX set DWBM='G1' where ID='Q1'");
    expectRefused([&] { receipt->audit(); }, QStringLiteral("当前行的单据(Q1)已不存在！"));
    exec("update QCWLD_MX set DWBM='K1' where ID='Q1'");
    exec("update QCWLD_ZB set SH='F' where ID='Q1'");
    expectRefused([&] { receipt->audit(); }, QStringLiteral("当前行的单据(Q1)已取消审核！"));
}

// Eight workstations audit receipts of 30 against one sale open by 100 at once: three go
// through, the others are refused by the sale's open amount; the sale ends at 10 and the
// receivable fell by 90.
TEST_P(SettlementBillTest, ConcurrentReceiptsNeverDriveTheOpenAmountPastZero) {
    constexpr int kStations = 8;
    source("XSD", "S1", "K1", 100);
    exec("update BM_WLDW set YINSYE=100,WLYE=100 where BM='K1'");
    for (int s = 0; s < kStations; ++s) {
        start(*receipt, QStringLiteral("R%1").arg(s), "K1");
        allot(*receipt, "S1", 30);
        saveSilently(*receipt);
    }
    const ConnectionParams params = set->params();
    QAtomicInt audited = 0;
    const QStringList errors = runConcurrently(kStations, [&](int s) {
        auditOwnConnection(params, QStringLiteral("R%1").arg(s));
        audited.ref();
    });
    EXPECT_EQ(audited.loadRelaxed(), 3);
    EXPECT_EQ(errors.size(), kStations - 3);
    for (const QString& e : errors)
        EXPECT_EQ(e, QStringLiteral("当前行的[本次收款]大于[未结算金额]！"));
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 10);
    EXPECT_DOUBLE_EQ(settled("XSD", "S1"), 90);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 10);
    EXPECT_DOUBLE_EQ(partner("WLYE", "K1"), 10);
    EXPECT_EQ(scalar("select count(*) from SKD_ZB where SH='T'").toInt(), 3);
}

// Receipts over the same two sales and an opening item, half of them with the lines in the
// other order, audited at once: each locks the sources in one order, so none waits for another
// that waits for it; every one goes through.
TEST_P(SettlementBillTest, ConcurrentReceiptsOverSharedSourcesInEitherOrderAllGoThrough) {
    constexpr int kStations = 8;
    source("XSD", "S1", "K1", 100);
    source("XSD", "S2", "K1", 100);
    openingBill("Q1", QDate(2025, 1, 1), {{"K1", "应收账款", 100, 0, 100}});
    for (int s = 0; s < kStations; ++s) {
        const QString no = QStringLiteral("R%1").arg(s);
        start(*receipt, no, "K1");
        for (const char* source : {"S1", "S2", "Q1"})
            allot(*receipt, source, 10);
        saveSilently(*receipt);
        if (s % 2) {
            exec("update SKD_MX set XH=XH+10 where ID=?", {no});
            exec("update SKD_MX set XH=14-XH where ID=?", {no});
        }
    }
    const ConnectionParams params = set->params();
    const QStringList errors = runConcurrently(kStations, [&](int s) {
        auditOwnConnection(params, QStringLiteral("R%1").arg(s), [](Connection& conn) {
            // Each source written slowly: a bill holding one while it waits for the next one
            // would meet the bill that holds them the other way round.
            conn.logStatements([](const Connection::LoggedStatement& st) {
                if (st.sql.startsWith(QLatin1String("update XSD_ZB")))
                    QThread::msleep(20);
            });
        });
    });
    EXPECT_EQ(errors, QStringList());
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 20);
    EXPECT_DOUBLE_EQ(open("XSD", "S2"), 20);
    EXPECT_DOUBLE_EQ(number("select WJS from QCWLD_MX where ID='Q1'"), 20);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), -240);
}

SETTLEMENT_ENGINES(SettlementBillTest);

} // namespace
