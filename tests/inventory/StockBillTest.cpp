#include "inventory/StockBill.h"
#include "platform/db/TransactionScope.h"
#include "tests/inventory/InventoryFixture.h"
#include "tests/support/Concurrently.h"

namespace {

using State = BusinessDocument::State;

class StockBillTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        lossBill = std::make_unique<StockBill>(StockBill::Kind::Loss, db());
        overflowBill = std::make_unique<StockBill>(StockBill::Kind::Overflow, db());
    }
    void TearDown() override {
        lossBill.reset();
        overflowBill.reset();
        InventoryTest::TearDown();
    }
    std::unique_ptr<StockBill> lossBill, overflowBill;
};

// Two lines of one product post to one row, each after the other: the overflow adds both, the
// loss checks the stock after each line, so the second line of a loss that the first leaves
// short refuses with the quantity the first left.
TEST_P(StockBillTest, TwoLinesOfOneProductPostCumulatively) {
    StockBill& loss = *lossBill;
    StockBill& overflow = *overflowBill;
    fillStock(overflow, "Y1", "01", {{"P1", 2, 20}, {"P1", 3, 36}});
    overflow.save();
    audit(overflow);
    StockRow p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, 5);
    EXPECT_NEAR(p1.KCJE, 56, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 11.2, 1e-9);

    fillStock(loss, "S1", "01", {{"P1", 3, 33.6}, {"P1", 3, 33.6}});
    loss.save();
    // Last line first: it leaves 2, which the first line cannot cover.
    expectRefusal(
        "BSD", [&] { audit(loss); },
        QStringLiteral("审核通过后，当前行商品的库存数量(2)将为负数！"));
    EXPECT_EQ(loss.state(), State::Saved);
}

// A loss of 3 against a row holding 2 refuses and changes nothing; with negative stock allowed
// it leaves -1 and the value reduced, the average cost as it was.
TEST_P(StockBillTest, LossBeyondTheStockRefusesUnlessNegativeStockIsAllowed) {
    StockBill& loss = *lossBill;
    stock("01", "P1", 2, 30, 15);
    fillStock(loss, "S1", "01", {{"P1", 3, 45}});
    loss.save();
    expectRefusal(
        "BSD", [&] { audit(loss); },
        QStringLiteral("审核通过后，当前行商品的库存数量(2)将为负数！"));

    AllowNegativeStock = true;
    audit(loss);
    const StockRow p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, -1);
    EXPECT_NEAR(p1.KCJE, -15, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 15, 1e-9);
    EXPECT_EQ(scalar("select SH from BSD_ZB where ID='S1'").toString(), "T");
    EXPECT_EQ(scalar("select SHR from BSD_ZB where ID='S1'").toString(), OperatorName);
}

// An overflow of a product new to the store makes its row at the line's cost; un-auditing it
// once the goods were partly taken out refuses, naming the quantity left.
TEST_P(StockBillTest, OverflowMakesTheRowAndItsUnauditRefusesOnceTheGoodsWentOut) {
    StockBill& loss = *lossBill;
    StockBill& overflow = *overflowBill;
    fillStock(overflow, "Y1", "02", {{"P2", 3, 10}});
    overflow.save();
    audit(overflow);
    const StockRow p2 = stockRow("02", "P2");
    ASSERT_TRUE(p2.exists);
    EXPECT_DOUBLE_EQ(p2.KCSL, 3);
    EXPECT_NEAR(p2.KCJE, 10, 1e-9);
    EXPECT_NEAR(p2.CBJJ, 3.33, 1e-9);

    fillStock(loss, "S1", "02", {{"P2", 2, 6.66}});
    loss.save();
    audit(loss);
    expectRefusal(
        "BYD", [&] { unaudit(overflow); },
        QStringLiteral("取消审核后，当前行商品的库存数量(1)将为负数！"));
    EXPECT_EQ(overflow.state(), State::Audited);
}

// A posting that leaves exactly 0 keeps the cost and whatever value is left; a negative loss
// quantity raises the stock; an un-audit restores the quantity and recomputes the cost.
TEST_P(StockBillTest, ZeroKeepsCostAndResidualAndANegativeLossRaisesStock) {
    StockBill& loss = *lossBill;
    stock("01", "P1", 3, 10, 3.33);
    fillStock(loss, "S1", "01", {{"P1", 3, 9.99}});
    loss.save();
    audit(loss);
    StockRow p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, 0);
    EXPECT_NEAR(p1.KCJE, 0.01, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 3.33, 1e-9);
    unaudit(loss);
    p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, 3);
    EXPECT_NEAR(p1.KCJE, 10, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 3.33, 1e-9);

    fillStock(loss, "S2", "01", {{"P1", -2, -8}});
    loss.save();
    audit(loss);
    p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, 5);
    EXPECT_NEAR(p1.KCJE, 18, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 3.6, 1e-9);
}

// A section's bill posts to its store; an average cost too long to store refuses the posting
// and changes nothing.
TEST_P(StockBillTest, SectionPostsToItsStoreAndAnOverlongCostRefuses) {
    StockBill& overflow = *overflowBill;
    fillStock(overflow, "Y1", "0101", {{"P1", 2, 25}});
    overflow.save();
    audit(overflow);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 2);
    EXPECT_FALSE(stockRow("0101", "P1").exists);

    fillStock(overflow, "Y2", "02", {{"P2", 0.0001, 1000000}});
    overflow.save();
    expectRefusal(
        "BYD", [&] { audit(overflow); },
        QStringLiteral("[成本均价]的值[10000000000]超出允许范围！"));
}

