#include "settlement/WriteOffBill.h"
#include "tests/settlement/SettlementFixture.h"
#include "tests/support/Concurrently.h"

namespace {

class WriteOffBillTest : public SettlementTest {
protected:
    void SetUp() override {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bill = std::make_unique<WriteOffBill>(db());
    }
    void TearDown() override {
        bill.reset();
        SettlementTest::TearDown();
    }

    // A new write-off of partner of kind with both sides listed; unsaved.
    void start(const QString& no, const QString& partner, int kind, bool perDept = true,
               const QString& dept = QStringLiteral("01")) {
        bill->startNew(no);
        Dataset& h = bill->SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("DWBM", partner);
        h.setValue("DWMC", partner);
        h.setValue("BMBM", dept);
        h.setValue("JBRBM", "000");
        h.setValue("JBRMC", QStringLiteral("管理员"));
        bill->setWriteOffKind(kind);
        bill->loadSides(dept, perDept, ServerDate);
    }
    // The row (0-based) of source no on side pos.
    int rowOf(int pos, const QString& no) {
        for (int r : bill->rowsOf(pos))
            if (bill->SQL_MX.valueAt(r, "DJID").toString() == no)
                return r;
        ADD_FAILURE() << "no line " << no.toStdString() << " on side " << pos;
        return -1;
    }
    // Source no on side pos writes off amount (nothing copied to the other side).
    void put(int pos, const QString& no, double amount) {
        const int r = rowOf(pos, no);
        if (r < 0)
            return;
        bill->SQL_MX.setRecNo(r + 1);
        bill->SQL_MX.edit();
        bill->SQL_MX.setValue("XJS", amount);
        bill->SQL_MX.post();
    }
    QStringList sideNumbers(int pos) {
        QStringList out;
        for (int r : bill->rowsOf(pos))
            out << bill->SQL_MX.valueAt(r, "DJID").toString();
        return out;
    }
    QList<double> amounts(int pos) {
        QList<double> out;
        for (int r : bill->rowsOf(pos))
            out << bill->SQL_MX.valueAt(r, "XJS").toDouble();
        return out;
    }
    // The checks and the save an audit runs first, then the audit.
    void saveAndAudit() {
        ASSERT_FALSE(bill->checkTotals()) << bill->checkTotals().message.toStdString();
        ASSERT_EQ(bill->checkLines(), 0);
        bill->setSummary();
        bill->save();
        bill->audit();
    }
    // EJS and WJS of every opening item, by line.
    QList<double> openingItems() {
        QList<double> out;
        for (int xh = 1; xh <= 2; ++xh)
            for (const char* f : {"EJS", "WJS"})
                out << number(
                    QStringLiteral("select %1 from QCWLD_MX where XH=?").arg(QLatin1String(f)),
                    {xh});
        return out;
    }
    // The sources and the partners.
    QStringList sources() {
        return settlementTables() + rowsOf({"select ID,EJS,WJS,SH from THD_ZB order by ID",
                                            "select ID,EJS,WJS,SH from XTD_ZB order by ID",
                                            "select ID,EJS,WJS,SH from XDD_ZB order by ID"});
    }
    QStringList tables() {
        return sources() + rowsOf({"select ID,LX,ZJE,SH,SHR from HXD_ZB order by ID"});
    }
    void expectRefused(const std::function<void()>& step, const QString& text) {
        const QStringList before = tables();
        try {
            step();
            ADD_FAILURE() << "not refused: " << text.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), text);
        }
        EXPECT_EQ(tables(), before);
    }
    static void auditOwnConnection(const ConnectionParams& params, const QString& no) {
        Connection conn;
        conn.open(params);
        WriteOffBill other(conn);
        if (!other.load(no))
            throw DbError("bill not found");
        other.audit();
    }

    std::unique_ptr<WriteOffBill> bill;
};

