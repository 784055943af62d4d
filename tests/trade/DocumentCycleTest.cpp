/*
 * Takes purchase orders and stock test bills through saving, audit, un-audit and deletion, and
 * compares the stored rows after the steps. A bill is filled and saved before it is audited; audit
 * moves the partner's balances and, for stock bills, the stock rows, and un-audit takes these
 * movements back. Several tests change tables behind the document's back and must load the bill
 * again before its state can be trusted. The failure tests expect a refused or broken step to
 * leave the database as it was.
 */
#include "platform/db/DatasetModel.h"
#include "tests/support/Concurrently.h"
#include "tests/trade/TradeFixture.h"
#include "trade/document/PurchaseOrder.h"

#include <QThread>

namespace {

using DocumentCycleTest = TradeTest;
using State = BusinessDocument::State;

// Reads the stored counter of the current user for one kind of bill. Without a row the scalar is
// invalid and becomes an empty string, which is how the test below recognises a serial never
// written.
QString serial(Connection& db, const QString& kind) {
    return db.scalar("select LSH from GG_LSH where YGBM=? and DJLX=?", {UserCode, kind}).toString();
}

TEST_P(DocumentCycleTest, NewBillTakesItsSerialOnlyWhenFirstSaved) {
    // This only proposes a number. Since nothing is stored, the second call further down has to
    // propose the same one.
    const QString no = TFormDM::NextBillNo("DHD");
    {
        PurchaseOrder order(db());
        EXPECT_FALSE(order.load(no));
        order.startNew(no);
        EXPECT_EQ(order.state(), State::New);
        order.close(); // never saved
    }
    EXPECT_EQ(serial(db(), "DHD"), ""); // neither the proposal nor the unsaved bill wrote it
    EXPECT_EQ(TFormDM::NextBillNo("DHD"), no);

    PurchaseOrder order(db());
    // The second line has no product and must vanish on saving, leaving one stored line.
    fill(order, no, "01", {{"P1", 2, 160}, {"", 0, 0}});
    order.save();
    EXPECT_EQ(order.state(), State::Saved);
    EXPECT_EQ(serial(db(), "DHD"), "1");
    EXPECT_EQ(scalar("select ZDR from DHD_ZB where ID=?", {no}).toString(), OperatorName);
    // The line without a product is never stored; the others are numbered from 1.
    EXPECT_EQ(scalar("select count(*) from DHD_MX where ID=?", {no}).toInt(), 1);
    EXPECT_EQ(scalar("select XH from DHD_MX where ID=?", {no}).toInt(), 1);
}

TEST_P(DocumentCycleTest, ResavingRenumberedLinesKeepsThemInOrder) {
    PurchaseOrder order(db());
    fill(order, "A1", "01", {{"P1", 1, 80}, {"P2", 2, 100}});
    order.save();
    // A line put in front of the stored ones and the last one dropped.
    order.SQL_MX.first();
    // The new line goes before the current one, giving P2, P1, P2. Once the last is removed, P2
    // and P1 remain.
    order.SQL_MX.insert();
    order.SQL_MX.setValue("SPBM", "P2");
    order.SQL_MX.setValue("SL", 5);
    order.SQL_MX.post();
    order.SQL_MX.last();
    order.SQL_MX.remove();
    // P1 moves from number 1 to 2, a number the dropped line still holds in the table until the
    // save, so the save has to cope with stored and new numbers that overlap.
    order.normaliseLines();
    order.save();
    Dataset lines(&db());
    lines.open("select XH,SPBM,SL from DHD_MX where ID='A1' order by XH");
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.valueAt(0, "SPBM").toString(), "P2");
    EXPECT_EQ(lines.valueAt(1, "SPBM").toString(), "P1");
    EXPECT_EQ(lines.valueAt(1, "XH").toInt(), 2);
}

// A renumbering that fails half way leaves the grid over the lines told of them, as before.
TEST_P(DocumentCycleTest, FailedRenumberingLeavesTheLinesShown) {
    PurchaseOrder order(db());
    fill(order, "A1", "01", {{"P1", 1, 80}, {"P2", 2, 100}});
    DatasetModel grid(&order.SQL_MX);
    order.SQL_MX.first();
    order.SQL_MX.insert();
    order.SQL_MX.setValue("SPBM", "P2");
    order.SQL_MX.post();
    // Throws at the first change of XH, so the renumbering breaks off after it has begun.
    order.SQL_MX.onFieldChange = [](Dataset&, const QString& field) {
        if (field.compare(QLatin1String("XH"), Qt::CaseInsensitive) == 0)
            throw DbError(QStringLiteral("编号失败"));
    };
    EXPECT_THROW(order.normaliseLines(), DbError);
    // The handler has to go first, or later changes of XH would throw as well.
    order.SQL_MX.onFieldChange = nullptr;
    int resets = 0;
    QObject::connect(&grid, &QAbstractItemModel::modelReset, [&resets] { ++resets; });
    order.SQL_MX.setSort(QStringLiteral("XH"));
    // Exactly one reset shows that the model still hears from the dataset after the exception.
    // With 0 the grid would go on showing stale lines.
    EXPECT_EQ(resets, 1);
    EXPECT_EQ(grid.rowCount(), 3);
}

