/*
 * Checks the figures behind the reports against hand-worked bills, without a window. The functions
 * in SalesReports return a Table, Fill copies it into a Dataset opened with the matching field
 * list, Rank or setSort orders it, and text() turns it into strings, so one comparison covers
 * amounts, empty cells and row order. Totals are also compared with plain SQL sums and between
 * reports. OpenTable has to come before Fill, and ordering after it.
 */
#include "platform/core/DateFormats.h"
#include "tests/reports/SalesFixture.h"

namespace {

using ReportSummary::Filter;
using ReportSummary::Table;

// Gives its tests one month of sales, returns and stock, with documents that must not count mixed
// in.
class SalesSummaryTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product("P3", "护理液", 20);
        // Sales of March: a bill stamped 10:00, one stored as a bare date in a section, one at
        // the last second of the month; an unaudited bill and bills just outside the month.
        bill("XSD", "S1", "2026-03-02 10:00:00", "01", "C1",
             {{"P1", 2, 200, 34, 120}, {"P2", 1, 100, 17, 40}});
        bill("XSD", "S2", "2026-03-05", "0101", "C2", {{"P1", 1, 100, 17, 60}}, true, "E2");
        bill("XSD", "S3", "2026-03-31 23:59:59", "02", "C1", {{"P2", 3, 300, 51, 120}});
        // The unaudited bills carry large amounts, 500 here and 900 in T3, so counting either
        // would plainly move the net of 550.
        bill("XSD", "S4", "2026-03-10 09:00:00", "01", "C1", {{"P1", 5, 500, 85, 300}}, false);
        // S5 falls one second after the month and S6 one second before it. A period bound that is
        // off by a second adds 100.
        bill("XSD", "S5", "2026-04-01 00:00:00", "01", "C1", {{"P1", 1, 100, 17, 60}});
        bill("XSD", "S6", "2026-02-28 23:59:59", "01", "C1", {{"P1", 1, 100, 17, 60}});
        // Returns: of a sold product, and of one that was never sold in the month.
        bill("XTD", "T1", "2026-03-06 12:00:00", "01", "C1", {{"P1", 1, 100, 17, 60}});
        bill("XTD", "T2", "2026-03-07", "02", "C2", {{"P3", 1, 50, 8.5, 30}}, true, "E2");
        bill("XTD", "T3", "2026-03-08", "02", "C2", {{"P3", 9, 900, 153, 500}}, false, "E2");
        // P1 lies in two stores, so its stock is 14 over both and 10 in store 01 alone. P9 has
        // stock but no sale or return and must not get a row.
        stock("01", "P1", 10, 500, 50);
        stock("02", "P1", 4, 200, 50);
        stock("02", "P2", 6, 240, 40);
        stock("01", "P9", 7, 70, 10);
    }

    // The summary filled into its table and ordered as the window leaves it.
    QStringList summary(const QString& name, const QStringList& fields,
                        const Filter& f = Filter()) {
        // A filter without a valid start date is replaced by period() as a whole, and its other
        // settings are lost with it. Callers that filter therefore start from period().
        const Table t =
            SalesReports::SalesSummary(db(), f.from.isValid() ? f : period(), grouping(name));
        Dataset d(&db());
        ReportSummary::OpenTable(d, SalesReports::SalesSummaryFields());
        ReportSummary::Fill(d, t);
        // An empty ranking field means no ranking: rows go by code and the total comes first.
        ReportSummary::Rank(d, QString(), QStringLiteral("BM"));
        return text(d, fields);
    }
    // Unlike summary(), this passes the filter on as it is, so the caller must supply the dates.
    QStringList detail(const Filter& f, const QStringList& fields) {
        Dataset d(&db());
        ReportSummary::OpenTable(d, SalesReports::SalesDetailFields());
        ReportSummary::Fill(d, SalesReports::SalesDetail(db(), f));
        ReportSummary::Rank(d, QString(), QStringLiteral("SPBM"));
        return text(d, fields);
    }
    // Adds up the lines directly, with no grouping and no joins to master tables, as an
    // independent check. It repeats the report's rules: audited bills only, whole days from first
    // to last.
    double bare(const QString& kind, const char* column) {
        return number(QStringLiteral("select sum(M.%1) from %2_ZB Z,%2_MX M where Z.ID=M.ID and "
                                     "Z.SH='T' and Z.RQ between ? and ?")
                          .arg(QLatin1String(column), kind),
                      DateFormats::dayRangeBinds(QDate(2026, 3, 1), QDate(2026, 3, 31)));
    }

    // Cost and margin are net of returns, like SXJE. For the month, 700 - 150 = 550 and cost 340 -
    // 90 = 250, so the margin is 300 and the rate 300 / 550 = 54.55.
    const QStringList kNet{"BM", "MC", "XSJE", "THJE", "SXJE", "XSCB", "XSML", "XSMLL"};
    const QStringList kDetail{"SPBM", "SPMC", "XSSL", "XSJE", "THSL",  "THJE",
                              "SXSL", "SXJE", "XSCB", "XSML", "XSMLL", "KCSL"};
};

