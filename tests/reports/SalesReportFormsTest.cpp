/*
 * Drives the report windows the way a user does: a test builds a form, calls FormCreate, sets the
 * dates, clicks buttons by object name and reads the form's ClientDataSet1 back as text. The bills
 * come from the fixture's SetUp, so expected amounts can be worked out by hand. Modal dialogs run
 * inside the click that opens them, so their answer is handed to prompt before that click, and
 * checks on the open dialog sit in the answer. BillList is a small report defined here to reach
 * the document list and dialog behaviour that the sales reports don't show.
 */
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/ui/ReportForms.h"
#include "reports/ui/XS001Form.h"
#include "reports/ui/XS002Form.h"
#include "reports/ui/XS101Form.h"
#include "reports/ui/XS102Form.h"
#include "shell/business/QueryCondition.h"
#include "shell/ui/CX_TJForm.h"
#include "shell/ui/ChartForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/reports/SalesFixture.h"
#include "trade/ui/BillChoosers.h"

#include <QApplication>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

namespace {

// The pictures a double-click asks for.
class PictureChooser : public BillChoosers {
public:
    // Installs itself as the chooser for as long as it lives, and the destructor takes it out
    // again. It has to exist before the double-click and outlive it, and two of them must not
    // overlap.
    PictureChooser() { BillChoosers::install(this); }
    ~PictureChooser() override { BillChoosers::install(nullptr); }
    // Keeps both arguments in one string, so an empty department still shows as a trailing "@", as
    // in "P1@".
    void ShowPicture(const QString& code, const QString& dept) override {
        pictures << code + QLatin1Char('@') + dept;
    }
    QStringList pictures;
};

// A list of documents on the frame: the period's sales bills by number and department, the
// total in LX.
class BillList : public ReportForm {
public:
    // The dialog variant differs only in its spec: filterPanel is false, so the period and the
    // other filters are not offered.
    explicit BillList(bool dialog) : ReportForm(nullptr, spec(dialog)) {
        setObjectName(QStringLiteral("FormBillList"));
    }
    static ReportSpec spec(bool dialog) {
        ReportSpec s;
        s.caption = QStringLiteral("单据列表");
        s.billNoField = QStringLiteral("ID");
        s.billKind = QStringLiteral("XSD_ZB");
        s.codeField = QStringLiteral("ID");
        s.filterPanel = !dialog;
        return s;
    }

protected:
    QList<ReportSummary::Field> fields() const override {
        return {
            {"LX", "单据类型", 1, 10, 10}, {"ID", "单据编号", 1, 16, 16}, {"JE", "金额", 8, 0, 10}};
    }
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping&) override {
        // The columns follow the select list of the statement below, not the display order in
        // fields(): ID takes Z.ID, LX takes the department name Z.BMMC, and JE takes the sum.
        // Changing one list means changing the other.
        ReportSummary::Table t({"ID", "LX", "JE"}, 2);
        // The callback fills only r[2], converting the sum to a double; the two text columns are
        // left to read().
        t.read(conn,
               ReportSummary::Build(conn.dialect(),
                                    {"Z.ID,Z.BMMC", ",sum(M.JE)", "XSD_ZB Z,XSD_MX M", "Z.ID=M.ID"},
                                    filter),
               false, [](QVariantList& r, const QSqlQuery& q) { r[2] = q.value(2).toDouble(); });
        // Runs after read(), because the total is formed from the rows already in the table: 300
        // for S1 and 300 for S3 give 600.
        t.makeTotal("LX", "合计", {"JE"});
        return t;
    }
};

