/*
 * Checks the hourly sales report and the takings report against one small day of trade whose
 * figures can be worked out by hand, first through the query functions and then through the two
 * windows that show them. SetUp stores goods lines and settlement lines side by side: the hourly
 * figures come from the former, the takings from the latter. Takings columns depend on a method
 * list that is read first and then passed to the field list and to the query, so the tests change
 * the method table between those steps. Expected rows are compared as text, with an empty cell
 * standing for zero.
 */
#include "reports/SalesTakings.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/XS108Form.h"
#include "reports/ui/XS109Form.h"
#include "shell/ui/ChartForm.h"
#include "tests/reports/SalesFixture.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <algorithm>

namespace {

using ReportSummary::Table;

// One day of a shop: bills at several hours, a return, an unaudited bill, the last second of
// the day and a bill stamped with its date alone; the settlement lines of the bills, a return
// paid back in cash, a top-up and a receipt.
class SalesTakingsTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The settlement lines below add up to the second and third numbers after the quantity:
        // 200 + 34 = 234, paid as 150 + 84. The reports of goods use 200 and the cost 120, so the
        // two kinds of total differ on purpose.
        bill("XSD", "S1", "2026-03-02 09:15:00", "01", "C1", {{"P1", 2, 200, 34, 120}});
        bill("XSD", "S2", "2026-03-02 14:30:00", "01", "C1", {{"P2", 1, 100, 17, 40}}, true, "E2");
        bill("XSD", "S3", "2026-03-02 23:59:59", "02", "C2", {{"P2", 3, 300, 51, 120}});
        bill("XSD", "S4", "2026-03-02", "01", "C1", {{"P1", 1, 100, 17, 60}});
        bill("XSD", "S5", "2026-03-02 10:00:00", "01", "C1", {{"P1", 5, 500, 85, 300}}, false);
        bill("XSD", "S6", "2026-03-03 00:00:00", "01", "C1", {{"P1", 1, 100, 17, 60}});
        bill("XTD", "T1", "2026-03-02 14:10:00", "01", "C1", {{"P1", 1, 100, 17, 60}});

        exec("delete from BM_JSFS");
        // Two of these four methods get a column of their own: '8' is left out for its LX of 9 and
        // '9' for its QY_FLAG of 'F'.
        exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('1','现金',0,'T'),('2','银行卡',1,'T'),"
             "('8','多帐户结算',9,'T'),('9','停用卡',0,'F')");
        pay("XSD", "S1", {{"1", 150}, {"2", 84}});
        pay("XSD", "S2", {{"8", 117}});
        pay("XSD", "S3", {{"2", 351}});
        pay("XSD", "S5", {{"1", 585}}); // unaudited
        pay("XTD", "T1", {{"1", 117}});
        exec("insert into CZD_ZB(ID,RQ,BMBM,BMMC,JBRBM,JBRMC,ZDR,SHR,SH) values('C1',"
             "'2026-03-02 11:00:00','01','门店01','E2','经办E2','王五','李四','T')");
        pay("CZD", "C1", {{"2", 300}});
        exec("insert into SKD_ZB(ID,RQ,BMBM,BMMC,JBRBM,JBRMC,ZDR,SHR,SH) values('K1',"
             "'2026-03-02 16:00:00','02','门店02','E1','经办E1','张三','李四','T')");
        // Code '9' is disabled and 'Z' has no row in BM_JSFS, yet both amounts must still be
        // counted, in QT.
        pay("SKD", "K1", {{"9", 20}, {"Z", 5}});
    }
    // Writes the settlement lines of one bill into the table named after its kind, numbering XH
    // from 1 in list order. It adds no header, so the bill itself must be inserted separately for
    // the takings to find its audit flag, date and people.
    void pay(const char* kind, const QString& id, const QList<QPair<QString, double>>& lines) {
        int xh = 0;
        for (const auto& [method, amount] : lines)
            exec(QStringLiteral("insert into %1_JS(ID,XH,BM,JSJE) values(?,?,?,?)")
                     .arg(QLatin1String(kind)),
                 {id, ++xh, method, amount});
    }
    ReportSummary::Filter day(const QDate& d = QDate(2026, 3, 2)) { return period(d, d); }
    // The rows as text, the data rows sorted (the engines return groups in any order).
    static QStringList rows(const Table& t, const QStringList& fields) {
        QStringList out = text(t, fields);
        // The total row is last and keeps its place, hence end() - 1. This needs at least one row,
        // which the total row provides even on a day without sales. Sorting is by text, so "9|"
        // comes after "23|".
        std::sort(out.begin(), out.end() - 1);
        return out;
    }
};

