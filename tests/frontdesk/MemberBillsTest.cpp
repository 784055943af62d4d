/*
 * Exercises the two member bills, card top-up and points redemption, through entry, save, audit
 * and un-audit. The balances in BM_WLDW are what matters: auditing posts the bill to member M1 and
 * un-auditing takes it back. Several tests change that row directly between the steps, to prove
 * that the bill decides on the stored balance and not on what was true at entry.
 */
#include "frontdesk/PointsRedemption.h"
#include "frontdesk/TopUpBill.h"
#include "tests/frontdesk/CashierFixture.h"

namespace {

class MemberBillsTest : public CashierTest {
protected:
    double member(const char* field) {
        return number(
            QStringLiteral("select %1 from BM_WLDW where BM='M1'").arg(QLatin1String(field)));
    }
    // Starts the bill before filling it, since the values belong to the new header row. The
    // settlement line is then copied from the cash method with the same amount.
    void topUp(TopUpBill& bill, const QString& no, double amount) {
        bill.startNew(no);
        bill.SQL_ZB.setValue("DWBM", "M1");
        bill.SQL_ZB.setValue("DWMC", QStringLiteral("张会员"));
        bill.SQL_ZB.setValue("JE", amount);
        bill.SQL_ZB.setValue("JSFSBM", "01");
        Dataset method(&db());
        method.open("select * from BM_JSFS where BM='01'");
        bill.mirrorSettlementMethod(method, amount);
    }
};

TEST_P(MemberBillsTest, TopUpWithGiftCreditsBothAndSettlesTheAmount) {
    exec("insert into BM_CZLX(BM,MC,CZJE,ZSJE,QY_FLAG) values('01','充500送100',500,100,'T')");
    TopUpBill bill(db());
    // The amount starts at 0 because the top-up type supplies it; the type also locks it against
    // typing.
    topUp(bill, "CZ1", 0);
    bill.applyTopUpType("01");
    EXPECT_TRUE(bill.amountLocked());
    ASSERT_TRUE(bill.checkHeader().passed());
    bill.save();
    bill.audit();
    // 500 paid plus 100 gift credits 600 to the card and the balances, while the settlement line
    // keeps the 500 actually paid.
    EXPECT_EQ(member("CARD_CZ"), 600);
    EXPECT_EQ(member("CARD_YE"), 600);
    EXPECT_EQ(member("YUSYE"), 600);
    EXPECT_EQ(member("WLYE"), -600);
    EXPECT_EQ(number("select JSJE from CZD_JS where ID='CZ1'"), 500);
    EXPECT_EQ(number("select HJ from CZD_ZB where ID='CZ1'"), 600);

    // Un-audit after part of the value was spent would take the card below zero.
    exec("update BM_WLDW set CARD_YE=200 where BM='M1'");
    EXPECT_ANY_THROW(bill.unaudit());
    EXPECT_EQ(scalar("select SH from CZD_ZB where ID='CZ1'").toString(), "T");
    exec("update BM_WLDW set CARD_YE=600 where BM='M1'");
    bill.unaudit();
    EXPECT_EQ(member("CARD_YE"), 0);
    EXPECT_EQ(member("YUSYE"), 0);
}

TEST_P(MemberBillsTest, TopUpChecksAmountAndMember) {
    TopUpBill bill(db());
    topUp(bill, "CZ2", 0);
    const TopUpBill::Check c = bill.checkHeader();
    EXPECT_EQ(c.caption, "充值金额");
    EXPECT_TRUE(c.zero);

    // The partner type is 4 here, where member M1 has 3. The bill can be saved, but the audit
    // refuses it and SH stays F.
    exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('K1','散客',4,'T')");
    bill.SQL_ZB.setValue("JE", 100);
    bill.SQL_ZB.setValue("DWBM", "K1");
    bill.save();
    EXPECT_ANY_THROW(bill.audit());
    EXPECT_EQ(scalar("select SH from CZD_ZB where ID='CZ2'").toString(), "F");
}

TEST_P(MemberBillsTest, RedemptionRechecksRemainingPointsInsideTheAudit) {
    PointsRedemption bill(db());
    bill.startNew("DF1");
    bill.SQL_ZB.setValue("DWBM", "M1");
    // The limit is inclusive: all 500 points may be redeemed, but not a hundredth more.
    EXPECT_FALSE(bill.exceedsRemaining(500));
    EXPECT_TRUE(bill.exceedsRemaining(500.01));
    bill.SQL_ZB.setValue("DXJF", 300);
    bill.SQL_ZB.setValue("DXNR", QStringLiteral("镜布"));
    ASSERT_TRUE(bill.checkHeader().isEmpty());
    bill.save();
    // Points spent elsewhere since entry.
    exec("update BM_WLDW set SYJF=200 where BM='M1'");
    EXPECT_ANY_THROW(bill.audit());
    EXPECT_EQ(member("SYJF"), 200);
    exec("update BM_WLDW set SYJF=500 where BM='M1'");
    bill.audit();
    EXPECT_EQ(member("SYJF"), 200);
    EXPECT_EQ(member("DXJF"), 300);
    EXPECT_EQ(member("LJJF"), 500);

    // The total row comes first and the single redemption follows it, hence two rows.
    const QList<RedemptionRow> history = RedemptionHistory(db(), "M1");
    ASSERT_EQ(history.size(), 2);
    EXPECT_EQ(history[0].LX, "合  计");
    EXPECT_EQ(history[0].DXJF, 300);
    EXPECT_EQ(history[1].DXNR, QStringLiteral("镜布"));

    bill.unaudit();
    EXPECT_EQ(member("SYJF"), 500);
    EXPECT_EQ(member("DXJF"), 0);
}

// The total row is present even with nothing to add up, so callers can expect at least one row.
TEST_P(MemberBillsTest, HistoryWithoutRedemptionsIsTheTotalRow) {
    const QList<RedemptionRow> history = RedemptionHistory(db(), "M1");
    ASSERT_EQ(history.size(), 1);
    EXPECT_EQ(history[0].DXJF, 0);
}

FRONTDESK_ENGINES(MemberBillsTest);

} // namespace
