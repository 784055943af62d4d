/*
 * Checks the partner ledger and the open-item lists as calculations, without windows. A test
 * writes documents with doc() or openingBill(), calls summarise or load, and compares the result
 * as text, including blank cells and row order. The ledger carries four running balances, YS, YF,
 * US and UF, each with increase, decrease and balance; its document rows stand between one opening
 * row and two summary rows. In both calculations an opening bill in the year cuts off the
 * documents of earlier years.
 */
#include "reports/PartnerLedger.h"
#include "tests/reports/SalesFixture.h"

#include <QStringList>

namespace {

using namespace PartnerLedger;

// An absent value becomes an empty cell and a zero becomes 0, so a test can tell the two apart.
// Twelve significant digits keep rounding noise out of the text.
QString amount(const std::optional<double>& v) {
    return v ? QString::number(*v, 'g', 12) : QString();
}

// The partner ledger over documents written as bare audited rows: supplier G1, member M1.
class PartnerLedgerTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('M1','会员甲',3,'T')");
    }

    // A header of table with the given columns (ID, RQ, DWBM, SH added).
    void doc(const char* table, const QString& id, const QString& when, const QString& partner,
             const QList<QPair<const char*, QVariant>>& values, bool audited = true) {
        // Names, values and question marks grow side by side, so the nth value belongs to the nth
        // column. A column that is not passed is left out of the insert and gets the table's
        // default.
        QStringList cols{QStringLiteral("ID"), QStringLiteral("RQ"), QStringLiteral("DWBM"),
                         QStringLiteral("SH")};
        QVariantList binds{id, when, partner, audited ? QStringLiteral("T") : QStringLiteral("F")};
        for (const auto& [c, v] : values) {
            cols << QLatin1String(c);
            binds << v;
        }
        QStringList marks;
        for (int i = 0; i < cols.size(); ++i)
            marks << QStringLiteral("?");
        exec(QStringLiteral("insert into %1(%2) values(%3)")
                 .arg(QLatin1String(table), cols.join(','), marks.join(',')),
             binds);
    }
    void openingBill(const QString& id, const QString& when, const QString& partner,
                     const QString& kind, double due, double open) {
        // One header with one line. The settled part is due - open, so 60 due and 60 open means
        // that nothing has been paid yet. The text in kind decides which balance the line enters,
        // as 应付账款 enters YF.
        exec("insert into QCWLD_ZB(ID,RQ,SH) values(?,?,'T')", {id, when});
        exec("insert into QCWLD_MX(ID,XH,DWBM,KXLX,YJS,EJS,WJS) values(?,1,?,?,?,?,?)",
             {id, partner, kind, due, due - open, open});
    }

    // "LX|ID|group columns...|BDWJS" of every row, blank cells empty.
    static QStringList rows(const Result& r, const QStringList& columns) {
        // The order has to match that of row.amounts, since the position found here serves as the
        // index. A requested column must be in this list or be BDWJS, which is kept apart in
        // row.open; for other names indexOf gives -1, which is no valid index.
        static const QStringList names{"YS_ZJ", "YS_JS", "YS_YE", "YF_ZJ", "YF_JS", "YF_YE",
                                       "US_ZJ", "US_JS", "US_YE", "UF_ZJ", "UF_JS", "UF_YE"};
        QStringList out;
        for (const Row& row : r.rows) {
            QStringList cells{row.kind, row.id};
            for (const QString& c : columns)
                cells << (c == QLatin1String("BDWJS")
                              ? amount(row.open)
                              : amount(row.amounts[size_t(names.indexOf(c))]));
            out << cells.join('|');
        }
        return out;
    }
};

