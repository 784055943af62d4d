/*
 * Settles one fixed set of documents in March and checks the money reports against it: the summary
 * by grouping, the summary by settlement method, the list per document, and the agreement of their
 * totals with each other and with the sales takings. SetUp writes headers and settlement lines
 * through settle(), money() gives the March filter, and filled() passes a report table through a
 * sorted dataset so that a test compares plain text rows. The expected amounts rest on these
 * shared rows, so changing one settled document moves the numbers of several tests.
 */
#include "reports/MoneyReports.h"
#include "reports/SalesTakings.h"
#include "tests/reports/SalesFixture.h"

namespace {

using MoneyReports::MoneyFilter;
using ReportSummary::Table;

// One audited document of every settlement kind in March, settled in cash (01) or by card
// (02): a sale paid half and half, a sale whose lines cancel, an unaudited and a later sale.
class MoneyReportsTest : public SalesTest {
protected:
    // A skip or a fatal failure in the base SetUp only returns from that function, so both are
    // asked for here before rows are written to a database that may not be there.
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two settlement lines on one document: the summary by method splits them into 50 and 50,
        // while the list per document must show one row of 100.
        settle("XSD", "S1", "2026-03-02 10:00:00", "01", {{"01", 50}, {"02", 50}});
        settle("XDD", "O1", "2026-03-03", "01", {{"01", 20}});
        settle("THD", "T1", "2026-03-04", "02", {{"01", 30}}, "E2");
        settle("SKD", "K1", "2026-03-05", "01", {{"01", 100}});
        settle("SRD", "N1", "2026-03-06", "02", {{"02", 10}});
        settle("CZD", "C1", "2026-03-07", "01", {{"01", 40}});
        settle("DHD", "D1", "2026-03-08", "01", {{"01", 15}});
        settle("RKD", "R1", "2026-03-09", "01", {{"02", 60}});
        settle("XTD", "X1", "2026-03-10", "01", {{"01", 25}});
        settle("FKD", "F1", "2026-03-11", "02", {{"01", 70}}, "E1", "赵六");
        // Z1 pays 5 and K2 receives 5 in department 0101 under the same auditor, so the department
        // row and the auditor row both come to a difference of 0, which the summary shows blank.
        // The code 0101 begins with 01, yet its amounts must stay apart from that department's.
        settle("ZCD", "Z1", "2026-03-12", "0101", {{"01", 5}}, "E1", "王五");
        settle("SKD", "K2", "2026-03-15", "0101", {{"01", 5}}, "E1", "王五");
        // At 22:00 on the filter's last day: the 8 appears only if the end date takes in the whole
        // day.
        settle("FSD", "A1", "2026-03-31 22:00:00", "01", {{"02", 8}});
        // The lines add up to 0, so this sale leaves SK_XSD at 100 and gets no row in the list per
        // document.
        settle("XSD", "S2", "2026-03-13", "01", {{"01", 10}, {"01", -10}});
        // The 999 here and in the April sale is far above the other amounts, so a total that let
        // in an unaudited or later document would be plainly off.
        settle("XSD", "S3", "2026-03-14", "01", {{"01", 999}}, "E1", "李四", false);
        settle("XSD", "S4", "2026-04-01", "01", {{"01", 999}});
    }

