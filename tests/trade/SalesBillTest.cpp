/*
 * Exercises the sales bill from promotions and settlement checks to audit and un-audit, against a
 * test database. Bills are filled and paid in memory, totalled, checked, saved and then audited;
 * the audit moves stock, the customer's receivable, card balance and points, and the coupons'
 * state together. Checks made before the audit answer with a text that is empty when all is well,
 * while a refused audit throws DbError. Later tests break single statements or run two audits at
 * once to show that a bill is posted whole or not at all.
 */
#include "tests/support/Concurrently.h"
#include "tests/trade/SalesFixture.h"
#include "trade/document/CashCoupon.h"

namespace {

using State = BusinessDocument::State;

class SalesBillTest : public SalesTest {};

TEST_P(SalesBillTest, GiftLineFollowsTheQuantityAndGoesBelowTheThreshold) {
    // Three units bought earn one gift. The lines hold 3 and 4 units, so two gifts are due and the
    // seventh unit earns nothing.
    exec("insert into BM_ZPCX(BM,MC,LX,QSSJ,JZSJ,MZSL,ZSSL,QY_FLAG) "
         "values('Z01','买三送一','0',?,?,3,1,'T')",
         {QDate(2000, 1, 1), QDate(2099, 12, 31)});
    SalesBill bill(db());
    fillSale(bill, "S1", "K1", {{"P1", 3, 160}, {"P1", 4, 160}});
    for (int r = 0; r < 2; ++r)
        bill.SQL_MX.setValueAt(r, bill.SQL_MX.fieldIndex("ZPCX"), "Z01");
    bill.loadPromotions();
    // The cursor is put on the second line so that adding the gift as a third line would show if
    // it moved the cursor.
    bill.SQL_MX.setRecNo(2);
    bill.applyGiftPromotion();
    ASSERT_EQ(bill.SQL_MX.recordCount(), 3);
    EXPECT_EQ(bill.SQL_MX.recNo(), 2); // the cursor stays
    EXPECT_EQ(bill.SQL_MX.valueAt(2, "ZP").toString(), "T");
    EXPECT_DOUBLE_EQ(bill.SQL_MX.valueAt(2, "SL").toDouble(), 2);
    // The gift's amount is null rather than 0.
    EXPECT_TRUE(bill.SQL_MX.valueAt(2, "JE").isNull());

    // Lowering both lines to 2 units in all leaves the threshold unmet: the gift goes.
    bill.SQL_MX.setValueAt(0, bill.SQL_MX.fieldIndex("SL"), 1);
    bill.SQL_MX.setValueAt(1, bill.SQL_MX.fieldIndex("SL"), 1);
    bill.SQL_MX.setRecNo(1);
    bill.applyGiftPromotion();
    ASSERT_EQ(bill.SQL_MX.recordCount(), 2);
    // Both remaining lines being ordinary ones proves that the gift was removed and not a sold
    // line.
    for (int r = 0; r < 2; ++r)
        EXPECT_EQ(bill.SQL_MX.valueAt(r, "ZP").toString(), "F");
}

TEST_P(SalesBillTest, SpendTiersWriteTheReductionAndTheReceivable) {
    // The tiers take off 5 from 100, 15 from 200 and 50 from 500. A sale of 350 reaches the
    // second, and only that tier counts: 15, not 5 + 15, so 335 is due.
    exec("insert into BM_ZPCX(BM,MC,LX,QSSJ,JZSJ,JE1,ZS1,JE2,ZS2,JE3,ZS3,QY_FLAG) "
         "values('M01','满减','1',?,?,100,5,200,15,500,50,'T')",
         {QDate(2000, 1, 1), QDate(2099, 12, 31)});
    SalesBill bill(db());
    fillSale(bill, "S1", "K1", {{"P1", 1, 350}});
    bill.SQL_MX.setValueAt(0, bill.SQL_MX.fieldIndex("ZPCX"), "M01");
    bill.loadPromotions();
    bill.applySpendPromotions();
    // Totals come after the promotion so that the amounts due take in the reduction.
    bill.calcTotals();
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("TJE"), 15);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("YJS"), 335);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("WJS"), 335);
}