TEST_P(SalesSummaryTest, ByDepartmentNetsReturnsAndTotalsFirst) {
    // Section 0101 gets a row of its own and is not added into 01. With no returns its THJE is
    // empty, not 0.
    EXPECT_EQ(summary("部门", kNet),
              (QStringList{"|合计|700|150|550|250|300|54.55", "01|门店01|300|100|200|100|100|50",
                           "0101|门店0101|100||100|60|40|40", "02|门店02|300|50|250|90|160|64"}));
    // Tax and the totals with tax follow the same rows.
    EXPECT_EQ(summary("部门", {"BM", "XSSE", "XSHJ", "THSE", "THHJ", "SXSE", "SXHJ"}),
              (QStringList{"|119|819|25.5|175.5|93.5|643.5", "01|51|351|17|117|34|234",
                           "0101|17|117|||17|117", "02|51|351|8.5|58.5|42.5|292.5"}));
}

TEST_P(SalesSummaryTest, ByDateEveryDocumentInItsDayReturnOnlyDaysWithoutRate) {
    // The time of day is dropped, and a bare date falls in its day like a full time stamp. On 6
    // March -40 over -100 would read as a gain of 40, so a negative net gets no rate.
    EXPECT_EQ(summary("日期", kNet), (QStringList{"合计||700|150|550|250|300|54.55",
                                                  "2026-03-02|2026-03-02|300||300|160|140|46.67",
                                                  "2026-03-05|2026-03-05|100||100|60|40|40",
                                                  "2026-03-06|2026-03-06||100|-100|-60|-40|",
                                                  "2026-03-07|2026-03-07||50|-50|-30|-20|",
                                                  "2026-03-31|2026-03-31|300||300|120|180|60"}));
    EXPECT_EQ(summary("年月", kNet), (QStringList{"合计||700|150|550|250|300|54.55",
                                                  "2026-03|2026-03|700|150|550|250|300|54.55"}));
}

