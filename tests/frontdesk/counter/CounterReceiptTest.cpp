/*
 * Checks the receipt logic of the counter without its window: the amount proposed for a sale, the
 * validation, and the booking on receipt, sale and customer. A receipt is started for a sale, gets
 * a method and an amount, and is then confirmed. The second test makes the confirmation fail at
 * each of its statements and also lets the sale change between start and confirm.
 */
#include "frontdesk/counter/CounterReceipt.h"
#include "tests/trade/SalesFixture.h"

namespace {

// A posted sale S1 of customer K1 with 300 unpaid and the customer's receivable at 300.
class CounterReceiptTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into XSD_ZB(ID,RQ,DWBM,DWMC,YJS,XJS,EJS,WJS,SH,ZDR) "
             "values('S1',?,'K1','王先生',500,200,200,300,'T','管理员')",
             {ServerDate});
        exec("update BM_WLDW set YINSYE=300,WLYE=300 where BM='K1'");
        // The member is created without a connection, so it is bound here, once the base SetUp has
        // finished.
        methods.setConnection(&db());
        methods.open(CounterReceipt::methodsSql());
    }
    // The method is taken from the row that locate has made current. A failed assertion leaves
    // only this helper, not the test that called it.
    void chooseCash(CounterReceipt& receipt) {
        ASSERT_TRUE(methods.locate("BM", "01"));
        receipt.chooseMethod(methods);
    }
    double sale(const char* field) {
        return number(
            QStringLiteral("select %1 from XSD_ZB where ID='S1'").arg(QLatin1String(field)));
    }
    Dataset methods{nullptr};
};

TEST_P(CounterReceiptTest, ProposesTheRestAndBooksAPartPaymentOnSaleAndReceivable) {
    QStringList offered;
    for (int r = 0; r < methods.recordCount(); ++r)
        offered << methods.valueAt(r, "BM").toString();
    EXPECT_EQ(offered, (QStringList{"01", "03"}));

    CounterReceipt receipt(db());
    ASSERT_TRUE(receipt.startForSale("R1", "S1"));
    EXPECT_NEAR(receipt.SQL_ZB.asFloat("ZJE"), 300, 1e-9);
    EXPECT_EQ(receipt.check(), QStringLiteral("还没有填写[结算方式]呢！"));
    // Confirming applies the same rules as check, so an incomplete receipt throws and stores
    // nothing.
    EXPECT_THROW(receipt.confirm(), DbError);
    EXPECT_EQ(scalar("select count(*) from SKD_ZB").toInt(), 0);
    chooseCash(receipt);
    // More than the open 300, zero and a negative amount are all refused.
    for (double refused : {350.0, 0.0, -5.0}) {
        receipt.SQL_ZB.setValue("ZJE", refused);
        EXPECT_NE(receipt.check(), QString()) << refused;
    }
    receipt.SQL_ZB.setValue("ZJE", 350);
    EXPECT_EQ(receipt.check(), QStringLiteral("[本次收款]不能大于[未付金额]！"));
    receipt.SQL_ZB.setValue("ZJE", 120);
    // Of the 300 open, 120 are paid: 200 + 120 gives 320 settled and 300 - 120 leaves 180.
    receipt.confirm();
    EXPECT_NEAR(sale("EJS"), 320, 1e-9);
    EXPECT_NEAR(sale("WJS"), 180, 1e-9);
    EXPECT_NEAR(partner("YINSYE", "K1"), 180, 1e-9);
    EXPECT_EQ(scalar("select SH from SKD_ZB where ID='R1'").toString(), "T");
    EXPECT_NEAR(number("select XJS from SKD_MX where ID='R1'"), 120, 1e-9);
    EXPECT_NEAR(number("select JSJE from SKD_JS where ID='R1'"), 120, 1e-9);
    // Confirming again books nothing more.
    EXPECT_THROW(receipt.confirm(), DbError);
    EXPECT_NEAR(sale("WJS"), 180, 1e-9);
}

// A failure anywhere in the confirmation leaves no receipt and no effect; a sale paid meanwhile
// at another till refuses a payment above what is left open.
TEST_P(CounterReceiptTest, ConfirmationIsOneTransaction) {
    CounterReceipt receipt(db());
    ASSERT_TRUE(receipt.startForSale("R1", "S1"));
    chooseCash(receipt);
    receipt.SQL_ZB.setValue("ZJE", 120);
    // The last callback reads the rows that a failed confirmation must leave unchanged. When the
    // helper is done the payment has been booked once, hence 180 below.
    const int k = failEachStatement(
        db(), [&] { receipt.confirm(); },
        [&] {
            return rowsOf({"select ID from SKD_ZB", "select ID,WJS from XSD_ZB order by ID",
                           "select BM,YINSYE,WLYE from BM_WLDW order by BM"});
        });
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(k, 3);
    EXPECT_NEAR(sale("WJS"), 180, 1e-9);

    CounterReceipt late(db());
    ASSERT_TRUE(late.startForSale("R2", "S1"));
    chooseCash(late);
    // 150 fits the 180 open at the start, but the update cuts that to 100. The confirmation must
    // go by the stored amount, so it throws, and R1 remains the only receipt.
    late.SQL_ZB.setValue("ZJE", 150);
    exec("update XSD_ZB set WJS=100 where ID='S1'");
    EXPECT_THROW(late.confirm(), DbError);
    EXPECT_EQ(scalar("select count(*) from SKD_ZB").toInt(), 1);
    EXPECT_NEAR(sale("WJS"), 100, 1e-9);
}

TRADE_ENGINES(CounterReceiptTest);

} // namespace
