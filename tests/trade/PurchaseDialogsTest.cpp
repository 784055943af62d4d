/*
 * Checks the logic behind the purchase dialogs without opening a window: splitting a bill's
 * payment over several methods, listing its settlements and vouchers, suggesting order quantities
 * and picking reference bills. The split tests work on a receipt in memory and follow the dialog's
 * order: begin opens the lines, each change is followed by recompute, then accept or cancel ends
 * the split. The other tests insert rows and compare what the queries return with figures that can
 * be worked out by hand. Most sets of rows mix in an unaudited bill or another department's, to
 * show that it is left out.
 */
#include "tests/trade/TradeFixture.h"
#include "trade/document/BillPaymentSplit.h"
#include "trade/document/BillRecords.h"
#include "trade/document/OrderSuggestions.h"
#include "trade/document/PurchaseReceipt.h"
#include "trade/document/ReferenceBills.h"

namespace {

// Holds the open list of payment methods that the split tests share. Its current row matters,
// because rebuildSettlementLines works from the method the list stands on.
class PurchaseDialogsTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // The base set-up can end without an account set; the inserts below need one, so stop
        // here.
        if (!set)
            return;
        // Code, name and kind (LX). Kind 9 marks the multi-account method, which stands for a
        // split and is no target of one, so five of the six can take an amount.
        const char* methods[][3] = {{"01", "现金", "0"}, {"02", "银行存款", "1"},
                                    {"03", "工行", "1"}, {"04", "农行", "1"},
                                    {"05", "建行", "1"}, {"09", "多帐户", "9"}};
        for (const auto& m : methods)
            exec("insert into BM_JSFS(BM,MC,LX,KMBM,KMQC,QY_FLAG) values(?,?,?,'1001','现金','T')",
                 {m[0], QString::fromUtf8(m[1]), QString::fromLatin1(m[2]).toInt()});
        methods_ = std::make_unique<Dataset>(&db());
        methods_->open("select * from BM_JSFS where QY_FLAG='T' and LX in (0,1,9) order by BM");
    }
    // A saved receipt of 100 due, open in memory.
    std::unique_ptr<PurchaseReceipt> receiptDue100() {
        auto r = std::make_unique<PurchaseReceipt>(db());
        // One line worth 100 is the whole debt, so paid and unpaid amounts in the tests add up to
        // 100. Nothing is saved here; a test that reads the tables calls save itself.
        fill(*r, "R1", "01", {{"P1", 1, 100}});
        r->settleTotals();
        r->SQL_ZB.setValue("JSFSBM", "09");
        return r;
    }
    // Leaves the cursor on the changed line. A failed ASSERT_TRUE ends only this helper, not the
    // calling test, so a missing method also shows up in the later checks.
    void setAmount(Dataset& lines, const QString& method, double amount) {
        ASSERT_TRUE(lines.locate("BM", method));
        lines.edit();
        lines.setValue("JSJE", amount);
        lines.post();
    }
    std::unique_ptr<Dataset> methods_;
};

TEST_P(PurchaseDialogsTest, SplitOverTwoOfFiveMethodsKeepsTwoLines) {
    auto r = receiptDue100();
    BillPaymentSplit split(r->SQL_ZB, r->SQL_JS, *methods_, "RKD");
    split.begin();
    EXPECT_EQ(r->SQL_JS.recordCount(), 5); // every method but the multi-account one
    // From begin until accept or cancel the settlement lines belong to the split, and the document
    // must not add or rebuild them.
    EXPECT_TRUE(r->settlementHeld());
    r->SQL_JS.append(); // refused while held
    EXPECT_EQ(r->SQL_JS.recordCount(), 5);
    setAmount(r->SQL_JS, "02", 30);
    setAmount(r->SQL_JS, "04", 50);
    split.recompute(); // as the dialog does on every change of JSJE
    // 30 + 50 = 80 is paid now, which leaves 100 - 80 = 20 open.
    EXPECT_NEAR(r->SQL_ZB.asFloat("XJS"), 80, 1e-9);
    EXPECT_NEAR(r->SQL_ZB.asFloat("WJS"), 20, 1e-9);
    EXPECT_EQ(split.accept(), QString());
    EXPECT_FALSE(r->settlementHeld());
    ASSERT_EQ(r->SQL_JS.recordCount(), 2);
    EXPECT_EQ(r->SQL_JS.valueAt(0, "BM").toString(), "02");
    EXPECT_EQ(r->SQL_JS.valueAt(0, "XH").toInt(), 1);
    EXPECT_EQ(r->SQL_JS.valueAt(1, "BM").toString(), "04");
    EXPECT_EQ(r->SQL_JS.valueAt(1, "XH").toInt(), 2);
    EXPECT_NEAR(r->SQL_ZB.asFloat("EJS"), 80, 1e-9);
    EXPECT_NEAR(r->SQL_JS.valueAt(1, "JSJE").toDouble(), 50, 1e-9); // accepting spreads nothing
    r->save();
    EXPECT_EQ(scalar("select count(*) from RKD_JS where ID='R1'").toInt(), 2);
    // Each line carries its method's kind.
    EXPECT_EQ(scalar("select count(*) from RKD_JS where ID='R1' and LX=1").toInt(), 2);
}