TEST_P(SalesTakingsTest, HoursOfTheDayNetOfReturns) {
    // At 14 a sale of 100 costing 40 meets a return of 100 costing 60: quantity and amount cancel
    // to empty cells, cost is 40 - 60 = -20 and profit 0 - (-20) = 20. With no amount to divide
    // by, the margin stays empty. The total margin is 320 / 600 = 53.33, taken from the sums and
    // not averaged over the hours.
    EXPECT_EQ(rows(SalesTakings::Hourly(db(), day()),
                   {"SDBM", "YYSD", "XSSL", "THSL", "SXSL", "SXJE", "XSCB", "XSML", "XSMLL"}),
              (QStringList{"0|0 点|1||1|100|60|40|40", "14|14点|1|1|||-20|20|",
                           "23|23点|3||3|300|120|180|60", "9|9 点|2||2|200|120|80|40",
                           "=|合计|7|1|6|600|280|320|53.33"}));
    // A day without sales: the total row alone, every cell empty.
    EXPECT_EQ(text(SalesTakings::Hourly(db(), day(QDate(2026, 3, 4))), {"YYSD", "SXJE", "XSMLL"}),
              QStringList{"=合计||"});
    // The category narrows the lines.
    ReportSummary::Filter f = day();
    f.category = QStringLiteral("02");
    // The return at 14 was of P1, which this category leaves out, so that hour now shows the full
    // 100 of the P2 sale instead of an empty net.
    EXPECT_EQ(rows(SalesTakings::Hourly(db(), f), {"YYSD", "SXJE"}),
              (QStringList{"14点|100", "23点|300", "=合计|400"}));

    // Hours below ten carry a space after the digit, which gives them the same number of
    // characters as the two-digit hours.
    for (const auto& [hour, shown] :
         {std::pair{0, "0 点"}, std::pair{9, "9 点"}, std::pair{10, "10点"}, std::pair{23, "23点"}})
        EXPECT_EQ(SalesTakings::HourText(hour), QString::fromUtf8(shown));
}

// Pairs that must agree: the day's hours against the sales summary of that day, the takings'
// total against the bare sum of the four settlement-line tables.
TEST_P(SalesTakingsTest, CrossChecks) {
    const Table hours = SalesTakings::Hourly(db(), day());
    const Table summary = SalesReports::SalesSummary(db(), day(), grouping("日期"));
    for (const char* f : {"SXJE", "XSCB", "XSML", "XSMLL"})
        EXPECT_EQ(cell(hours.total()[hours.column(f)]), cell(summary.total()[summary.column(f)]))
            << f;

    const SalesTakings::Methods methods = SalesTakings::ReadMethods(db());
    // The upper bound includes the last second of the day, and SH='T' drops the unaudited 585.
    const QString bare = QStringLiteral(
        "select sum(J.JSJE) from %1_ZB Z,%1_JS J where Z.ID=J.ID and Z.SH='T' and Z.RQ between "
        "'2026-03-02' and '2026-03-02 23:59:59'");
    // Returns count negative: 702 of sales - 117 + 300 + 25 = 910. The grouping must not change
    // this total, so the loop below tries four of them.
    double expected = 0;
    for (const char* k : {"XSD", "XTD", "CZD", "SKD"})
        expected += (QLatin1String(k) == QLatin1String("XTD") ? -1 : 1) *
                    db().scalar(bare.arg(QLatin1String(k))).toDouble();
    for (const char* g : {"经办人", "制单人", "审核人", "部门"}) {
        const Table t = SalesTakings::Receipts(db(), day(), QString::fromUtf8(g), methods);
        EXPECT_DOUBLE_EQ(ReportSummary::n(t.total()[t.column("HJ")]), expected) << g;
    }
}

