#include "trade/document/SalesReturn.h"
#include "tests/trade/SalesFixture.h"

namespace {

using State = BusinessDocument::State;

class SalesReturnTest : public SalesTest {
protected:
    // A return of customer with (product, quantity, price, cost) lines, the amount paid back
    // now on method, left unsaved.
    struct ReturnLine {
        QString product;
        double qty;
        double price;
        double cost;
        QString rule = {};
    };
    void fillReturn(SalesReturn& bill, const QString& no, const QString& customer,
                    const QList<ReturnLine>& lines, const QString& method = "01", double paid = 0) {
        if (!bill.load(no))
            bill.startNew(no);
        Dataset& h = bill.SQL_ZB;
        h.setValue("RQ", ServerDate);
        h.setValue("BMBM", "01");
        h.setValue("DWBM", customer);
        h.setValue("JBRBM", "000");
        h.setValue("JSFSBM", method);
        bill.storeCode = "01";
        Dataset partner(&db());
        partner.open("select * from BM_WLDW where BM=?", {customer});
        bill.applyPartner(partner);
        for (const ReturnLine& l : lines) {
            bill.SQL_MX.append();
            bill.SQL_MX.setValue("SPBM", l.product);
            bill.SQL_MX.setValue("SPMC", l.product);
            bill.SQL_MX.setValue("SL", l.qty);
            bill.SQL_MX.setValue("DJ", l.price);
            bill.SQL_MX.setValue("JE", l.qty * l.price);
            bill.SQL_MX.setValue("HJ", l.qty * l.price);
            bill.SQL_MX.setValue("CBJJ", l.cost);
            bill.SQL_MX.setValue("ZP", "F");
            bill.SQL_MX.setValue("JF", "T");
            bill.SQL_MX.setValue("JFGZ", l.rule);
            bill.SQL_MX.post();
        }
        bill.normaliseLines();
        bill.rebuildSettlementLines(methodRows, method);
        bill.calcTotals();
        bill.SQL_ZB.setValue("XJS", paid);
        bill.paidNowChanged();
    }
    // An audited sale S of customer with one line per quantity of P1 at 100.
    void auditedSale(const QString& no, const QString& customer, const QList<double>& qtys) {
        exec("insert into XSD_ZB(ID,RQ,BMBM,DWBM,DWMC,JBRBM,SH,YJS,WJS) "
             "values(?,?,'01',?,?,'000','T',0,0)",
             {no, ServerDate, customer, customer});
        int xh = 0;
        for (double q : qtys)
            exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ,CBJJ,ZP,DZ,JF) "
                 "values(?,?,'P1','树脂镜片',?,100,?,?,40,'F','T','T')",
                 {no, ++xh, q, q * 100, q * 100});
    }
};

TEST_P(SalesReturnTest, AuditTakesGoodsBackAtSalesCostAndRaisesThePayable) {
    stock("01", "P1", 3, 150, 50);
    SalesReturn bill(db());
    fillReturn(bill, "R1", "K1", {{"P1", 2, 100, 40}});
    EXPECT_DOUBLE_EQ(bill.SQL_MX.asFloat("XSCB"), 80);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("YJS"), 200);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("WJS"), 200);
    ASSERT_EQ(bill.checkSettlement(), QString());
    bill.save();
    bill.post(true);
    EXPECT_EQ(bill.state(), State::Audited);
    StockRow row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, 5, 1e-9);
    EXPECT_NEAR(row.KCJE, 230, 1e-9);
    EXPECT_NEAR(row.CBJJ, 46, 1e-9);
    EXPECT_NEAR(partner("YINFYE", "K1"), 200, 1e-9); // nothing paid back: all payable
    bill.post(false);
    row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, 3, 1e-9);
    EXPECT_NEAR(row.KCJE, 150, 1e-9);
    EXPECT_NEAR(partner("YINFYE", "K1"), 0, 1e-9);

    // Paid back in full with the bill: the payable stays.
    SalesReturn paid(db());
    fillReturn(paid, "R2", "K1", {{"P1", 1, 100, 40}}, "01", 100);
    EXPECT_DOUBLE_EQ(paid.SQL_ZB.asFloat("WJS"), 0);
    EXPECT_DOUBLE_EQ(paid.SQL_JS.asFloat("JSJE"), 100);
    paid.save();
    paid.post(true);
    EXPECT_NEAR(partner("YINFYE", "K1"), 0, 1e-9);
}

TEST_P(SalesReturnTest, StoredValueGoesBackOntoTheCardAndItsSpendingBlocksTheUnaudit) {
    PointsRate = 1;
    SalesReturn bill(db());
    fillReturn(bill, "R1", "H1", {{"P1", 1, 100, 40}}, "02", 100);
    ASSERT_EQ(bill.checkSettlement(), QString());
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("CZJE"), 100);
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("BCJF"), 100);
    // No card row for the member: the card check lets the audit go on.
    EXPECT_FALSE(bill.checkMemberCard().checked);
    bill.save();
    bill.post(true);
    EXPECT_NEAR(partner("CARD_YE", "H1"), 600, 1e-9);
    EXPECT_NEAR(partner("LJJF", "H1"), 900, 1e-9);
    EXPECT_NEAR(partner("LJXF", "H1"), -100, 1e-9);

    exec("update BM_WLDW set CARD_YE=50 where BM='H1'"); // the refund was spent
    try {
        bill.post(false);
        FAIL() << "un-audit passed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("的卡中没有足够的金额支付！")))
            << e.text().toStdString();
    }
    EXPECT_EQ(bill.state(), State::Audited);
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 1, 1e-9);
    EXPECT_NEAR(partner("LJJF", "H1"), 900, 1e-9);
}

