#include "inventory/SplitBill.h"
#include "tests/inventory/InventoryFixture.h"

namespace {

// Box K of store 01 at cost 10.00 (5 held) splits into pieces A (10 per box, 33.33 %), B (5,
// 33.33 %) and C (4, 33.34 %); box X into one piece Y (1, 100 %).
class SplitBillTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product("K", "隐形眼镜盒", 10);
        for (const auto& [piece, num, share] :
             {std::tuple{"C", 4, 33.34}, {"A", 10, 33.33}, std::tuple{"B", 5, 33.33}}) {
            product(QString::fromLatin1(piece), QString::fromLatin1(piece), 1);
            definePiece("K", QString::fromLatin1(piece), num, share);
        }
        stock("01", "K", 5, 50, 10);
        product("X", "镜片盒", 10);
        product("Y", "镜片", 10);
        definePiece("X", "Y", 1, 100);
    }
    void definePiece(const QString& pack, const QString& piece, double num, double share) {
        exec("insert into SP_SPLIT(SPBM,SPLIT_SPBM,SPMC,SPLIT_NUM,CBBL) values(?,?,?,?,?)",
             {pack, piece, piece, num, share});
    }
    // A new bill of store 01, handled by 000.
    void start(SplitBill& bill, const QString& no = QStringLiteral("C1")) {
        bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", "01");
        bill.SQL_ZB.setValue("JBRBM", "000");
    }
    QList<double> pieces(SplitBill& bill, const char* field) {
        QList<double> out;
        for (int r = 0; r < bill.SQL_MX.recordCount(); ++r)
            out << bill.SQL_MX.valueAt(r, QLatin1String(field)).toDouble();
        return out;
    }
    void saved(SplitBill& bill) {
        ASSERT_EQ(bill.check(), BillRefusal());
        bill.save();
    }
};

// The pieces share the box's cost by their percentages, read in code order; the first takes the
// rounding difference. A quantity scales them; a typed amount is taken back on the same piece,
// a typed unit cost stays without its amount.
TEST_P(SplitBillTest, PiecesShareTheCostAndAlwaysTotalTheHeader) {
    SplitBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterPack("K", "01"), QString());
    EXPECT_EQ(bill.SQL_ZB.asFloat("SL"), 1);
    EXPECT_EQ(bill.SQL_ZB.asFloat("DJ"), 10);
    EXPECT_EQ(bill.SQL_ZB.asFloat("JE"), 10);
    EXPECT_EQ(bill.SQL_MX.asString("SPBM"), "A");
    EXPECT_EQ(pieces(bill, "XH"), (QList<double>{1, 2, 3}));
    EXPECT_EQ(pieces(bill, "JE"), (QList<double>{3.34, 3.33, 3.33}));
    EXPECT_EQ(pieces(bill, "DJ"), (QList<double>{0.33, 0.67, 0.83}));
    EXPECT_EQ(pieces(bill, "SL"), (QList<double>{10, 5, 4}));

    for (const double refused : {0.0, -1.0})
        EXPECT_EQ(bill.setPackQuantity(refused), QStringLiteral("拆零数量必须大于零！"));
    EXPECT_EQ(bill.SQL_ZB.asFloat("SL"), 1);
    ASSERT_EQ(bill.setPackQuantity(3), QString());
    EXPECT_EQ(bill.SQL_ZB.asFloat("JE"), 30);
    EXPECT_EQ(pieces(bill, "SL"), (QList<double>{30, 15, 12}));
    EXPECT_EQ(pieces(bill, "JE"), (QList<double>{10, 10, 10}));
    EXPECT_EQ(pieces(bill, "DJ"), (QList<double>{0.33, 0.67, 0.83}));

    bill.SQL_MX.setRecNo(2);
    bill.SQL_MX.setValue("JE", 5.0);
    bill.pieceChanged("JE");
    EXPECT_EQ(pieces(bill, "JE"), (QList<double>{10, 10, 10}));
    bill.SQL_MX.setValue("DJ", 1.0);
    bill.pieceChanged("DJ");
    EXPECT_EQ(pieces(bill, "DJ"), (QList<double>{0.33, 1, 0.83}));
    EXPECT_EQ(pieces(bill, "JE"), (QList<double>{10, 10, 10}));
}