    struct Pay {
        QString method;
        double amount;
    };
    // Writes one header into the kind's _ZB table and one row per payment into its _JS table. The
    // maker is fixed in the SQL, so a test can vary only the handler and the auditor. Names are
    // built from the codes: department 01 becomes 门店01 and the partner of S1 becomes 往来S1.
    void settle(const char* kind, const QString& id, const QString& when, const QString& dept,
                const QList<Pay>& lines, const QString& handler = QStringLiteral("E1"),
                const QString& auditor = QStringLiteral("李四"), bool audited = true) {
        const QString k = QLatin1String(kind);
        // The FSD header is written without DWMC. The column, its question mark and its bound
        // value have to go together, or the binds no longer fit the marks.
        const bool partner = k != QLatin1String("FSD");
        exec(QStringLiteral("insert into %1_ZB(ID,RQ,BMBM,BMMC,JBRBM,JBRMC,ZDR,SHR,SH,ZY,BZ%2) "
                            "values(?,?,?,?,?,?,'张三',?,?,?,?%3)")
                 .arg(k, partner ? QStringLiteral(",DWMC") : QString(),
                      partner ? QStringLiteral(",?") : QString()),
             QVariantList{id, when, dept, QStringLiteral("门店") + dept, handler,
                          QStringLiteral("经办") + handler, auditor,
                          audited ? QStringLiteral("T") : QStringLiteral("F"),
                          QStringLiteral("摘要") + id, QStringLiteral("备注") + id} +
                 (partner ? QVariantList{QStringLiteral("往来") + id} : QVariantList{}));
        int xh = 0;
        for (const Pay& p : lines)
            exec(QStringLiteral("insert into %1_JS(ID,XH,BM,MC,JSJE) values(?,?,?,?,?)").arg(k),
                 {id, ++xh, p.method,
                  p.method == QLatin1String("01") ? QStringLiteral("现金") : QStringLiteral("刷卡"),
                  p.amount});
    }

    MoneyFilter money() {
        MoneyFilter f;
        f.from = QDate(2026, 3, 1);
        f.to = QDate(2026, 3, 31);
        return f;
    }
    // A total row has an empty code, so the default sort by BM puts it first. A report with
    // another row order passes its own sort.
    QStringList filled(const QList<ReportSummary::Field>& fields, const Table& t,
                       const QStringList& shown, const QString& sort = QStringLiteral("BM")) {
        Dataset d(&db());
        ReportSummary::OpenTable(d, fields);
        ReportSummary::Fill(d, t);
        d.setSort(sort);
        return text(d, shown);
    }
    // The date leads the sort, so K2 of 15 March stands after Z1 of 12 March although its SORT 3
    // is lower than 9.
    QStringList analysis(const MoneyFilter& f) {
        return filled(MoneyReports::AnalysisFields(), MoneyReports::Analysis(db(), f),
                      {"SORT", "LX", "ID", "ZJ", "JS", "DWMC"}, QStringLiteral("RQ,SORT,ID"));
    }
    // A full row has sixteen cells: the name, six received kinds and their total, six paid kinds
    // and their total, and the difference.
    QStringList kAll() {
        QStringList f{"MC"};
        return f + MoneyReports::ValueColumns();
    }
};

TEST_P(MoneyReportsTest, KindTableTwelveKindsSixEachSide) {
    const auto& kinds = MoneyReports::Kinds();
    // Fatal, because the checks below index the table directly.
    ASSERT_EQ(kinds.size(), 12);
    QStringList columns;
    for (int i = 0; i < kinds.size(); ++i) {
        EXPECT_EQ(kinds[i].received, i < 6) << kinds[i].kind;
        columns << QLatin1String(kinds[i].column);
    }
    EXPECT_EQ(
        MoneyReports::ValueColumns(),
        (QStringList{"SK_XDD", "SK_XSD", "SK_THD", "SK_SKD", "SK_SRD", "SK_CZD", "SK_HJ", "FK_DHD",
                     "FK_RKD", "FK_XTD", "FK_FKD", "FK_ZCD", "FK_FSD", "FK_HJ", "SFKJE"}));
    EXPECT_EQ(kinds[6].sort, 7); // the purchase order shares the sales return's place
}

TEST_P(MoneyReportsTest, SummaryByDepartmentEveryKindInItsColumn) {
    const Table t = MoneyReports::Summary(db(), money(), grouping("部门"));
    // Both lines of the split sale count; 0101 received what it paid (blank balance), 02 paid
    // more than it received; the total has no code and stands first.
    EXPECT_EQ(filled(MoneyReports::SummaryFields(), t, kAll()),
              (QStringList{"合  计|20|100|30|105|10|40|305|15|60|25|70|5|8|183|122",
                           "门店01|20|100||100||40|260|15|60|25|||8|108|152",
                           "门店0101||||5|||5|||||5||5|", "门店02|||30||10||40||||70|||70|-30"}));
}