TEST_P(DocumentCycleTest, OrderAdvanceOpensOnAuditAndComesBackOnUnaudit) {
    PurchaseOrder order(db());
    // The last argument is the advance. Audit books its 300 to the partner's YUFYE and WLYE and
    // opens the same amount in the order's WJS.
    fill(order, "A1", "01", {{"P1", 5, 400}}, 300);
    order.save();
    order.audit();
    EXPECT_EQ(order.state(), State::Audited);
    EXPECT_NEAR(partner("YUFYE"), 300, 1e-9);
    EXPECT_NEAR(partner("WLYE"), 300, 1e-9);
    EXPECT_NEAR(number("select WJS from DHD_ZB where ID='A1'"), 300, 1e-9);
    EXPECT_EQ(scalar("select SHR from DHD_ZB where ID='A1'").toString(), OperatorName);

    // A second operator makes it visible that un-audit writes its own user into SHR and does not
    // clear the field.
    OperatorName = QStringLiteral("李会计");
    order.unaudit();
    EXPECT_EQ(order.state(), State::Saved);
    EXPECT_NEAR(partner("YUFYE"), 0, 1e-9);
    EXPECT_NEAR(partner("WLYE"), 0, 1e-9);
    EXPECT_EQ(scalar("select SHR from DHD_ZB where ID='A1'").toString(), QStringLiteral("李会计"));
}

TEST_P(DocumentCycleTest, OrderWithoutAdvanceLeavesBalancesAndOpenAmountAlone) {
    PurchaseOrder order(db());
    fill(order, "A1", "01", {{"P1", 5, 400}});
    order.save();
    order.audit();
    // The open amount stays null, not 0, when there is no advance to settle.
    EXPECT_TRUE(scalar("select WJS from DHD_ZB where ID='A1'").isNull());
    EXPECT_NEAR(partner("YUFYE"), 0, 1e-9);
    // An empty text means that nothing stands against un-audit.
    EXPECT_EQ(order.unauditRefusal(order.SQL_ZB), QString());
    order.unaudit();
    EXPECT_EQ(order.state(), State::Saved);
}

// The refusals of un-audit in their order: booked first, then settled, then referenced.
TEST_P(DocumentCycleTest, UnauditRefusalsComeInOrder) {
    PurchaseOrder order(db());
    fill(order, "A1", "01", {{"P1", 5, 400}}, 300);
    order.save();
    order.audit();
    // The receipt is itself unaudited (SH 'F'); a mere reference through ID_DHD is enough to block
    // the order.
    exec("insert into RKD_ZB(ID,SH,ID_DHD) values('R1','F','A1')");
    // All three obstacles exist at once, so the message shown reveals which check comes first. A
    // WJS of 100 against the advance of 300 reads as partly settled.
    exec("update DHD_ZB set PZH='记-3', WJS=100 where ID='A1'");
    order.load("A1");
    EXPECT_EQ(order.state(), State::Booked);
    const QStringList expected = {
        QStringLiteral("该单已记帐，取消审核前，请先反记帐(编制)！"),
        QStringLiteral("该单已有其它相关结算记录，不能取消审核！"),
        QStringLiteral("该单已被采购入库单(R1)引用，不能取消审核！"),
    };
    // Each statement removes just the obstacle reported in the same round, which brings the next
    // refusal to the front.
    const QStringList fixes = {"update DHD_ZB set PZH=null where ID='A1'",
                               "update DHD_ZB set WJS=300 where ID='A1'",
                               "delete from RKD_ZB where ID='R1'"};
    for (int i = 0; i < expected.size(); ++i) {
        SCOPED_TRACE(i);
        order.load("A1");
        EXPECT_EQ(order.unauditRefusal(order.SQL_ZB), expected.at(i));
        // The transaction refuses on what is stored as well.
        try {
            order.unaudit();
            ADD_FAILURE() << "un-audit went through";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), expected.at(i));
        }
        // The refused un-audit must not have taken back the advance.
        EXPECT_NEAR(partner("YUFYE"), 300, 1e-9);
        exec(fixes.at(i));
    }
    // The last fix was made directly in the table after the previous load, so the bill is read
    // again.
    order.load("A1");
    order.unaudit();
    EXPECT_NEAR(partner("YUFYE"), 0, 1e-9);
}

