/*
 * Runs UnpackingBill straight against the test database, with no window in between. A pack is
 * entered, its quantity set, and the bill checked, saved and audited in that order; the results
 * are read back from the lines in SQL_MX, the header in SQL_ZB and the stock rows. The tests share
 * one split definition and opening stock, written by SetUp, and adjust the stock table directly to
 * reach the refusals.
 */
#include "frontdesk/counter/UnpackingBill.h"
#include "tests/trade/TradeFixture.h"

namespace {

// Pack K3 (cost 100 in store 01) splits into pieces A, B, C of 2 each, 33.33 % of the cost each.
class UnpackingBillTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // A skip or fatal failure in the base SetUp ends only that function, so it is tested here
        // before anything is inserted.
        if (IsSkipped() || HasFatalFailure())
            return;
        product("K3", "隐形眼镜盒装", 100);
        for (const char* piece : {"A", "B", "C"}) {
            product(QString::fromLatin1(piece), QString::fromLatin1(piece), 20);
            exec("insert into SP_SPLIT(SPBM,SPLIT_SPBM,SPMC,SPLIT_NUM,CBBL) "
                 "values('K3',?,?,2,33.33)",
                 {QString::fromLatin1(piece), QString::fromLatin1(piece)});
        }
        stock("01", "K3", 3, 300, 100);
    }
    void start(UnpackingBill& bill) {
        bill.storeCode = "01";
        bill.load("C1");
        bill.startNew("C1");
    }
    QList<double> pieces(UnpackingBill& bill, const char* field) {
        QList<double> out;
        for (int r = 0; r < bill.SQL_MX.recordCount(); ++r)
            out << bill.SQL_MX.valueAt(r, QLatin1String(field)).toDouble();
        return out;
    }
};

TEST_P(UnpackingBillTest, PiecesShareThePackCostAndTheFirstTakesTheRemainder) {
    UnpackingBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterPack("K3"), QString());
    // 33.33 % of 100 is 33.33, and three of those make 99.99; the missing 0.01 goes to the first
    // line so that the pieces carry the full pack cost.
    EXPECT_EQ(pieces(bill, "JE"), (QList<double>{33.34, 33.33, 33.33}));
    EXPECT_EQ(pieces(bill, "SL"), (QList<double>{2, 2, 2}));
    EXPECT_EQ(bill.setPackQuantity(0), QStringLiteral("拆零数量必须大于零！"));
    ASSERT_EQ(bill.setPackQuantity(2), QString());
    EXPECT_EQ(pieces(bill, "SL"), (QList<double>{4, 4, 4}));
    // Two packs cost 200: three times 66.66 is 199.98, and the first line takes the 0.02.
    EXPECT_EQ(pieces(bill, "JE"), (QList<double>{66.68, 66.66, 66.66}));
    EXPECT_NEAR(bill.SQL_ZB.asFloat("JE"), 200, 1e-9);

    product("K4", "无拆零", 10);
    stock("01", "K4", 1, 10, 10);
    // Entering a pack without split rows also clears the lines K3 left, so no pieces of another
    // pack stay on the bill.
    EXPECT_EQ(bill.enterPack("K4"), QStringLiteral("该商品无拆零信息！"));
    EXPECT_TRUE(bill.SQL_MX.isEmpty());
}

// Audit moves the pack out and the pieces in; un-audit after a piece was sold is refused and
// changes nothing; pieces already below zero still come in.
TEST_P(UnpackingBillTest, AuditMovesStockAndUnauditRefusesWhenPiecesWereSold) {
    stock("01", "C", -5, -100, 20);
    UnpackingBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterPack("K3"), QString());
    ASSERT_EQ(bill.check(), BillRefusal());
    bill.save();
    bill.audit();
    EXPECT_NEAR(stockRow("01", "K3").KCSL, 2, 1e-9);
    EXPECT_NEAR(stockRow("01", "K3").KCJE, 200, 1e-9);
    EXPECT_NEAR(stockRow("01", "A").KCSL, 2, 1e-9);
    EXPECT_NEAR(stockRow("01", "A").KCJE, 33.34, 1e-9);
    // -5 plus the 2 pieces that came in.
    EXPECT_NEAR(stockRow("01", "C").KCSL, -3, 1e-9);

    // Un-audit takes 2 of each piece back. C is raised from -3 to 2 so that B, with 1 left, is the
    // only piece that falls short.
    exec("update KC_KCDTB set KCSL=2,KCJE=40 where SPBM='C'");
    exec("update KC_KCDTB set KCSL=1,KCJE=16.67 where SPBM='B'"); // one piece sold
    try {
        bill.unaudit();
        ADD_FAILURE() << "un-audit went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("取消审核后，当前行商品的库存数量(1)将为负数！"));
    }
    EXPECT_EQ(bill.state(), BusinessDocument::State::Audited);
    // K3 and A are unchanged too, so the refusal over B undid the un-audit as a whole.
    EXPECT_NEAR(stockRow("01", "K3").KCSL, 2, 1e-9);
    EXPECT_NEAR(stockRow("01", "A").KCSL, 2, 1e-9);
}

TEST_P(UnpackingBillTest, APackWithoutStockNeedsNegativeStockAllowed) {
    exec("update KC_KCDTB set KCSL=0,KCJE=0,CBJJ=0 where SPBM='K3'");
    UnpackingBill bill(db());
    start(bill);
    EXPECT_EQ(bill.enterPack("K3"), QStringLiteral("该商品库存数量为零！"));
    AllowNegativeStock = true;
    ASSERT_EQ(bill.enterPack("K3"), QString());
    EXPECT_NEAR(bill.SQL_ZB.asFloat("DJ"), 100, 1e-9); // the product's purchase price
    ASSERT_EQ(bill.check(), BillRefusal());
    bill.save();
    bill.audit();
    EXPECT_NEAR(stockRow("01", "K3").KCSL, -1, 1e-9);
    AllowNegativeStock = false;
    // The pack's own refusal names the pack.
    UnpackingBill more(db());
    more.storeCode = "01";
    more.load("C2");
    more.startNew("C2");
    // One pack in stock against two on the bill: check() lets it pass and audit() refuses. The
    // number in the message is the stock before the posting, not the resulting -1.
    exec("update KC_KCDTB set KCSL=1 where SPBM='K3'");
    ASSERT_EQ(more.enterPack("K3"), QString());
    more.setPackQuantity(2);
    ASSERT_EQ(more.check(), BillRefusal());
    more.save();
    try {
        more.audit();
        ADD_FAILURE() << "audit went through";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("审核通过后，拆零商品的库存数量(1)将为负数！"));
    }
}

TRADE_ENGINES(UnpackingBillTest);

} // namespace