TEST_P(PurchaseDialogsTest, SplitAboveWhatIsDueIsRefusedAndCancelRestoresTheLines) {
    auto r = receiptDue100();
    // The rebuild reads the current row of the list, so the cursor must be on 09 first; another
    // method would not give one line for each account.
    ASSERT_TRUE(methods_->locate("BM", "09"));
    r->rebuildSettlementLines(*methods_); // the multi-account method: one line per method
    r->SQL_ZB.setValue("XJS", 40);
    r->settleTotals();
    // The 40 paid now goes wholly to the first line; the others stay null, which the check after
    // cancel relies on.
    r->spreadPaidNow();
    ASSERT_EQ(r->SQL_JS.recordCount(), 5);
    EXPECT_NEAR(r->SQL_JS.valueAt(0, "JSJE").toDouble(), 40, 1e-9);
    {
        BillPaymentSplit split(r->SQL_ZB, r->SQL_JS, *methods_, "RKD");
        split.begin();
        // The 40 on the first line is still there, so the total is 40 + 70 = 110, above the 100
        // due.
        setAmount(r->SQL_JS, "03", 70);
        split.recompute();
        EXPECT_EQ(split.accept(), QStringLiteral("[结算金额]合计不能大于[应付]！"));
        // A refused accept keeps the split open, so the user can correct the amounts or cancel.
        EXPECT_TRUE(r->settlementHeld());
        split.reset();
        EXPECT_NEAR(r->SQL_ZB.asFloat("XJS"), 0, 1e-9);
        split.cancel();
    }
    // Cancel goes back to the state before begin, not to the one after reset: 40 on the first
    // line, null instead of 70 on the third, and the header's 40 paid and 60 open.
    ASSERT_EQ(r->SQL_JS.recordCount(), 5);
    EXPECT_NEAR(r->SQL_JS.valueAt(0, "JSJE").toDouble(), 40, 1e-9);
    EXPECT_TRUE(r->SQL_JS.valueAt(2, "JSJE").isNull());
    EXPECT_NEAR(r->SQL_ZB.asFloat("XJS"), 40, 1e-9);
    EXPECT_NEAR(r->SQL_ZB.asFloat("WJS"), 60, 1e-9);
    EXPECT_FALSE(r->settlementHeld());
}

// For a counter return the split also sets the header's method: the single one used, or the
// multi-account method when two have amounts. The header still holds 01 from the first case when
// the second expects 09.
TEST_P(PurchaseDialogsTest, CounterReturnTakesTheRemainingMethod) {
    auto r = receiptDue100();
    for (const auto& [amounts, method] : {std::pair{QList<double>{20, 0}, QString("01")},
                                          std::pair{QList<double>{20, 10}, QString("09")}}) {
        r->SQL_JS.cancelUpdates();
        // Each case must start without lines, or the amounts accepted in the previous one would
        // count again.
        while (!r->SQL_JS.isEmpty()) {
            r->SQL_JS.first();
            r->SQL_JS.remove();
        }
        BillPaymentSplit split(r->SQL_ZB, r->SQL_JS, *methods_, "XTD_POS");
        split.begin();
        setAmount(r->SQL_JS, "01", amounts[0]);
        setAmount(r->SQL_JS, "02", amounts[1]);
        split.recompute();
        EXPECT_EQ(split.accept(), QString());
        EXPECT_EQ(r->SQL_ZB.asString("JSFSBM"), method);
    }
}

TEST_P(PurchaseDialogsTest, AuditedBillIsOnlyShown) {
    auto r = receiptDue100();
    // The flag is set in memory only. With it begin adds no lines, and accept succeeds without
    // changing the bill.
    r->SQL_ZB.setValue("SH", "T");
    BillPaymentSplit split(r->SQL_ZB, r->SQL_JS, *methods_, "RKD");
    split.begin();
    EXPECT_TRUE(split.audited());
    EXPECT_EQ(r->SQL_JS.recordCount(), 0);
    EXPECT_EQ(split.accept(), QString());
}

