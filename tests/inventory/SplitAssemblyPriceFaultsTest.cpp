/*
 * Tests the stock arithmetic of split and assembly bills when things go wrong or happen at once,
 * and the audit of a price adjustment bill under the same faults. One test drives the three bill
 * windows, failing the statements of each audit and un-audit in turn and comparing the tables
 * around every failure. The other saves bills one after another, audits them on separate
 * connections together and checks the final stock rows against sums worked out by hand. Both start
 * from the stock and definitions laid down by the fixture.
 */
#include "inventory/AssemblyBill.h"
#include "inventory/SplitBill.h"
#include "inventory/ui/KC_CLDForm.h"
#include "inventory/ui/KC_TJDForm.h"
#include "inventory/ui/KC_ZZDForm.h"
#include "tests/inventory/InventoryFormFixture.h"
#include "tests/support/Concurrently.h"
#include "tests/support/FaultInjection.h"

namespace {

// Box K (5 held at 10.00) splits into A and B; set S is assembled from one A and one frame P2.
class SplitAssemblyPriceFaultsTest : public InventoryFormTest {
protected:
    void SetUp() override {
        InventoryFormTest::SetUp();
        // A skip or fatal failure in the base set-up only returns from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        product("K", "镜片盒", 10);
        product("A", "镜片A", 1);
        product("B", "镜片B", 1);
        product("S", "套装", 60);
        exec("update BM_SP set FY=2 where BM='S'");
        // One K at 10.00 gives four A worth 6.00 together and two B worth 4.00.
        exec("insert into SP_SPLIT(SPBM,SPLIT_SPBM,SPMC,SPLIT_NUM,CBBL) values "
             "('K','A','A',4,60),('K','B','B',2,40)");
        exec("insert into SP_ASS(SPBM,ASS_SPBM,SPMC,ASS_NUM) values "
             "('S','A','A',1),('S','P2','镜架',1)");
        stock("01", "K", 5, 50, 10);
        stock("01", "P2", 10, 500, 50);
    }