TEST_P(SalesSummaryTest, EveryGroupingAgreesWithTheBareSums) {
    const double net = bare("XSD", "JE") - bare("XTD", "JE");
    const double margin = bare("XSD", "XSML") - bare("XTD", "XSML");
    // Pins the plain sums first, so the loop can't pass with both sides wrong in the same way.
    ASSERT_EQ(net, 550);
    ASSERT_EQ(margin, 300);
    // A grouping whose join drops or doubles a line would change the sum of its rows, so each one
    // is held to the same net and margin.
    for (const QString& name : SalesReports::SalesSummaryGroupings()) {
        SCOPED_TRACE(name.toStdString());
        const Table t = SalesReports::SalesSummary(db(), period(), grouping(name));
        double rows = 0;
        for (const QVariantList& r : t.rows())
            rows += ReportSummary::n(r[t.column("SXJE")]);
        EXPECT_DOUBLE_EQ(rows, net);
        EXPECT_EQ(t.total()[t.column("SXJE")].toDouble(), net);
        EXPECT_EQ(t.total()[t.column("XSML")].toDouble(), margin);
        EXPECT_EQ(t.total()[t.column("XSMLL")].toDouble(), 54.55);
    }
    EXPECT_EQ(summary("客户", kNet),
              (QStringList{"|合计|700|150|550|250|300|54.55", "C1|顾客甲|600|100|500|220|280|56",
                           "C2|顾客乙|100|50|50|30|20|40"}));
    EXPECT_EQ(summary("经办人", {"BM", "MC", "SXJE"}),
              (QStringList{"|合计|550", "E1|经办E1|500", "E2|经办E2|50"}));
    // This grouping goes by line, not by bill: S1 puts 200 under 01 and 100 under 02. The returned
    // P3 counts under 01.
    EXPECT_EQ(summary("商品类别", kNet),
              (QStringList{"|合计|700|150|550|250|300|54.55", "01|镜片|300|150|150|90|60|40",
                           "02|镜架|400||400|160|240|60"}));
    EXPECT_EQ(summary("单位类别", {"BM", "MC", "SXJE"}),
              (QStringList{"|合计|550", "K1|零售客户|500", "K2|批发客户|50"}));
}

TEST_P(SalesSummaryTest, DetailByProductWithStockAgreesWithTheSummary) {
    // P3 was only returned, so its quantity and amount are negative and it has no rate. The total
    // row leaves stock empty.
    EXPECT_EQ(detail(period(), kDetail), (QStringList{"|合  计|7|700|2|150|5|550|250|300|54.55|",
                                                      "P1|树脂镜片|3|300|1|100|2|200|120|80|40|14",
                                                      "P2|镜架|4|400|||4|400|160|240|60|6",
                                                      "P3|护理液|||1|50|-1|-50|-30|-20||"}));
    const Table s = SalesReports::SalesSummary(db(), period(), grouping("部门"));
    const Table d = SalesReports::SalesDetail(db(), period());
    for (const char* f : {"XSJE", "THJE", "SXJE", "XSCB", "XSML", "XSMLL"})
        EXPECT_EQ(s.total()[s.column(f)], d.total()[d.column(f)]) << f;
}

TEST_P(SalesSummaryTest, DepartmentWithSubDepartmentsAndASectionsStore) {
    Filter f = period();
    f.department = "01";
    // Department 01 takes in its section, so P1 sold 2 + 1 = 3. The stock of P2 is in store 02 and
    // stays out.
    EXPECT_EQ(detail(f, kDetail), (QStringList{"|合  计|4|400|1|100|3|300|160|140|46.67|",
                                               "P1|树脂镜片|3|300|1|100|2|200|120|80|40|10",
                                               "P2|镜架|1|100|||1|100|40|60|60|"}));
    // A section: its own sales, its store's stock.
    f.department = "0101";
    // The stock of 10 is recorded under 01; section 0101 has no stock row of its own.
    EXPECT_EQ(detail(f, kDetail), (QStringList{"|合  计|1|100|||1|100|60|40|40|",
                                               "P1|树脂镜片|1|100|||1|100|60|40|40|10"}));
    EXPECT_EQ(summary("部门", {"BM", "SXJE"}, f), (QStringList{"|100", "0101|100"}));
}

