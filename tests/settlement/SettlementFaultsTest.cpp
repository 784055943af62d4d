#include "tests/settlement/SettlementFixture.h"
#include "tests/support/FaultInjection.h"

namespace {

using SettlementFaultsTest = SettlementTest;

// For every k, failing the k-th statement of the audit and then of the un-audit of a receipt
// with due, advance and opening lines, of an advance payment and of an opening bill leaves the
// sources, the opening items, the partners and the header as they were, and the bill in its
// state; the step then runs through.
TEST_P(SettlementFaultsTest, EveryFailedStatementOfAuditAndUnauditChangesNothing) {
    source("XSD", "S1", "K1", 30);
    source("DHD", "D1", "K1", 20);
    openingBill("Q1", QDate(2025, 1, 1),
                {{"K1", "应收账款", 300, 0, 300}, {"K1", "预付账款", 40, 0, 40}});
    auto receipt = SettlementBill::receipt(db());
    start(*receipt, "R1", "K1");
    allot(*receipt, "S1", 30);
    allot(*receipt, "D1", 20);
    ASSERT_TRUE(receipt->SQL_MX.locate("DJLX", "QCWLD-YS"));
    allot(*receipt, "Q1", 100);
    ASSERT_TRUE(receipt->SQL_MX.locate("DJLX", "QCWLD-YF"));
    receipt->SQL_MX.edit();
    receipt->SQL_MX.setValue("XJS", 15);
    receipt->SQL_MX.post();
    receipt->calcTotals();
    saveSilently(*receipt);
    ASSERT_EQ(scalar("select count(*) from SKD_MX where ID='R1'").toInt(), 4);

    auto payment = SettlementBill::payment(db());
    start(*payment, "P1", "G1", true);
    payment->SQL_ZB.setValue("ZJE", 200);
    payment->amountChanged();
    saveSilently(*payment);

    OpeningBalanceBill opening(db());
    exec("insert into QCWLD_ZB(ID,RQ,ZDR,SH) values('Q2',?,?,'F')",
         {QDate(2025, 1, 2), OperatorName});
    exec("insert into QCWLD_MX(ID,XH,DJLX,DJID,DWBM,DWMC,KXLX,YJS,EJS,WJS,BMBM,JBRMC) values"
         "('Q2',1,'期初往来余额单','Q2','M1','M1','会员充值',1000,400,600,'01','管理员'),"
         "('Q2',2,'期初往来余额单','Q2','G1','G1','应付账款',80,0,80,'01','管理员')");
    ASSERT_TRUE(opening.load("Q2"));

    const struct {
        const char* name;
        BusinessDocument* bill;
    } bills[] = {
        {"receipt", receipt.get()}, {"advance payment", payment.get()}, {"opening bill", &opening}};
    for (const auto& b : bills) {
        SCOPED_TRACE(b.name);
        for (const bool audit : {true, false}) {
            const int k = failEachStatement(
                db(), [&] { audit ? b.bill->audit() : b.bill->unaudit(); },
                [&] { return settlementTables(); },
                [&](int n, const QString& reason) {
                    ASSERT_EQ(b.bill->isAudited(), !audit) << n;
                    ASSERT_FALSE(reason.isEmpty()) << n;
                });
            EXPECT_GT(k, 4);
            EXPECT_EQ(b.bill->isAudited(), audit);
        }
    }
}

SETTLEMENT_ENGINES(SettlementFaultsTest);

} // namespace
