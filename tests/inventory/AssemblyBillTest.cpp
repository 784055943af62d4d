#include "inventory/AssemblyBill.h"
#include "tests/inventory/InventoryFixture.h"

namespace {

// Spectacles S (fee 5.00 a unit) are assembled from one frame F (store cost 50.00) and two
// lenses L (no stock row, purchase price 30.00).
class AssemblyBillTest : public InventoryTest {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product("S", "成镜", 100);
        exec("update BM_SP set FY=5 where BM='S'");
        product("F", "镜架", 40);
        product("L", "镜片", 30);
        stock("01", "F", 10, 500, 50);
        component("S", "L", 2);
        component("S", "F", 1);
    }
    void component(const QString& product, const QString& part, double num) {
        exec("insert into SP_ASS(SPBM,ASS_SPBM,SPMC,ASS_NUM) values(?,?,?,?)",
             {product, part,
              part == QLatin1String("F") ? QStringLiteral("镜架") : QStringLiteral("镜片"), num});
    }
    void start(AssemblyBill& bill, const QString& no = QStringLiteral("Z1")) {
        bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", "01");
        bill.SQL_ZB.setValue("JBRBM", "000");
    }
    QStringList lines(AssemblyBill& bill) {
        QStringList out;
        for (int r = 0; r < bill.SQL_MX.recordCount(); ++r)
            out << QStringLiteral("%1 %2x%3=%4")
                       .arg(bill.SQL_MX.valueAt(r, "SPBM").toString())
                       .arg(bill.SQL_MX.valueAt(r, "SL").toDouble())
                       .arg(bill.SQL_MX.valueAt(r, "DJ").toDouble())
                       .arg(bill.SQL_MX.valueAt(r, "JE").toDouble());
        return out;
    }
    void saved(AssemblyBill& bill) {
        ASSERT_EQ(bill.checkHeader(), BillRefusal());
        int bad = 0;
        ASSERT_EQ(bill.checkLines(bad), BillRefusal());
        bill.save();
    }
};

// The components at the store's cost or the purchase price, the fee per unit times the
// quantity; a quantity change rebuilds them and resets the fee; a typed fee enters the cost.
TEST_P(AssemblyBillTest, ComponentsFeeAndHeaderCost) {
    AssemblyBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterProduct("S", "01"), QString());
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("ASS_FY"), 5);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("FY"), 5);
    EXPECT_EQ(lines(bill), QStringList({"F 1x50=50", "L 2x30=60"}));
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("JE"), 115);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("DJ"), 115);

    bill.SQL_MX.last();
    bill.SQL_MX.setValue("DJ", 31.0);
    bill.lineChanged();
    bill.headerCost();
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("JE"), 117);
    bill.SQL_ZB.setValue("SL", 3);
    ASSERT_EQ(bill.quantityChanged("01"), QString());
    EXPECT_EQ(lines(bill), QStringList({"F 3x50=150", "L 6x30=180"}));
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("FY"), 15);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("JE"), 345);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("DJ"), 115);
    bill.SQL_ZB.setValue("FY", 8);
    bill.headerCost();
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("JE"), 338);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("DJ"), 112.67);
    bill.SQL_ZB.setValue("SL", 3);
    bill.quantityChanged("01");
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("FY"), 15);
}