// A chosen department takes the codes it starts, letter case and wildcards as typed, the same on
// both engines (the embedded engine's like alone also took "01a" for "01A").
TEST_P(SalesSummaryTest, ADepartmentTakesExactlyTheCodesItStarts) {
    exec("delete from XSD_MX");
    exec("delete from XSD_ZB");
    exec("delete from XTD_MX");
    exec("delete from XTD_ZB");
    int n = 0;
    for (const char* dept :
         {"0", "01", "0101", "01A", "01a", "01_", "010", "02", "1", "01\xF0\x9F\x98\x80"}) {
        // The counter gives each bill its own ID and amount, so a sum tells which departments went
        // into it.
        ++n;
        bill("XSD", QStringLiteral("S%1").arg(n), "2026-03-02 10:00:00", QString::fromUtf8(dept),
             "C1", {{"P1", 1, 100.0 * n, 0, 0}});
    }
    // "01" adds up to 3700. "01_" must give 600 only, whereas an underscore read as a wildcard
    // would also take 010, 01A and 01a. Rows come in character code order: capitals, underscore,
    // small letters. "3" starts no code and leaves a total row with empty cells.
    const struct {
        const char* department;
        QStringList rows;
    } cases[] = {
        {"01",
         {"|3700", "01|200", "010|700", "0101|300", "01A|400", "01_|600", "01a|500",
          "01\xF0\x9F\x98\x80|1000"}},
        {"01A", {"|400", "01A|400"}},
        {"01_", {"|600", "01_|600"}},
        {"0",
         {"|4600", "0|100", "01|200", "010|700", "0101|300", "01A|400", "01_|600", "01a|500",
          "01\xF0\x9F\x98\x80|1000", "02|800"}},
        {"01\xF0\x9F\x98\x80", {"|1000", "01\xF0\x9F\x98\x80|1000"}},
        {"3", {"|"}},
    };
    for (const auto& c : cases) {
        Filter f = period();
        f.department = QString::fromUtf8(c.department);
        EXPECT_EQ(summary("部门", {"BM", "SXJE"}, f), c.rows) << c.department;
    }
}

TEST_P(SalesSummaryTest, AnOperatorSeesOnlyHisDepartments) {
    nonAdministrator("'02'");
    EXPECT_EQ(summary("部门", {"BM", "SXJE"}), (QStringList{"|250", "02|250"}));
    // Stock is limited to his departments too. P1 has stock in 02 but no sale or return there, so
    // it is not listed.
    EXPECT_EQ(detail(period(), {"SPBM", "SXJE", "KCSL"}),
              (QStringList{"|250|", "P2|300|6", "P3|-50|"}));
    // Without departments "全部" gives only the total row, its cells empty.
    nonAdministrator("");
    EXPECT_EQ(summary("部门", kNet), (QStringList{"|合计||||||"}));
    EXPECT_EQ(detail(period(), {"SPBM", "SPMC", "SXJE"}), (QStringList{"|合  计|"}));
}

TEST_P(SalesSummaryTest, ConditionValuesAreBound) {
    Filter f = period();
    f.condition = "Z.DWBM='C2'";
    // S2 and T2 are the documents of C2: 100 - 50 = 50 at a cost of 30, a margin of 20 and a rate
    // of 40.
    EXPECT_EQ(summary("部门", kNet, f),
              (QStringList{"|合计|100|50|50|30|20|40", "0101|门店0101|100||100|60|40|40",
                           "02|门店02||50|-50|-30|-20|"}));
    // The doubled quotes belong to one value, which no customer code equals. Taken as SQL, the
    // condition would hold for every bill and the rows would appear.
    f.condition = "Z.DWBM='C1'' or ''1''=''1'";
    EXPECT_EQ(summary("部门", {"BM", "SXJE"}, f), (QStringList{"|"}));
    // Both parts apply together, one to the product and one to the bill header: 100 from S1 and
    // 300 from S3.
    f.condition = "S.LB='02' and Z.JBRBM='E1'";
    EXPECT_EQ(summary("部门", {"BM", "SXJE"}, f), (QStringList{"|400", "01|100", "02|300"}));
}