// The sides balance when their difference (kinds 3 and 4: their sum) rounds to no cent; a side
// with nothing written off is refused first.
TEST_P(WriteOffBillTest, TheSidesBalanceToTheCent) {
    source("SKD", "A1", "K1", 200, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 200);
    source("THD", "T1", "K1", -200);
    const struct {
        int kind;
        QString first, second; // the line of each side
        double a, b;
        QString refusal;
    } cases[] = {
        {0, "A1", "S1", 100, 100, {}},
        {0, "A1", "S1", 100, 99.99, WriteOffBill::unbalancedText()},
        {0, "A1", "S1", 99.99, 100, WriteOffBill::unbalancedText()},
        {0, "A1", "S1", 100.004, 100, {}},
        {0, "A1", "S1", 100, 100.012, WriteOffBill::unbalancedText()},
        {0, "A1", "S1", 0, 100, WriteOffBill::emptyText()},
        {0, "A1", "S1", 100, 0, WriteOffBill::emptyText()},
        {3, "S1", "T1", 100, -100, {}},
        {3, "S1", "T1", 100, 100, WriteOffBill::unbalancedText()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.a << " " << c.b);
        start("H1", "K1", c.kind);
        put(1, c.first, c.a);
        put(2, c.second, c.b);
        EXPECT_EQ(bill->checkTotals().message, c.refusal);
    }
}

// Each kind lists its own two sides; kinds 0 to 2 lower exactly their two balances by the first
// total and un-audit restores them, kinds 3 and 4 move none; every source settles by its line.
TEST_P(WriteOffBillTest, EachKindSettlesItsSidesAndMovesItsTwoBalances) {
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("XDD", "O1", "K1", 30);
    source("XSD", "S1", "K1", 100);
    source("THD", "T1", "K1", -40);
    source("FKD", "P1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("RKD", "R1", "K1", 100);
    source("XTD", "X1", "K1", -40);
    exec("update BM_WLDW set YUSYE=500,YUFYE=500,YINSYE=500,YINFYE=500,WLYE=0 where BM='K1'");
    const struct {
        int kind;
        QStringList first, second;
        QString one, two; // the lines written off, by 40 each (the lower of 3 and 4 by -40)
        QString balanceOne, balanceTwo;
    } cases[] = {
        {0, {"O1", "A1"}, {"S1", "T1"}, "A1", "S1", "YUSYE", "YINSYE"},
        {1, {"P1"}, {"R1", "X1"}, "P1", "R1", "YUFYE", "YINFYE"},
        {2, {"S1", "T1"}, {"R1", "X1"}, "S1", "R1", "YINSYE", "YINFYE"},
        {3, {"S1", "T1"}, {"T1"}, "S1", "T1", {}, {}},
        {4, {"R1", "X1"}, {"X1"}, "R1", "X1", {}, {}},
    };
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        const QString no = QStringLiteral("H%1").arg(++n);
        const QStringList before = sources();
        start(no, "K1", c.kind);
        EXPECT_EQ(sideNumbers(1), c.first);
        EXPECT_EQ(sideNumbers(2), c.second);
        const bool negative = c.kind >= 3;
        put(1, c.one, 40);
        put(2, c.two, negative ? -40 : 40);
        saveAndAudit();
        EXPECT_DOUBLE_EQ(number("select ZJE from HXD_ZB where ID=?", {no}), 40);
        const double second = negative ? -40 : 40;
        for (const auto& [no2, amount] : {std::pair{c.one, 40.0}, std::pair{c.two, second}}) {
            const QString kind =
                scalar("select DJLX from HXD_MX where ID=? and DJID=?", {no, no2}).toString();
            EXPECT_DOUBLE_EQ(settled(kind, no2), amount) << no2.toStdString();
        }
        for (const char* b : {"YUSYE", "YUFYE", "YINSYE", "YINFYE"}) {
            const bool moved = c.balanceOne == QLatin1String(b) || c.balanceTwo == QLatin1String(b);
            EXPECT_DOUBLE_EQ(partner(b, "K1"), moved ? 460 : 500) << b;
        }
        bill->unaudit();
        EXPECT_EQ(sources(), before) << "after un-audit";
        bill->remove();
    }
}

// The opening items of a side are listed by their kind and settled on their own line; an
// opening item of another department is found at audit all the same.
TEST_P(WriteOffBillTest, OpeningItemsAreListedAndSettled) {
    openingBill("Q1", QDate(2025, 1, 1),
                {{"K1", "预收账款", 300, 0, 300, "02"}, {"K1", "应收账款", 80, 10, 70}});
    source("XSD", "S1", "K1", 100);
    start("H1", "K1", 0, false);
    ASSERT_EQ(sideNumbers(1), QStringList{"Q1"});
    EXPECT_EQ(bill->SQL_MX.valueAt(rowOf(1, "Q1"), "ZY").toString(),
              QStringLiteral("期初往来余额-预收账款"));
    ASSERT_EQ(sideNumbers(2), (QStringList{"S1", "Q1"}));
    put(1, "Q1", 150);
    put(2, "S1", 100);
    put(2, "Q1", 50);
    saveAndAudit();
    EXPECT_EQ(openingItems(), (QList<double>{150, 150, 60, 20}));
    EXPECT_DOUBLE_EQ(settled("XSD", "S1"), 100);
    EXPECT_DOUBLE_EQ(partner("YUSYE", "K1"), -150);
    bill->unaudit();
    EXPECT_EQ(openingItems(), (QList<double>{0, 300, 10, 70}));
    EXPECT_DOUBLE_EQ(partner("WLYE", "K1"), 0);
}