// Holds two sales and one return, with helpers that work on widgets and columns by name. The
// parameter of its tests is the database engine.
class SalesReportFormsTest : public SalesTest {
protected:
    // The base SetUp may skip the test or fail, and a return from it does not stop this function.
    // The check keeps the inserts from running without a usable database.
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // S1 and S3 sell 600 at a cost of 280 and T1 takes back 100 at a cost of 60. That leaves a
        // net amount of 500 and a margin of 320 - 40 = 280, which is a rate of 56.
        bill("XSD", "S1", "2026-03-02 10:00:00", "01", "C1",
             {{"P1", 2, 200, 34, 120}, {"P2", 1, 100, 17, 40}});
        bill("XSD", "S3", "2026-03-31 23:59:59", "02", "C1", {{"P2", 3, 300, 51, 120}});
        bill("XTD", "T1", "2026-03-06 12:00:00", "01", "C1", {{"P1", 1, 100, 17, 60}});
        // Only P1 gets stock, so P2 shows what a sold product without a stock row looks like.
        stock("01", "P1", 10, 500, 50);
    }
    // Fixes the period, so that the rows don't depend on the dates a form opens with. Call it
    // before tbHZ, and again after a grouping that moves the dates.
    template <class F> void march(F& f) {
        f.DateTimePicker1->setDate(QDate(2026, 3, 1));
        f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    }
    // ASSERT_TRUE returns from this helper only. With a missing button the failure is recorded and
    // the calling test runs on.
    static void click(QWidget* form, const char* button) {
        auto* b = form->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // Clicks near the left edge, where a radio button has its indicator, because the centre of a
    // wide button may lie outside its clickable area. A caption that matches no button clicks
    // nothing and reports nothing; the row comparison after the call has to catch that.
    static void rank(ReportForm& f, const QString& caption) {
        for (QAbstractButton* b : f.rankButtons->buttons())
            if (b->text() == caption)
                QTest::mouseClick(b, Qt::LeftButton, {}, QPoint(4, b->height() / 2));
    }
    // A column missing from the grid counts as not shown, so a false result doesn't tell a hidden
    // column from an absent one.
    static bool shown(DBGrid* grid, const char* field) {
        const int c = grid->indexOfField(QLatin1String(field));
        return c >= 0 && grid->column(c).visible;
    }
    // The field must exist, as the result of the lookup is dereferenced without a check.
    static QString label(Dataset& d, const char* field) {
        return DatasetFields::of(d).field(QLatin1String(field))->displayLabel;
    }
};

// Runs through one window without reopening it, so each step starts from the grouping, rows and
// dates left by the step before.
TEST_P(SalesReportFormsTest, SummaryAsAClerkUsesIt) {
    TFormXS101 f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), "销售开单汇总表");
    EXPECT_EQ(f.ComboBox1->currentText(), "日期");
    EXPECT_EQ(label(f.ClientDataSet1, "BM"), "日期");
    EXPECT_FALSE(shown(f.DBGridEh1, "MC"));
    EXPECT_EQ(f.DBLookupComboboxEh_BM->currentText(), "全部");
    march(f);
    click(&f, "tbHZ");
    // Grouped by date, the name column is hidden and the total's caption stands in BM. 140 of 300
    // is 46.67, while the day with only a return has a net of -100 and therefore no rate.
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "SXJE", "XSMLL"}),
              (QStringList{"合计|500|56", "2026-03-02|300|46.67", "2026-03-06|-100|",
                           "2026-03-31|300|60"}));
    EXPECT_EQ(f.reportValue("起始日期"), std::optional<QString>("2026-03-01 00:00:00"));
    // The end of the period is the last second of the chosen day, which is also the time stamp of
    // S3.
    EXPECT_EQ(f.reportValue("截止日期"), std::optional<QString>("2026-03-31 23:59:59"));
    EXPECT_EQ(f.reportValue("名称"), std::optional<QString>("日期"));
    EXPECT_EQ(f.reportValue("部门"), std::optional<QString>("全部"));
    EXPECT_EQ(f.printTitle(), "销售开单汇总表-日期");

    // Ranking re-sorts what was read; no ranking puts the codes back, the total first.
    exec("delete from XSD_MX");
    // The sales lines are gone from the database by now, so a ranking that queried again would
    // lose the two sales days.
    rank(f, "销售金额排行榜");
    // Both sales days have 300. The tie is settled by code order, and the two get ranks 1 and 2
    // rather than a shared one.
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "IsMC"}),
              (QStringList{"合计|", "2026-03-02|1", "2026-03-31|2", "2026-03-06|3"}));
    rank(f, "不使用排行榜功能");
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "IsMC"}),
              (QStringList{"合计|", "2026-03-02|", "2026-03-06|", "2026-03-31|"}));

    // Another grouping empties the result and names the columns.
    f.ComboBox1->setCurrentText("部门");
    // Rows read under the old grouping would stand under the wrong headings, so they must go at
    // once, without waiting for tbHZ.
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 0);
    EXPECT_EQ(label(f.ClientDataSet1, "BM"), "部门编码");
    EXPECT_EQ(label(f.ClientDataSet1, "MC"), "部门名称");
    EXPECT_TRUE(shown(f.DBGridEh1, "MC"));
    // Months start from this year.
    f.ComboBox1->setCurrentText("年月");
    EXPECT_EQ(f.ComboBox_sd->currentText(), "今年");
    // The fixed date holds because the fixture's ServerDate lies in 2026; the period runs from 1
    // January of that year to ServerDate.
    EXPECT_EQ(f.DateTimePicker1->date(), QDate(2026, 1, 1));
    EXPECT_EQ(f.DateTimePicker2->date(), ServerDate);

    // Index -1 leaves no grouping chosen. The prompts are cleared first, so that the count of 1
    // belongs to this click alone.
    f.ComboBox1->setCurrentIndex(-1);
    prompt.clear();
    click(&f, "tbHZ");
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "请选择汇总方式！");
    EXPECT_EQ(prompt.last().caption, "提示：");
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
}