TEST_P(SalesTakingsTest, TakingsByMethodWithTheOthersInTheirOwnColumn) {
    const SalesTakings::Methods methods = SalesTakings::ReadMethods(db());
    // The codes fix the order of the J columns: J1 belongs to the first code and J2 to the second,
    // whatever the codes themselves are.
    EXPECT_EQ(methods.codes, (QStringList{"1", "2"}));
    QStringList names;
    for (const ReportSummary::Field& f : SalesTakings::ReceiptsFields(methods))
        names << QLatin1String(f.name) + QLatin1Char('=') + QString::fromUtf8(f.label);
    EXPECT_EQ(names, (QStringList{"MC=", "HJ=合计", "J1=现金", "J2=银行卡", "QT=其它"}));

    // The cash refund lowers the cash of the return's person; the top-up and the receipt add
    // to their methods; the kind-9, disabled and unknown methods go into QT.
    EXPECT_EQ(rows(SalesTakings::Receipts(db(), day(), "经办人", methods),
                   {"MC", "HJ", "J1", "J2", "QT"}),
              (QStringList{"经办E1|493|33|435|25", "经办E2|417||300|117", "=合计|910|33|735|142"}));
    // The maker of the top-up differs from the maker of the other bills, so its 300 stands apart
    // and the remaining 610 is 702 - 117 + 25.
    EXPECT_EQ(rows(SalesTakings::Receipts(db(), day(), "制单人", methods), {"MC", "HJ"}),
              (QStringList{"张三|610", "王五|300", "=合计|910"}));
    // A method disabled after the columns were read keeps its column.
    exec("update BM_JSFS set QY_FLAG='F' where BM='2'");
    // Receipts goes by the list it is handed and does not look up the flags again; otherwise the
    // 735 of method '2' would move into QT.
    EXPECT_EQ(rows(SalesTakings::Receipts(db(), day(), "部门", methods), {"MC", "J2", "QT"}),
              (QStringList{"门店01|384|117", "门店02|351|25", "=合计|735|142"}));
    EXPECT_EQ(SalesTakings::ReadMethods(db()).codes, QStringList{"1"});

    // Long department names stay whole and apart.
    exec("update XSD_ZB set BMMC='华东大区第一直营眼镜门店甲' where ID='S1'");
    // The two names differ in their last character alone, so cutting either one short would make
    // the shops look the same.
    exec("update XSD_ZB set BMMC='华东大区第一直营眼镜门店乙' where ID='S3'");
    const Table t = SalesTakings::Receipts(db(), day(), "部门", methods);
    QStringList shops;
    for (const QVariantList& r : t.rows())
        shops << r[0].toString();
    EXPECT_TRUE(shops.contains("华东大区第一直营眼镜门店甲"));
    EXPECT_TRUE(shops.contains("华东大区第一直营眼镜门店乙"));
}