TEST_P(SalesReturnTest, PointsAndSettlementChecks) {
    PointsRate = 1;
    PointsDecimals = 0;
    exec("update BM_WLDW set SB_FLAG='T' where BM='H1'");
    struct Case {
        const char* name;
        QList<ReturnLine> lines;
        double points;
    } cases[] = {
        {"double points on a base of 100", {{"P1", 1, 100, 0}}, 200},
        {"rule 2-3 on 4 units", {{"P1", 4, 10, 0, "2-3"}}, 24},
        {"rule 1-0 scores and bases nothing", {{"P1", 1, 100, 0, "1-0"}}, 0},
    };
    int n = 0;
    for (const Case& c : cases) {
        SalesReturn bill(db());
        fillReturn(bill, QStringLiteral("R%1").arg(++n), "H1", c.lines);
        ASSERT_EQ(bill.checkSettlement(), QString()) << c.name;
        EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("BCJF"), c.points) << c.name;
    }

    // Points for cash: 3.99 at 10 points per yuan is 39 points; a set DXJF stays.
    PointsPerCashYuan = 10;
    SalesReturn bill(db());
    fillReturn(bill, "R9", "H1", {{"P1", 1, 100, 0}}, "09");
    ASSERT_TRUE(bill.SQL_JS.locate("BM", "08"));
    bill.SQL_JS.edit();
    bill.SQL_JS.setValue("JSJE", 3.99);
    bill.SQL_JS.post();
    ASSERT_EQ(bill.checkSettlement(), QString());
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("DXJF"), 39);
    bill.SQL_JS.edit();
    bill.SQL_JS.setValue("DXJF", 50);
    bill.SQL_JS.post();
    bill.checkSettlement();
    EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("DXJF"), 50);

    // An ordinary customer may be paid back neither on a card nor in points.
    SalesReturn plain(db());
    fillReturn(plain, "R10", "K1", {{"P1", 1, 100, 0}}, "02", 100);
    EXPECT_EQ(plain.checkSettlement(), QStringLiteral("普通客户不能使用[储值卡]结算方式！"));
}

TEST_P(SalesReturnTest, CardValidOnTheServerDateAndExpiredTheDayBefore) {
    exec("insert into HY_CARD(CARD,KHBM,YXQZ,STATE,MM) values('C1','H1',?,'在用','')",
         {ServerDate});
    SalesReturn bill(db());
    fillReturn(bill, "R1", "H1", {{"P1", 1, 100, 0}}, "02", 100);
    bill.checkSettlement();
    SalesReturn::CardCheck check = bill.checkMemberCard();
    EXPECT_TRUE(check.checked);
    EXPECT_EQ(check.refusal, QString());
    exec("update HY_CARD set YXQZ=?", {ServerDate.addDays(-1)});
    EXPECT_EQ(bill.checkMemberCard().refusal,
              QStringLiteral("该会员卡号已过期！\n\n有效期至：2026-03-13"));
}

TEST_P(SalesReturnTest, CopiedLinesReturnNoMoreThanIsLeftOfTheSale) {
    auditedSale("S1", "K1", {2, 1});
    SalesReturn first(db());
    first.startNew("R1");
    first.SQL_MX.append();
    first.SQL_MX.post();
    first.copyFromSale("S1");
    EXPECT_EQ(first.SQL_ZB.asString("ID_XSD"), "S1");
    EXPECT_EQ(first.SQL_ZB.asString("DWBM"), "K1");
    ASSERT_EQ(first.SQL_MX.recordCount(), 2);
    EXPECT_DOUBLE_EQ(first.SQL_MX.valueAt(0, "CBJJ").toDouble(), 40); // the sale's cost
    EXPECT_DOUBLE_EQ(first.SQL_ZB.asFloat("ZHJ"), 300);
    first.SQL_ZB.setValue("JSFSBM", "01");
    first.SQL_MX.setValueAt(0, first.SQL_MX.fieldIndex("SL"), 3);
    first.normaliseLines();
    try {
        first.save();
        FAIL() << "save passed";
    } catch (const DbError& e) {
        EXPECT_EQ(
            e.text(),
            QStringLiteral("商品[树脂镜片]的退货数量超出原销售单[S1]的可退数量，最多还可退2！"));
    }
    first.SQL_MX.setValueAt(0, first.SQL_MX.fieldIndex("SL"), 2);
    first.SQL_MX.setRecNo(2);
    first.SQL_MX.remove();
    first.normaliseLines();
    first.save();
    first.post(true);

    // Sale line 1 is all back; line 2 has 1 left. A hand-entered line is not limited.
    SalesReturn second(db());
    second.startNew("R2");
    second.copyFromSale("S1");
    second.SQL_MX.setRecNo(1);
    second.SQL_MX.remove();
    second.SQL_MX.append();
    second.SQL_MX.setValue("SPBM", "P1");
    second.SQL_MX.setValue("SL", 5);
    second.SQL_MX.post();
    second.normaliseLines();
    second.save();
    // A draft saved while the line was still free is refused when it comes to its audit.
    SalesReturn late(db());
    late.startNew("R3");
    late.copyFromSale("S1");
    late.SQL_MX.setRecNo(1);
    late.SQL_MX.remove();
    late.normaliseLines();
    late.save();
    second.post(true);
    try {
        late.post(true);
        FAIL() << "audit passed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("最多还可退0！"))) << e.text().toStdString();
    }
    EXPECT_EQ(scalar("select SH from XTD_ZB where ID='R3'").toString(), "F");
}

TRADE_ENGINES(SalesReturnTest);

} // namespace
