#include "settlement/IncomeExpenseBill.h"
#include "tests/settlement/SettlementFixture.h"

namespace {

class IncomeExpenseBillTest : public SettlementTest {
protected:
    void SetUp() override {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        chart({{"5101", "5101", "主营业务收入", "主营业务收入", 1, "营业收入"},
               {"5101,510101", "510101", "镜架", "主营业务收入 - 镜架", 2},
               {"5102", "5102", "其他业务收入", "其他业务收入", 1, "其它收益"},
               {"5501", "5501", "管理费用", "管理费用", 1, "期间费用"}});
        exec("insert into BM_KM(ID,BM,MC,QC,CC,LX,QY_FLAG) "
             "values('5201','5201','停用收入','停用收入',1,'营业收入','F')");
        exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('02','银行',1,'T'),"
             "('03','储值卡',2,'T')");
        bill = IncomeExpenseBill::income(db());
    }
    void TearDown() override {
        bill.reset();
        SettlementTest::TearDown();
    }
    // A new bill of partner with lines of the income accounts' codes and amounts; unsaved.
    void start(const QString& no, const QString& partner,
               const QList<std::pair<QString, double>>& lines) {
        bill->startNew(no);
        Dataset& h = bill->SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("DWBM", partner);
        h.setValue("DWMC", partner);
        h.setValue("BMBM", "01");
        h.setValue("JBRBM", "000");
        h.setValue("JBRMC", QStringLiteral("管理员"));
        ASSERT_TRUE(bill->presetMethod("01"));
        const QList<LedgerAccount> accounts = bill->accountList();
        for (const auto& [code, amount] : lines) {
            bill->SQL_MX.append();
            for (const LedgerAccount& a : accounts)
                if (a.code == code)
                    bill->chooseAccount(a);
            bill->SQL_MX.setValue("JE", amount);
            bill->SQL_MX.post();
        }
        bill->calcTotal();
    }
    void setPaid(double paid) {
        bill->SQL_ZB.setValue("XJS", paid);
        bill->paidChanged();
    }
    void saveChecked() {
        ASSERT_FALSE(bill->checkHeader()) << bill->checkHeader().message.toStdString();
        int row = 0;
        ASSERT_FALSE(bill->checkLines(&row)) << row;
        bill->save();
    }
    QStringList tables() {
        return rowsOf({"select ID,ZJE,XJS,EJS,WJS,SH,SHR from SRD_ZB order by ID",
                       "select BM,YINSYE,YUSYE,YINFYE,YUFYE,WLYE from BM_WLDW order by BM"});
    }
    std::unique_ptr<IncomeExpenseBill> bill;
};

// Roots of the income types, each followed by the accounts under it; the path splits into the
// level codes of a line.
TEST_P(IncomeExpenseBillTest, TheAccountListAndTheLevelCodes) {
    QStringList listed;
    for (const LedgerAccount& a : bill->accountList())
        listed << a.code + QLatin1Char('|') + a.name;
    EXPECT_EQ(listed,
              (QStringList{"5101|  主营业务收入", "510101|    镜架", "5102|  其他业务收入"}));
    start("S1", "K1", {{"510101", 10}});
    EXPECT_EQ(bill->SQL_MX.asString("KM1BM"), "5101");
    EXPECT_EQ(bill->SQL_MX.asString("KM2BM"), "510101");
    EXPECT_EQ(bill->SQL_MX.asString("KM3BM"), "");
    EXPECT_EQ(bill->SQL_MX.asString("KMQC"), QStringLiteral("主营业务收入 - 镜架"));
    QStringList expense;
    for (const LedgerAccount& a :
         LedgerAccounts::ofTypes(db(), IncomeExpenseKind::expense().accountTypes))
        expense << a.code;
    EXPECT_EQ(expense, QStringList{"5501"});
}

// 100 + 50 is paid now by default; lowered to 100 the open part is 50 and the settlement line
// carries 100; paid now above the total is refused.
TEST_P(IncomeExpenseBillTest, PaidNowAndTheOpenPart) {
    start("S1", "K1", {{"5101", 100}, {"5102", 50}});
    EXPECT_DOUBLE_EQ(bill->SQL_ZB.asFloat("ZJE"), 150);
    EXPECT_DOUBLE_EQ(bill->SQL_ZB.asFloat("XJS"), 150);
    EXPECT_DOUBLE_EQ(bill->SQL_ZB.asFloat("WJS"), 0);
    bill->SQL_JS.edit();
    bill->SQL_JS.setValue("PH", "P-7");
    bill->SQL_JS.post();
    setPaid(100);
    EXPECT_DOUBLE_EQ(bill->SQL_ZB.asFloat("EJS"), 100);
    EXPECT_DOUBLE_EQ(bill->SQL_ZB.asFloat("WJS"), 50);
    EXPECT_DOUBLE_EQ(bill->SQL_JS.asFloat("JSJE"), 100);
    EXPECT_TRUE(bill->SQL_JS.isNull("PH"));
    setPaid(160);
    EXPECT_EQ(bill->checkHeader().message, QStringLiteral("[本次现收]不能大于[应收金额]！"));
    setPaid(100);
    saveChecked();
    EXPECT_EQ(bill->SQL_ZB.asString("ZY").contains(QStringLiteral("[主营业务收入]")), true);
    EXPECT_DOUBLE_EQ(number("select JSJE from SRD_JS where ID='S1'"), 100);
    EXPECT_EQ(scalar("select count(*) from SRD_MX where ID='S1'").toInt(), 2);
}

