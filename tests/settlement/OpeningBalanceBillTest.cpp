#include "tests/settlement/SettlementFixture.h"

namespace {

class OpeningBalanceBillTest : public SettlementTest {
protected:
    void SetUp() override {
        SettlementTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bill = std::make_unique<OpeningBalanceBill>(db());
    }
    void TearDown() override {
        bill.reset();
        SettlementTest::TearDown();
    }
    // A new opening bill with one line per item (partner, kind, YJS, EJS, WJS), saved.
    void enter(const QString& no, const QList<Item>& items) {
        bill->startNew(no);
        bill->SQL_ZB.setValue("RQ", QDate(2026, 1, 1));
        for (const Item& i : items) {
            bill->SQL_MX.append();
            bill->lineAdded();
            Dataset p(&db());
            p.open("select * from BM_WLDW where BM=?", {i.partner});
            bill->takePartner(p);
            bill->SQL_MX.setValue("KXLX", i.kind);
            bill->kindChanged();
            bill->SQL_MX.setValue("YJS", i.due);
            bill->SQL_MX.setValue("EJS", i.settled);
            bill->amountsChanged();
            bill->SQL_MX.setValue("WJS", i.open);
            bill->SQL_MX.setValue("BMBM", i.dept);
            bill->SQL_MX.setValue("JBRMC", QStringLiteral("管理员"));
            bill->SQL_MX.post();
        }
        int line = 0;
        ASSERT_FALSE(bill->checkLines(&line)) << line;
        bill->save();
    }
    QStringList memberFields() {
        return rowsOf({"select YINSYE,YUSYE,YINFYE,YUFYE,WLYE,CARD_CZ,CARD_XF,CARD_YE,LJJF,DXJF,"
                       "SYJF,LJXF from BM_WLDW where BM='M1'"});
    }
    std::unique_ptr<OpeningBalanceBill> bill;
};

// The line rules: a supplier's item is proposed as payable, anyone else's as receivable, the
// two due kinds with a settle-by date; WJS follows YJS and EJS until typed.
TEST_P(OpeningBalanceBillTest, LinesProposeKindDateAndOpenAmount) {
    exec("update BM_WLDW set LLR='000' where BM='G1'");
    bill->startNew("Q1");
    bill->SQL_MX.append();
    bill->lineAdded();
    EXPECT_EQ(bill->SQL_MX.asString("DJLX"), QStringLiteral("期初往来余额单"));
    EXPECT_EQ(bill->SQL_MX.asString("DJID"), "Q1");
    Dataset p(&db());
    p.open("select * from BM_WLDW where BM='G1'");
    bill->takePartner(p);
    EXPECT_EQ(bill->SQL_MX.asString("KXLX"), QStringLiteral("应付账款"));
    EXPECT_EQ(bill->SQL_MX.asString("JBRMC"), QStringLiteral("管理员"));
    EXPECT_EQ(bill->SQL_MX.value("JSQZ").toDate(), ServerDate);
    bill->SQL_MX.setValue("KXLX", QStringLiteral("预收账款"));
    bill->kindChanged();
    EXPECT_TRUE(bill->SQL_MX.isNull("JSQZ"));
    p.open("select * from BM_WLDW where BM='K1'");
    bill->takePartner(p);
    EXPECT_EQ(bill->SQL_MX.asString("KXLX"), QStringLiteral("应收账款"));
    bill->SQL_MX.setValue("EJS", 200);
    bill->SQL_MX.setValue("YJS", 500);
    bill->amountsChanged();
    EXPECT_DOUBLE_EQ(bill->SQL_MX.asFloat("WJS"), 300);

    // The save walk: a line without partner goes, a missing kind, department or handler stops.
    bill->SQL_MX.append();
    bill->lineAdded();
    int line = 0;
    EXPECT_EQ(bill->checkLines(&line).message, QStringLiteral("当前行的[部门]还没有填写呢！"));
    EXPECT_EQ(line, 1);
    EXPECT_EQ(bill->SQL_MX.recordCount(), 2);
    bill->SQL_MX.first();
    bill->SQL_MX.edit();
    bill->SQL_MX.setValue("BMBM", "01");
    bill->SQL_MX.setValue("KXLX", QVariant());
    EXPECT_EQ(bill->checkLines(&line).message, QStringLiteral("当前行的[款项类型]还没有填写呢！"));
    bill->SQL_MX.edit();
    bill->SQL_MX.setValue("KXLX", QStringLiteral("应收账款"));
    bill->SQL_MX.setValue("JBRMC", QVariant());
    EXPECT_EQ(bill->checkLines(&line).message, QStringLiteral("当前行的[经办人]还没有填写呢！"));
    bill->SQL_MX.edit();
    bill->SQL_MX.setValue("JBRMC", QStringLiteral("管理员"));
    EXPECT_FALSE(bill->checkLines(&line));
    EXPECT_EQ(bill->SQL_ZB.asString("ZY"), QStringLiteral("期初往来余额[华光眼镜店]"));
    bill->SQL_MX.first();
    bill->SQL_MX.remove();
    EXPECT_EQ(bill->checkLines(&line).message, QStringLiteral("还没有填写往来余额明细呢！"));
}

// Every kind posts its amounts to its fields and WLYE follows; un-audit takes them back. The
// member's stored value 1000/400/600 raises CARD_CZ, CARD_XF, CARD_YE and YUSYE.
TEST_P(OpeningBalanceBillTest, EveryKindPostsItsFieldsAndUnauditTakesThemBack) {
    const QStringList before = memberFields();
    enter("Q1", {{"M1", "会员充值", 1000, 400, 600},
                 {"M1", "会员积分", 50, 20, 30},
                 {"M1", "累计消费", 0, 0, 888},
                 {"M1", "应收账款", 300, 100, 200},
                 {"M1", "应付账款", 70, 0, 70},
                 {"M1", "预付账款", 40, 0, 40}});
    bill->audit();
    Dataset m(&db());
    m.open("select * from BM_WLDW where BM='M1'");
    EXPECT_DOUBLE_EQ(m.asFloat("CARD_CZ"), 1000);
    EXPECT_DOUBLE_EQ(m.asFloat("CARD_XF"), 400);
    EXPECT_DOUBLE_EQ(m.asFloat("CARD_YE"), 600);
    EXPECT_DOUBLE_EQ(m.asFloat("YUSYE"), 600);
    EXPECT_DOUBLE_EQ(m.asFloat("LJJF"), 50);
    EXPECT_DOUBLE_EQ(m.asFloat("DXJF"), 20);
    EXPECT_DOUBLE_EQ(m.asFloat("SYJF"), 30);
    EXPECT_DOUBLE_EQ(m.asFloat("LJXF"), 888);
    EXPECT_DOUBLE_EQ(m.asFloat("YINSYE"), 200);
    EXPECT_DOUBLE_EQ(m.asFloat("YINFYE"), 70);
    EXPECT_DOUBLE_EQ(m.asFloat("YUFYE"), 40);
    EXPECT_DOUBLE_EQ(m.asFloat("WLYE"), 200 - 600 - 70 + 40);
    bill->unaudit();
    EXPECT_EQ(memberFields(), before);
}

// Two lines of one partner name and kind are refused at audit after the save, with the count;
// a partner that no longer exists refuses the audit.
TEST_P(OpeningBalanceBillTest, TheAuditRefusesDuplicatesAndUnknownPartners) {
    enter("Q1", {{"K1", "应收账款", 10, 0, 10}, {"K1", "应收账款", 20, 0, 20}});
    EXPECT_EQ(scalar("select count(*) from QCWLD_MX where ID='Q1'").toInt(), 2);
    EXPECT_EQ(bill->duplicateRefusal(),
              QStringLiteral("[华光眼镜店]的[应收账款]在本单中有[2]条记录!\r\r为了方便会计核算，"
                             "请将它们分开，用[2]个[期初往来余额单]分别填写。"));
    exec("update QCWLD_MX set KXLX='预收账款' where ID='Q1' and XH=2");
    EXPECT_EQ(bill->duplicateRefusal(), QString());
    exec("update QCWLD_MX set DWBM='NONE' where ID='Q1' and XH=2");
    const QStringList before = settlementTables();
    try {
        bill->audit();
        ADD_FAILURE() << "audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("往来单位(NONE)不存在！"));
    }
    EXPECT_EQ(settlementTables(), before);
}

// An item an audited receipt, payment or write-off settles keeps the opening bill audited; the
// item is found by its number and partner, whatever department listed it; lines of other kinds
// or other partners never block.
TEST_P(OpeningBalanceBillTest, UnauditRefusesWhileAnAuditedBillSettlesAnItem) {
    enter("Q1", {{"K1", "应收账款", 300, 0, 300, "02"}});
    bill->audit();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 300);
    auto receipt = SettlementBill::receipt(db());
    start(*receipt, "R1", "K1", false, "01", true);
    allot(*receipt, "Q1", 100);
    saveSilently(*receipt);
    receipt->audit();
    EXPECT_DOUBLE_EQ(number("select WJS from QCWLD_MX where ID='Q1'"), 200);
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 200);
    const QString settledText = QStringLiteral("该单已有其它相关结算记录，不能取消审核！");
    try {
        bill->unaudit();
        ADD_FAILURE() << "un-audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), settledText);
    }
    // A line of another kind naming the number, or of another partner, does not block.
    receipt->unaudit();
    exec("insert into SKD_ZB(ID,DWBM,SH) values('R8','K1','T')");
    exec("insert into SKD_MX(ID,XH,DJLX,DJID,XJS) values('R8',1,'XSD','Q1',5)");
    exec("insert into FKD_ZB(ID,DWBM,SH) values('P8','G1','T')");
    exec("insert into FKD_MX(ID,XH,DJLX,DJID,XJS) values('P8',1,'QCWLD-YS','Q1',5)");
    exec("insert into HXD_ZB(ID,DWBM,SH) values('H8','K1','T')");
    exec("insert into HXD_MX(ID,XH,DJLX,DJID,XJS) values('H8',1,'QCWLD','Q1',5)");
    try {
        bill->unaudit();
        ADD_FAILURE() << "un-audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), settledText);
    }
    exec("update HXD_ZB set SH='F' where ID='H8'");
    bill->unaudit();
    EXPECT_DOUBLE_EQ(partner("YINSYE", "K1"), 0);
}

SETTLEMENT_ENGINES(OpeningBalanceBillTest);

} // namespace
