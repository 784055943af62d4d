/*
 * Drives purchase receipts and purchase returns through a test database and reads back what the
 * audit posted. A test fills a bill, adjusts header or line fields, then saves and audits it, and
 * some un-audit it to see the postings taken back. Audit results are read from the stock, partner,
 * product and order tables rather than from the bill object, so a figure counts once it has
 * reached the database. Refusals arrive as DbError, and their wording is compared through one
 * helper.
 */
#include "trade/document/PurchaseReceipt.h"
#include "tests/trade/TradeFixture.h"
#include "trade/document/PurchaseOrder.h"
#include "trade/document/PurchaseReturn.h"

namespace {

using PurchaseReceiptTest = TradeTest;

// Gives the text of the DbError that stopped the call, or an empty string when the call went
// through. Other exceptions pass on and fail the test.
QString refusal(BusinessDocument& bill, bool audit) {
    try {
        if (audit)
            bill.audit();
        else
            bill.unaudit();
    } catch (const DbError& e) {
        return e.text();
    }
    return {};
}

TEST_P(PurchaseReceiptTest, AuditPostsStockAndUnauditIsRefusedOnceGoodsWereSold) {
    PurchaseReceipt receipt(db());
    fill(receipt, "R1", "01", {{"P1", 10, 100}});
    // The open amount is set directly, without settleTotals; the audit adds it to the supplier's
    // YINFYE.
    receipt.SQL_ZB.setValue("WJS", 100);
    receipt.save();
    receipt.audit();
    const StockRow row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, 10, 1e-9);
    EXPECT_NEAR(row.KCJE, 100, 1e-9);
    EXPECT_NEAR(row.CBJJ, 10, 1e-9);
    EXPECT_NEAR(partner("YINFYE"), 100, 1e-9);

    // Un-auditing would take back 10 of the 6 units left, giving -4. The message quotes the 6 in
    // stock, not the result.
    exec("update KC_KCDTB set KCSL=6, KCJE=60 where BMBM='01' and SPBM='P1'"); // 4 sold
    EXPECT_EQ(refusal(receipt, false),
              QStringLiteral("取消审核后，当前行商品的库存数量(6)将为负数！"));
    EXPECT_EQ(scalar("select SH from RKD_ZB where ID='R1'").toString(), "T");
    EXPECT_NEAR(partner("YINFYE"), 100, 1e-9);
}

TEST_P(PurchaseReceiptTest, ReceiptCountsIntoItsOrderAndTakesItBackOnUnaudit) {
    PurchaseOrder order(db());
    fill(order, "D1", "01", {{"P1", 5, 400}});
    order.SQL_MX.first();
    // The order's open quantity starts at 5. The receipt's 3 units move from WDSL to YDSL, giving
    // 2 and 3, and un-audit moves them back.
    order.SQL_MX.setValue("WDSL", 5);
    order.SQL_MX.post();
    order.save();
    order.audit();

    PurchaseReceipt receipt(db());
    fill(receipt, "R1", "01", {{"P1", 3, 240}, {"P2", 1, 50}});
    receipt.SQL_ZB.setValue("ID_DHD", "D1");
    receipt.save();
    receipt.audit();
    EXPECT_NEAR(number("select YDSL from DHD_MX where ID='D1'"), 3, 1e-9);
    EXPECT_NEAR(number("select WDSL from DHD_MX where ID='D1'"), 2, 1e-9);
    EXPECT_EQ(scalar("select count(*) from DHD_MX where ID='D1'").toInt(),
              1); // P2 not on the order
    receipt.unaudit();
    EXPECT_NEAR(number("select YDSL from DHD_MX where ID='D1'"), 0, 1e-9);
    EXPECT_NEAR(number("select WDSL from DHD_MX where ID='D1'"), 5, 1e-9);
}