// The same dialog is answered twice. The result 0 is QDialog::Rejected and must leave the
// condition as it was; OK with no item filled in must replace it with an empty one.
TEST_P(SalesReportFormsTest, ConditionCancelledKeepsItOkWithNoneEmptiesIt) {
    TFormXS101 f;
    f.FormCreate();
    f.setConditionText("Z.DWBM='C1'");
    prompt.answerModal([](QDialog* d) {
        EXPECT_EQ(static_cast<TFormCX_TJ*>(d)->reportKey(), "XS_101");
        return 0;
    });
    click(&f, "tbTJ");
    EXPECT_EQ(f.conditionText(), "Z.DWBM='C1'");
    prompt.answerModal([](QDialog* d) {
        static_cast<TFormCX_TJ*>(d)->btnOKClick();
        return d->result();
    });
    click(&f, "tbTJ");
    EXPECT_EQ(f.conditionText(), "");
}

TEST_P(SalesReportFormsTest, AFailedReturnStatementLeavesAnEmptyUsableWindow) {
    TFormXS101 f;
    f.FormCreate();
    march(f);
    prompt.clear();
    // The sales have been read when the second statement fails. Showing them without the returns
    // would overstate the net, so the table has to stay empty.
    db().failAtStatement(2); // the sales, then the returns
    click(&f, "tbHZ");
    db().failAtStatement(0);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 0);
    EXPECT_FALSE(f.ClientDataSet1.hasPendingChanges());
    // A wait cursor left behind by the failed run would cover the whole application, and a
    // disabled tbHZ would prevent the second try.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_TRUE(f.tbHZ->isEnabled());
    click(&f, "tbHZ");
    // The total and three days: the failed run left nothing behind that disturbs the next one.
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 4);
}

TEST_P(SalesReportFormsTest, WithoutTheCostRightNoCostColumnAnywhere) {
    // This setting lives outside the form. It is set before the form is built and put back on the
    // last line, so that it doesn't outlast the test.
    HideCost = true;
    TFormXS101 f;
    f.FormCreate();
    march(f);
    click(&f, "tbHZ");
    for (const char* c : {"XSCB", "XSML", "XSMLL"})
        EXPECT_FALSE(shown(f.DBGridEh1, c)) << c;
    EXPECT_TRUE(shown(f.DBGridEh1, "SXJE"));
    QStringList kinds;
    // The row count is taken while the chart is open, the only time the total is out of the table:
    // 3 rows here, 4 again after the click. The field list is copied out for the checks that
    // follow.
    prompt.answerModal([&](QDialog* d) {
        auto* chart = static_cast<TFormChart*>(d);
        kinds = chart->valueFields();
        EXPECT_EQ(chart->valueField(), "SXJE");
        EXPECT_EQ(chart->windowTitle(), "销售开单情况分析");
        EXPECT_EQ(f.ClientDataSet1.recordCount(), 3) << "the total row stays out";
        return 0;
    });
    click(&f, "tbChart");
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 4);
    // Without this check the loop below would also pass on an empty list.
    EXPECT_FALSE(kinds.isEmpty());
    for (const char* c : {"XSCB", "XSML", "XSMLL"})
        EXPECT_FALSE(kinds.contains(QLatin1String(c), Qt::CaseInsensitive)) << c;
    HideCost = false;
}

TEST_P(SalesReportFormsTest, DetailShowsPicturesOfProductsOnly) {
    PictureChooser pictures;
    TFormXS102 f;
    f.FormCreate();
    EXPECT_EQ(f.DBGridEh1->toolTip(), "双击－显示商品图例(片)");
    EXPECT_EQ(f.DBLookupComboboxEh_LB->currentText(), "全部");
    march(f);
    click(&f, "tbHZ");
    // Stock stays empty in the total row, and for P2, which has none. The 100 of P1 is 200 sold
    // less 100 returned.
    EXPECT_EQ(text(f.ClientDataSet1, {"SPBM", "SPMC", "SXJE", "KCSL"}),
              (QStringList{"|合  计|500|", "P1|树脂镜片|100|10", "P2|镜架|400|"}));
    // The cursor is on the total row, whose product code is empty, so the double-click has nothing
    // to show.
    f.ClientDataSet1.first();
    f.DBGridEh1DblClick();
    EXPECT_TRUE(pictures.pictures.isEmpty());
    f.ClientDataSet1.next();
    f.DBGridEh1DblClick();
    EXPECT_EQ(pictures.pictures, QStringList{"P1@"});
    EXPECT_EQ(f.printTitle(), "销售开单明细表");
    // A detail report has no grouping, so the value is absent rather than empty.
    EXPECT_EQ(f.reportValue("名称"), std::nullopt);
}