TEST_P(MoneyReportsTest, SummaryByAuditorAndTheStaffFilters) {
    const QStringList cols{"MC", "SK_HJ", "FK_HJ", "SFKJE"};
    EXPECT_EQ(filled(MoneyReports::SummaryFields(),
                     MoneyReports::Summary(db(), money(), grouping("审核人")), cols),
              (QStringList{"合  计|305|183|122", "李四|300|108|192", "王五|5|5|", "赵六||70|-70"}));
    // This auditor's two documents fall on different days, so by date they show -5 and 5, while
    // the total's difference is blank.
    MoneyFilter f = money();
    f.auditor = QStringLiteral("王五");
    EXPECT_EQ(filled(MoneyReports::SummaryFields(),
                     MoneyReports::Summary(db(), f, grouping("日期")), cols),
              (QStringList{"合  计|5|5|", "2026-03-12||5|-5", "2026-03-15|5||5"}));
    // The filter is built anew, or the auditor set before would still narrow this case. T1 with
    // its 30 is the one document of E2.
    f = money();
    f.handler = QStringLiteral("E2");
    EXPECT_EQ(filled(MoneyReports::SummaryFields(),
                     MoneyReports::Summary(db(), f, grouping("经办人")), cols),
              (QStringList{"合  计|30||30", "经办E2|30||30"}));
    f = money();
    f.maker = QStringLiteral("李四"); // no document was made by the auditor
    // With no matching document the table still has its total row, with blank amounts instead of
    // zeros.
    EXPECT_EQ(filled(MoneyReports::SummaryFields(),
                     MoneyReports::Summary(db(), f, grouping("部门")), cols),
              (QStringList{"合  计|||"}));
}

TEST_P(MoneyReportsTest, MethodSummaryAgreesWithTheSummary) {
    // Cash receives 50 + 20 + 30 + 100 + 40 + 5 = 245 and pays 15 + 25 + 70 + 5 = 115; card
    // receives 50 + 10 = 60 and pays 60 + 8 = 68. The differences 130 and -8 make up the total of
    // 122.
    const Table methods = MoneyReports::MethodSummary(db(), money());
    EXPECT_EQ(
        filled(MoneyReports::MethodFields(), methods,
               {"BM", "MC", "SK_XSD", "SK_HJ", "FK_HJ", "SFKJE"}),
        (QStringList{"|合  计|100|305|183|122", "01|现金|50|245|115|130", "02|刷卡|50|60|68|-8"}));
    // Grouping only divides the same lines differently, so the total of each grouping must equal
    // the method table's total in every value column. Columns are looked up by name in each table,
    // so their positions may differ.
    for (const QString& name : MoneyReports::SummaryGroupings()) {
        const Table t = MoneyReports::Summary(db(), money(), grouping(name));
        for (const QString& f : MoneyReports::ValueColumns())
            EXPECT_EQ(cell(t.total()[t.column(f)]), cell(methods.total()[methods.column(f)]))
                << name.toStdString() << ' ' << f.toStdString();
    }
}