TEST_P(SalesBillTest, SettlementCheckEarnsMemberPointsLessPointsAndCoupons) {
    PointsRate = 10;
    PointsPerCashYuan = 100;
    VoucherEarnsPoints = false;
    SalesBill bill(db());
    fillSale(bill, "S1", "H1", {{"P1", 1, 1000}}, "09");
    bill.member = true;
    // The three payments make up the 1000. Points and coupon earn nothing here, so (1000 - 50 -
    // 30) / 10 = 92 points are earned, and the 50 paid by points costs 50 * 100 = 5000 points.
    pay(bill, "08", 50);
    pay(bill, "04", 30, "A");
    pay(bill, "01", 920);
    bill.calcTotals();
    EXPECT_EQ(bill.checkSettlement(), QString());
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("BCJF"), 92);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("DXJF"), 5000);
    EXPECT_EQ(bill.couponList, QStringList{"A"});
    bill.doublePoints = true;
    // The check works the earned points out afresh and replaces the old figure: twice 92 is 184,
    // where adding to it would give 276.
    bill.checkSettlement();
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("BCJF"), 184);
    // An ordinary customer may not pay by points and earns nothing.
    bill.member = false;
    EXPECT_EQ(bill.checkSettlement(), QStringLiteral("普通客户不能使用[积分兑现金]结算方式！"));
}

TEST_P(SalesBillTest, CardCheckRefusesExpiredAndLostCards) {
    SalesBill bill(db());
    fillSale(bill, "S1", "H1", {{"P1", 1, 100}}, "02");
    bill.SQL_ZB.setValue("CZJE", 80);
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C1','H1',?,'在用','')",
         {QDate(2026, 1, 31)});
    EXPECT_EQ(bill.checkMemberCard().refusal,
              QStringLiteral("该会员卡号已过期！\n\n有效期至：2026-01-31"));
    // The expiry moves ahead as well, otherwise the expired date would still be a reason to refuse
    // and the lost state might not be reached.
    exec("update HY_CARD set YXQZ=?,STATE='挂失'", {QDate(2027, 1, 1)});
    // No card in use: the lost one is checked and refuses.
    EXPECT_EQ(bill.checkMemberCard().refusal, QStringLiteral("该会员卡号已挂失！"));
    exec("update HY_CARD set STATE='在用',MM='1234'");
    // Passing the check does not verify the password: the digest is handed back for the caller to
    // compare with what was typed, and a mere beginning of the password must not match.
    const SalesBill::CardCheck ok = bill.checkMemberCard();
    EXPECT_TRUE(ok.refusal.isEmpty()) << ok.refusal.toStdString();
    EXPECT_TRUE(SalesBill::cardPasswordMatches(ok.passwordDigest, "1234"));
    EXPECT_FALSE(SalesBill::cardPasswordMatches(ok.passwordDigest, "123"));
    // A member without card rows keeps paying unchecked.
    exec("delete from HY_CARD");
    EXPECT_FALSE(bill.checkMemberCard().checked);
}

TEST_P(SalesBillTest, AuditPostsStockReceivableMemberAndCouponsAndUnauditGivesThemBack) {
    stock("01", "P1", 10, 500, 50);
    PointsRate = 10;
    SalesBill bill(db());
    fillSale(bill, "S1", "H1", {{"P1", 2, 100}}, "09");
    bill.member = true;
    pay(bill, "02", 40);
    pay(bill, "04", 60, "A,B");
    bill.SQL_MX.setValueAt(0, bill.SQL_MX.fieldIndex("CBJJ"), 50);
    bill.calcTotals();
    // Set after calcTotals, which writes WJS itself. Of the 200 due, 40 from the card and 60 in
    // coupons are paid, and the other 100 stays open and goes to the receivable.
    bill.SQL_ZB.setValue("XJS", 100);
    bill.SQL_ZB.setValue("EJS", 100);
    bill.SQL_ZB.setValue("WJS", 100);
    ASSERT_EQ(bill.checkSettlement(), QString());
    bill.save();
    bill.audit();
    EXPECT_EQ(bill.state(), State::Audited);
    // Stock leaves at cost, not at the sale price: 2 * 50 comes off 500, leaving 400.
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 8, 1e-9);
    EXPECT_NEAR(stockRow("01", "P1").KCJE, 400, 1e-9);
    EXPECT_NEAR(partner("YINSYE", "H1"), 100, 1e-9);
    EXPECT_NEAR(partner("CARD_YE", "H1"), 460, 1e-9);
    EXPECT_NEAR(partner("LJJF", "H1"), 1014, 1e-9); // (200 - 60) / 10
    EXPECT_EQ(couponState("A"), 1);
    EXPECT_EQ(couponState("B"), 1);
    EXPECT_EQ(couponState("AB"), 0); // compared whole, never by containment
    // An audited coupon also records the bill that used it.
    EXPECT_EQ(scalar("select ID from DJQ_MX where HM='B'").toString(), "S1");

    bill.unaudit();
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 10, 1e-9);
    EXPECT_NEAR(partner("YINSYE", "H1"), 0, 1e-9);
    EXPECT_NEAR(partner("CARD_YE", "H1"), 500, 1e-9);
    EXPECT_NEAR(partner("LJJF", "H1"), 1000, 1e-9);
    EXPECT_EQ(couponState("A"), 0);
    EXPECT_EQ(couponState("B"), 0);
    // Un-audit has to clear the bill number from the coupon; null and an empty string both count
    // as cleared.
    EXPECT_TRUE(scalar("select ID from DJQ_MX where HM='A'").isNull() ||
                scalar("select ID from DJQ_MX where HM='A'").toString().isEmpty());
}