TEST_P(DocumentCycleTest, AuditedOrderTakesOnlyItsTerminationFlag) {
    PurchaseOrder order(db());
    fill(order, "A1", "01", {{"P1", 5, 400}}, 300);
    order.save();
    order.audit();

    // ZZ is the one header change tried here that an audited order accepts.
    order.SQL_ZB.setValue("ZZ", "T");
    order.save();
    EXPECT_EQ(scalar("select ZZ from DHD_ZB where ID='A1'").toString(), "T");

    order.SQL_ZB.setValue("BZ", QStringLiteral("改了备注"));
    EXPECT_THROW(order.save(), DbError);
    // Loading again drops the rejected remark, so the next failure is due to the changed line
    // alone.
    order.load("A1");
    order.SQL_MX.setValue("SL", 9);
    try {
        order.save();
        FAIL() << "an audited line was rewritten";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("该单已审核通过，不能修改！"));
    }
    EXPECT_NEAR(number("select SL from DHD_MX where ID='A1'"), 5, 1e-9);
    EXPECT_TRUE(scalar("select BZ from DHD_ZB where ID='A1'").toString().isEmpty());

    EXPECT_THROW(order.remove(), DbError);
    EXPECT_EQ(scalar("select count(*) from DHD_ZB where ID='A1'").toInt(), 1);
}

TEST_P(DocumentCycleTest, DeleteRemovesSettlementLinesLinesAndHeader) {
    PurchaseOrder order(db());
    fill(order, "A1", "01", {{"P1", 5, 400}}, 100);
    Dataset method(&db());
    // A one-row select of constants supplies the columns of a settlement method, so no such method
    // has to be stored.
    method.open("select '01' as BM, '现金' as MC, '' as KM1BM, '' as KM2BM, '' as KM3BM, "
                "'1001' as KMBM, '现金' as KMQC");
    order.mirrorSettlementMethod(method, 100);
    order.save();
    EXPECT_NEAR(number("select JSJE from DHD_JS where ID='A1'"), 100, 1e-9);
    order.remove();
    EXPECT_EQ(order.state(), State::NoBill);
    // The three tables are checked one by one, because lines or settlement rows left behind would
    // be orphans without their header.
    for (const char* t : {"DHD_ZB", "DHD_MX", "DHD_JS"})
        EXPECT_EQ(scalar(QStringLiteral("select count(*) from %1").arg(QLatin1String(t))).toInt(),
                  0)
            << t;
}

// Lines post last to first, each to the store of the bill's department.
TEST_P(DocumentCycleTest, StockBillPostsToTheStoreOfASection) {
    StockTestBill receipt(db(), StockMove::In);
    // The bill names section 0101 but the stock belongs to store 01: 10 for 100 and 5 for 80 give
    // 15 for 180, a cost of 12.
    fill(receipt, "R1", "0101", {{"P1", 10, 100}, {"P1", 5, 80}});
    receipt.save();
    receipt.audit();
    const StockRow r = stockRow("01", "P1");
    EXPECT_NEAR(r.KCSL, 15, 1e-9);
    EXPECT_NEAR(r.KCJE, 180, 1e-9);
    EXPECT_NEAR(r.CBJJ, 12, 1e-9);
    // Posting must not create a second stock row under the section's own code.
    EXPECT_FALSE(stockRow("0101", "P1").exists);
    // Un-audit takes line 2 out first (10 left, cost 10), then line 1; at 0 the cost stays.
    receipt.unaudit();
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 0, 1e-9);
    EXPECT_NEAR(stockRow("01", "P1").CBJJ, 10, 1e-9);
}

// Line 2 is posted first and goes through; line 1 then drives the stock below 0: nothing of
// the audit survives.
TEST_P(DocumentCycleTest, NegativeStockRollsBackLinesAlreadyPosted) {
    // Quantity, amount and unit cost: 3 pieces for 30 at 10 each. Issuing 5 later leaves -2.
    stock("01", "P1", 3, 30, 10);
    stock("01", "P2", 1, 50, 50);
    StockTestBill issue(db(), StockMove::Out);
    fill(issue, "T1", "01", {{"P1", 5, 50}, {"P2", 1, 50}}, 20);
    issue.save();
    try {
        issue.audit();
        FAIL() << "negative stock was allowed";
    } catch (const DbError& e) {
        // The number in the message is the stock before the issue, 3, not the -2 it would lead to.
        EXPECT_EQ(e.text(), QStringLiteral("审核通过后，当前行商品的库存数量(3)将为负数！"));
    }
    EXPECT_NEAR(stockRow("01", "P2").KCSL, 1, 1e-9);
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 3, 1e-9);
    EXPECT_NEAR(partner("YINFYE"), 0, 1e-9);
    // The document object has to fall back along with the database; otherwise the second audit
    // below could not start from a saved bill.
    EXPECT_EQ(issue.state(), State::Saved);
    EXPECT_EQ(scalar("select SH from RKD_ZB where ID='T1'").toString(), "F");

    // The same bill object is audited again without a reload. P1 goes to 3 - 5 = -2 and keeps its
    // cost of 10.
    AllowNegativeStock = true;
    issue.audit();
    EXPECT_NEAR(stockRow("01", "P1").KCSL, -2, 1e-9);
    EXPECT_NEAR(stockRow("01", "P1").CBJJ, 10, 1e-9);
}

