/*
 * Checks three sales analyses, the slow-moving products, the sales by supplier and the flow of one
 * product, both as report functions and through the windows that show them. Two fixtures build on
 * each other: the first lays down stock and sales around the edges of March 2026, the second adds
 * suppliers, settlement methods, receipts and returns. Window tests call FormCreate, set dates and
 * filters, click a button and read the window's dataset, so the controls must be set before the
 * click. Supplier sales and product flow are also held against the product detail, which must give
 * the same money.
 */
#include "reports/SalesAnalyses.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/XS104Form.h"
#include "reports/ui/XS105Form.h"
#include "reports/ui/XS106Form.h"
#include "tests/reports/SalesFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHeaderView>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>
#include <algorithm>
#include <tuple>

namespace {

using SalesAnalyses::Compare;

// Stock: P1 in 01 and 02, P2 in 02, P3 in 01 (its negative row in 02 never counts), P4 none.
// Sales of March: P1 3 (one bill in a section of 01), P2 3 in 02; P3 only on an unaudited bill.
class SalesAnalysesTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // A skip or a fatal failure in the base SetUp ends only that function, so it has to be
        // checked here before any row is written.
        if (IsSkipped() || HasFatalFailure())
            return;
        product("P3", "护理液", 20);
        product("P4", "镜布", 5);
        stock("01", "P1", 10, 500, 50);
        stock("02", "P1", 4, 200, 50);
        stock("02", "P2", 6, 240, 40);
        stock("01", "P3", 3, 60, 20);
        // Netted with the 3 pieces in department 01 this row would leave 1, while the report must
        // show 3.
        stock("02", "P3", -2, -40, 20);
        stock("01", "P4", 0, 0, 5);
        bill("XSD", "S1", "2026-03-02 10:00:00", "01", "C1", {{"P1", 2, 200, 34, 120}});
        // S2 falls in the last second of March and S5 below on the first instant of April. An
        // error at the end of the range would lower P1 to 2 sold or make P3 appear as sold.
        bill("XSD", "S2", "2026-03-31 23:59:59", "0101", "C1", {{"P1", 1, 100, 17, 60}});
        bill("XSD", "S3", "2026-03-05", "02", "C2", {{"P2", 3, 300, 51, 120}});
        bill("XSD", "S4", "2026-03-06", "01", "C2", {{"P3", 5, 100, 17, 60}}, false);
        bill("XSD", "S5", "2026-04-01 00:00:00", "01", "C2", {{"P3", 5, 100, 17, 60}});
    }
    QStringList slow(Compare compare, double threshold, const QString& dept = "%",
                     const QString& category = "%") {
        ReportSummary::Filter f = period();
        f.department = dept;
        f.category = category;
        const ReportSummary::Table t = SalesAnalyses::SlowMoving(db(), f, compare, threshold);
        return listed(t, {"BM", "XS_SL", "KC_SL"});
    }
    // The rows of a listing, which has no total row.
    static QStringList listed(const ReportSummary::Table& t, const QStringList& fields) {
        EXPECT_TRUE(t.total().isEmpty()) << "no total row";
        QStringList out;
        for (const QVariantList& r : t.rows()) {
            QStringList cells;
            for (const QString& f : fields)
                cells << cell(r[t.column(f)]);
            out << cells.join('|');
        }
        return out;
    }
};