TEST_P(SalesBillTest, AuditRefusalsRollBackEverything) {
    stock("01", "P1", 10, 500, 50);
    SalesBill bill(db());
    // The fourth figure of a line is its minimum price. The second line sells at 80 against a
    // minimum of 90, which refuses the whole bill.
    fillSale(bill, "S1", "K1", {{"P2", 1, 60}, {"P1", 1, 80, 90}});
    bill.save();
    try {
        bill.audit();
        // Reached only if the audit goes through; without it a missing refusal would pass
        // unnoticed.
        FAIL() << "a price below the minimum was audited";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("当前行商品的售价低于最低售价(90)！"));
    }
    EXPECT_EQ(bill.state(), State::Saved);
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 10, 1e-9);

    // Below the average cost without CanLowPrice.
    SalesBill cheap(db());
    // The price of 40 lies below the average cost of 50.
    fillSale(cheap, "S2", "K1", {{"P1", 1, 40}});
    cheap.canLowPrice = false;
    cheap.save();
    EXPECT_THROW(cheap.audit(), DbError);
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 10, 1e-9);
    // With it, and the question answered before the audit, it goes through.
    cheap.canLowPrice = true;
    WarnBelowCost = true;
    // The caller is expected to ask sellsBelowCost first and to record the answer in
    // belowCostConfirmed before auditing. The bill refused above is used again, so a refusal must
    // leave it fit for another audit.
    EXPECT_TRUE(cheap.sellsBelowCost());
    cheap.belowCostConfirmed = true;
    cheap.audit();
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 9, 1e-9);
}

TEST_P(SalesBillTest, UsedOrExpiredCouponRefusesTheAudit) {
    SalesBill first(db());
    fillSale(first, "S1", "K1", {{"P1", 1, 100}}, "09");
    pay(first, "04", 30, "A");
    // No stock is laid in here, so negative stock is allowed to keep the coupon as the reason for
    // a refusal.
    AllowNegativeStock = true;
    first.save();
    first.audit();
    SalesBill second(db());
    fillSale(second, "S2", "K1", {{"P1", 1, 100}}, "09");
    pay(second, "04", 30, "A");
    // Saving a bill that names a used coupon succeeds; the coupon is refused at the audit.
    second.save();
    try {
        second.audit();
        FAIL() << "a used coupon paid twice";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("代金券编号(A)已使用！"));
    }
    // The server date moves past the coupon's validity, so the still unused B is refused and must
    // stay unused.
    ServerDate = QDate(2027, 1, 2);
    SalesBill late(db());
    fillSale(late, "S3", "K1", {{"P1", 1, 100}}, "09");
    pay(late, "04", 30, "B");
    late.save();
    EXPECT_THROW(late.audit(), DbError);
    EXPECT_EQ(couponState("B"), 0);
}

TEST_P(SalesBillTest, TwoTillsAuditingOneCouponOnlyOneSucceeds) {
    AllowNegativeStock = true;
    for (const char* no : {"S1", "S2"}) {
        SalesBill bill(db());
        fillSale(bill, QString::fromLatin1(no), "K1", {{"P1", 1, 100}}, "09");
        pay(bill, "04", 30, "AB");
        bill.save();
    }
    const ConnectionParams params = set->params();
    // Each worker opens its own connection and loads its own bill, as two tills would, so the
    // database has to decide between them. A bill that cannot be loaded throws, and its text would
    // then fail the check on the error below.
    const QStringList errors = runConcurrently(2, [&](int s) {
        Connection conn;
        conn.open(params);
        SalesBill bill(conn);
        if (!bill.load(s == 0 ? "S1" : "S2"))
            throw DbError("bill not found");
        bill.audit();
    });
    // Either till may lose, so the test asks for exactly one error and one audited bill without
    // naming which.
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_TRUE(errors.first().contains(QStringLiteral("代金券编号(AB)已使用！")))
        << errors.first().toStdString();
    EXPECT_EQ(scalar("select count(*) from XSD_ZB where SH='T'").toInt(), 1);
    EXPECT_EQ(couponState("AB"), 1);
}

