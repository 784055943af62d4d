/*
 * Runs SalesOrder and its ReplenishmentBill against the test database without any window.
 * fillOrder builds an unsaved order of K1 in memory; the tests then save, audit, un-audit or copy
 * it and read the outcome from the partner balances and the XDD and BHD tables. The order and its
 * replenishment bill are tied through ID_XDD, so steps on one decide what the other still allows.
 */
#include "trade/document/SalesOrder.h"
#include "tests/trade/SalesFixture.h"

namespace {

class SalesOrderTest : public SalesTest {
protected:
    // An order of K1 with (product, quantity, retail price, recorded stock) lines.
    struct OrderLine {
        QString product;
        double qty;
        double retail;
        // An invalid QVariant means no stock was recorded, which is kept apart from a recorded 0.
        QVariant stock;
    };
    void fillOrder(SalesOrder& order, const QString& no, const QList<OrderLine>& lines,
                   double advance) {
        if (!order.load(no))
            order.startNew(no);
        order.SQL_ZB.setValue("RQ", ServerDate);
        order.SQL_ZB.setValue("BMBM", "01");
        order.SQL_ZB.setValue("DWBM", "K1");
        order.SQL_ZB.setValue("JBRBM", "000");
        order.SQL_ZB.setValue("JSFSBM", "01");
        order.storeCode = "01";
        for (const OrderLine& l : lines) {
            order.SQL_MX.append();
            order.SQL_MX.setValue("SPBM", l.product);
            order.SQL_MX.setValue("SPMC", l.product);
            order.SQL_MX.setValue("SL", l.qty);
            // The selling price is 90% of retail so that a test can tell which of the two was
            // used: 10 at retail 80 make JE 720, not 800.
            order.SQL_MX.setValue("DJ", l.retail * 0.9);
            order.SQL_MX.setValue("DJ_LSJ", l.retail);
            order.SQL_MX.setValue("JE", l.qty * l.retail * 0.9);
            order.SQL_MX.setValue("HJ", l.qty * l.retail * 0.9);
            order.SQL_MX.setValue("KCSL", l.stock);
            order.SQL_MX.post();
        }
        order.normaliseLines();
        order.calcTotals();
        // The row must be found first, since methodRows is handed on at its current position. A
        // failed ASSERT leaves only this helper, not the calling test.
        ASSERT_TRUE(methodRows.locate("BM", "01"));
        order.mirrorSettlementMethod(methodRows, 0);
        // Set after the totals and the settlement line exist; advanceChanged then carries the
        // advance into JSJE of that line.
        order.SQL_ZB.setValue("YJS", advance);
        order.advanceChanged();
    }
};

TEST_P(SalesOrderTest, AdvanceIsBookedAsAdvanceReceivedAndTakenBack) {
    SalesOrder order(db());
    fillOrder(order, "D1", {{"P1", 10, 80, 4}}, 300);
    EXPECT_DOUBLE_EQ(order.SQL_ZB.asFloat("ZHJ"), 720);
    EXPECT_DOUBLE_EQ(order.SQL_JS.asFloat("JSJE"), 300);
    EXPECT_EQ(order.checkAdvance(), QString());
    order.save();
    order.audit();
    EXPECT_NEAR(partner("YUSYE", "K1"), 300, 1e-9);
    // An advance is money owed to the customer, so the overall balance drops by the 300 that YUSYE
    // gains.
    EXPECT_NEAR(partner("WLYE", "K1"), -300, 1e-9);
    EXPECT_DOUBLE_EQ(number("select WJS from XDD_ZB where ID='D1'"), 300);
    order.unaudit();
    EXPECT_NEAR(partner("YUSYE", "K1"), 0, 1e-9);
    // The un-audit takes back the balance but leaves WJS filled, so a filled WJS does not prove
    // that the order is audited.
    EXPECT_DOUBLE_EQ(number("select WJS from XDD_ZB where ID='D1'"), 300);

    // A partly settled advance blocks the un-audit.
    order.audit();
    // Splits the 300 into 100 open and 200 settled directly in the table, so the refusal has to
    // come from the stored row, not from the order object.
    exec("update XDD_ZB set WJS=100,EJS=200 where ID='D1'");
    EXPECT_THROW(order.unaudit(), DbError);
    EXPECT_NEAR(partner("YUSYE", "K1"), 300, 1e-9);

    // No advance: the balances stay, WJS is left empty and the un-audit passes.
    SalesOrder free(db());
    fillOrder(free, "D2", {{"P1", 1, 80, 0}}, 0);
    free.save();
    free.audit();
    EXPECT_TRUE(scalar("select WJS from XDD_ZB where ID='D2'").isNull());
    free.unaudit();
    // Still the 300 of D1, whose un-audit was refused; D2 added and removed nothing.
    EXPECT_NEAR(partner("YUSYE", "K1"), 300, 1e-9);

    // An advance above the total is refused.
    SalesOrder over(db());
    fillOrder(over, "D3", {{"P1", 10, 80, 0}}, 1000);
    // The advance of 1000 exceeds both the computed 720 and the 800 written here. checkAdvance
    // reports by text, and an empty string means accepted.
    over.SQL_ZB.setValue("ZHJ", 800);
    EXPECT_EQ(over.checkAdvance(), QStringLiteral("[预收]不能大于[总合计]！"));
}

TEST_P(SalesOrderTest, ReplenishmentIsTheShortfallAndHoldsTheOrder) {
    SalesOrder order(db());
    fillOrder(order, "D1",
              {{"P1", 10, 80, 4}, {"P2", 3, 50, 5}, {"P1", 2, 80, QVariant()}, {"P2", 4, 50, 4}},
              0);
    order.save();
    order.audit();
    EXPECT_EQ(SalesOrder::replenishmentOf(db(), "D1"), QString());

    ReplenishmentBill bill(db());
    bill.load("B1");
    bill.startNew("B1");
    bill.SQL_ZB.setValue("BMBM", "01");
    bill.SQL_ZB.setValue("JBRBM", "000");
    bill.generateFromOrder("D1");
    // 10 - 4 and an empty stock counting as 0; enough stock gives no line.
    ASSERT_EQ(bill.SQL_MX.recordCount(), 2);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "SL").toDouble(), 6);
    // The bill takes the retail price 80, not the order's 72, hence 6 x 80 = 480.
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "DJ").toDouble(), 80);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(0, "JE").toDouble(), 480);
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(1, "SL").toDouble(), 2);
    // Lines are numbered afresh: this one comes from the third order line.
    EXPECT_EQ(bill.SQL_MX.valueAt(1, "XH").toInt(), 2);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("ZSL"), 8);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("ZJE"), 640);
    bill.save();
    EXPECT_EQ(SalesOrder::replenishmentOf(db(), "D1"), "B1");

    // While it exists the order is neither un-audited nor deleted; the audit only marks it.
    try {
        order.unaudit();
        // Without this a missing exception would let the test pass unnoticed.
        FAIL() << "un-audit passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("该单已生成销售补货单[B1]，不能取消审核！"));
    }
    bill.audit();
    EXPECT_EQ(scalar("select SH from BHD_ZB where ID='B1'").toString(), "T");
    bill.unaudit();
    bill.remove();
    // With the bill removed, the same un-audit that threw above goes through.
    order.unaudit();
    // The order is no longer audited here, so only this new bill can be what stops the delete.
    exec("insert into BHD_ZB(ID,ID_XDD,SH) values('B2','D1','F')");
    try {
        order.remove();
        FAIL() << "delete passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("该单已生成销售补货单[B2]，不能删除！"));
    }
    EXPECT_TRUE(scalar("select ID from XDD_ZB where ID='D1'").isValid());
}

