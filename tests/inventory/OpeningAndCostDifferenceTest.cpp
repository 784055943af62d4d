#include "inventory/CostDifferenceBill.h"
#include "inventory/OpeningStockBill.h"
#include "tests/inventory/InventoryFixture.h"

namespace {

using State = BusinessDocument::State;
using OpeningStockBillTest = InventoryTest;
using CostDifferenceBillTest = InventoryTest;

// The opening bill adds quantity and value to the department's rows; a line of quantity 0
// adds its value only, and the cost follows only where the store holds a quantity. Un-auditing
// after part of the stock went out refuses and changes nothing.
TEST_P(OpeningStockBillTest, QuantityAndValueComeInAndAZeroQuantityAddsValueOnly) {
    stock("01", "P2", 0, 0, 7);
    OpeningStockBill bill(db());
    fillStock(bill, "Q1", "01", {{"P1", 4, 100}, {"P1", 0, 50}, {"P2", 0, 50}});
    bill.save();
    audit(bill);
    const StockRow p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, 4);
    EXPECT_NEAR(p1.KCJE, 150, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 37.5, 1e-9);
    const StockRow p2 = stockRow("01", "P2");
    EXPECT_DOUBLE_EQ(p2.KCSL, 0);
    EXPECT_NEAR(p2.KCJE, 50, 1e-9);
    EXPECT_NEAR(p2.CBJJ, 7, 1e-9);

    exec("update KC_KCDTB set KCSL=1, KCJE=37.5 where BMBM='01' and SPBM='P1'");
    expectRefusal(
        "QCKCD", [&] { unaudit(bill); },
        QStringLiteral("取消审核后，当前行商品的库存数量(1)将为负数！"));
    EXPECT_EQ(bill.state(), State::Audited);
}

// An opening-stock bill the year-end carry-over wrote (audited, its stock already in place) is
// never un-audited: that would take its stock out a second time.
TEST_P(OpeningStockBillTest, ACarriedOverOpeningBillIsNotUnaudited) {
    stock("01", "P1", 4, 100, 25);
    exec("insert into QCKCD_ZB(ID,RQ,BMBM,ZSL,ZJE,ZY,SH) "
         "values('Q9','2026-01-01','01',4,100,'年初结转','T')");
    exec("insert into QCKCD_MX(ID,XH,SPBM,SL,JE) values('Q9',1,'P1',4,100)");
    OpeningStockBill bill(db());
    bill.load(QStringLiteral("Q9"));
    expectRefusal(
        "QCKCD", [&] { unaudit(bill); },
        QStringLiteral("该单是年终结转生成的期初单据，不能取消审核！"));
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 4);
}

// Imported lines take the name, attributes and unit of their product where they have none and
// keep what they carry; a line whose product is unknown is found before the save, and its
// audit makes no stock row.
TEST_P(OpeningStockBillTest, ImportedLinesAreCompletedAndAnUnknownProductIsRefused) {
    exec("update BM_SP set SX01='1.56' where BM='P1'");
    OpeningStockBill bill(db());
    bill.startNew("Q1");
    bill.SQL_ZB.setValue("BMBM", "01");
    const struct {
        const char* code;
        const char* name;
        double sl, dj, je;
    } rows[] = {{"P1", "", 2, 40, 90}, {"P9", "", 1, 5, 5}, {"P2", "自家镜架", 1, 50, 50}};
    for (const auto& r : rows) {
        bill.SQL_MX.append();
        bill.SQL_MX.setValue("SPBM", r.code);
        bill.SQL_MX.setValue("SPMC", QString::fromUtf8(r.name));
        bill.SQL_MX.setValue("SL", r.sl);
        bill.SQL_MX.setValue("DJ", r.dj);
        bill.SQL_MX.setValue("JE", r.je);
        bill.SQL_MX.post();
    }
    bill.completeLines();
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "SPMC").toString(), QStringLiteral("树脂镜片"));
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "SX01").toString(), "1.56");
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "JLDW").toString(), QStringLiteral("片"));
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "JE").toDouble(), 90); // not 2 x 40
    EXPECT_TRUE(bill.SQL_MX.valueAt(1, "SPMC").toString().isEmpty());
    EXPECT_EQ(bill.SQL_MX.valueAt(2, "SPMC").toString(), QStringLiteral("自家镜架"));
    EXPECT_EQ(bill.firstUnknownProduct(), 2);
    EXPECT_EQ(OpeningStockBill::unknownProductText("P9"),
              QStringLiteral("当前行的商品编码[P9]不存在！"));

    // Stored anyway (an older program, another workstation): the audit refuses it.
    bill.normaliseLines();
    bill.save();
    expectRefusal(
        "QCKCD", [&] { audit(bill); }, QStringLiteral("当前行的商品编码[P9]不存在！"));
    EXPECT_FALSE(stockRow("01", "P9").exists);
}