// Once audited only the remark may change: a new remark is saved, a changed line or header
// column refuses; the audited bill cannot be deleted, and a booked one cannot be un-audited.
TEST_P(StockBillTest, AnAuditedBillTakesARemarkOnlyAndABookedOneStaysAudited) {
    StockBill& loss = *lossBill;
    stock("01", "P1", 5, 50, 10);
    fillStock(loss, "S1", "01", {{"P1", 1, 10}});
    loss.save();
    audit(loss);
    loss.SQL_ZB.setValue("BZ", QStringLiteral("破损"));
    loss.save();
    EXPECT_EQ(scalar("select BZ from BSD_ZB where ID='S1'").toString(), QStringLiteral("破损"));
    loss.SQL_ZB.setValue("JBRBM", "001");
    EXPECT_THROW(loss.save(), DbError);
    ASSERT_TRUE(loss.load("S1"));
    expectRefusal(
        "BSD", [&] { loss.remove(); }, QStringLiteral("该单已审核通过，不能删除！"));
    exec("update BSD_ZB set PZH='记-1' where ID='S1'");
    ASSERT_TRUE(loss.load("S1"));
    EXPECT_EQ(loss.state(), State::Booked);
    expectRefusal(
        "BSD", [&] { unaudit(loss); },
        QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 4);
}

// The loss look-up finds only what the store holds unless negative stock is allowed, then
// every enabled product with the store's cost where it has one; the overflow look-up finds the
// products alone.
TEST_P(StockBillTest, LookUpsFollowTheStoresStock) {
    StockBill& loss = *lossBill;
    StockBill& overflow = *overflowBill;
    stock("01", "P1", 2, 30, 15);
    stock("01", "P2", 0, 0, 40);
    exec("update BM_SP set TM='6901', JP='SZJP' where BM='P1'");
    Dataset rows(&db());
    loss.findProducts(rows, "P2", InventoryBill::Match::Code, "01");
    EXPECT_TRUE(rows.isEmpty());
    loss.findProducts(rows, "6901", InventoryBill::Match::Barcode, "01");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(rows.asFloat("SL"), 2);
    EXPECT_DOUBLE_EQ(loss.unitValue(rows), 15);
    loss.findProducts(rows, "ZJ", InventoryBill::Match::Typed, "01");
    EXPECT_EQ(rows.asString("BM"), "P1");

    AllowNegativeStock = true;
    loss.findProducts(rows, "P2", InventoryBill::Match::Code, "01");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(loss.unitValue(rows), 40);
    loss.findProducts(rows, "P2", InventoryBill::Match::Code, "02");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_TRUE(rows.isNull("SL"));
    EXPECT_DOUBLE_EQ(loss.unitValue(rows), 50); // no row, no cost: the purchase price

    overflow.findProducts(rows, "P2", InventoryBill::Match::Code, "02");
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_DOUBLE_EQ(overflow.unitValue(rows), 50);
}

// Eight workstations audit loss and overflow bills of the same two products at once, the
// overflows naming them in the other order: the rows end with every quantity and value counted.
TEST_P(StockBillTest, ConcurrentLossesAndOverflowsOfOneProductAddUp) {
    constexpr int kStations = 8;
    stock("01", "P1", 100, 1000, 10);
    stock("01", "P2", 100, 2000, 20);
    double p1 = 100, p2 = 100;
    for (int s = 0; s < kStations; ++s) {
        const bool in = s % 2 == 0;
        const double q = s + 1;
        StockBill bill(in ? StockBill::Kind::Overflow : StockBill::Kind::Loss, db());
        if (in)
            fillStock(bill, QStringLiteral("B%1").arg(s), "01", {{"P2", 1, 20}, {"P1", q, 10 * q}});
        else
            fillStock(bill, QStringLiteral("B%1").arg(s), "01", {{"P1", q, 10 * q}, {"P2", 1, 20}});
        bill.save();
        p1 += in ? q : -q;
        p2 += in ? 1 : -1;
    }
    const ConnectionParams params = set->params();
    const QStringList errors = runConcurrently(kStations, [&](int s) {
        Connection conn;
        conn.open(params);
        StockBill bill(s % 2 == 0 ? StockBill::Kind::Overflow : StockBill::Kind::Loss, conn);
        if (!bill.load(QStringLiteral("B%1").arg(s)))
            throw DbError("bill not found");
        audit(bill);
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const StockRow r1 = stockRow("01", "P1");
    const StockRow r2 = stockRow("01", "P2");
    EXPECT_DOUBLE_EQ(r1.KCSL, p1);
    EXPECT_NEAR(r1.KCJE, 10 * p1, 1e-9);
    EXPECT_NEAR(r1.CBJJ, 10, 1e-9);
    EXPECT_DOUBLE_EQ(r2.KCSL, p2);
    EXPECT_NEAR(r2.KCJE, 20 * p2, 1e-9);
    EXPECT_EQ(scalar("select count(*) from BSD_ZB where SH='T'").toInt() +
                  scalar("select count(*) from BYD_ZB where SH='T'").toInt(),
              kStations);
}

INVENTORY_ENGINES(StockBillTest);

} // namespace