TEST_P(PurchaseDialogsTest, SettlementHistoryListsPaidNowThenAuditedSettlementsThenTheTotal) {
    // Before any payment or write-off only the bill's own payment is listed.
    auto plain = SettlementHistory(db(), "RKD", "R1", QDate(2026, 3, 1), 0);
    // The bill's own payment is listed even when it is 0, and the total always closes the list.
    // This call comes before the tables are created below, so it must also work where they are
    // missing.
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain.at(0).kind, QStringLiteral("现结算"));
    EXPECT_EQ(plain.at(1).kind, QStringLiteral("合  计"));
    EXPECT_NEAR(plain.at(1).amount, 0, 1e-9);

    // The payment and write-off tables come with the dictionary; an older set lacks them.
    for (const char* t : {"FKD", "HXD"}) {
        if (!db().tableExists(QLatin1String(t) + QStringLiteral("_ZB")))
            exec(QStringLiteral("create table %1_ZB(ID varchar(16),RQ %2,SH varchar(1),JBRMC "
                                "varchar(10),BZ varchar(50))")
                     .arg(QLatin1String(t), db().dialect().dateTimeType()));
        if (!db().tableExists(QLatin1String(t) + QStringLiteral("_MX")))
            exec(QStringLiteral("create table %1_MX(ID varchar(16),XH integer,DJLX "
                                "varchar(10),DJID varchar(16),XJS numeric(16,4))")
                     .arg(QLatin1String(t)));
    }
    const char* header = "(ID,RQ,SH,JBRMC,BZ)";
    exec(QStringLiteral("insert into FKD_ZB%1 values('F2','2026-03-01 10:00:00','T','李','')")
             .arg(QLatin1String(header)));
    exec(QStringLiteral("insert into FKD_ZB%1 values('F1','2026-03-05 10:00:00','T','王','余款')")
             .arg(QLatin1String(header)));
    exec(QStringLiteral("insert into FKD_ZB%1 values('F3','2026-03-01 09:00:00','F','王','')")
             .arg(QLatin1String(header))); // not audited
    exec(QStringLiteral("insert into HXD_ZB%1 values('H1','2026-02-28 00:00:00','T','李','')")
             .arg(QLatin1String(header)));
    // F3 is not audited and the second line of F2 belongs to a THD bill, so neither the 99 nor the
    // 5 may reach the total.
    exec("insert into FKD_MX(ID,XH,DJLX,DJID,XJS) values('F1',1,'RKD','R1',20),"
         "('F2',1,'RKD','R1',10),('F3',1,'RKD','R1',99),('F2',2,'THD','R1',5)");
    exec("insert into HXD_MX(ID,XH,DJLX,DJID,XJS) values('H1',1,'RKD','R1',7)");
    const auto steps = SettlementHistory(db(), "RKD", "R1", QDate(2026, 3, 1), 30);
    QStringList ids;
    for (const SettlementStep& s : steps)
        ids << s.kind + s.id;
    // Ordered by date: the paid-now row carries the bill's date without a time, so it follows H1
    // of the day before and precedes F2 at 10:00 the same day.
    EXPECT_EQ(ids, (QStringList{QStringLiteral("核销单H1"), QStringLiteral("现结算"),
                                QStringLiteral("付款单F2"), QStringLiteral("付款单F1"),
                                QStringLiteral("合  计")}));
    // 7 + 30 + 10 + 20 = 67.
    EXPECT_NEAR(steps.last().amount, 67, 1e-9);
    EXPECT_EQ(steps.at(3).handler, QStringLiteral("王"));
    // An order has no paid-now row.
    EXPECT_EQ(SettlementHistory(db(), "DHD", "R1", QDate(2026, 3, 1), 30).first().kind,
              QStringLiteral("合  计"));
}

TEST_P(PurchaseDialogsTest, VouchersAreReadOnlyOnceTheLedgerExists) {
    EXPECT_TRUE(VoucherIds(db(), "记-3").isEmpty());
    exec("insert into JZPZ_ZB(ID,PZH) values('V1','记-3'),('V2','记-3'),('V3','记-4')");
    exec("insert into JZPZ_MX(ID,XH,ZY,KMBM,KMQC,JFJE,DFJE) "
         "values('V2',2,'成本','6401','主营业务成本',0,80),"
         "('V2',1,'成本','1405','库存商品',80,0)");
    // Two vouchers share one number, so the look-up returns a list; it is sorted because the test
    // does not depend on its order.
    QStringList ids = VoucherIds(db(), "记-3");
    ids.sort();
    EXPECT_EQ(ids, (QStringList{"V1", "V2"}));
    EXPECT_TRUE(VoucherIds(db(), "").isEmpty());
    Dataset lines(&db());
    lines.open(VoucherLinesSql(db()), {"V2"});
    ASSERT_EQ(lines.recordCount(), 2);
    EXPECT_EQ(lines.valueAt(0, "KMBM").toString(), "1405");
}