TEST_P(PurchaseReceiptTest, AuditWritesPricesAndAZeroPriceLeavesThem) {
    AutoSalePrices = true;
    // P1 comes in at 20 / 2 = 10, so the 50 percent markup makes its LSJ 10 * 1.5 = 15. The old
    // prices differ from the expected ones so that a missing update shows.
    exec("update BM_SP set FD_LSJ=50, FD_PFJ=0, LSJ=160, GZJ=0, JJ=80 where BM in ('P1','P2')");
    PurchaseReceipt receipt(db());
    fill(receipt, "R1", "01", {{"P1", 2, 20}, {"P2", 1, 0}});
    receipt.save();
    receipt.audit();
    Dataset p(&db());
    p.open("select BM,GZJ,JJ,LSJ,PFJ,GHSBM from BM_SP where BM in ('P1','P2') order by BM");
    EXPECT_NEAR(p.valueAt(0, "GZJ").toDouble(), 10, 1e-9);
    EXPECT_NEAR(p.valueAt(0, "JJ").toDouble(), 10, 1e-9);
    EXPECT_NEAR(p.valueAt(0, "LSJ").toDouble(), 15, 1e-9);
    EXPECT_NEAR(p.valueAt(0, "PFJ").toDouble(), 120, 1e-9); // markup 0 keeps the price
    EXPECT_EQ(p.valueAt(0, "GHSBM").toString(), "G1");
    // A line at price 0 leaves the purchase and marked-up sale prices as they were.
    EXPECT_NEAR(p.valueAt(1, "GZJ").toDouble(), 0, 1e-9);
    EXPECT_NEAR(p.valueAt(1, "JJ").toDouble(), 80, 1e-9);
    EXPECT_NEAR(p.valueAt(1, "LSJ").toDouble(), 160, 1e-9);
    // Un-audit keeps what the audit wrote.
    receipt.unaudit();
    EXPECT_NEAR(number("select LSJ from BM_SP where BM='P1'"), 15, 1e-9);
}

TEST_P(PurchaseReceiptTest, TypedSalePricesGoToTheProductOrToTheStoresRow) {
    for (bool perDept : {false, true}) {
        SCOPED_TRACE(perDept);
        // Both passes write to the same database, so each needs its own bill number.
        const QString no = perDept ? "R2" : "R1";
        PurchaseReceipt receipt(db());
        fill(receipt, no, "0101", {{"P1", 1, 80}});
        receipt.SQL_MX.first();
        receipt.SQL_MX.setValue("LSJ", perDept ? 199 : 188);
        receipt.SQL_MX.post();
        receipt.salePricesTyped = true;
        receipt.pricesPerDepartment = perDept;
        // The bill is for department 0101 but the store is 01, so the per-department price must
        // land in the SP_Price row of 01.
        receipt.storeCode = "01";
        receipt.storeName = QStringLiteral("门店01");
        receipt.save();
        receipt.audit();
    }
    // The second pass typed 199, so finding 188 here also shows that a per-department price leaves
    // the product's own price alone.
    EXPECT_NEAR(number("select LSJ from BM_SP where BM='P1'"), 188, 1e-9);
    EXPECT_NEAR(number("select LSJ from SP_Price where BMBM='01' and SPBM='P1'"), 199, 1e-9);
    // Without typed prices nothing is written.
    PurchaseReceipt untouched(db());
    fill(untouched, "R3", "01", {{"P1", 1, 80}});
    untouched.SQL_MX.first();
    untouched.SQL_MX.setValue("LSJ", 1);
    untouched.SQL_MX.post();
    untouched.save();
    untouched.audit();
    EXPECT_NEAR(number("select LSJ from BM_SP where BM='P1'"), 188, 1e-9);
}

TEST_P(PurchaseReceiptTest, PayableGrowsByTheOpenAmountOnly) {
    const struct {
        double paid;
        double payable;
    } cases[] = {{100, 0}, {30, 70}};
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.paid);
        // The partner's balances carry over from the previous pass, so they are cleared before
        // each case.
        exec("update BM_WLDW set YINFYE=0, WLYE=0");
        PurchaseReceipt receipt(db());
        fill(receipt, QStringLiteral("R%1").arg(++n), "01", {{"P1", 1, 100}});
        receipt.SQL_ZB.setValue("XJS", c.paid);
        // Must follow the paid amount and precede the save: it derives the totals that the audit
        // posts. With 30 paid of 100, the payable grows by 70.
        receipt.settleTotals();
        EXPECT_NEAR(receipt.SQL_ZB.asFloat("YJS"), 100, 1e-9);
        EXPECT_NEAR(receipt.SQL_ZB.asFloat("EJS"), c.paid, 1e-9);
        receipt.save();
        receipt.audit();
        EXPECT_NEAR(partner("YINFYE"), c.payable, 1e-9);
    }
}