TEST_P(MoneyReportsTest, AnalysisOneRowPerDocumentTotalLast) {
    // The split sale is one row with its whole amount, the cancelling sale is missing, the
    // expense allocation has no partner; the total row follows even the evening document of the
    // last day.
    EXPECT_EQ(analysis(money()),
              (QStringList{"1|销售出库单|S1|100||往来S1", "0|销售订货单|O1|20||往来O1",
                           "2|采购退货单|T1|30||往来T1", "3|收款单|K1|100||往来K1",
                           "4|收入单|N1|10||往来N1", "5|充值单|C1|40||往来C1",
                           "7|采购订货单|D1||15|往来D1", "6|采购入库单|R1||60|往来R1",
                           "7|销售退货单|X1||25|往来X1", "8|付款单|F1||70|往来F1",
                           "9|支出单|Z1||5|往来Z1", "3|收款单|K2|5||往来K2",
                           "10|待摊费用发生单|A1||8|", "99|合 计||305|183|"}));
    // Increase and decrease totals against the summary's received and paid totals.
    const Table sum = MoneyReports::Summary(db(), money(), grouping("日期"));
    // Both reports must come to 305 and 183. Leaving the cancelling sale out of the list does not
    // disturb this, as it adds 0 to the summary.
    const Table rows = MoneyReports::Analysis(db(), money());
    EXPECT_EQ(cell(rows.total()[rows.column("ZJ")]), cell(sum.total()[sum.column("SK_HJ")]));
    EXPECT_EQ(cell(rows.total()[rows.column("JS")]), cell(sum.total()[sum.column("FK_HJ")]));
}

TEST_P(MoneyReportsTest, AnalysisByMethodAndByKind) {
    MoneyFilter f = money();
    // With a method set, a document counts with that method's lines alone: S1 shows 50 of its 100,
    // and the totals 60 and 68 are those of the card row in the method summary.
    f.method = QStringLiteral("02");
    EXPECT_EQ(analysis(f), (QStringList{"1|销售出库单|S1|50||往来S1", "4|收入单|N1|10||往来N1",
                                        "6|采购入库单|R1||60|往来R1", "10|待摊费用发生单|A1||8|",
                                        "99|合 计||60|68|"}));
    f = money();
    // The kind is given by its display name, as the LX column shows it, and not by the table
    // prefix.
    f.billKind = QStringLiteral("支出单");
    EXPECT_EQ(analysis(f), (QStringList{"9|支出单|Z1||5|往来Z1", "99|合 计|||5|"}));
    // A method no document used: only the total row, without amounts.
    f = money();
    f.method = QStringLiteral("09");
    EXPECT_EQ(analysis(f), (QStringList{"99|合 计||||"}));
}

// The takings by settlement method read the same settlement lines of sales, returns, top-ups
// and receipts: their total is the money summary's sales + top-ups + receipts - sales returns,
// under every grouping of either report, also for one department.
TEST_P(MoneyReportsTest, TakingsAgreeWithTheSalesKindsOfTheMoneySummary) {
    const SalesTakings::Methods methods = SalesTakings::ReadMethods(db());
    // The percent sign stands for every department. In 0101 the receipt of 5 belongs to the
    // compared kinds and the payment of 5 does not, so 5 is expected and not 0.
    for (const QString& dept : {QStringLiteral("%"), QStringLiteral("0101")}) {
        MoneyFilter f = money();
        f.department = dept;
        const Table sum = MoneyReports::Summary(db(), f, grouping("部门"));
        // Department 0101 has blank cells for sales, top-ups and returns; they have to count as 0
        // for the sum to come out at 5.
        auto at = [&](const char* column) {
            return ReportSummary::n(sum.total()[sum.column(column)]);
        };
        const double expected = at("SK_XSD") + at("SK_CZD") + at("SK_SKD") - at("FK_XTD");
        // Pins the number itself, 220 for every department, so that two reports which are both
        // empty cannot pass by agreeing on 0.
        EXPECT_DOUBLE_EQ(expected, dept == QLatin1String("%") ? 100 + 40 + 105 - 25 : 5);
        ReportSummary::Filter takings = period();
        takings.department = dept;
        for (const char* g : {"经办人", "制单人", "审核人", "部门"}) {
            const Table t = SalesTakings::Receipts(db(), takings, QString::fromUtf8(g), methods);
            EXPECT_DOUBLE_EQ(ReportSummary::n(t.total()[t.column("HJ")]), expected)
                << g << ' ' << dept.toStdString();
        }
    }
}

// TEST_P cases run only for a suite that is instantiated with parameters, so the cases above
// depend on this line.
TRADE_ENGINES(MoneyReportsTest);

} // namespace