// The header and line checks of a save, in their order.
TEST_P(IncomeExpenseBillTest, TheChecksOfASave) {
    start("S1", "", {{"5101", 100}, {"", 5}, {"5102", 0}});
    bill->SQL_ZB.setValue("JBRBM", "");
    EXPECT_EQ(bill->checkHeader(), BillRefusal::emptyField(QStringLiteral("经办人")));
    bill->SQL_ZB.setValue("JBRBM", "000");
    EXPECT_FALSE(bill->checkHeader());
    int row = 0;
    EXPECT_EQ(bill->checkLines(&row).message, IncomeExpenseBill::noAmountText());
    EXPECT_EQ(row, 2);
    start("S2", "", {{"", 5}});
    EXPECT_EQ(bill->checkLines(&row).message, QStringLiteral("还没有填写收入明细呢！"));

    // A total beyond the amount column refuses the save instead of storing 0.
    start("S3", "", {{"5101", 6e9}, {"5102", 6e9}});
    EXPECT_TRUE(prompt.count() > 0);
    EXPECT_TRUE(bill->checkHeader().message.contains(QStringLiteral("超出允许范围")));
}

// Audit with a partner raises its receivable by the open part, un-audit lowers it; without a
// partner no balance moves; once a receipt settled part of it un-audit is refused, and a booked
// bill too.
TEST_P(IncomeExpenseBillTest, TheOpenPartIsThePartnersReceivable) {
    start("S1", "K1", {{"5101", 100}, {"5102", 50}});
    setPaid(100);
    saveChecked();
    bill->audit();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 50);
    EXPECT_DOUBLE_EQ(partner("WLYE", "K1"), 50);
    bill->unaudit();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 0);

    const QStringList before = rowsOf({"select * from BM_WLDW order by BM"});
    start("S2", "", {{"5101", 100}});
    setPaid(40);
    saveChecked();
    bill->audit();
    EXPECT_EQ(rowsOf({"select * from BM_WLDW order by BM"}), before);
    bill->unaudit();

    bill->load("S1");
    bill->audit();
    auto receipt = SettlementBill::receipt(db());
    SettlementTest::start(*receipt, "R1", "K1");
    allot(*receipt, "S1", 20);
    saveSilently(*receipt);
    receipt->audit();
    EXPECT_DOUBLE_EQ(open("SRD", "S1"), 30);
    bill->load("S1");
    const QStringList audited = tables();
    try {
        bill->unaudit();
        ADD_FAILURE() << "un-audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("该单已有其它相关结算记录，不能取消审核！"));
    }
    EXPECT_EQ(tables(), audited);
    receipt->unaudit();
    exec("update SRD_ZB set PZH='记-1' where ID='S1'");
    bill->load("S1");
    try {
        bill->unaudit();
        ADD_FAILURE() << "un-audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"));
    }
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 50);
}

// The expense bill moves the payable instead.
TEST_P(IncomeExpenseBillTest, TheExpenseBillMovesThePayable) {
    bill = IncomeExpenseBill::expense(db());
    start("Z1", "G1", {{"5501", 80}});
    setPaid(30);
    EXPECT_EQ(bill->checkHeader().message, QString());
    setPaid(90);
    EXPECT_EQ(bill->checkHeader().message, QStringLiteral("[本次现付]不能大于[应付金额]！"));
    setPaid(30);
    saveChecked();
    const double payable = partner("YINFYE", "G1");
    bill->audit();
    EXPECT_DOUBLE_EQ(partner("YINFYE", "G1"), payable + 50);
}

// For every k, failing the k-th statement of the audit and the un-audit of an income bill with
// a partner leaves the partner and the header as before.
TEST_P(IncomeExpenseBillTest, EveryFailedStatementOfAuditAndUnauditChangesNothing) {
    start("S1", "K1", {{"5101", 100}, {"5102", 50}});
    setPaid(100);
    saveChecked();
    expectEveryFailedStatementChangesNothing(
        *bill, [&] { return tables(); }, 2);
}

SETTLEMENT_ENGINES(IncomeExpenseBillTest);

} // namespace