TEST_P(PartnerLedgerTest, EachKindMovesItsBalanceAndTheRunningBalances) {
    const QString g = QStringLiteral("G1");
    // The bill raises YF by 1000 and the 400 paid at once lowers it, so YF_YE becomes 600.
    doc("RKD_ZB", "RK1", "2026-03-02 10:00:00", g, {{"YJS", 1000}, {"XJS", 400}, {"WJS", 600}});
    // The return goes to YS with 100 and does not lower YF, which stays at 600.
    doc("THD_ZB", "TH1", "2026-03-03", g, {{"YJS", 100}, {"XJS", 0}, {"WJS", 100}});
    // BJ decides what a payment does. With F it lowers YF by YFE, so 600 is taken and not the ZJE
    // of 500; with T, as in FK2, it raises UF by ZJE.
    doc("FKD_ZB", "FK1", "2026-03-04", g,
        {{"ZJE", 500}, {"BJ", "F"}, {"YFE", 600}, {"YSE", 0}, {"WJS", 0}});
    doc("FKD_ZB", "FK2", "2026-03-04", g,
        {{"ZJE", 500}, {"BJ", "T"}, {"YFE", 0}, {"YSE", 0}, {"WJS", 200}});
    // LX decides as well: the 50 of LX 3 leaves blank cells and unchanged balances, while the 300
    // of LX 1 is taken from YF and UF alike, from 0 to -300 and from 500 to 200.
    doc("HXD_ZB", "HX1", "2026-03-05", g, {{"LX", 3}, {"ZJE", 50}});
    doc("HXD_ZB", "HX2", "2026-03-05", g, {{"LX", 1}, {"ZJE", 300}});
    // The orders are inserted as DH2, DH1, DD1 but expected by number, so insertion order cannot
    // produce the result.
    doc("DHD_ZB", "DH2", "2026-03-06", g, {{"YJS", 80}, {"WJS", 80}});
    doc("DHD_ZB", "DH1", "2026-03-06", g, {{"YJS", 0}, {"WJS", 0}});
    doc("XDD_ZB", "DD1", "2026-03-06", g, {{"YJS", 20}, {"WJS", 20}});
    // Incurred and paid in one document: YF_ZJ and YF_JS both get 30 and the balance stays at
    // -300.
    doc("ZCD_ZB", "ZC1", "2026-03-06", g, {{"ZJE", 30}, {"XJS", 30}, {"WJS", 0}});
    // Not audited, and the bill after it lies beyond the end of the range, so neither may appear
    // as a row or count in a sum.
    doc("RKD_ZB", "RK9", "2026-03-07", g, {{"YJS", 9}, {"XJS", 0}, {"WJS", 9}}, false);
    doc("RKD_ZB", "RK8", "2026-04-01", g, {{"YJS", 8}, {"XJS", 0}, {"WJS", 8}});
    const Result r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), g);
    ASSERT_TRUE(r.refusal.isEmpty());
    const QStringList cols{"YS_ZJ", "YS_YE", "YF_ZJ", "YF_JS", "YF_YE",
                           "US_ZJ", "UF_ZJ", "UF_JS", "UF_YE", "BDWJS"};
    EXPECT_EQ(rows(r, cols),
              (QStringList{
                  "期初发生额及余额|||||||||||",
                  "采购入库单|RK1|||1000|400|600|||||600",
                  "采购退货单|TH1|100|100||||||||100",
                  "付款单|FK1||||600||||||", // the payable back at 0: blank
                  "付款单|FK2|||||||500||500|200",
                  "核销单|HX1||||||||||",
                  "核销单|HX2||||300|-300|||300|200|",
                  "支出单|ZC1|||30|30|-300|||||",
                  // orders after every other kind of their day, by number; an order of 0 left out
                  "销售订货单|DD1||||||20||||20",
                  "采购订货单|DH2|||||||80||280|80",
                  "本期发生额||100||1030|1330||20|580|300||",
                  "累计发生额及余额||100|100|1030|1330|-300|20|580|300|280|",
              }));
    // The net balance is YS - YF - US + UF: with YF at -300 this gives 100 + 300 - 20 + 280 = 660,
    // positive when the partner owes us.
    EXPECT_DOUBLE_EQ(r.netBalance, 100 + 300 - 20 + 280);
}