TEST_P(SalesAnalysesTest, SlowMovingByThresholdDepartmentAndCategory) {
    // P1 sold 2 + 1 = 3 with 10 + 4 = 14 in stock. P3 has no sales in the range: its cell is empty
    // but it compares as 0, so it meets LessOrEqual 0, Less 3 and Equal 0. P4 has no stock and
    // appears nowhere. The order of the rows is part of the expectation.
    struct Case {
        Compare compare;
        double threshold;
        const char* dept;
        const char* category;
        QStringList expected;
    } const cases[] = {
        {Compare::LessOrEqual, 0, "%", "%", {"P3||3"}},
        {Compare::LessOrEqual, 3, "%", "%", {"P1|3|14", "P3||3", "P2|3|6"}},
        {Compare::Less, 3, "%", "%", {"P3||3"}},
        {Compare::Equal, 0, "%", "%", {"P3||3"}},
        {Compare::Equal, 3, "%", "%", {"P1|3|14", "P2|3|6"}},
        // A threshold other than 0 lists no product without sales.
        {Compare::Equal, 2, "%", "%", {}},
        // 02's own stock and sales: P1 unsold there.
        {Compare::LessOrEqual, 0, "02", "%", {"P1||4"}},
        {Compare::LessOrEqual, 3, "01", "%", {"P1|3|10", "P3||3"}},
        {Compare::LessOrEqual, 3, "%", "02", {"P2|3|6"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slow(c.compare, c.threshold, c.dept, c.category), c.expected)
            << int(c.compare) << ' ' << c.threshold << ' ' << c.dept << ' ' << c.category;

    // Within the operator's departments for "全部".
    nonAdministrator("'02'");
    // With % the operator's rights set the departments, so the result is the one that department
    // 02 gave above.
    EXPECT_EQ(slow(Compare::LessOrEqual, 0), QStringList{"P1||4"});
}

TEST_P(SalesAnalysesTest, SlowMovingWindowTakesOnlyANumber) {
    TFormXS105 f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), "滞销商品明细表");
    EXPECT_TRUE(f.rb3->isChecked());
    EXPECT_EQ(f.Edit_XL->text(), "0");
    EXPECT_EQ(f.DBGridEh1->toolTip(), "双击－显示商品图例(片) ");
    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    // The text begins with a digit but is no number as a whole. The box falls back to 0 and the
    // query runs with 0, not with the leading 3, which leaves P3 alone.
    f.Edit_XL->setText("3 or 1=1");
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(f.Edit_XL->text(), "0");
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "KC_SL"}), QStringList{"P3|3"});
    // rb1 compares for equality: with 3 it lists P1 and P2 but not P3, which a comparison for less
    // would include.
    f.rb1->setChecked(true);
    f.Edit_XL->setText("3");
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "XS_SL"}), (QStringList{"P1|3", "P2|3"}));
    // rb1 is still checked, so the fallback 0 now asks for products with exactly no sales.
    f.Edit_XL->setText("abc");
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(f.Edit_XL->text(), "0");
    EXPECT_EQ(text(f.ClientDataSet1, {"BM"}), QStringList{"P3"});
}

// The supplier G1 has P1, P2 and P5 (stock only), G2 has P3; P1 was received, partly sent back
// and partly returned by a customer.
class SupplierSalesTest : public SalesAnalysesTest {
protected:
    void SetUp() override {
        SalesAnalysesTest::SetUp();
        // The base may have returned early without writing its rows, and the updates below build
        // on them.
        if (IsSkipped() || HasFatalFailure())
            return;
        product("P5", "镜盒", 2);
        stock("01", "P5", 7, 70, 10);
        exec("update BM_SP set GHSBM='G1' where BM in ('P1','P2','P4','P5')");
        exec("update BM_SP set GHSBM='G2' where BM='P3'");
        exec("update XSD_ZB set JSFSBM='1' where ID='S1'");
        exec("update XSD_ZB set JSFSBM='2' where ID='S3'");
        // T1 takes back the same quantity, amount and cost that S2 sold, so P1's net sales equal
        // those of S1 alone: 2 pieces, 200, and a margin of 80.
        bill("XTD", "T1", "2026-03-08 12:00:00", "01", "C1", {{"P1", 1, 100, 17, 60}});
        // std::tuple is spelled out because a braced list in a range-for needs elements of one
        // deducible type. The kind serves as the prefix of both the header and the line table.
        for (const auto& [kind, id, qty, amount] :
             {std::tuple{"RKD", "R1", 10, 500}, std::tuple{"THD", "H1", 2, 100}}) {
            exec(QStringLiteral("insert into %1_ZB(ID,RQ,BMBM,BMMC,DWBM,DWMC,SH) values(?,"
                                "'2026-03-03 09:00:00','01','门店01','G1','供货商','T')")
                     .arg(QLatin1String(kind)),
                 {QLatin1String(id)});
            exec(
                QStringLiteral("insert into %1_MX(ID,XH,SPBM,SPMC,SL,JE) values(?,1,'P1','P1',?,?)")
                    .arg(QLatin1String(kind)),
                {QLatin1String(id), qty, amount});
        }
    }
    QStringList supplier(const QString& code, const QString& method = "%") {
        QStringList out = text(SalesAnalyses::SupplierSales(db(), period(), code, method),
                               {"SPBM", "RKSL", "RKJE", "XSSL", "XSJE", "XSML", "KCSL", "KCJE"});
        // Sorting makes the comparison independent of the report's row order. The last entry is
        // the total and stays in place, so the text must hold at least that entry.
        std::sort(out.begin(), out.end() - 1);
        return out;
    }
};

