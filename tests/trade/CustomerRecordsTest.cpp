/*
 * Checks the overdue, consumption and bill-line queries of CustomerRecords against rows written
 * straight into the bill tables, with sums worked out by hand. SetUp first makes the tables that
 * may be absent; the helpers then add audited rows (SH 'T') for customer K1, and each test calls
 * the static queries and compares rows, order and text. An opening bill shifts the result: bills
 * up to its date give way to the balance it carries, so the dates chosen matter as much as the
 * amounts.
 */
#include "trade/document/CustomerRecords.h"
#include "tests/trade/TradeFixture.h"

namespace {

// The opening-balance, top-up and points tables come with later kinds; the tests create the
// columns the records read.
class CustomerRecordsTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        // A return or skip inside the base SetUp does not end this one, so the state is tested
        // before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The date type differs between engines, so it is spliced into the table definitions
        // below.
        const QString dt = db().dialect().dateTimeType();
        // The opening bill's tables come with the dictionary too.
        if (!db().tableExists(QStringLiteral("QCWLD_ZB")))
            exec("create table QCWLD_ZB(ID varchar(16),RQ " + dt + ",SH varchar(1))");
        if (!db().tableExists(QStringLiteral("QCWLD_MX")))
            exec("create table QCWLD_MX(ID varchar(16),XH integer,DWBM varchar(15),KXLX "
                 "varchar(20),YJS numeric(16,4),EJS numeric(16,4),WJS numeric(16,4),JSQZ " +
                 dt + ",ZY varchar(50),BMMC varchar(50),JBRMC varchar(10),BZ varchar(50))");
        // The top-up bill's header comes with the dictionary.
        if (!db().tableExists(QStringLiteral("CZD_ZB")))
            exec("create table CZD_ZB(ID varchar(16),RQ " + dt +
                 ",DWBM varchar(15),SH varchar(1),HJ numeric(16,4),BMMC varchar(50),"
                 "JBRMC varchar(10),BZ varchar(50))");
    }
    // The header is written once per id, so a second call with the same id adds a line only. That
    // line gets XH 1 too.
    void opening(const QString& id, const QDate& rq, const QString& kind, double yjs, double ejs,
                 double wjs, const QDate& due = {}) {
        if (!scalar("select ID from QCWLD_ZB where ID=?", {id}).isValid())
            exec("insert into QCWLD_ZB(ID,RQ,SH) values(?,?,'T')", {id, rq});
        // An invalid due date is bound as an empty QVariant and stored as null, not as some
        // default day.
        exec("insert into QCWLD_MX(ID,XH,DWBM,KXLX,YJS,EJS,WJS,JSQZ) values(?,1,'K1',?,?,?,?,?)",
             {id, kind, yjs, ejs, wjs, due.isValid() ? QVariant(due) : QVariant()});
    }
    // The settled part EJS is derived as yjs - wjs: 100 with 20 open stores 80. A wjs of 0 makes a
    // settled sale.
    void sale(const QString& id, const QDate& rq, const QDate& due, double yjs, double wjs,
              double czje = 0) {
        exec("insert into XSD_ZB(ID,RQ,DWBM,SH,ZSL,YJS,EJS,WJS,SKQZ,CZJE,BCJF) "
             "values(?,?,'K1','T',1,?,?,?,?,?,0)",
             {id, rq, yjs, yjs - wjs, wjs, due, czje});
    }
    // Keeps the order of the rows, so comparing the list checks sorting as well as selection.
    QStringList ids(const QList<CustomerRecords::OverdueRow>& rows) {
        QStringList out;
        for (const auto& r : rows)
            out << r.ID;
        return out;
    }
};

TEST_P(CustomerRecordsTest, OverdueItemsOfTheYearDueByToday) {
    const QDate jan1(2026, 1, 1);
    exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('K1','王先生',4,'T')");
    opening("Q1", jan1, QStringLiteral("应收账款"), 100, 0, 100, QDate(2026, 2, 1));
    // S0 and S1 are open and past due, yet both must be missing below: the audited opening bill of
    // 1 January already stands for everything up to and including its day.
    sale("S0", QDate(2025, 12, 1), QDate(2026, 1, 1), 60, 60); // last year
    sale("S1", jan1, QDate(2026, 2, 1), 50, 50);               // on the start day
    sale("S2", QDate(2026, 3, 1), ServerDate, 40, 40);         // due today
    // Due one day after ServerDate, this marks the upper bound: S2, due on the day itself, is
    // listed and S3 is not.
    sale("S3", QDate(2026, 3, 1), ServerDate.addDays(1), 30, 30);
    sale("S4", QDate(2026, 3, 2), QDate(2026, 3, 2), 20, 0); // settled
    QList<CustomerRecords::OverdueRow> rows = CustomerRecords::overdueItems(db(), "K1");
    EXPECT_EQ(ids(rows), (QStringList{"Q1", "S2"}));
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].LX, QStringLiteral("期初往来余额单"));
    EXPECT_EQ(rows[0].RQ, "2026-01-01");
    EXPECT_EQ(rows[0].JSQZ, "2026-02-01");
    EXPECT_EQ(rows[1].LX, QStringLiteral("销售出库单"));
    EXPECT_DOUBLE_EQ(rows[1].WJS, 40);

    // Without this year's opening bill all years count.
    exec("update QCWLD_ZB set SH='F'");
    // With the opening bill unaudited, Q1 drops out and S0 and S1 return. S3 is still not due and
    // S4 still has nothing open.
    EXPECT_EQ(ids(CustomerRecords::overdueItems(db(), "K1")), (QStringList{"S0", "S1", "S2"}));
    EXPECT_TRUE(CustomerRecords::overdueItems(db(), "K2").isEmpty());
}

