#include "reports/SalesAnalyses.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/XS105Form.h"
#include "tests/reports/SalesFixture.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QRadioButton>
#include <QTest>

namespace {

using SalesAnalyses::Compare;

// Stock: P1 in 01 and 02, P2 in 02, P3 in 01 (its negative row in 02 never counts), P4 none.
// Sales of March: P1 3 (one bill in a section of 01), P2 3 in 02; P3 only on an unaudited bill.
class SalesAnalysesTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        product("P3", "护理液", 20);
        product("P4", "镜布", 5);
        stock("01", "P1", 10, 500, 50);
        stock("02", "P1", 4, 200, 50);
        stock("02", "P2", 6, 240, 40);
        stock("01", "P3", 3, 60, 20);
        stock("02", "P3", -2, -40, 20);
        stock("01", "P4", 0, 0, 5);
        bill("XSD", "S1", "2026-03-02 10:00:00", "01", "C1", {{"P1", 2, 200, 34, 120}});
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
        EXPECT_TRUE(t.total().isEmpty()) << "no total row";
        QStringList out;
        for (const QVariantList& r : t.rows())
            out << QStringList{cell(r[t.column("BM")]), cell(r[t.column("XS_SL")]),
                               cell(r[t.column("KC_SL")])}
                       .join('|');
        return out;
    }
};

TEST_P(SalesAnalysesTest, SlowMovingByThresholdDepartmentAndCategory) {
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
    f.Edit_XL->setText("3 or 1=1");
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(f.Edit_XL->text(), "0");
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "KC_SL"}), QStringList{"P3|3"});
    f.rb1->setChecked(true);
    f.Edit_XL->setText("3");
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "XS_SL"}), (QStringList{"P1|3", "P2|3"}));
    f.Edit_XL->setText("abc");
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    EXPECT_EQ(f.Edit_XL->text(), "0");
    EXPECT_EQ(text(f.ClientDataSet1, {"BM"}), QStringList{"P3"});
}

} // namespace

TRADE_ENGINES(SalesAnalysesTest);