// A box the store does not hold, or one without a definition, stands in the header without
// pieces, and such a bill is not saved; negative stock allowed lists a box held at 0 but does
// not split it.
TEST_P(SplitBillTest, ABoxWithoutStockOrDefinitionLeavesNoPieces) {
    SplitBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterPack("K", "01"), QString());
    stock("01", "X", 0, 0, 7);
    EXPECT_EQ(bill.enterPack("X", "01"), QStringLiteral("该商品库存数量为零！"));
    EXPECT_EQ(bill.SQL_ZB.asString("SPBM"), "X");
    EXPECT_TRUE(bill.SQL_MX.isEmpty());
    EXPECT_EQ(bill.check(), BillRefusal::because(QStringLiteral("还没有填写拆零商品明细呢！")));
    stock("01", "Y", 3, 30, 10);
    EXPECT_EQ(bill.enterPack("Y", "01"), QStringLiteral("该商品无拆零信息！"));
    EXPECT_EQ(bill.SQL_ZB.asString("SPBM"), "Y");
    EXPECT_TRUE(bill.SQL_MX.isEmpty());

    AllowNegativeStock = true;
    Dataset rows(&db());
    bill.findProducts(rows, "X", InventoryBill::Match::Code, "01");
    EXPECT_EQ(rows.recordCount(), 1);
    EXPECT_EQ(bill.enterPack("X", "01"), QStringLiteral("该商品库存数量为零！"));
    AllowNegativeStock = false;
    bill.findProducts(rows, "X", InventoryBill::Match::Code, "01");
    EXPECT_TRUE(rows.isEmpty());

    SplitBill empty(db());
    start(empty, "C2");
    EXPECT_EQ(empty.check(), BillRefusal::emptyField(QStringLiteral("拆零商品")));
}

// The audit takes the box out first: a box the store no longer holds refuses, naming it, though
// the pieces would come in. Un-audit after a piece was sold refuses on that piece. Neither
// changes anything.
TEST_P(SplitBillTest, AuditNamesTheBoxAndUnauditThePieceThatWasSold) {
    SplitBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterPack("K", "01"), QString());
    saved(bill);
    exec("update KC_KCDTB set KCSL=0,KCJE=0 where SPBM='K'");
    expectRefusal(
        "CLD", [&] { audit(bill); }, QStringLiteral("审核通过后，拆零商品的库存数量(0)将为负数！"));
    exec("update KC_KCDTB set KCSL=5,KCJE=50 where SPBM='K'");
    audit(bill);
    EXPECT_EQ(bill.SQL_ZB.asString("SH"), "T");
    EXPECT_DOUBLE_EQ(stockRow("01", "K").KCSL, 4);
    EXPECT_NEAR(stockRow("01", "K").KCJE, 40, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 10);
    EXPECT_NEAR(stockRow("01", "A").KCJE, 3.34, 1e-9);
    EXPECT_NEAR(stockRow("01", "A").CBJJ, 0.33, 1e-9);
    EXPECT_NEAR(stockRow("01", "C").KCJE, 3.33, 1e-9);

    exec("update KC_KCDTB set KCSL=2,KCJE=1.34 where SPBM='B'"); // three of five sold
    expectRefusal(
        "CLD", [&] { unaudit(bill); },
        QStringLiteral("取消审核后，当前行商品的库存数量(2)将为负数！"));
    exec("update KC_KCDTB set KCSL=5,KCJE=3.33 where SPBM='B'");
    unaudit(bill);
    EXPECT_DOUBLE_EQ(stockRow("01", "K").KCSL, 5);
    EXPECT_NEAR(stockRow("01", "K").KCJE, 50, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "A").KCSL, 0);
}

// One rounding rule for every stock row: a piece's row and the box's row at KCJE -0.125 and
// KCSL 1 both get CBJJ -0.13; a piece coming in is never refused for negative stock.
TEST_P(SplitBillTest, PiecesAndBoxRoundTheirCostAlikeAndPiecesComeInBelowZero) {
    stock("01", "X", 3, 30, 10);
    stock("01", "Y", 0, -10.125, 4);
    SplitBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterPack("X", "01"), QString());
    saved(bill);
    audit(bill);
    EXPECT_DOUBLE_EQ(stockRow("01", "Y").KCSL, 1);
    EXPECT_NEAR(stockRow("01", "Y").KCJE, -0.125, 1e-9);
    EXPECT_NEAR(stockRow("01", "Y").CBJJ, -0.13, 1e-9);

    exec("update KC_KCDTB set KCSL=2,KCJE=9.875 where SPBM='X'");
    SplitBill box(db());
    start(box, "C2");
    ASSERT_EQ(box.enterPack("X", "01"), QString());
    saved(box);
    audit(box);
    EXPECT_DOUBLE_EQ(stockRow("01", "X").KCSL, 1);
    EXPECT_NEAR(stockRow("01", "X").KCJE, -0.125, 1e-9);
    EXPECT_NEAR(stockRow("01", "X").CBJJ, -0.13, 1e-9);

    exec("update KC_KCDTB set KCSL=-5,KCJE=-50 where SPBM='Y'");
    exec("update KC_KCDTB set KCSL=3,KCJE=30 where SPBM='X'");
    SplitBill below(db());
    start(below, "C3");
    ASSERT_EQ(below.enterPack("X", "01"), QString());
    saved(below);
    audit(below);
    EXPECT_DOUBLE_EQ(stockRow("01", "Y").KCSL, -4);
}

INVENTORY_ENGINES(SplitBillTest);

} // namespace