// "分部门核销" on lists the bill's department only; off every department's; an empty partner or
// department lists nothing.
TEST_P(WriteOffBillTest, PerDepartmentListingAndEmptyHeader) {
    source("XSD", "S1", "K1", 100, "01");
    source("XSD", "S2", "K1", 100, "02");
    source("XSD", "S3", "K1", -20, "02");
    start("H1", "K1", 3, true);
    EXPECT_EQ(sideNumbers(1), QStringList{"S1"});
    EXPECT_EQ(sideNumbers(2), QStringList());
    start("H1", "K1", 3, false);
    EXPECT_EQ(sideNumbers(1), (QStringList{"S1", "S2", "S3"}));
    EXPECT_EQ(sideNumbers(2), QStringList{"S3"});
    start("H1", "K1", 3, false, QString());
    EXPECT_EQ(bill->SQL_MX.recordCount(), 0);
    start("H1", "", 3, false);
    EXPECT_EQ(bill->SQL_MX.recordCount(), 0);
}

// A typed amount goes to the other side when it has exactly one line; the automatic allocation
// of an empty other side gives this side every open amount, then fills the other side in order.
TEST_P(WriteOffBillTest, TypedAmountsAndAutomaticAllocation) {
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("SKD", "A2", "K1", 50, "01", QDate(2026, 3, 2), true);
    source("XSD", "S1", "K1", 60);
    start("H1", "K1", 0);
    bill->typeAmount(rowOf(1, "A1"), 80);
    EXPECT_EQ(amounts(2), QList<double>{80});
    // With two lines on the other side nothing is copied.
    bill->typeAmount(rowOf(2, "S1"), 60);
    EXPECT_EQ(amounts(1), (QList<double>{80, 0}));

    source("XSD", "S2", "K1", 40);
    source("XSD", "S3", "K1", 70);
    start("H2", "K1", 0);
    bill->typeAmount(rowOf(1, "A1"), 80);
    EXPECT_EQ(amounts(2), (QList<double>{0, 0, 0}));
    put(1, "A1", 0);
    bill->autoAllocate(1);
    EXPECT_EQ(amounts(1), (QList<double>{100, 50}));
    EXPECT_EQ(amounts(2), (QList<double>{60, 40, 50}));
    EXPECT_DOUBLE_EQ(bill->total(2), 150);

    // Kinds 3 and 4 allocate against the other side's negation.
    source("THD", "T1", "K1", -30);
    source("THD", "T2", "K1", -30);
    start("H3", "K1", 3);
    put(1, "S1", 50);
    bill->autoAllocate(2);
    EXPECT_EQ(amounts(2), (QList<double>{-30, -20}));
    EXPECT_TRUE(bill->checkTotals().message.isEmpty());
}

// The amount rule holds on every line: a part of a negative item passes, more than it is
// refused; lines writing off nothing go and both sides are stored numbered one after the other.
TEST_P(WriteOffBillTest, LinesFollowTheAmountRuleAndAreStoredNumbered) {
    source("XSD", "S1", "K1", 100);
    source("XSD", "S2", "K1", 100);
    source("THD", "T1", "K1", -100);
    source("THD", "T2", "K1", -100);
    start("H1", "K1", 3);
    put(1, "S2", 50);
    put(2, "T1", -150);
    const int refused = bill->checkLines();
    EXPECT_EQ(refused, rowOf(2, "T1") + 1);
    put(2, "T1", -50);
    EXPECT_EQ(bill->checkLines(), 0);
    EXPECT_EQ(sideNumbers(1), QStringList{"S2"});
    EXPECT_EQ(sideNumbers(2), QStringList{"T1"});
    bill->save();
    EXPECT_EQ(rowsOf({"select XH,POS,DJID from HXD_MX order by XH"}),
              (QStringList{"1|1|S2", "2|2|T1"}));
    bill->close();
    ASSERT_TRUE(bill->load("H1"));
    EXPECT_EQ(amounts(1), QList<double>{50});
    EXPECT_EQ(amounts(2), QList<double>{-50});
    bill->audit();
    EXPECT_DOUBLE_EQ(open("THD", "T1"), -50);

    // A bill without lines saves; the audit's checks refuse it.
    start("H2", "K1", 3, true, QString());
    bill->save();
    EXPECT_EQ(bill->checkTotals().message, WriteOffBill::emptyText());
}