TEST_P(PurchaseDialogsTest, StockLimitSuggestions) {
    exec("update BM_SP set MIN_KC=3, MAX_KC=10");
    product("P3", "太阳镜", 40);
    product("P4", "隐形镜片", 30);
    exec("update BM_SP set MIN_KC=3, MAX_KC=0 where BM='P4'");
    exec("update BM_SP set MIN_KC=3, MAX_KC=10 where BM='P3'");
    stock("01", "P1", 2, 20, 10);
    stock("01", "P2", 3, 30, 10);
    stock("0101", "P3", -4, 0, 10);
    exec("insert into SP_KCYJ(BMBM,SPBM,MIN_KC,MAX_KC) values('01','P4',5,20)");
    Dataset rows(&db());
    SuggestionFilter all;
    SuggestByStockLimits(db(), all, rows);
    QStringList got;
    for (int r = 0; r < rows.recordCount(); ++r)
        got << rows.valueAt(r, "SPBM").toString() + "=" +
                   QString::number(rows.valueAt(r, "DHSL").toDouble());
    // P1 holds 2, below its minimum 3, and is filled up to 10: 8. P3 holds -4, so 10 + 4 = 14. P2
    // stands exactly at its minimum and is not listed; P4 has no maximum.
    EXPECT_EQ(got, (QStringList{"P1=8", "P3=14"}));
    EXPECT_NEAR(rows.valueAt(0, "DHDJ").toDouble(), 80, 1e-9);

    // One department takes its own limits, but never for a product without a maximum.
    exec("insert into SP_KCYJ(BMBM,SPBM,MIN_KC,MAX_KC) values('01','P1',1,6)");
    SuggestionFilter one;
    // P1 now has the minimum 1 and holds 2, so it drops out. P3 stays because the stock of section
    // 0101 counts for department 01.
    one.department = "01";
    SuggestByStockLimits(db(), one, rows);
    got.clear();
    for (int r = 0; r < rows.recordCount(); ++r)
        got << rows.valueAt(r, "SPBM").toString() + "=" +
                   QString::number(rows.valueAt(r, "DHSL").toDouble());
    EXPECT_EQ(got, (QStringList{"P3=14"}));

    // An operator without department rights gets nothing.
    LoginName = "li";
    RightsDept.clear();
    SuggestByStockLimits(db(), all, rows);
    EXPECT_EQ(rows.recordCount(), 0);
    RightsDept = "'02'";
    SuggestByStockLimits(db(), all, rows);
    EXPECT_EQ(rows.recordCount(), 3); // store 02 holds nothing: every product is below its minimum
}