TEST_P(SalesOrderTest, CopiedLinesRecordTheStoresStockNow) {
    // The store now holds 5 while D1 recorded 1, so the copy shows which figure it took.
    stock("01", "P1", 5, 250, 50);
    SalesOrder source(db());
    fillOrder(source, "D1", {{"P1", 2, 80, 1}, {"P2", 1, 50, 1}}, 0);
    source.save();
    SalesOrder order(db());
    order.startNew("D2");
    order.storeCode = "01";
    // A blank line entered beforehand must not survive: the copy is expected to leave exactly the
    // two lines of D1.
    order.SQL_MX.append();
    order.SQL_MX.post();
    order.copyFromOrder("D1");
    ASSERT_EQ(order.SQL_MX.recordCount(), 2);
    EXPECT_DOUBLE_EQ(order.SQL_MX.valueAt(0, "KCSL").toDouble(), 5);
    EXPECT_FALSE(order.SQL_MX.valueAt(1, "KCSL").isNull()); // none in store: 0
    EXPECT_DOUBLE_EQ(order.SQL_MX.valueAt(1, "KCSL").toDouble(), 0);
    EXPECT_TRUE(order.storeStock("P2").isNull()); // entered by hand: empty
    EXPECT_DOUBLE_EQ(order.SQL_ZB.asFloat("ZSL"), 3);
}

TRADE_ENGINES(SalesOrderTest);

} // namespace