TEST_P(PartnerLedgerTest, SalesReceiptsAndTheMembersStoredValue) {
    const QString m = QStringLiteral("M1");
    doc("CZD_ZB", "CZ1", "2026-03-01", m, {{"HJ", 1000}});
    // With BJ set to T the receipt raises US by the whole ZJE, from 1000 to 1500. The WJS of 200
    // fills the open column and does not enter a running balance.
    doc("SKD_ZB", "SK1", "2026-03-02", m,
        {{"ZJE", 500}, {"BJ", "T"}, {"YSE", 0}, {"YFE", 0}, {"WJS", 200}});
    doc("XSD_ZB", "XS1", "2026-03-03 15:30:00", m,
        {{"YJS", 300}, {"XJS", 0}, {"WJS", 300}, {"CZJE", 0}});
    // With BJ set to F the receipt lowers YS by YSE, and 300 - 300 = 0 is shown as a blank
    // balance.
    doc("SKD_ZB", "SK2", "2026-03-04", m,
        {{"ZJE", 300}, {"BJ", "F"}, {"YSE", 300}, {"YFE", 0}, {"WJS", 0}});
    // CZJE is the part paid from stored value: the sale goes through YS with 400 up and 400 down,
    // and takes 400 from US as well, from 1500 to 1100.
    doc("XSD_ZB", "XS2", "2026-03-05", m, {{"YJS", 400}, {"XJS", 400}, {"WJS", 0}, {"CZJE", 400}});
    // The return works the other way round: 100 up and down in YF, and its CZJE puts 100 back into
    // US, from 1100 to 1200.
    doc("XTD_ZB", "XT1", "2026-03-06", m, {{"YJS", 100}, {"XJS", 100}, {"WJS", 0}, {"CZJE", 100}});
    const Result r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), m);
    EXPECT_EQ(
        rows(r, {"YS_ZJ", "YS_JS", "YS_YE", "YF_ZJ", "YF_JS", "US_ZJ", "US_JS", "US_YE", "BDWJS"}),
        (QStringList{
            "期初发生额及余额||||||||||",
            "充值单|CZ1||||||1000||1000|",
            "收款单|SK1||||||500||1500|200",
            "销售出库单|XS1|300||300||||||300",
            "收款单|SK2||300|||||||",
            "销售出库单|XS2|400|400|||||400|1100|",
            "销售退货单|XT1||||100|100|100||1200|",
            "本期发生额||700|700||100|100|1600|400||",
            "累计发生额及余额||700|700||100|100|1600|400|1200|",
        }));
    // YS and YF end at 0, so the stored 1200 alone is left, negative because we owe it to the
    // member.
    EXPECT_DOUBLE_EQ(r.netBalance, -1200);
}

TEST_P(PartnerLedgerTest, TheOpeningBillDecidesHowFarBackTheLedgerReads) {
    const QString g = QStringLiteral("G1");
    // One bill from the year before, one from this year before the start and one inside the range:
    // 70, 30 and 5 add up differently in each combination, so the opening amount tells which bills
    // were read.
    doc("RKD_ZB", "RK0", "2025-06-01", g, {{"YJS", 70}, {"XJS", 0}, {"WJS", 70}});
    doc("RKD_ZB", "RK1", "2026-02-01", g, {{"YJS", 30}, {"XJS", 0}, {"WJS", 30}});
    doc("RKD_ZB", "RK2", "2026-03-10", g, {{"YJS", 5}, {"XJS", 0}, {"WJS", 5}});
    // No opening bill in 2026: all history before the start is the opening, across years too.
    Result r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), g);
    EXPECT_EQ(rows(r, {"YF_ZJ", "YF_YE"}).first(), QStringLiteral("期初发生额及余额||100|100"));
    EXPECT_TRUE(summarise(db(), QDate(2025, 12, 1), QDate(2026, 3, 31), g).refusal.isEmpty());

    // Stands in for everything before its year: the opening becomes 60 + 30 = 90 and the 70 of
    // 2025 drops out.
    openingBill("QC1", "2026-01-01", g, QStringLiteral("应付账款"), 60, 60);
    r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), g);
    EXPECT_EQ(rows(r, {"YF_ZJ", "YF_YE"}).first(), QStringLiteral("期初发生额及余额||90|90"))
        << "the opening bill and this year's documents only";
    // The same range was accepted before the opening bill existed. A refusal comes back as text
    // with no rows, so a caller has to look at it before using the rows.
    r = summarise(db(), QDate(2025, 12, 1), QDate(2026, 3, 31), g);
    EXPECT_EQ(r.refusal, QStringLiteral("日期范围不能跨年度！"));
    EXPECT_TRUE(r.rows.isEmpty());

    // A start after the end: every document is before the start, rows 0 and 99 agree.
    r = summarise(db(), QDate(2026, 4, 1), QDate(2026, 3, 31), g);
    // 60 + 30 + 5 = 95, with RK2 now part of the opening, and the period row stays blank.
    EXPECT_EQ(rows(r, {"YF_ZJ", "YF_YE"}),
              (QStringList{"期初发生额及余额||95|95", "本期发生额|||", "累计发生额及余额||95|95"}));
    // A partner without documents: three blank rows, no balance.
    r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), QStringLiteral("M1"));
    EXPECT_EQ(
        rows(r, {"YS_ZJ", "YF_ZJ", "US_ZJ", "UF_ZJ", "BDWJS"}),
        (QStringList{"期初发生额及余额||||||", "本期发生额||||||", "累计发生额及余额||||||"}));
    EXPECT_EQ(r.netBalance, 0);
    // The summary rows close the range whatever a document's time on its last day.
    doc("RKD_ZB", "RK3", "2026-03-31 22:00:00", g, {{"YJS", 1}, {"XJS", 0}, {"WJS", 1}});
    r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), g);
    // The last two rows are summaries, so the third from the end is the last document. Summary
    // rows placed by the midnight of the closing day would come before a bill of 22:00.
    EXPECT_EQ(r.rows.at(r.rows.size() - 3).id, QStringLiteral("RK3"));
}