TEST_P(PurchaseDialogsTest, ModelAndSalesSuggestions) {
    exec("insert into XDD_ZB(ID,RQ,BMBM,SH) values('X1','2026-03-02 10:00:00','01','T')");
    exec("insert into XDD_MX(ID,XH,SPBM,SL) values('X1',1,'P1',3)");
    exec("insert into XSD_ZB(ID,RQ,BMBM,SH) values('S1',?,'01','T'),('S2',?,'01','F')",
         {QDateTime(QDate::currentDate(), QTime(9, 0)),
          QDateTime(QDate::currentDate(), QTime(9, 0))});
    // Only the audited S1 counts. With the order's 3, demand for P1 is 10 + 3 = 13.
    exec("insert into XSD_MX(ID,XH,SPBM,SL) values('S1',1,'P1',10),('S2',1,'P1',50)");
    exec("insert into DHD_ZB(ID,RQ,BMBM,SH,ZZ) values('D1','2025-01-01','01','T','F'),"
         "('D2','2025-01-01','01','T','T')");
    // D1 still has 2 to come, which lowers the suggestion although it is dated before the period.
    // D2 carries ZZ='T', so its 9 are ignored.
    exec("insert into DHD_MX(ID,XH,SPBM,SL,WDSL) values('D1',1,'P1',2,2),('D2',1,'P1',9,9)");
    stock("01", "P1", 4, 40, 10);
    stock("01", "P2", -3, 0, 0);
    const QDate from(2026, 3, 1), to = QDate::currentDate();
    Dataset rows(&db());
    const struct {
        int decimals;
        double k;
        QStringList expected;
    } cases[] = {{0, 0.75, {"P1=4", "P2=3"}}, {2, 0.75, {"P1=3.75", "P2=3"}}, {0, 0, {"P2=3"}}};
    // For P1, 13 * 0.75 = 9.75, less 4 in stock and 2 on order, gives 3.75, or 4 without decimals.
    // P2 has no demand, but its stock of -3 asks for 3. With factor 0, P1 falls below zero and is
    // left out.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.decimals);
        QtyDecimals = c.decimals;
        SuggestByModel(db(), SuggestionFilter{}, from, to, c.k, rows);
        QStringList got;
        for (int r = 0; r < rows.recordCount(); ++r)
            got << rows.valueAt(r, "SPBM").toString() + "=" +
                       QString::number(rows.valueAt(r, "DHSL").toDouble());
        EXPECT_EQ(got, c.expected);
    }
    EXPECT_DOUBLE_EQ(RoundSuggested(9.75, 0), 10);

    // Sales of today: the quantity sold, whatever the stock; a stock limit drops P1 (stock 4).
    SuggestBySales(db(), SuggestionFilter{}, 0, QVariant(), rows);
    ASSERT_EQ(rows.recordCount(), 1);
    EXPECT_NEAR(rows.valueAt(0, "DHSL").toDouble(), 10, 1e-9);
    // The limit is exclusive: a stock of 4 is not below 4, but it is below 5. A null limit, as in
    // the first call, switches the test off.
    SuggestBySales(db(), SuggestionFilter{}, 0, 4.0, rows);
    EXPECT_EQ(rows.recordCount(), 0);
    SuggestBySales(db(), SuggestionFilter{}, 0, 5.0, rows);
    EXPECT_EQ(rows.recordCount(), 1);
}

TEST_P(PurchaseDialogsTest, PickerListsAuditedBillsOfTheDepartmentAndItsSections) {
    exec("insert into RKD_ZB(ID,RQ,BMBM,DWBM,SH) values('A1','2026-03-14 10:00:00','01','G1','T'),"
         "('A2','2026-03-14 11:00:00','0101','G1','T'),('A3','2026-03-14 12:00:00','01','G1','F'),"
         "('A4','2026-03-14 12:00:00','02','G2','T'),('A5','2026-03-10 12:00:00','01','G1','T')");
    // Keeps the order of the query, so the comparisons check the sorting too: A5 comes before A1
    // below because it is older.
    auto ids = [&](const ReferenceQuery& q) {
        Dataset list(&db());
        list.open(q.sql, q.binds);
        QStringList out;
        for (int r = 0; r < list.recordCount(); ++r)
            out << list.valueAt(r, "ID").toString();
        return out;
    };
    const QDate day(2026, 3, 14);
    // A2 belongs to section 0101 of department 01 and is included; A3 is not audited. The same day
    // at both ends covers that whole day.
    EXPECT_EQ(ids(ReferenceListing({"RKD_ZB", "01", ""}, day, day)), (QStringList{"A1", "A2"}));
    EXPECT_EQ(ids(ReferenceListing({"RKD_ZB", "%", ""}, day, day)),
              (QStringList{"A1", "A2", "A4"}));
    EXPECT_EQ(ids(ReferenceListing({"RKD_ZB", "%", "G2"}, day, day)), (QStringList{"A4"}));
    // The number search drops only the dates.
    EXPECT_EQ(ids(ReferenceByNumber({"RKD_ZB", "01", ""}, "A")), (QStringList{"A5", "A1", "A2"}));
    LoginName = "li";
    RightsDept = "'02'";
    // Asking for every department does not widen the operator's rights, so only the bill of 02 is
    // found.
    EXPECT_EQ(ids(ReferenceByNumber({"RKD_ZB", "%", ""}, "A")), (QStringList{"A4"}));
    // Transfers are limited by the department they leave.
    exec("insert into DBD_ZB(ID,RQ,DCBMBM,DRBMBM,SH) values('B1','2026-03-14','02','01','T'),"
         "('B2','2026-03-14','01','02','T')");
    // B2 only arrives in 02, so it is not listed.
    EXPECT_EQ(ids(ReferenceListing({"DBD_ZB", "02", ""}, day, day)), (QStringList{"B1"}));
}

TRADE_ENGINES(PurchaseDialogsTest);

} // namespace
