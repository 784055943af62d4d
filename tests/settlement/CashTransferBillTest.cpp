/*
 * Takes a transfer between two cash or bank accounts through its whole life: choosing accounts,
 * the checks before a save, audit, un-audit and removal. The bill keeps its data in the header
 * dataset SQL_ZB, which the tests fill directly and through chooseAccount. A refusal from check
 * comes back as a value that is false when the bill may be saved, whereas a refused un-audit
 * throws DbError. The second test covers the running number that a save uses up.
 */
#include "settlement/CashTransferBill.h"
#include "tests/settlement/SettlementFixture.h"

namespace {

class CashTransferBillTest : public SettlementTest {
protected:
    void SetUp() override {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Account 1122 belongs to neither of the two roles, so it must stay out of the account
        // list. The trailing space in the full name of 100201 is deliberate: the bill has to store
        // the name without it.
        chart({{"1001", "1001", "现金", "现金"},
               {"1002", "1002", "银行存款", "银行存款"},
               {"1002,100201", "100201", "工行", "银行存款 - 工行 ", 2},
               {"1122", "1122", "应收账款", "应收账款"}},
              {{"现金", "1001"}, {"银行存款", "1002"}});
        bill = std::make_unique<CashTransferBill>(db());
    }
    void TearDown() override {
        // The bill was built on the fixture's connection, so it is released before the base class
        // tears down.
        bill.reset();
        SettlementTest::TearDown();
    }
    LedgerAccount account(const QString& code) {
        for (const LedgerAccount& a : bill->accountList())
            if (a.code == code)
                return a;
        // A fatal assertion cannot be used in a function that returns a value, so the failure is
        // recorded and the test goes on with an empty account.
        ADD_FAILURE() << "not listed: " << code.toStdString();
        return {};
    }
    std::unique_ptr<CashTransferBill> bill;
};

// The roles' accounts in order; a chosen path fills the level codes; the checks of a save; a
// negative amount passes; audit and un-audit write the header only; a booked bill is not
// un-audited.
TEST_P(CashTransferBillTest, AccountsChecksAndTheHeaderOnlyAudit) {
    QStringList listed;
    for (const LedgerAccount& a : bill->accountList())
        listed << a.code + QLatin1Char('|') + a.name;
    // Names are indented by two spaces for a level: two for 1002, four for its sub-account 100201.
    EXPECT_EQ(listed, (QStringList{"1001|  现金", "1002|  银行存款", "100201|    工行"}));

    bill->startNew("Z1");
    EXPECT_EQ(bill->SQL_ZB.asString("BMBM"), UserDept);
    EXPECT_EQ(bill->SQL_ZB.asString("JBRBM"), UserCode);
    bill->SQL_ZB.setValue("RQ", ServerDate);
    // From here the fields are filled one at a time, and each refusal shows which check comes
    // next: paying account, receiving account, same account on both sides, amount, handler.
    EXPECT_EQ(bill->check(), BillRefusal::emptyField(QStringLiteral("付款帐户")));
    bill->chooseAccount(true, account("100201"));
    EXPECT_EQ(bill->check(), BillRefusal::emptyField(QStringLiteral("收款帐户")));
    bill->chooseAccount(false, account("100201"));
    EXPECT_EQ(bill->check().message, CashTransferBill::sameAccountText());
    bill->chooseAccount(false, account("1001"));
    EXPECT_EQ(bill->check().message, QStringLiteral("[金额]不能为零！"));
    bill->SQL_ZB.setValue("JE", -30);
    bill->SQL_ZB.setValue("BMBM", "01");
    bill->SQL_ZB.setValue("JBRBM", "");
    EXPECT_EQ(bill->check(), BillRefusal::emptyField(QStringLiteral("经办人")));
    bill->SQL_ZB.setValue("JBRBM", "000");
    EXPECT_FALSE(bill->check());
    const QStringList fields = {"ZC_KM1BM", "ZC_KM2BM", "ZC_KM3BM", "ZC_KMBM", "ZC_KMQC",
                                "ZR_KM1BM", "ZR_KM2BM", "ZR_KMBM",  "ZR_KMQC"};
    QStringList values;
    for (const QString& f : fields)
        values << bill->SQL_ZB.asString(f);
    // The first argument of chooseAccount selects the ZC fields (true) or the ZR fields (false).
    // For 100201 the path gives 1002 and 100201 with the third level empty; the earlier choice of
    // 100201 as receiver must leave nothing behind in ZR_KM2BM.
    EXPECT_EQ(values,
              (QStringList{"1002", "100201", "", "100201", QStringLiteral("银行存款 - 工行"),
                           "1001", "", "1001", QStringLiteral("现金")}));
    EXPECT_TRUE(bill->SQL_ZB.asString("ZY").contains(QStringLiteral("银行存款 - 工行=>现金")));
    bill->save();

    // The snapshot is taken after the save, so any difference later would come from audit or
    // un-audit.
    const QStringList before = settlementTables();
    bill->audit();
    EXPECT_EQ(scalar("select SH from ZZD_ZB where ID='Z1'").toString(), "T");
    EXPECT_EQ(settlementTables(), before);
    exec("update ZZD_ZB set PZH='记-2' where ID='Z1'");
    // The voucher number was written straight to the table, so the bill is loaded again before it
    // is un-audited.
    ASSERT_TRUE(bill->load("Z1"));
    try {
        bill->unaudit();
        ADD_FAILURE() << "un-audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    }
    exec("update ZZD_ZB set PZH=null where ID='Z1'");
    ASSERT_TRUE(bill->load("Z1"));
    bill->unaudit();
    EXPECT_EQ(settlementTables(), before);
    bill->remove();
    EXPECT_EQ(scalar("select count(*) from ZZD_ZB").toInt(), 0);
}

// An assembly bill's serial of the day under "ZZD" makes the next transfer bill take the next.
TEST_P(CashTransferBillTest, TransferBillsShareTheAssemblySerial) {
    const QString first = TFormDM::NextBillNo("ZZD");
    TFormDM::SaveBillNo("ZZD", first);
    const QString next = TFormDM::NextBillNo("ZZD");
    EXPECT_TRUE(next.endsWith("0002")) << next.toStdString();
    bill->startNew(next);
    bill->SQL_ZB.setValue("RQ", ServerDate);
    bill->chooseAccount(true, account("1001"));
    bill->chooseAccount(false, account("1002"));
    bill->SQL_ZB.setValue("JE", 100);
    ASSERT_FALSE(bill->check());
    // Saving uses up the number by itself: no SaveBillNo follows, yet the next number ends in
    // 0003.
    bill->save();
    EXPECT_EQ(bill->billNo(), next);
    EXPECT_TRUE(TFormDM::NextBillNo("ZZD").endsWith("0003"));
}

SETTLEMENT_ENGINES(CashTransferBillTest);

} // namespace