    // For every k, failing the k-th statement of the audit, then of the un-audit, leaves the
    // kind's tables and the stock rows as they were and the window names the step; then the
    // step goes through.
    void failEveryStatement(TBillForm& f, const QString& kind) {
        for (const bool audit : {true, false}) {
            const QString word = BusinessDocument::actionWord(audit);
            const int k = failEachStatement(
                db(),
                [&] {
                    // Each attempt starts with no prompts, so the text thrown below belongs to
                    // that attempt alone.
                    prompt.clear();
                    audit ? f.btOKClick() : f.btNotOKClick();
                    // The window reports a failure by prompt, so an unchanged audit state is what
                    // reveals it; the prompts are rethrown as the error text.
                    if (f.document().isAudited() != audit)
                        throw DbError(prompt.texts().join('|'));
                },
                [&] { return stockTables(kind); },
                [&](int n, const QString& shown) {
                    ASSERT_EQ(f.document().isAudited(), !audit) << n;
                    // An audit may also fail while saving, hence the second wording. A '|' would
                    // mean more than one prompt, and a text ending in "原因：" a missing reason.
                    const bool named =
                        shown.startsWith(word + QStringLiteral("失败！原因：")) ||
                        (audit && shown.startsWith(QStringLiteral("保存失败！原因：")));
                    ASSERT_TRUE(named && !shown.contains('|') && !shown.endsWith("原因："))
                        << n << " " << shown.toStdString();
                });
            // Guards against a run that passes because hardly any statement was reached.
            EXPECT_GT(k, 3) << word.toStdString();
            EXPECT_EQ(prompt.last().text, word + QStringLiteral("成功！"));
        }
    }
};

TEST_P(SplitAssemblyPriceFaultsTest, EveryFailedStatementOfAuditAndUnauditChangesNothing) {
    {
        SCOPED_TRACE("CLD");
        auto f = window<TFormKC_CLD>();
        f->tbADDClick();
        f->SQL_ZBSPBMSetText("K", false);
        f->SQL_ZBSLSetText("2");
        ASSERT_EQ(f->SQL_MX().recordCount(), 2);
        ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
        failEveryStatement(*f, "CLD");
    }
    {
        SCOPED_TRACE("ASS");
        auto f = window<TFormKC_ZZD>();
        f->tbADDClick();
        f->SQL_ZBSPBMSetText("S", false);
        ASSERT_EQ(f->SQL_MX().recordCount(), 2);
        // The update needs the row of A to exist already, so this block must follow the split one.
        exec("update KC_KCDTB set KCSL=4,KCJE=4 where SPBM='A'"); // left by the split bill
        ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
        failEveryStatement(*f, "ASS");
    }
    {
        SCOPED_TRACE("TJD");
        auto f = window<TFormKC_TJD>();
        f->tbADDClick();
        typeLine(*f, "SPBM", "P1");
        ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
        failEveryStatement(*f, "TJD");
    }
}

// Eight workstations at once: half split boxes K into pieces A and B, half assemble sets S from
// a piece A and a frame P2; every row ends with each quantity and value counted.
TEST_P(SplitAssemblyPriceFaultsTest, ConcurrentSplitsAndAssembliesOfSharedProductsAddUp) {
    constexpr int kStations = 8;
    exec("update KC_KCDTB set KCSL=100,KCJE=1000 where SPBM='K'");
    stock("01", "A", 100, 100, 1);
    // The bills are entered and saved in sequence, so the assemblies take A at its cost of 1.00
    // before any split is audited; only the audits compete.
    for (int s = 0; s < kStations; ++s) {
        const QString no = QStringLiteral("B%1").arg(s);
        if (s % 2 == 0) {
            SplitBill bill(db());
            bill.startNew(no);
            bill.SQL_ZB.setValue("BMBM", "01");
            ASSERT_EQ(bill.enterPack("K", "01"), QString());
            ASSERT_EQ(bill.check(), BillRefusal());
            bill.save();
        } else {
            AssemblyBill bill(db());
            bill.startNew(no);
            bill.SQL_ZB.setValue("BMBM", "01");
            ASSERT_EQ(bill.enterProduct("S", "01"), QString());
            int bad = 0;
            ASSERT_EQ(bill.checkLines(bad), BillRefusal());
            bill.save();
        }
    }
    const ConnectionParams params = set->params();
    const QStringList errors = runConcurrently(kStations, [&](int s) {
        Connection conn;
        conn.open(params);
        std::unique_ptr<BusinessDocument> bill;
        if (s % 2 == 0)
            bill = std::make_unique<SplitBill>(conn);
        else
            bill = std::make_unique<AssemblyBill>(conn);
        // Throwing turns a bill that cannot be loaded into a reported error instead of a silent
        // pass.
        if (!bill->load(QStringLiteral("B%1").arg(s)))
            throw DbError("bill not found");
        audit(*bill);
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const int halves = kStations / 2;
    EXPECT_DOUBLE_EQ(stockRow("01", "K").KCSL, 100 - halves);
    EXPECT_NEAR(stockRow("01", "K").KCJE, 1000 - 10 * halves, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 100 + 4 * halves - halves);
    // Four splits bring in 6.00 each and four assemblies take out 1.00 each: 100 + 24 - 4 = 120.
    EXPECT_NEAR(stockRow("01", "A").KCJE, 100 + 6 * halves - 1 * halves, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "B").KCSL, 2 * halves);
    EXPECT_DOUBLE_EQ(stockRow("01", "S").KCSL, halves);
    // A set is worth 1.00 for A, 50.00 for P2 and the fee of 2.00, so four make 212.00.
    EXPECT_NEAR(stockRow("01", "S").KCJE, 53 * halves, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "P2").KCSL, 10 - halves);
}

INVENTORY_ENGINES(SplitAssemblyPriceFaultsTest);

} // namespace