// The audit reads every source again under lock and refuses, changing nothing, when it is no
// longer audited, no longer open enough, or gone; a booked bill is not un-audited; deleting an
// unaudited bill touches nothing.
TEST_P(WriteOffBillTest, TheAuditRefusesWhatTheSourcesNoLongerHold) {
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 100);
    start("H1", "K1", 0);
    put(1, "A1", 100);
    put(2, "S1", 100);
    ASSERT_EQ(bill->checkLines(), 0);
    bill->save();
    exec("update XSD_ZB set SH='F' where ID='S1'");
    expectRefused([&] { bill->audit(); }, QStringLiteral("当前行的单据(S1)已取消审核！"));
    exec("update XSD_ZB set SH='T',EJS=10,WJS=90 where ID='S1'");
    expectRefused([&] { bill->audit(); },
                  QStringLiteral("当前行的[本次核销金额]大于[未结算金额]！"));
    exec("update XSD_ZB set EJS=0,WJS=100 where ID='S1'");
    exec("delete from SKD_ZB where ID='A1'");
    expectRefused([&] { bill->audit(); }, QStringLiteral("当前行的单据(A1)已不存在！"));
    try {
        bill->audit();
    } catch (const LineRefusal& e) {
        EXPECT_EQ(e.line(), 1);
    }
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    bill->audit();
    exec("update HXD_ZB set PZH='记-1' where ID='H1'");
    expectRefused([&] { bill->unaudit(); },
                  QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    exec("update HXD_ZB set PZH=null where ID='H1'");
    bill->unaudit();
    const QStringList before = sources();
    bill->remove();
    EXPECT_EQ(sources(), before);
    EXPECT_EQ(scalar("select count(*) from HXD_MX").toInt(), 0);
}

// For every k, failing the k-th statement of the audit and then of the un-audit of a write-off
// with lines on both sides and opening items leaves sources, opening items, the partner and the
// header as they were.
TEST_P(WriteOffBillTest, EveryFailedStatementOfAuditAndUnauditChangesNothing) {
    source("SKD", "A1", "K1", 60, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 50);
    openingBill("Q1", QDate(2025, 1, 1),
                {{"K1", "预收账款", 40, 0, 40}, {"K1", "应收账款", 50, 0, 50}});
    start("H1", "K1", 0);
    put(1, "A1", 60);
    put(1, "Q1", 40);
    put(2, "S1", 50);
    put(2, "Q1", 50);
    ASSERT_FALSE(bill->checkTotals());
    ASSERT_EQ(bill->checkLines(), 0);
    bill->save();
    expectEveryFailedStatementChangesNothing(
        *bill, [&] { return tables(); }, 6);
}

// Two write-offs of one receivable audited at once: one goes through, the other is refused by
// the receivable's open amount.
TEST_P(WriteOffBillTest, ConcurrentWriteOffsOfOneReceivable) {
    source("SKD", "A1", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("SKD", "A2", "K1", 100, "01", QDate(2026, 3, 1), true);
    source("XSD", "S1", "K1", 100);
    for (const char* advance : {"A1", "A2"}) {
        start(QStringLiteral("H") + advance, "K1", 0);
        put(1, advance, 80);
        put(2, "S1", 80);
        ASSERT_EQ(bill->checkLines(), 0);
        bill->save();
    }
    const ConnectionParams params = set->params();
    QAtomicInt audited = 0;
    const QStringList errors = runConcurrently(2, [&](int s) {
        auditOwnConnection(params, s ? QStringLiteral("HA2") : QStringLiteral("HA1"));
        audited.ref();
    });
    EXPECT_EQ(audited.loadRelaxed(), 1);
    EXPECT_EQ(errors, QStringList{QStringLiteral("当前行的[本次核销金额]大于[未结算金额]！")});
    EXPECT_DOUBLE_EQ(open("XSD", "S1"), 20);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), -80);
    EXPECT_DOUBLE_EQ(open("SKD", "A1") + open("SKD", "A2"), 120);
}

SETTLEMENT_ENGINES(WriteOffBillTest);

} // namespace