// For every k the k-th statement of the audit fails: stock, customer, member account, coupons
// and the bill stay exactly as they were; at the end the audit goes through.
TEST_P(SalesBillTest, AnyFailingStatementOfASalesAuditLeavesEverythingAsBefore) {
    stock("01", "P1", 10, 500, 50);
    stock("01", "P2", 5, 150, 30);
    PointsRate = 10;
    SalesBill bill(db());
    fillSale(bill, "S1", "H1", {{"P1", 2, 100}, {"P2", 1, 60}}, "09");
    bill.member = true;
    pay(bill, "02", 50);
    pay(bill, "04", 60, "A,B");
    bill.calcTotals();
    // The lines come to 200 + 60 = 260. Card and coupons pay 50 + 60 = 110, which leaves 150 open.
    bill.SQL_ZB.setValue("XJS", 110);
    bill.SQL_ZB.setValue("EJS", 110);
    bill.SQL_ZB.setValue("WJS", 150);
    ASSERT_EQ(bill.checkSettlement(), QString());
    bill.save();
    // Covers the tables the audit touches. The rows are ordered so that two snapshots differ only
    // when the data does.
    auto snapshot = [&] {
        return rowsOf({"select ID,SH,SHR,YJS,WJS,BCJF,CZJE from XSD_ZB order by ID",
                       "select BMBM,SPBM,KCSL,KCJE,CBJJ from KC_KCDTB order by BMBM,SPBM",
                       "select BM,YINSYE,YUSYE,WLYE,LJXF,LJJF,DXJF,SYJF,CARD_XF,CARD_YE,ZJXFRQ "
                       "from BM_WLDW order by BM",
                       "select HM,ZT,ID from DJQ_MX order by HM"});
    };
    // The order matters: the un-audit pass starts from the bill that the first pass left audited.
    for (bool audit : {true, false}) {
        const int k = failEachStatement(
            db(),
            [&] {
                if (audit)
                    bill.audit();
                else
                    bill.unaudit();
            },
            snapshot);
        // A fatal assertion inside a helper returns only from that helper, so the test has to stop
        // itself here.
        ASSERT_FALSE(HasFailure());
        // A small count would mean that few points of failure were tried and the rollback was
        // hardly tested.
        EXPECT_GT(k, 15);
        EXPECT_EQ(bill.state(), audit ? State::Audited : State::Saved);
        EXPECT_EQ(couponState("A"), audit ? 1 : 0);
        EXPECT_NEAR(partner("YINSYE", "H1"), audit ? 150 : 0, 1e-9);
        EXPECT_NEAR(partner("CARD_YE", "H1"), audit ? 450 : 500, 1e-9);
    }
}

TEST_P(SalesBillTest, AFailedSaveNamingTheWalkInCustomerStoresNeitherBillNorCustomer) {
    stock("01", "P1", 10, 500, 50);
    SalesBill bill(db());
    fillSale(bill, "S1", "H1", {{"P1", 1, 100}}, "01");
    // Replaces H1 on the bill with customer 30001, whose row is written as part of the save.
    bill.takeWalkInCustomer();
    auto stored = [&] {
        return rowsOf({"select ID from XSD_ZB", "select BM from BM_WLDW where BM='30001'"});
    };
    const int k = failEachStatement(
        db(), [&] { bill.save(); }, stored,
        [&](int, const QString&) { ASSERT_TRUE(bill.isNew()); });
    ASSERT_FALSE(HasFailure());
    EXPECT_GT(k, 3);
    EXPECT_FALSE(bill.isNew());
    EXPECT_EQ(scalar("select DWBM from XSD_ZB").toString(), "30001");
    // One row exactly: the failed attempts before it left no customer behind.
    EXPECT_EQ(scalar("select count(*) from BM_WLDW where BM='30001'").toInt(), 1);
}

TRADE_ENGINES(SalesBillTest);

} // namespace