TEST_P(SalesSummaryTest, CategoryFilterTakesSubCategories) {
    exec("insert into BM_SPLB(BM,MC,CC,QY_FLAG) values('0201','金属架',1,'T')");
    exec("update BM_SP set LB='0201' where BM='P2'");
    Filter f = period();
    f.category = "02";
    EXPECT_EQ(detail(f, {"SPBM", "SXJE"}), (QStringList{"|400", "P2|400"}));
    // The percent sign stands for itself, and no category code starts with "0%".
    f.category = "0%";
    EXPECT_EQ(detail(f, {"SPBM", "SXJE"}), (QStringList{"|"}));
}

TEST_P(SalesSummaryTest, ZeroNetWithAMarginShowsNoRateAndZeroSumsStayEmpty) {
    // Only the lines are removed; the headers of S1 and T1 stay and carry the lines inserted next.
    // Adding them through bill() would write new headers.
    exec("delete from XSD_MX");
    exec("delete from XTD_MX");
    exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,JE,SE,HJ,XSCB,XSML) "
         "values('S1',1,'P1','P1',1,100,0,100,80,20)");
    exec("insert into XTD_MX(ID,XH,SPBM,SPMC,SL,JE,SE,HJ,XSCB,XSML) "
         "values('T1',1,'P1','P1',1,100,0,100,90,10)");
    // Net is 100 - 100, cost 80 - 90 = -10 and margin 20 - 10 = 10. A net of zero can't be divided
    // by, so the rate is empty, and sums of zero are shown empty as well.
    EXPECT_EQ(summary("部门", {"BM", "XSJE", "XSSE", "THJE", "SXJE", "XSCB", "XSML", "XSMLL"}),
              (QStringList{"|100||100||-10|10|", "01|100||100||-10|10|"}));
}

TEST_P(SalesSummaryTest, RankingAndBackToCodeOrder) {
    Dataset d(&db());
    ReportSummary::OpenTable(d, SalesReports::SalesSummaryFields());
    ReportSummary::Fill(d, SalesReports::SalesSummary(db(), period(), grouping("部门")));
    // The highest value comes first. The total keeps its place on top and gets no rank.
    ReportSummary::Rank(d, "SXJE", "BM");
    EXPECT_EQ(text(d, {"BM", "SXJE", "IsMC"}),
              (QStringList{"|550|", "02|250|1", "01|200|2", "0101|100|3"}));
    ReportSummary::Rank(d, "XSMLL", "BM");
    EXPECT_EQ(text(d, {"BM", "IsMC"}), (QStringList{"|", "02|1", "01|2", "0101|3"}));
    // Ranking by the code field itself also means no ranking, and it clears the ranks left from
    // before.
    ReportSummary::Rank(d, "BM", "BM");
    EXPECT_EQ(text(d, {"BM", "IsMC"}), (QStringList{"|", "01|", "0101|", "02|"}));

    // An empty rate ranks last.
    Dataset p(&db());
    ReportSummary::OpenTable(p, SalesReports::SalesDetailFields());
    ReportSummary::Fill(p, SalesReports::SalesDetail(db(), period()));
    ReportSummary::Rank(p, "XSMLL", "SPBM");
    EXPECT_EQ(text(p, {"SPBM", "IsMC"}), (QStringList{"|", "P2|1", "P1|2", "P3|3"}));
    exec("update XSD_MX set SL=2 where ID='S1' and SPBM='P2'");
    // Filling an open table again replaces its rows, so the old ranking and quantities are gone.
    // P2 now has 5 sold, and the total is 5 + 2 - 1 = 6.
    ReportSummary::Fill(p, SalesReports::SalesDetail(db(), period()));
    ReportSummary::Rank(p, "SXSL", "SPBM");
    EXPECT_EQ(text(p, {"SPBM", "SXSL", "IsMC"}),
              (QStringList{"|6|", "P2|5|1", "P1|2|2", "P3|-1|3"}));
}