TEST_P(SalesTakingsTest, DayReportWindowAsAClerkUsesIt) {
    TFormXS108 f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), "销售开单日报表");
    EXPECT_TRUE(f.reportFile.endsWith(".frf")) << f.reportFile.toStdString();
    // isVisibleTo tells whether a control would show once its form does, so the form need not be
    // opened for this check.
    EXPECT_FALSE(f.DateTimePicker2->isVisibleTo(&f));
    EXPECT_FALSE(f.ComboBox_sd->isVisibleTo(&f));
    EXPECT_EQ(f.findChild<QPushButton*>("tbTJ"), nullptr);
    EXPECT_EQ(f.DBLookupComboboxEh_LB->currentText(), "全部");
    f.DateTimePicker1->setDate(QDate(2026, 3, 2));
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    // In the window the total row comes first and the hours follow in numeric order, unlike the
    // text order used by the query tests. IsMC is still empty because no ranking has been chosen.
    EXPECT_EQ(text(f.ClientDataSet1, {"YYSD", "SXJE", "IsMC"}),
              (QStringList{"合计|600|", "0 点|100|", "9 点|200|", "14点||", "23点|300|"}));
    // The hours stand centred, the amounts right.
    const auto alignment = [&f](const char* field) {
        // Row 1 is the first hour, since row 0 holds the total.
        const int c = f.DBGridEh1->indexOfField(QLatin1String(field));
        return f.DBGridEh1->model()->index(1, c).data(Qt::TextAlignmentRole).toInt();
    };
    EXPECT_EQ(alignment("YYSD"), int(Qt::AlignCenter));
    EXPECT_EQ(alignment("SXJE"), int(Qt::AlignRight | Qt::AlignVCenter));
    EXPECT_EQ(f.reportValue("开单日期"), std::optional<QString>("2026-03-02 00:00:00"));
    EXPECT_EQ(f.reportValue("部门"), std::optional<QString>("全部"));
    // The click is aimed near the left edge, where a radio button has its indicator; the default
    // centre of a wide button may lie outside the part that reacts.
    for (QAbstractButton* b : f.rankButtons->buttons())
        if (b->text() == "销售金额排行榜")
            QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    // Ranking runs from the highest amount down, 300, 200, 100 and then the hour that nets to
    // zero, while the total stays on top without a rank.
    EXPECT_EQ(text(f.ClientDataSet1, {"YYSD", "IsMC"}),
              (QStringList{"合计|", "23点|1", "9 点|2", "0 点|3", "14点|4"}));
    // The answer has to be registered before the click, because a modal dialog holds up the click
    // until it closes. While the chart is open the dataset has the 4 hours without the total row,
    // which would dwarf them; afterwards it is back to 5.
    prompt.answerModal([&](QDialog* d) {
        auto* chart = static_cast<TFormChart*>(d);
        EXPECT_EQ(chart->windowTitle(), "销售开单情况分析");
        EXPECT_EQ(chart->valueField(), "SXJE");
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 4);
        return 0;
    });
    QTest::mouseClick(f.findChild<QPushButton*>("tbChart"), Qt::LeftButton);
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 5);
}

TEST_P(SalesTakingsTest, TakingsWindowKeepsItsColumnsAndItsGrouping) {
    // The setting must be written before FormCreate, which picks the checked radio button from it.
    IniDefault->writeBool("XS109", "SumType", true);
    {
        TFormXS109 f;
        f.FormCreate();
        EXPECT_TRUE(f.RB1->isChecked());
        EXPECT_EQ(f.findChild<QPushButton*>("tbTJ"), nullptr);
        Dataset& d = f.ClientDataSet1;
        EXPECT_EQ(DatasetFields::of(d).field("MC")->displayLabel, "经办人");
        f.DateTimePicker1->setDate(QDate(2026, 3, 2));
        f.DateTimePicker2->setDate(QDate(2026, 3, 2));
        // Disabled after opening: the column stays until the window is opened again.
        exec("update BM_JSFS set QY_FLAG='F' where BM='2'");
        QTest::mouseClick(f.tbHZ, Qt::LeftButton);
        // By the total, the total row placed by its own value.
        EXPECT_EQ(
            text(d, {"MC", "HJ", "J1", "J2", "QT"}),
            (QStringList{"经办E2|417||300|117", "经办E1|493|33|435|25", "合计|910|33|735|142"}));
        f.RB4->click();
        // Changing the grouping empties the grid, so rows grouped by person cannot stand under the
        // department heading.
        EXPECT_EQ(d.recordCount(), 0);
        EXPECT_EQ(DatasetFields::of(d).field("MC")->displayLabel, "部门");
        f.RB3->click();
        f.FormClose();
    }
    // The setting tells RB1 from the rest and no more: the window was closed on RB3, and the next
    // one opens on RB2.
    EXPECT_FALSE(IniDefault->readBool("XS109", "SumType", true));
    TFormXS109 again;
    again.FormCreate();
    EXPECT_TRUE(again.RB2->isChecked());
    EXPECT_FALSE(again.ClientDataSet1.hasField("J2"));
    EXPECT_TRUE(again.ClientDataSet1.hasField("QT"));
}

} // namespace

TRADE_ENGINES(SalesTakingsTest);