TEST_P(SalesReportFormsTest, OrderReportsAndTheirChart) {
    // The zero costs are not stored, since bill() leaves the cost columns out for "XDD".
    bill("XDD", "O1", "2026-03-03 09:30:00", "01", "C1",
         {{"P1", 2, 200, 34, 0}, {"P2", 1, 100, 17, 0}});
    TFormXS001 s;
    s.FormCreate();
    EXPECT_EQ(s.ComboBox1->currentText(), "部门");
    EXPECT_FALSE(s.findChild<QPushButton*>("tbPrintFormat"));
    march(s);
    s.ComboBox1->setCurrentText("日期");
    click(&s, "tbHZ");
    // Unlike the sales summary, the order summary sorts its total with the codes, and "合计" comes
    // after the digits of a date.
    EXPECT_EQ(text(s.ClientDataSet1, {"BM", "JE"}), (QStringList{"2026-03-03|300", "合计|300"}));
    prompt.answerModal([&](QDialog* d) {
        EXPECT_EQ(static_cast<TFormChart*>(d)->valueField(), "JE");
        // One day remains while the chart is open, because the total is taken out here too.
        EXPECT_EQ(s.ClientDataSet1.recordCount(), 1);
        return 0;
    });
    click(&s, "tbChart");
    // A column name that matches nothing preselects the first numeric column.
    TFormChart other(nullptr, "销售订货情况", "MC", "NONE", QString(), &s.ClientDataSet1);
    EXPECT_EQ(other.valueField(), "JE");

    TFormXS002 d;
    d.FormCreate();
    EXPECT_FALSE(d.ComboBox1);
    march(d);
    click(&d, "tbHZ");
    EXPECT_EQ(text(d.ClientDataSet1, {"SPBM", "SPMC", "SL", "HJ"}),
              (QStringList{"|合  计|3|351", "P1|树脂镜片|2|234", "P2|镜架|1|117"}));
}

TEST_P(SalesReportFormsTest, DocumentListOpensTheRowsBillNeverTheTotalRows) {
    QPointer<MdiChildForm> opened;
    int created = 0;
    // The window registered here is a bare child with the one edit that should receive the bill
    // number. The lambda refers to locals of this test, which is why the registry is cleared
    // before the test ends.
    FormRegistry::instance().registerChild(QStringLiteral("XS_XSD"), [&](QWidget* owner) {
        auto* form = new MdiChildForm(owner);
        (new QLineEdit(form))->setObjectName(QStringLiteral("Edit_ID"));
        ++created;
        opened = form;
        return form;
    });
    BillList f(false);
    f.FormCreate();
    EXPECT_EQ(f.DBGridEh1->toolTip(), "双击－打开单据");
    march(f);
    click(&f, "tbHZ");
    // Stops the test on a mismatch, as the cursor moves below rely on the total being first and S1
    // second.
    ASSERT_EQ(text(f.ClientDataSet1, {"LX", "ID", "JE"}),
              (QStringList{"合计||600", "门店01|S1|300", "门店02|S3|300"}));
    f.ClientDataSet1.first();
    f.DBGridEh1DblClick();
    EXPECT_EQ(created, 0);
    f.ClientDataSet1.next();
    f.DBGridEh1DblClick();
    ASSERT_EQ(created, 1);
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->findChild<QLineEdit*>("Edit_ID")->text(), "S1");
    opened->close();
    FormRegistry::instance().clear();
}