TEST_P(SupplierSalesTest, NetReceiptsSalesAndStockOfTheSuppliersProducts) {
    // P1 was received 10 - 2 = 8 times for 500 - 100 = 400. Its margin is 200 less the cost of 120
    // + 60 - 60, hence 80. P4 belongs to G1 too but has neither stock nor movement and gets no
    // row.
    EXPECT_EQ(supplier("G1"), (QStringList{"P1|8|400|2|200|80|14|700", "P2|||3|300|180|6|240",
                                           "P5||||||7|70", "=|8|400|5|500|260|27|1010"}));
    // The settlement method narrows the sales and the sales returns only.
    EXPECT_EQ(supplier("G1", "1"), (QStringList{"P1|8|400|2|200|80|14|700", "P2||||||6|240",
                                                "P5||||||7|70", "=|8|400|2|200|80|27|1010"}));
}

// Pairs that must agree: the suppliers' sales together against the product detail when every
// product has a supplier.
TEST_P(SupplierSalesTest, EverySupplierTogetherMatchesTheDetail) {
    // G1 brings the whole 500 and 260. G2 has only P3, whose bills are unaudited or dated in
    // April, and adds nothing.
    double amount = 0, margin = 0;
    for (const char* g : {"G1", "G2"}) {
        const ReportSummary::Table t = SalesAnalyses::SupplierSales(db(), period(), g, "%");
        amount += ReportSummary::n(t.total()[t.column("XSJE")]);
        margin += ReportSummary::n(t.total()[t.column("XSML")]);
    }
    const ReportSummary::Table d = SalesReports::SalesDetail(db(), period());
    EXPECT_DOUBLE_EQ(amount, ReportSummary::n(d.total()[d.column("SXJE")]));
    EXPECT_DOUBLE_EQ(margin, ReportSummary::n(d.total()[d.column("XSML")]));
}

TEST_P(SupplierSalesTest, SupplierWindowAsAClerkUsesIt) {
    // With no supplier in the list there is none to select, so the first click must end in the
    // prompt.
    exec("delete from BM_WLDW where DWLX=1");
    TFormXS104 f;
    f.FormCreate();
    EXPECT_EQ(f.DateTimePicker1->date(), QDate(ServerDate.year(), 1, 1));
    EXPECT_EQ(f.DBLookupComboBox_JSFS->currentText(), "全部");
    EXPECT_EQ(f.DBGridEh_Left->toolTip(), "双击汇总");
    EXPECT_TRUE(f.reportFile.endsWith(".frf")) << f.reportFile.toStdString();
    prompt.clear();
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "请选择供货商！");
    EXPECT_EQ(prompt.last().caption, "提示：");

    // The suppliers are written after the window was created, so finding one of them shows that
    // changing the search reads the table again.
    exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('G1','明光光学',1,'T'),"
         "('G2','远景眼镜',1,'T')");
    f.ComboBox_FilterItems->setCurrentText("名称");
    f.Edit_FilterContent->setText("明光");
    ASSERT_EQ(f.SQL_BM_WLDW.recordCount(), 1);
    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    // HideCost is a global and is set only around the click, so that it does not reach other
    // tests. The columns checked below are still hidden after the reset, which means their
    // visibility is settled by then and not read again.
    HideCost = true;
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    HideCost = false;
    // The window puts the total first, whereas the report's text in supplier() has it last. P5 has
    // stock but no sales and shows an empty XSSL cell.
    EXPECT_EQ(text(f.ClientDataSet1, {"SPBM", "SPMC", "XSSL", "KCSL"}),
              (QStringList{"|合  计|5|27", "P1|树脂镜片|2|14", "P2|镜架|3|6", "P5|镜盒||7"}));
    EXPECT_EQ(f.reportValue("供货商"), std::optional<QString>("明光光学"));
    EXPECT_EQ(f.reportValue("起始日期"), std::optional<QString>("2026-03-01 00:00:00"));
    for (const char* c : {"RKSL", "RKJE", "XSCB", "XSML", "KCJE"}) {
        const int col = f.DBGridEh1->indexOfField(QLatin1String(c));
        EXPECT_TRUE(col < 0 || !f.DBGridEh1->column(col).visible) << c;
    }
    // Products without sales hide while the box is ticked.
    f.CheckBox1->setChecked(true);
    EXPECT_EQ(text(f.ClientDataSet1, {"SPBM", "XSSL"}), (QStringList{"|5", "P1|2", "P2|3"}));
    f.CheckBox1->setChecked(false);
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 4);
    // Another column clears the search text.
    f.ComboBox_FilterItems->setCurrentText("编码");
    EXPECT_EQ(f.Edit_FilterContent->text(), "");
    EXPECT_EQ(f.SQL_BM_WLDW.recordCount(), 2);
}