TEST(ReportSummaryRate, RoundsHalfAwayFromZeroOnlyForPositiveNetAmounts) {
    // The third decimal decides: -12.344 goes to -12.34 and -12.347 to -12.35. A net of 0 has no
    // rate, nor has -20 over -100, which would otherwise read as a gain of 20.
    const struct {
        double margin, net;
        QVariant rate;
    } cases[] = {{-12.344, 100, -12.34}, {-12.347, 100, -12.35}, {12.345, 100, 12.35},
                 {1, 3, 33.33},          {20, 0, QVariant()},    {-20, -100, QVariant()}};
    for (const auto& c : cases)
        EXPECT_EQ(ReportSummary::Rate(c.margin, c.net), c.rate) << c.margin << "/" << c.net;
}

// Uses orders, which have no returns, cost or stock, so its reports come down to quantity, amount
// and tax.
class SalesOrderTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // One order with lines of two categories, one of another store, one unaudited.
        bill("XDD", "O1", "2026-03-03 09:30:00", "01", "C1",
             {{"P1", 2, 200, 34, 0}, {"P2", 1, 100, 17, 0}});
        bill("XDD", "O2", "2026-03-04", "02", "C2", {{"P1", 1, 100, 17, 0}}, true, "E2");
        // Unaudited and, at 700, larger than the other orders together, so it would stand out in
        // any sum.
        bill("XDD", "O3", "2026-03-04", "02", "C2", {{"P1", 7, 700, 119, 0}}, false, "E2");
    }
    // Sorts with setSort and not Rank, so the total gets no special place and falls wherever its
    // own code sorts.
    QStringList summary(const QString& name) {
        Dataset d(&db());
        ReportSummary::OpenTable(d, SalesReports::OrderSummaryFields());
        ReportSummary::Fill(d, SalesReports::OrderSummary(db(), period(), grouping(name)));
        d.setSort("BM");
        return text(d, {"BM", "MC", "JE", "SE", "HJ"});
    }
};

TEST_P(SalesOrderTest, LinesCountUnderTheirCategoryAndTheTotalStandsByTheCode) {
    // The two lines of O1 part here: 01 gets 200 + 100 from O2, and 02 gets the other 100. The
    // total's empty code sorts first.
    EXPECT_EQ(summary("商品类别"),
              (QStringList{"|合计|400|68|468", "01|镜片|300|51|351", "02|镜架|100|17|117"}));
    // Dates: the total "合计" in the code column sorts after them.
    EXPECT_EQ(summary("日期"),
              (QStringList{"2026-03-03|2026-03-03|300|51|351", "2026-03-04|2026-03-04|100|17|117",
                           "合计||400|68|468"}));
    EXPECT_EQ(summary("部门"),
              (QStringList{"|合计|400|68|468", "01|门店01|300|51|351", "02|门店02|100|17|117"}));
}

TEST_P(SalesOrderTest, DetailAgreesWithTheSummaryAndTheBareSum) {
    Dataset d(&db());
    ReportSummary::OpenTable(d, SalesReports::OrderDetailFields());
    ReportSummary::Fill(d, SalesReports::OrderDetail(db(), period()));
    d.setSort("SPBM");
    EXPECT_EQ(
        text(d, {"SPBM", "SPMC", "SL", "JE", "SE", "HJ"}),
        (QStringList{"|合  计|4|400|68|468", "P1|树脂镜片|3|300|51|351", "P2|镜架|1|100|17|117"}));
    // No period is given here; the sum still matches because the orders all lie in March.
    const double bare =
        number("select sum(M.HJ) from XDD_ZB Z,XDD_MX M where Z.ID=M.ID and Z.SH='T'");
    // The total must not depend on how the lines are grouped, so each grouping is held to the same
    // sum with tax.
    for (const QString& name : SalesReports::OrderSummaryGroupings()) {
        const Table t = SalesReports::OrderSummary(db(), period(), grouping(name));
        EXPECT_EQ(t.total()[t.column("HJ")].toDouble(), bare) << name.toStdString();
    }
}

// Each fixture class needs its own instantiation; the plain TEST on the rate runs without one.
TRADE_ENGINES(SalesSummaryTest);
TRADE_ENGINES(SalesOrderTest);

} // namespace