// The audit brings the assembled units in at their cost and takes the components out; un-audit
// after an assembled unit was sold refuses, naming the product, and changes nothing. Only audit
// and un-audit write the auditor; the summary names the first component.
TEST_P(AssemblyBillTest, AuditAndUnauditMoveProductAndComponents) {
    AssemblyBill bill(db());
    start(bill);
    ASSERT_EQ(bill.enterProduct("S", "01"), QString());
    bill.SQL_ZB.setValue("SL", 3);
    bill.quantityChanged("01");
    saved(bill);
    EXPECT_EQ(scalar("select ZY from ASS_ZB where ID='Z1'").toString(),
              QStringLiteral("组装[镜架]"));
    EXPECT_EQ(scalar("select SHR from ASS_ZB where ID='Z1'").toString(), QString());
    stock("01", "L", 10, 300, 30);
    audit(bill);
    EXPECT_EQ(scalar("select SHR from ASS_ZB where ID='Z1'").toString(), OperatorName);
    EXPECT_DOUBLE_EQ(stockRow("01", "S").KCSL, 3);
    EXPECT_NEAR(stockRow("01", "S").KCJE, 345, 1e-9);
    EXPECT_NEAR(stockRow("01", "S").CBJJ, 115, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "F").KCSL, 7);
    EXPECT_NEAR(stockRow("01", "F").KCJE, 350, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "L").KCSL, 4);

    exec("update KC_KCDTB set KCSL=2,KCJE=230 where SPBM='S'"); // one sold
    expectRefusal(
        "ASS", [&] { unaudit(bill); },
        QStringLiteral("取消审核后，组装商品的库存数量(2)将为负数！"));
    exec("update KC_KCDTB set KCSL=3,KCJE=345 where SPBM='S'");
    exec("update ASS_ZB set SHR='张三' where ID='Z1'");
    unaudit(bill);
    EXPECT_EQ(scalar("select SHR from ASS_ZB where ID='Z1'").toString(), OperatorName);
    EXPECT_DOUBLE_EQ(stockRow("01", "S").KCSL, 0);
    EXPECT_DOUBLE_EQ(stockRow("01", "F").KCSL, 10);
    EXPECT_DOUBLE_EQ(stockRow("01", "L").KCSL, 10);
}

// The refusals of product choice and save; a component held at 0 keeps its last cost.
TEST_P(AssemblyBillTest, RefusalsAndAStaleComponentCost) {
    AssemblyBill bill(db());
    start(bill);
    EXPECT_EQ(bill.checkHeader(), BillRefusal::emptyField(QStringLiteral("组装商品")));
    EXPECT_EQ(bill.enterProduct("F", "01"), QStringLiteral("该商品无组装信息！"));
    EXPECT_EQ(bill.SQL_ZB.asString("SPBM"), "F");
    EXPECT_TRUE(bill.SQL_MX.isEmpty());
    int bad = 0;
    EXPECT_EQ(bill.checkLines(bad),
              BillRefusal::because(QStringLiteral("还没有填写组装商品明细呢！")));
    bill.SQL_ZB.setValue("SL", 0);
    EXPECT_EQ(bill.checkHeader(), BillRefusal::because(QStringLiteral("[组装数量]不正确！")));

    exec("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values('01','L',0,0.5,27)");
    ASSERT_EQ(bill.enterProduct("S", "01"), QString());
    EXPECT_EQ(lines(bill), QStringList({"F 1x50=50", "L 2x27=54"}));
    bill.SQL_MX.first();
    bill.SQL_MX.setValue("SL", -1);
    EXPECT_EQ(bill.checkLines(bad),
              BillRefusal::because(QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！")));
    EXPECT_EQ(bad, 1);
}

// Assembly bills number under "ZZD": a number drawn there after a save is the following serial;
// prior and next walk the assembly bills.
TEST_P(AssemblyBillTest, NumbersComeFromTheTransferBillsSerial) {
    AssemblyBill bill(db());
    const QString first = TFormDM::NextBillNo(QStringLiteral("ZZD"));
    start(bill, first);
    ASSERT_EQ(bill.enterProduct("S", "01"), QString());
    saved(bill);
    EXPECT_EQ(bill.billNo(), first);
    const QString next = TFormDM::NextBillNo(QStringLiteral("ZZD"));
    EXPECT_EQ(next.left(next.size() - 4), first.left(first.size() - 4));
    EXPECT_EQ(next.right(4).toInt(), first.right(4).toInt() + 1);
    EXPECT_EQ(TFormDM::NextBillNo(QStringLiteral("ASS")), first);

    exec("insert into ASS_ZB(ID,BMBM,ZDR,SH) values('0001',?,?,'F')", {"01", OperatorName});
    EXPECT_EQ(TFormDM::SeekBill(QStringLiteral("ASS"), first, QStringLiteral("prior")), "0001");
    EXPECT_EQ(TFormDM::SeekBill(QStringLiteral("ASS"), "0001", QStringLiteral("next")), first);
}

INVENTORY_ENGINES(AssemblyBillTest);

} // namespace
