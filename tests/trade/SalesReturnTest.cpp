#include "trade/document/SalesReturn.h"
#include "tests/support/Concurrently.h"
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
    // A saved return no copied from sale S1 with only the sale's line keep left.
    void returnOfSaleLine(SalesReturn& bill, const QString& no, int keep) {
        bill.startNew(no);
        bill.copyFromSale("S1");
        bill.SQL_ZB.setValue("JSFSBM", "01");
        for (int r = bill.SQL_MX.recordCount(); r >= 1; --r)
            if (r != keep) {
                bill.SQL_MX.setRecNo(r);
                bill.SQL_MX.remove();
            }
        bill.normaliseLines();
        bill.calcTotals();
        bill.save();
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
    bill.audit();
    EXPECT_EQ(bill.state(), State::Audited);
    StockRow row = stockRow("01", "P1");
    EXPECT_NEAR(row.KCSL, 5, 1e-9);
    EXPECT_NEAR(row.KCJE, 230, 1e-9);
    EXPECT_NEAR(row.CBJJ, 46, 1e-9);
    EXPECT_NEAR(partner("YINFYE", "K1"), 200, 1e-9); // nothing paid back: all payable
    bill.unaudit();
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
    paid.audit();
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
    bill.audit();
    EXPECT_NEAR(partner("CARD_YE", "H1"), 600, 1e-9);
    EXPECT_NEAR(partner("LJJF", "H1"), 900, 1e-9);
    EXPECT_NEAR(partner("LJXF", "H1"), -100, 1e-9);

    exec("update BM_WLDW set CARD_YE=50 where BM='H1'"); // the refund was spent
    try {
        bill.unaudit();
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
    first.audit();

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
    second.audit();
    try {
        late.audit();
        FAIL() << "audit passed";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().endsWith(QStringLiteral("最多还可退0！"))) << e.text().toStdString();
    }
    EXPECT_EQ(scalar("select SH from XTD_ZB where ID='R3'").toString(), "F");
}

// A return copied from a sale with a reduction carries the reduction in proportion to the part
// of the sale's amount it takes back, so that no refund exceeds what was paid; the parts of all
// returns of the sale add up to its reduction to the cent.
TEST_P(SalesReturnTest, ACopiedReturnCarriesItsShareOfTheSaleReduction) {
    auditedSale("S1", "K1", {2, 1}); // 200 and 100
    exec("update XSD_ZB set ZHJ=300,TJE=10,YJS=290 where ID='S1'");
    SalesReturn all(db());
    all.startNew("R0");
    all.copyFromSale("S1");
    EXPECT_DOUBLE_EQ(all.SQL_ZB.asFloat("TJE"), 10);
    EXPECT_DOUBLE_EQ(all.SQL_ZB.asFloat("YJS"), 290);

    // A copy of the sale with one unit of line 1 only.
    const auto oneUnitOfLine1 = [](SalesReturn& bill, const QString& no) {
        bill.startNew(no);
        bill.copyFromSale("S1");
        bill.SQL_ZB.setValue("JSFSBM", "01");
        for (const auto& [field, value] : {std::pair{"SL", 1}, {"JE", 100}, {"HJ", 100}})
            bill.SQL_MX.setValueAt(0, bill.SQL_MX.fieldIndex(QLatin1String(field)), value);
    };
    // One of the two units of line 1: a third of the amount.
    SalesReturn first(db());
    oneUnitOfLine1(first, "R1");
    first.SQL_MX.setRecNo(2);
    first.SQL_MX.remove();
    first.normaliseLines();
    first.calcTotals();
    EXPECT_DOUBLE_EQ(first.SQL_ZB.asFloat("TJE"), 3.33);
    EXPECT_DOUBLE_EQ(first.SQL_ZB.asFloat("YJS"), 96.67);
    // Typed below its part, the reduction is refused.
    first.SQL_ZB.setValue("TJE", 0);
    first.dueChanged();
    try {
        first.save();
        FAIL() << "save passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("[调减]不能少于原销售单[S1]按退货金额分摊的调减额3.33！"));
    }
    first.calcTotals();
    first.save();
    first.audit();
    EXPECT_NEAR(partner("YINFYE", "K1"), 96.67, 1e-9);

    // The rest, line 1's other unit and line 2, carries the rest of the reduction.
    SalesReturn rest(db());
    oneUnitOfLine1(rest, "R2");
    rest.normaliseLines();
    rest.calcTotals();
    EXPECT_DOUBLE_EQ(rest.SQL_ZB.asFloat("TJE"), 6.67);
    EXPECT_DOUBLE_EQ(rest.SQL_ZB.asFloat("YJS"), 193.33);
    rest.save();
    rest.audit();
    EXPECT_NEAR(partner("YINFYE", "K1"), 290, 1e-9); // all paid back, not a cent more
}