TEST_P(CustomerRecordsTest, ConsumptionNetsReturnsAndSumsStoredValue) {
    sale("S1", QDate(2026, 2, 1), QDate(2026, 3, 1), 100, 20, 200);
    exec("insert into XTD_ZB(ID,RQ,DWBM,SH,ZSL,YJS,EJS,WJS,CZJE) "
         "values('R1',?,'K1','T',1,30,30,0,0)",
         {QDate(2026, 2, 2)});
    // An unaudited return: were its 99 counted, the total of 70 below would be wrong.
    exec("insert into XTD_ZB(ID,RQ,DWBM,SH,YJS) values('R2',?,'K1','F',99)", {QDate(2026, 2, 2)});
    exec("insert into CZD_ZB(ID,RQ,DWBM,SH,HJ) values('C1',?,'K1','T',550)", {QDate(2026, 1, 5)});
    const CustomerRecords::Consumption c = CustomerRecords::consumption(db(), "K1");
    // Three bills and the total line. The expected order follows the dates: top-up on 5 January,
    // sale on 1 February, return on 2 February.
    ASSERT_EQ(c.rows.size(), 4);
    EXPECT_EQ(c.rows[0].LX, QStringLiteral("会员充值单"));
    EXPECT_DOUBLE_EQ(c.rows[0].CZJE.toDouble(), 550);
    EXPECT_TRUE(c.rows[1].open()); // the sale still owes 20
    EXPECT_EQ(c.rows[2].LX, QStringLiteral("销售退货单"));
    EXPECT_DOUBLE_EQ(c.rows[2].YJS.toDouble(), -30);
    EXPECT_FALSE(c.rows[2].open());
    const CustomerRecords::ConsumptionRow& total = c.rows[3];
    EXPECT_EQ(total.LX, QStringLiteral("合  计"));
    // 100 sold less 30 returned; the top-up of 550 adds nothing to this column.
    EXPECT_DOUBLE_EQ(total.YJS.toDouble(), 70);
    EXPECT_FALSE(total.open()); // open 20 in the sum, never red
    // Amounts are right-aligned to ten characters, so the blanks are part of the expected text.
    EXPECT_EQ(c.spending,
              QStringLiteral("累计消费：     70.00  (上年结转      0.00 + 本年发生     70.00)"));
    // The sale took 200 (its CZJE) from the stored value, which leaves 550 - 200 = 350.
    EXPECT_EQ(
        c.storedValue,
        (QStringList{
            QStringLiteral("累计充值：    550.00  (上年结转      0.00 + 本年发生    550.00)"),
            QStringLiteral("累计消费：    200.00  (上年结转      0.00 + 本年发生    200.00)"),
            QStringLiteral("当前余额：    350.00  (上年结转      0.00 + 本年发生    350.00)")}));

    // A carried-over year: last year's sale drops out and the carried spending adds in.
    sale("S0", QDate(2025, 6, 1), QDate(2025, 7, 1), 500, 0);
    // S0's 500 lies before this opening bill and the opening line carries 500, so spending is 500
    // + 70 = 570. Counting both would give 1070.
    opening("Q1", QDate(2026, 1, 1), QStringLiteral("累计消费"), 0, 0, 500);
    const CustomerRecords::Consumption carried = CustomerRecords::consumption(db(), "K1");
    EXPECT_EQ(carried.rows.size(), 4);
    EXPECT_EQ(carried.spending,
              QStringLiteral("累计消费：    570.00  (上年结转    500.00 + 本年发生     70.00)"));
}

TEST_P(CustomerRecordsTest, LinesAreReadByKindWithABoundNumberAndOptometryBillsAreRead) {
    // The apostrophe in the number would end a literal if the number were pasted into the SQL, so
    // the query works only with a bound value.
    exec("insert into XTD_MX(ID,XH,SPBM,SL) values(?,1,'P1',2)", {QStringLiteral("R'1")});
    Dataset lines(&db());
    lines.open(CustomerRecords::linesSql(QStringLiteral("销售退货单")), {QStringLiteral("R'1")});
    EXPECT_EQ(lines.recordCount(), 1);
    // An empty text is the answer for a kind of bill that has no lines to show.
    EXPECT_TRUE(CustomerRecords::linesSql(QStringLiteral("会员充值单")).isEmpty());
    // The optometry bill's table is in every account set now.
    EXPECT_TRUE(CustomerRecords::hasOptometryBills(db()));
    Dataset optometry(&db());
    // No bill of K1 exists here; opening the query still proves that the engine accepts its SQL.
    optometry.open(CustomerRecords::optometrySql(), {QStringLiteral("K1")});
    EXPECT_EQ(optometry.recordCount(), 0);
}

TRADE_ENGINES(CustomerRecordsTest);

} // namespace