// P1 sold by 01, its section 0101 and 02, newest first; the operator sees only his departments.
TEST_P(SalesAnalysesTest, FlowOfAProduct) {
    // S6 lies between S1 and S2 by date but was written last and has the highest number, so
    // neither the order of entry nor the number gives the expected newest-first list.
    bill("XSD", "S6", "2026-03-20", "02", "C2", {{"P1", 4, 400, 68, 240}});
    exec("update BM_WLDW set DZ='人民路1号',SJ='13800000000' where BM='C1'");
    auto flow = [&] {
        return listed(SalesAnalyses::ProductFlow(db(), period(), "P1"),
                      {"ID", "DWMC", "DZ", "SJ", "SL", "JE", "BMMC"});
    };
    EXPECT_EQ(flow(), (QStringList{"S2|顾客甲|人民路1号|13800000000|1|100|门店0101",
                                   "S6|顾客乙|||4|400|门店02",
                                   "S1|顾客甲|人民路1号|13800000000|2|200|门店01"}));
    // Pairs that must agree: the flow's amount and the detail's sales amount of the product.
    const ReportSummary::Table flowed = SalesAnalyses::ProductFlow(db(), period(), "P1");
    // The flow adds up to 100 + 400 + 200 = 700, across all three departments.
    double amount = 0;
    for (const QVariantList& r : flowed.rows())
        amount += ReportSummary::n(r[flowed.column("JE")]);
    ReportSummary::Table detail = SalesReports::SalesDetail(db(), period());
    EXPECT_DOUBLE_EQ(amount, ReportSummary::n((*detail.find("P1"))[detail.column("XSJE")]));

    nonAdministrator("'02'");
    EXPECT_EQ(flow(), QStringList{"S6|顾客乙|||4|400|门店02"});
}

TEST_P(SalesAnalysesTest, FlowWindowListsTheChosenProductAndSortsByATitle) {
    bill("XSD", "S6", "2026-03-20", "02", "C2", {{"P1", 4, 400, 68, 240}});
    TFormXS106 f;
    f.FormCreate();
    // The members and the object names are shifted: the member DBGridEh1 holds the flow and is
    // named DBGridEh2, while the product list carries the name DBGridEh1. Lookups by object name
    // and by member therefore reach different grids.
    EXPECT_EQ(f.ProductGrid->objectName(), "DBGridEh1");
    EXPECT_EQ(f.DBGridEh1->objectName(), "DBGridEh2");
    EXPECT_EQ(f.ProductGrid->toolTip(), "双击查询");
    // The window is never shown here, so isVisible would be false for every control; isVisibleTo
    // tells whether this one would appear once the window does.
    EXPECT_FALSE(f.DBLookupComboboxEh_BM->isVisibleTo(&f));
    f.ComboBox_FilterItems->setCurrentText("编码");
    f.Edit_FilterContent->setText("P1");
    // The click takes its product from this list, so the list must first be narrowed to P1 alone.
    ASSERT_EQ(f.SQL_BM_SP.recordCount(), 1);
    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(text(f.ClientDataSet1, {"ID"}), (QStringList{"S2", "S6", "S1"}));
    const int je = f.DBGridEh1->indexOfField("JE");
    ASSERT_GE(je, 0);
    // The signal is emitted directly, which reaches the sorting without a shown window or a mouse
    // position. The first click sorts ascending by JE, 100, 200, 400, and the second turns the
    // order round.
    emit f.DBGridEh1->horizontalHeader()->sectionClicked(je);
    EXPECT_EQ(text(f.ClientDataSet1, {"ID"}), (QStringList{"S2", "S1", "S6"}));
    emit f.DBGridEh1->horizontalHeader()->sectionClicked(je);
    EXPECT_EQ(text(f.ClientDataSet1, {"ID"}), (QStringList{"S6", "S1", "S2"}));
}

} // namespace

// Each suite needs its own instantiation: the derived suite neither takes over the parameters of
// its base nor runs the base's tests again.
TRADE_ENGINES(SalesAnalysesTest);
TRADE_ENGINES(SupplierSalesTest);