TEST_P(PartnerLedgerTest, ADaysBillsOrderByNumberAfterTheRowsBeforeTheStart) {
    const QString m = QStringLiteral("M1");
    // Sales bills count by their day: the time of day does not order them, their number does,
    // character by character, whatever its length and letters.
    const QStringList ids{QStringLiteral("XS9"),
                          QStringLiteral("XS中1"),
                          QStringLiteral("XS100"),
                          QStringLiteral("XSé"),
                          QStringLiteral("XS1"),
                          QStringLiteral("XS中0"),
                          QStringLiteral("XSZ"),
                          QStringLiteral("XS10"),
                          QStringLiteral("XS10000000000009"),
                          QStringLiteral("XS10000000000001")};
    // The hours run backwards, from 20:00 for the first number to 11:00 for the last, and the
    // numbers are listed unsorted, so neither time nor insertion gives the expected order.
    for (int i = 0; i < ids.size(); ++i)
        doc("XSD_ZB", ids[i], QStringLiteral("2026-03-05 %1:00:00").arg(20 - i), m,
            {{"YJS", 1}, {"XJS", 0}, {"WJS", 0}, {"CZJE", 0}});
    // Both bills lie before the start and make up the opening balance of 2, from which XS1 goes on
    // to 3. By its number XSA would fall between XS9 and XSZ, so the date has to decide first.
    doc("XSD_ZB", "XS0", "2026-02-01", m, {{"YJS", 1}, {"XJS", 0}, {"WJS", 0}, {"CZJE", 0}});
    doc("XSD_ZB", "XSA", "2026-02-28 23:00:00", m,
        {{"YJS", 1}, {"XJS", 0}, {"WJS", 0}, {"CZJE", 0}});
    const Result r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), m);
    // Numbers are compared character by character: XS100 comes before XS9 because 1 is lower than
    // 9, a number comes before its own extensions, and digits come before Z, then é, then Chinese
    // characters. The running balance shows that the amounts were added in that same order.
    EXPECT_EQ(rows(r, {"YS_ZJ", "YS_YE"}), (QStringList{
                                               "期初发生额及余额||2|2",
                                               "销售出库单|XS1|1|3",
                                               "销售出库单|XS10|1|4",
                                               "销售出库单|XS100|1|5",
                                               "销售出库单|XS10000000000001|1|6",
                                               "销售出库单|XS10000000000009|1|7",
                                               "销售出库单|XS9|1|8",
                                               "销售出库单|XSZ|1|9",
                                               QStringLiteral("销售出库单|XSé|1|10"),
                                               QStringLiteral("销售出库单|XS中0|1|11"),
                                               QStringLiteral("销售出库单|XS中1|1|12"),
                                               "本期发生额||10|",
                                               "累计发生额及余额||12|12",
                                           }));
}

TEST_P(PartnerLedgerTest, AllPartnersCountOtherIncomeOnlyWithAPartner) {
    // Income without a partner is dropped, while the sale without one below is kept: the sum is 5
    // + 20 = 25, without the 10 of SR1.
    doc("SRD_ZB", "SR1", "2026-03-02", "", {{"ZJE", 10}, {"XJS", 0}, {"WJS", 10}});
    doc("SRD_ZB", "SR2", "2026-03-02", "G1", {{"ZJE", 20}, {"XJS", 0}, {"WJS", 20}});
    doc("XSD_ZB", "XS1", "2026-03-02", "", {{"YJS", 5}, {"XJS", 5}, {"WJS", 0}, {"CZJE", 0}});
    // An empty partner code asks for all partners, not for the documents whose own code is empty.
    const Result r = summarise(db(), QDate(2026, 3, 1), QDate(2026, 3, 31), QString());
    EXPECT_EQ(rows(r, {"YS_ZJ"}),
              (QStringList{"期初发生额及余额||", "销售出库单|XS1|5", "收入单|SR2|20",
                           "本期发生额||25", "累计发生额及余额||25"}));
}