TEST_P(PurchaseReceiptTest, FallbackSupplierIsCreatedOnlyWithTheSavedBill) {
    PurchaseReceipt receipt(db());
    fill(receipt, "R1", "01", {{"P1", 1, 80}});
    receipt.useFallbackSupplier();
    // The failure is set four statements past the current count, so it strikes inside the save,
    // and whatever was written by then has to be rolled back.
    db().failAtStatement(db().statementCount() + 4);
    EXPECT_THROW(receipt.save(), DbError);
    // Zero disarms the failure. The same receipt is saved again without another
    // useFallbackSupplier call, so the failed save must not lose the pending supplier.
    db().failAtStatement(0);
    EXPECT_EQ(scalar("select count(*) from BM_WLDW where BM='10001'").toInt(), 0);
    receipt.save();
    EXPECT_EQ(scalar("select MC from BM_WLDW where BM='10001'").toString(),
              QStringLiteral("我的供货商"));
    EXPECT_EQ(scalar("select DWLX from BM_WLDW where BM='10001'").toInt(), 1);
    EXPECT_EQ(scalar("select DWBM from RKD_ZB where ID='R1'").toString(), "10001");
}

TEST_P(PurchaseReceiptTest, ReturnTakesGoodsOutAtItsOwnAmountAndBack) {
    // The stock of 8 is worth 240. Returning 5 for 100 leaves 3 worth 140, and the average becomes
    // 140 / 3 = 46.67, because the return's own amount is taken out and not 5 * 30.
    stock("01", "P1", 8, 240, 30);
    PurchaseReturn ret(db());
    fill(ret, "T1", "01", {{"P1", 5, 100}});
    ret.SQL_ZB.setValue("WJS", 100);
    ret.save();
    ret.audit();
    StockRow row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, 3, 1e-9);
    EXPECT_NEAR(row.KCJE, 140, 1e-9);
    EXPECT_NEAR(row.CBJJ, 46.67, 1e-9);
    EXPECT_NEAR(partner("YINSYE"), 100, 1e-9);
    ret.unaudit();
    row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, 8, 1e-9);
    EXPECT_NEAR(row.KCJE, 240, 1e-9);
    EXPECT_NEAR(row.CBJJ, 30, 1e-9);
    EXPECT_NEAR(partner("YINSYE"), 0, 1e-9);

    // More than the store holds: refused, or allowed to go negative with the cost kept.
    PurchaseReturn big(db());
    fill(big, "T2", "01", {{"P1", 9, 100}});
    big.save();
    EXPECT_EQ(refusal(big, true), QStringLiteral("审核通过后，当前行商品的库存数量(8)将为负数！"));
    AllowNegativeStock = true;
    big.audit();
    row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, -1, 1e-9);
    // The average is not recomputed from the negative stock, where (240 - 100) / -1 would give
    // -140.
    EXPECT_NEAR(row.CBJJ, 30, 1e-9);
}

TEST_P(PurchaseReceiptTest, ReturnFindsLinesWithoutAPositiveQuantity) {
    PurchaseReturn ret(db());
    fill(ret, "T1", "01", {{"P1", 1, 10}, {"P2", -2, -20}});
    // Lines are counted from 1: the first passes with quantity 1, the second fails with -2.
    EXPECT_EQ(ret.firstLineWithoutQuantity(), 2);
}

TEST_P(PurchaseReceiptTest, WholeBillDiscountRepricesEveryLine) {
    PurchaseReceipt receipt(db());
    fill(receipt, "R1", "01", {{"P1", 2, 200}});
    receipt.SQL_MX.first();
    receipt.SQL_MX.setValue("YJ", 100);
    receipt.SQL_MX.post();
    EXPECT_NEAR(receipt.wholeDiscount(), 100, 1e-9);
    // The text is the percentage still to be paid: 90 turns the price of 100 into 90 and the two
    // units into 180, a discount of 20. Setting the text alone is not enough; applyWholeDiscount
    // reprices the lines.
    receipt.setWholeDiscountText("90");
    receipt.applyWholeDiscount();
    EXPECT_NEAR(receipt.SQL_MX.asFloat("ZK"), 90, 1e-9);
    EXPECT_NEAR(receipt.SQL_MX.asFloat("DJ"), 90, 1e-9);
    EXPECT_NEAR(receipt.SQL_MX.asFloat("JE"), 180, 1e-9);
    EXPECT_NEAR(receipt.lineDiscounts(), 20, 1e-9);
    EXPECT_NEAR(receipt.SQL_ZB.asFloat("ZZK"), 20, 1e-9);
    // Text that is not a number counts as 100, meaning no discount.
    receipt.setWholeDiscountText("abc");
    EXPECT_NEAR(receipt.wholeDiscount(), 100, 1e-9);
}

TRADE_ENGINES(PurchaseReceiptTest);

} // namespace