TEST_P(SalesReturnTest, AReturnAuditedAfterAnotherOfTheSameSaleCarriesTheRoundedRest) {
    auditedSale("S1", "K1", {1, 1, 1});
    exec("update XSD_ZB set ZHJ=300,TJE=10,YJS=290 where ID='S1'");
    // Each of three returns takes back one line; the first two are saved before any audit.
    SalesReturn a(db()), b(db()), c(db());
    returnOfSaleLine(a, "R1", 1);
    returnOfSaleLine(b, "R2", 2);
    EXPECT_DOUBLE_EQ(a.SQL_ZB.asFloat("TJE"), 3.33);
    EXPECT_DOUBLE_EQ(b.SQL_ZB.asFloat("TJE"), 3.33);
    a.audit();
    try {
        b.audit();
        FAIL() << "audit passed";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(),
                  QStringLiteral("[调减]不能少于原销售单[S1]按退货金额分摊的调减额3.34！"));
    }
    EXPECT_EQ(scalar("select SH from XTD_ZB where ID='R2'").toString(), "F");
    b.calcTotals();
    EXPECT_DOUBLE_EQ(b.SQL_ZB.asFloat("TJE"), 3.34);
    b.save();
    b.audit();
    returnOfSaleLine(c, "R3", 3);
    EXPECT_DOUBLE_EQ(c.SQL_ZB.asFloat("TJE"), 3.33);
    c.audit();
    EXPECT_NEAR(number("select sum(TJE) from XTD_ZB where ID_XSD='S1'"), 10, 1e-9);
    EXPECT_NEAR(partner("YINFYE", "K1"), 290, 1e-9);
}

// Two logins audit, at once, drafts that each counted no earlier return: the second to take the
// sale's lock sees the first and is refused, so the audited parts never exceed the reduction.
// A fault at any statement of such an audit leaves everything as it was.
TEST_P(SalesReturnTest, ConcurrentOrFailingAuditsOfReturnsOfOneSale) {
    auditedSale("S1", "K1", {1, 1, 1});
    exec("update XSD_ZB set ZHJ=300,TJE=10,YJS=290 where ID='S1'");
    for (int keep = 1; keep <= 2; ++keep) {
        SalesReturn bill(db());
        returnOfSaleLine(bill, QStringLiteral("R%1").arg(keep), keep);
        EXPECT_DOUBLE_EQ(bill.SQL_ZB.asFloat("TJE"), 3.33);
    }
    const auto snapshot = [&] {
        return rowsOf({"select ID,SH,SHR,TJE,YJS,WJS from XTD_ZB order by ID",
                       "select BMBM,SPBM,KCSL,KCJE from KC_KCDTB order by BMBM,SPBM",
                       "select BM,YINSYE,YINFYE,WLYE from BM_WLDW order by BM"});
    };
    SalesReturn first(db());
    ASSERT_TRUE(first.load("R1"));
    const int k = failEachStatement(
        db(), [&] { first.audit(); }, snapshot);
    EXPECT_GT(k, 5);
    first.unaudit();
    ASSERT_EQ(scalar("select count(*) from XTD_ZB where SH='T'").toInt(), 0);

    const ConnectionParams params = set->params();
    const QStringList errors = runConcurrently(2, [&](int s) {
        Connection conn;
        conn.open(params);
        SalesReturn bill(conn);
        if (!bill.load(QStringLiteral("R%1").arg(s + 1)))
            throw DbError("bill not found");
        bill.audit();
    });
    ASSERT_EQ(errors.size(), 1) << errors.join('\n').toStdString();
    EXPECT_EQ(errors[0], QStringLiteral("[调减]不能少于原销售单[S1]按退货金额分摊的调减额3.34！"));
    EXPECT_EQ(scalar("select count(*) from XTD_ZB where SH='T'").toInt(), 1);
    EXPECT_NEAR(number("select sum(TJE) from XTD_ZB where SH='T'"), 3.33, 1e-9);
}

TRADE_ENGINES(SalesReturnTest);

} // namespace