TEST_P(PartnerLedgerTest, OpenItemsOfEachBalance) {
    using namespace PartnerOpenItems;
    const QString m = QStringLiteral("M1");
    // XS1 has 200 open and is listed as receivable; XS2 has nothing open and is not.
    doc("XSD_ZB", "XS1", "2026-03-03", m, {{"YJS", 300}, {"EJS", 100}, {"WJS", 200}});
    doc("XSD_ZB", "XS2", "2026-03-04", m, {{"YJS", 300}, {"EJS", 300}, {"WJS", 0}});
    doc("SKD_ZB", "SK1", "2026-03-02", m, {{"ZJE", 1000}, {"BJ", "T"}, {"EJS", 400}, {"WJS", 600}});
    doc("CZD_ZB", "CZ1", "2026-03-01", m, {{"HJ", 500}});
    doc("XSD_ZB", "XS3", "2026-03-05", m, {{"YJS", 80}, {"EJS", 80}, {"WJS", 0}});
    // The settlement line with LX 2 brings XS3 into the advance list as 80 spent, although the
    // sale itself is settled. XS1 and XS2 have no such line and do not appear there.
    exec("insert into XSD_JS(ID,XH,LX,JSJE) values('XS3',1,2,80)");
    doc("XTD_ZB", "XT1", "2026-03-06", m, {{"YJS", 30}, {"EJS", 30}, {"WJS", 0}});
    // On a return the same kind of line gives the amount back, so it counts as -30 spent and 30
    // remaining.
    exec("insert into XTD_JS(ID,XH,LX,JSJE) values('XT1',1,2,30)");
    exec("insert into QCWLD_ZB(ID,RQ,SH) values('QC1','2026-01-01','T')");
    // Each line of the bill goes its own way by KXLX: 会员充值 gives the 40 topped up in the advance
    // list and 应收账款 the 50 in the receivable list, while the 90 of 累计消费 enters neither.
    exec("insert into QCWLD_MX(ID,XH,DWBM,KXLX,YJS,EJS,WJS) values('QC1',1,'M1','会员充值',0,0,"
         "40),('QC1',2,'M1','累计消费',0,0,90),('QC1',3,'M1','应收账款',50,0,50)");
    // Still open with 9 but dated before the year of the opening bill, so it is listed only after
    // that bill is deleted.
    doc("XSD_ZB", "XS0", "2025-12-30", m, {{"YJS", 9}, {"EJS", 0}, {"WJS", 9}});

    const auto text = [](const QList<Item>& items) {
        QStringList out;
        for (const Item& it : items)
            out << QStringList{it.kind,          it.id,
                               amount(it.due),   amount(it.settled),
                               amount(it.open),  amount(it.topUp),
                               amount(it.spent), amount(it.remaining)}
                       .join('|');
        return out;
    };
    // Fixes the current year for load, so the result does not depend on the day on which the test
    // runs.
    const QDate today(2026, 3, 14);
    EXPECT_EQ(text(load(db(), Receivable, m, today)),
              (QStringList{"合  计||||250|||", "期初往来余额单|QC1|50|0|50|||",
                           "销售出库单|XS1|300|100|200|||"}))
        << "settled bills and last year's bills left out, the opening bill in";
    // Remaining is open + topped up - spent: 600 + 540 - 50 = 1090 for the total, and the same
    // holds row by row, as 0 - 80 = -80 for XS3.
    EXPECT_EQ(text(load(db(), AdvanceReceived, m, today)),
              (QStringList{"合  计||||600|540|50|1090", "期初往来余额单|QC1||||40||40",
                           "充值单|CZ1||||500||500", "收款单|SK1|1000|400|600|||600",
                           "销售出库单|XS3|||||80|-80", "销售退货单|XT1|||||-30|30"}));
    // Without items the total row is still returned, with an open amount of 0 and not a blank.
    EXPECT_EQ(text(load(db(), AdvancePaid, m, today)), (QStringList{"合  计||||0|||"}));
    // Without an opening bill this year every year's open documents are listed.
    exec("delete from QCWLD_MX");
    exec("delete from QCWLD_ZB");
    // The total, XS1 and now XS0.
    EXPECT_EQ(text(load(db(), Receivable, m, today)).size(), 3);
}

TRADE_ENGINES(PartnerLedgerTest);

} // namespace