// Enter moves on in the filter panel; Esc leaves a report window open and closes the dialog
// variant, which has no filter panel and whose exit closes the dialog.
TEST_P(SalesReportFormsTest, EnterAndEscInTheWindowAndInTheDialog) {
    TFormXS101 f;
    f.FormCreate();
    // Keyboard focus needs a visible, active window; without these two lines the key presses would
    // not reach the picker.
    f.show();
    QApplication::setActiveWindow(&f);
    f.DateTimePicker1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    // A date edit contains a line edit of its own, so focus that merely moved inside the picker
    // must not count as having left it.
    EXPECT_FALSE(f.DateTimePicker1->hasFocus() ||
                 f.DateTimePicker1->isAncestorOf(QApplication::focusWidget()));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    f.hide();

    for (const char* how : {"Esc", "tbExit"}) {
        ReportDialog d(nullptr, new BillList(true));
        EXPECT_EQ(d.windowTitle(), "单据列表");
        // isVisibleTo asks whether the panel would show if the dialog did, so it works before
        // show().
        EXPECT_FALSE(d.form()->Panel1->isVisibleTo(&d));
        EXPECT_TRUE(d.form()->ClientDataSet1.isOpen());
        d.show();
        QApplication::setActiveWindow(&d);
        d.form()->DBGridEh1->setFocus();
        if (QLatin1String(how) == "Esc")
            QTest::keyClick(d.form()->DBGridEh1, Qt::Key_Escape);
        else
            click(d.form(), "tbExit");
        EXPECT_FALSE(d.isVisible()) << how;
        EXPECT_EQ(d.result(), QDialog::Rejected) << how;
        EXPECT_FALSE(d.form()->ClientDataSet1.isOpen()) << how;
    }
}

TEST_P(SalesReportFormsTest, RegisteredUnderTheirMenuItems) {
    RegisterReportForms();
    for (const char* item : {"XS_DD_HZB", "XS_DD_MXB", "XS_KD_HZB", "XS_KD_MXB", "XS_KD_RBB",
                             "XS_SK_MXB", "XS_TC", "XS_ZX", "XS_GHSXSFX", "XS_LXB"}) {
        MdiChildForm* a = FormRegistry::instance().openChild(QLatin1String(item), nullptr);
        ASSERT_TRUE(a) << item;
        // A second request for an item whose window is still open must return that window and not
        // build another.
        EXPECT_EQ(FormRegistry::instance().openChild(QLatin1String(item), nullptr), a);
        a->close();
    }
}

} // namespace

namespace {

// The shipped condition items of every key run in their report's statement; the shipped
// layouts of XS101 and XS102 resolve for the administrator.
TEST_P(SalesReportFormsTest, ShippedConditionItemsAndLayouts) {
    using Item = QueryCondition::Item;
    // Passing means that the statements run with each condition added; the rows they return are
    // not looked at.
    for (const char* key : {"XS_001", "XS_002", "XS_101", "XS_102"}) {
        const QList<Item> items = QueryCondition::loadItems(db(), QLatin1String(key));
        ASSERT_EQ(items.size(), 8) << key;
        for (const Item& item : items) {
            SCOPED_TRACE((QLatin1String(key) + item.XM).toStdString());
            QueryCondition::Condition c;
            // "Lookup4" comes first because the general "Lookup" test below would match it as well
            // and give it a handler's code.
            if (item.LX == "Lookup4")
                c = QueryCondition::lookupCondition(item, "0", "镜片");
            else if (item.LX.startsWith("Lookup"))
                c = QueryCondition::lookupCondition(item, "E1", "经办E1");
            else if (item.LX.startsWith("choice"))
                c = QueryCondition::codeCondition(item, item.ZD == "M.SPBM" ? "P2" : "C1", "");
            else
                c = QueryCondition::textCondition(item, "S");
            ReportSummary::Filter f = period();
            f.condition = c.Z2;
            const QString k = QLatin1String(key);
            if (k == "XS_001")
                SalesReports::OrderSummary(db(), f, grouping("部门"));
            else if (k == "XS_002")
                SalesReports::OrderDetail(db(), f);
            else if (k == "XS_101")
                SalesReports::SalesSummary(db(), f, grouping("部门"));
            else
                SalesReports::SalesDetail(db(), f);
        }
    }
    ReportSummary::Filter f = period();
    f.condition =
        QueryCondition::lookupCondition(QueryCondition::loadItems(db(), "XS_101").at(1), "02", "")
            .Z2;
    // The P2 lines of S1 and S3 give 100 + 300 = 400. This shows that the item filters by product
    // category, since department 02 alone sold 300.
    const ReportSummary::Table t = SalesReports::SalesSummary(db(), f, grouping("部门"));
    EXPECT_EQ(t.total()[t.column("SXJE")].toDouble(), 400);

    TFormXS101 a;
    a.FormCreate();
    EXPECT_TRUE(a.reportFile.endsWith(".frf")) << a.reportFile.toStdString();
    TFormXS102 b;
    b.FormCreate();
    EXPECT_TRUE(b.reportFile.endsWith(".frf")) << b.reportFile.toStdString();
}

} // namespace

// Creates the parameterised tests of this fixture; without it the TEST_P bodies would compile but
// not run.
TRADE_ENGINES(SalesReportFormsTest);