// Every number is listed, whoever made it, in ascending order.
TEST_P(OpeningStockBillTest, TheNumbersOfEveryMaker) {
    exec("insert into QCKCD_ZB(ID,ZDR,SH) values('Q2','张三','F')");
    exec("insert into QCKCD_ZB(ID,ZDR,SH) values('Q1',?,'T')", {OperatorName});
    OpeningStockBill bill(db());
    EXPECT_EQ(bill.billNumbers(), QStringList({"Q1", "Q2"}));
}

// Only rows of the store with quantity exactly 0 and a value are proposed, by category and
// code; the audit clears the residual (0.37 to 0, -2.5 up to 0) and the un-audit restores it.
TEST_P(CostDifferenceBillTest, ResidualsOfEmptyRowsAreProposedAndCleared) {
    product("P3", "隐形眼镜", 30);
    product("P4", "护理液", 20);
    product("P5", "镜盒", 5);
    exec("update BM_SP set LB='00' where BM='P3'");
    stock("01", "P1", 0, 0.37, 12);
    stock("01", "P2", 2, 5, 2.5);  // holds stock
    stock("01", "P3", 0, -2.5, 9); // category 00 comes first
    stock("01", "P4", 0, 0, 4);    // nothing left over
    stock("02", "P1", 0, 8, 1);    // another store
    stock("01", "P5", -1, 3, 3);   // short of stock
    CostDifferenceBill bill(db());
    bill.startNew("T1");
    bill.SQL_ZB.setValue("BMBM", "01");
    bill.SQL_ZB.setValue("JBRBM", "000");
    EXPECT_EQ(bill.generate("01"), QStringLiteral("隐形眼镜"));
    ASSERT_EQ(bill.SQL_MX.recordCount(), 2);
    EXPECT_EQ(bill.SQL_MX.valueAt(0, "SPBM").toString(), "P3");
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "JE").toDouble(), -2.5);
    EXPECT_EQ(bill.SQL_MX.valueAt(1, "SPBM").toString(), "P1");
    EXPECT_EQ(bill.SQL_MX.valueAt(1, "XH").toInt(), 2);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(1, "JE").toDouble(), 0.37);
    EXPECT_NEAR(bill.SQL_ZB.asFloat("ZJE"), -2.13, 1e-9);
    bill.save();
    audit(bill);
    EXPECT_NEAR(stockRow("01", "P1").KCJE, 0, 1e-9);
    EXPECT_NEAR(stockRow("01", "P3").KCJE, 0, 1e-9);
    EXPECT_NEAR(stockRow("01", "P3").CBJJ, 9, 1e-9);
    EXPECT_NEAR(stockRow("02", "P1").KCJE, 8, 1e-9);
    unaudit(bill);
    EXPECT_NEAR(stockRow("01", "P1").KCJE, 0.37, 1e-9);
    EXPECT_NEAR(stockRow("01", "P3").KCJE, -2.5, 1e-9);

    // A new proposal replaces the lines; a store without residuals gives none.
    EXPECT_EQ(bill.generate("02"), QStringLiteral("树脂镜片"));
    ASSERT_EQ(bill.SQL_MX.recordCount(), 1);
    exec("update KC_KCDTB set KCJE=0 where BMBM='02'");
    EXPECT_TRUE(bill.generate("02").isEmpty());
    EXPECT_TRUE(bill.SQL_MX.isEmpty());
}

// The stored amount is taken out at audit even when the row changed since the proposal:
// quantity and cost stay as they are, also on a row that holds stock again, and a negative
// quantity never refuses.
TEST_P(CostDifferenceBillTest, TheStoredAmountMovesOnlyTheValue) {
    stock("01", "P1", 0, 0.37, 12);
    stock("01", "P2", 0, 1.5, 6);
    CostDifferenceBill bill(db());
    fillStock(bill, "T1", "01", {{"P1", 0, 0.37}, {"P2", 0, 1.5}});
    bill.save();
    exec("update KC_KCDTB set KCSL=3, KCJE=30.37 where BMBM='01' and SPBM='P1'");
    exec("update KC_KCDTB set KCSL=-2, KCJE=-10.5 where BMBM='01' and SPBM='P2'");
    audit(bill);
    const StockRow p1 = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(p1.KCSL, 3);
    EXPECT_NEAR(p1.KCJE, 30, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 12, 1e-9);
    const StockRow p2 = stockRow("01", "P2");
    EXPECT_DOUBLE_EQ(p2.KCSL, -2);
    EXPECT_NEAR(p2.KCJE, -12, 1e-9);
    EXPECT_NEAR(p2.CBJJ, 6, 1e-9);
    // Booked: the un-audit refuses until the voucher is undone.
    exec("update TZD_ZB set PZH='记-7' where ID='T1'");
    ASSERT_TRUE(bill.load("T1"));
    EXPECT_THROW(unaudit(bill), DbError);
    EXPECT_NEAR(stockRow("01", "P1").KCJE, 30, 1e-9);
}

INVENTORY_ENGINES(OpeningStockBillTest);
INVENTORY_ENGINES(CostDifferenceBillTest);

} // namespace