// Fault injection: for every k, the k-th statement of the audit fails. Header, lines, stock
// rows and the partner's balances stay exactly as they were, and the bill audits afterwards.
TEST_P(DocumentCycleTest, AnyFailingStatementOfAnAuditLeavesEverythingAsBefore) {
    stock("01", "P1", 3, 30, 10);
    StockTestBill receipt(db(), StockMove::In);
    // P1 appears on two lines, so one audit changes the same stock row twice, and only P1 is given
    // stock beforehand.
    fill(receipt, "R1", "0101", {{"P1", 10, 100}, {"P2", 4, 200}, {"P1", 1, 13}}, 55);
    receipt.save();
    // Each query is sorted by its key, so two snapshots differ only when the data does.
    auto snapshot = [&] {
        return rowsOf({"select ID,SH,SHR,YJS,ZHJ from RKD_ZB order by ID",
                       "select ID,XH,SPBM,SL,JE from RKD_MX order by ID,XH",
                       "select BMBM,SPBM,KCSL,KCJE,CBJJ from KC_KCDTB order by BMBM,SPBM",
                       "select BM,YINSYE,YUSYE,YINFYE,YUFYE,WLYE from BM_WLDW order by BM"});
    };
    const int k = failEachStatement(
        db(), [&] { receipt.audit(); }, snapshot,
        [&](int, const QString&) { ASSERT_EQ(receipt.state(), State::Saved); });
    // The bound guards the test itself: a small count would mean that the injected failures hardly
    // reached the posting.
    EXPECT_GT(k, 10); // the audit ran through every statement's failure
    EXPECT_EQ(receipt.state(), State::Audited);
    // 3 in stock plus 10 and 1 received. Anything left over from a failed attempt would push this
    // above 14.
    EXPECT_NEAR(stockRow("01", "P1").KCSL, 14, 1e-9);
    EXPECT_NEAR(partner("YINFYE"), 55, 1e-9);
}

// Eight workstations audit bills of the same product at once; the stock row ends with every
// quantity and amount counted.
TEST_P(DocumentCycleTest, ConcurrentAuditsOfOneProductAddUp) {
    constexpr int kStations = 8;
    for (int s = 0; s < kStations; ++s) {
        StockTestBill bill(db(), StockMove::In);
        // Station s brings s + 1 pieces of P1 at 12.5 each: 1 + 2 + ... + 8 = 36 pieces for 450.
        // The common unit price keeps the average cost at 12.5 whatever order the audits finish
        // in.
        fill(bill, QStringLiteral("R%1").arg(s), "01",
             {{"P1", double(s + 1), 12.5 * (s + 1)}, {"P2", 1, 50}});
        bill.save();
    }
    const ConnectionParams params = set->params();
    const QStringList errors = runConcurrently(kStations, [&](int s) {
        // Each station opens a connection of its own and loads its bill through it, so the audits
        // meet in the database and not in a shared object.
        Connection conn;
        conn.open(params);
        StockTestBill bill(conn, StockMove::In);
        if (!bill.load(QStringLiteral("R%1").arg(s)))
            throw DbError("bill not found");
        bill.audit();
    });
    ASSERT_TRUE(errors.isEmpty()) << errors.join('\n').toStdString();
    const StockRow p1 = stockRow("01", "P1");
    // An update lost between two stations would leave less than 36 here.
    EXPECT_DOUBLE_EQ(p1.KCSL, 36);
    EXPECT_NEAR(p1.KCJE, 450, 1e-9);
    EXPECT_NEAR(p1.CBJJ, 12.5, 1e-9);
    EXPECT_DOUBLE_EQ(stockRow("01", "P2").KCSL, kStations);
    EXPECT_EQ(scalar("select count(*) from RKD_ZB where SH='T'").toInt(), kStations);
}

TRADE_ENGINES(DocumentCycleTest);

} // namespace
