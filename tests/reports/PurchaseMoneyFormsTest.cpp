/*
 * Builds the purchase order, receipt and money report windows on a small seeded trade database and
 * works them through their buttons, combo boxes and grids. SetUp writes one order and one sale. A
 * test then calls FormCreate, sets the period with march, presses a tool button and compares the
 * dataset rows and visible columns. Rights and paging come from shared flags such as HideCost,
 * LimitStaffToDept and ForcePage, so a test that sets one puts it back before it ends. The last
 * test also feeds the stored condition items into the report queries.
 */
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "reports/PurchaseReports.h"
#include "reports/ui/CG001Form.h"
#include "reports/ui/CG002Form.h"
#include "reports/ui/CG101Form.h"
#include "reports/ui/CG102Form.h"
#include "reports/ui/CG103Form.h"
#include "reports/ui/JS101Form.h"
#include "reports/ui/JS102Form.h"
#include "reports/ui/JS107Form.h"
#include "reports/ui/ReportForms.h"
#include "shell/business/QueryCondition.h"
#include "shell/ui/FormRegistry.h"
#include "tests/reports/SalesFixture.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace {

// The purchase and money windows as a clerk uses them.
class PurchaseMoneyFormsTest : public SalesTest {
protected:
    // A skip or fatal failure in the base SetUp only returns from that function, so it is checked
    // here before any row is written.
    void SetUp() override {
        SalesTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // E1 and Y3 belong to department 01 and E2 to 02, so choosing 01 must drop exactly E2. Y3
        // carries the same name as the maker stored on sale S1, which lets a filter by that name
        // find the sale.
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('E1','经办E1','01','T'),"
             "('E2','经办E2','02','T'),('Y3','张三','01','T')");
        // Method 09 differs from the other two by LX 9. The analysis window leaves it out of its
        // choices, while sale S1 still has a payment under it.
        exec("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('01','现金',0,'T'),"
             "('02','刷卡',1,'T'),('09','多账户',9,'T')");
        exec("insert into DHD_ZB(ID,RQ,BMBM,BMMC,DWBM,DWMC,JBRBM,JBRMC,SH) "
             "values('D1','2026-03-02','01','门店01','G1','明光镜片厂','E1','经办E1','T')");
        // The amounts add up to 800 + 136 = 936, and all 10 pieces are delivered. The outstanding
        // quantity of 0 appears as an empty last cell in the expected rows.
        exec("insert into DHD_MX(ID,XH,SPBM,SL,JE,SE,HJ,YDSL,WDSL) "
             "values('D1',1,'P1',10,800,136,936,10,0)");
        exec("insert into XSD_ZB(ID,RQ,BMBM,BMMC,JBRBM,JBRMC,ZDR,SHR,SH,DWMC) "
             "values('S1','2026-03-02 "
             "10:00:00','01','门店01','E1','经办E1','张三','李四','T','甲')");
        // The sale is paid in two parts, 50 by method 01 and 30 by method 09. Totals over all
        // methods therefore come to 80, and a filter on 09 must give 30.
        exec("insert into XSD_JS(ID,XH,BM,MC,JSJE) values('S1',1,'01','现金',50),"
             "('S1',2,'09','多账户',30)");
    }
    // A template, so it takes any form that has these two date pickers as members. The range
    // covers the whole of March, where the seeded documents lie.
    template <class F> void march(F& f) {
        f.DateTimePicker1->setDate(QDate(2026, 3, 1));
        f.DateTimePicker2->setDate(QDate(2026, 3, 31));
    }
    // Finds the button by its object name. The ASSERT leaves only this helper, so after a missing
    // button the test records the failure and carries on with its next line.
    static void click(QWidget* form, const char* button) {
        auto* b = form->findChild<QPushButton*>(QLatin1String(button));
        ASSERT_TRUE(b) << button;
        QTest::mouseClick(b, Qt::LeftButton);
    }
    // A field without a column counts as not shown, so a false result does not tell a hidden
    // column from an absent one.
    static bool shown(DBGrid* grid, const char* field) {
        const int c = grid->indexOfField(QLatin1String(field));
        return c >= 0 && grid->column(c).visible;
    }
    // The field is dereferenced unchecked, so it must exist in the dataset.
    static QString label(Dataset& d, const char* field) {
        return DatasetFields::of(d).field(QLatin1String(field))->displayLabel;
    }
    static QStringList items(QComboBox* box) {
        QStringList out;
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
};

TEST_P(PurchaseMoneyFormsTest, OrderWindowsPresetsAndTheCostRight) {
    // The flag has to be set before the windows are built, because TFormCG102 below is checked
    // straight after FormCreate, with no summary run.
    HideCost = true;
    TFormCG001 a;
    a.FormCreate();
    EXPECT_EQ(items(a.ComboBox1), (QStringList{"部门", "日期", "年月", "供货商", "经办人"}));
    EXPECT_EQ(a.ComboBox1->currentText(), "日期");
    // The caption of the code column follows the grouping that is preselected, which is the second
    // entry of the list and not the first.
    EXPECT_EQ(label(a.ClientDataSet1, "BM"), "日期");
    march(a);
    click(&a, "tbHZ");
    // The summary shows amounts without the cost right; the detail only quantities.
    EXPECT_TRUE(shown(a.DBGridEh1, "DHJE"));
    EXPECT_EQ(text(a.ClientDataSet1, {"BM", "DHSL", "DHJE", "YDSL", "WDSL"}),
              (QStringList{"2026-03-02|10|800|10|", "合计|10|800|10|"}));
    TFormCG002 b;
    b.FormCreate();
    march(b);
    click(&b, "tbHZ");
    EXPECT_TRUE(shown(b.DBGridEh1, "DHSL"));
    for (const char* c : {"DHJE", "DHSE", "DHHJ"})
        EXPECT_FALSE(shown(b.DBGridEh1, c)) << c;
    // Printed through its layout the detail leaves the hidden amounts out as well.
    ScriptedPrompt prompt;
    // Filled by the callback while tbPrintClick has the preview open, so the callback must be
    // registered before printing. If the dialog is not a ReportPreview the page stays empty.
    QString page;
    prompt.answerModal([&page](QDialog* dialog) {
        if (auto* preview = qobject_cast<ReportPreview*>(dialog))
            page = preview->document().pageTexts(0).join(QLatin1Char('\n'));
        return 0;
    });
    ASSERT_FALSE(b.reportFile.isEmpty());
    b.tbPrintClick();
    // Finding the quantity first proves that a page was captured. On an empty page the check that
    // 800 is absent would pass without showing anything.
    EXPECT_TRUE(page.contains(QStringLiteral("10"))) << page.toStdString();
    EXPECT_FALSE(page.contains(QStringLiteral("800"))) << page.toStdString();
    TFormCG102 c;
    c.FormCreate();
    EXPECT_TRUE(shown(c.DBGridEh1, "RKSL"));
    for (const char* col : {"RKJE", "THJE", "SRJE"})
        EXPECT_FALSE(shown(c.DBGridEh1, col)) << col;
    // Built while HideCost is still on: the receipt summary keeps its amounts, as the order
    // summary does, and only the detail windows lose them.
    TFormCG101 d;
    d.FormCreate();
    for (const char* col : {"RKJE", "THJE", "SRJE", "SRHJ"})
        EXPECT_TRUE(shown(d.DBGridEh1, col)) << col;
    HideCost = false;
    // A new detail window is created after the flag is cleared, since the check is about what
    // FormCreate makes of the flag.
    TFormCG102 e;
    e.FormCreate();
    EXPECT_TRUE(shown(e.DBGridEh1, "RKJE"));
    EXPECT_EQ(d.ComboBox1->currentText(), "日期");
    EXPECT_EQ(d.printTitle(), "采购开单汇总表-日期");
}

TEST_P(PurchaseMoneyFormsTest, MoneySummaryNamesItsGroupInTheNameColumn) {
    TFormJS101 f;
    f.FormCreate();
    EXPECT_EQ(f.ComboBox1->currentText(), "日期");
    // The loop ends on 审核人, and that choice stays in force for the summary run below. This is why
    // the expected row is named after the auditor and not after a date.
    for (const QString& g : {QStringLiteral("日期"), QStringLiteral("审核人")}) {
        f.ComboBox1->setCurrentIndex(f.ComboBox1->findText(g));
        EXPECT_EQ(label(f.ClientDataSet1, "MC"), g);
        EXPECT_TRUE(shown(f.DBGridEh1, "MC"));
        EXPECT_FALSE(shown(f.DBGridEh1, "BM"));
    }
    march(f);
    click(&f, "tbHZ");
    EXPECT_EQ(text(f.ClientDataSet1, {"MC", "SK_XSD", "SFKJE"}),
              (QStringList{"合  计|80|80", "李四|80|80"}));
    // The picked dates are widened to full days, from 00:00:00 on the first to 23:59:59 on the
    // last, so documents of the last evening count.
    EXPECT_EQ(f.reportValue("起始日期").value_or(""), "2026-03-01 00:00:00");
    EXPECT_EQ(f.reportValue("截止日期").value_or(""), "2026-03-31 23:59:59");
}

TEST_P(PurchaseMoneyFormsTest, DepartmentChangeResetsTheStaffAndTheAnalysisOpensFromAMethod) {
    // Set before FormCreate and cleared at the end. With no department chosen the full staff list
    // is still offered.
    LimitStaffToDept = true;
    // The double click further down opens the analysis window, which is then looked up in
    // FormRegistry, so the forms are registered first.
    RegisterReportForms();
    TFormJS102 f;
    f.FormCreate();
    EXPECT_EQ(items(f.DBLookupComboBox_JBR), (QStringList{"全部", "经办E1", "经办E2", "张三"}));
    // Both boxes are moved off 全部 first, otherwise the reset caused by the department change could
    // not be seen. The key "%" stands for 全部.
    StaffFilteredReport::setKey(f.DBLookupComboBox_JBR, "E1");
    StaffFilteredReport::setKey(f.DBLookupComboBox_ZDR, "Y3");
    f.DBLookupComboboxEh_BM->setCurrentIndex(f.DBLookupComboboxEh_BM->findData("01"));
    EXPECT_EQ(StaffFilteredReport::key(f.DBLookupComboBox_JBR), "%");
    EXPECT_EQ(StaffFilteredReport::key(f.DBLookupComboBox_ZDR), "%");
    EXPECT_EQ(items(f.DBLookupComboBox_SHR), (QStringList{"全部", "经办E1", "张三"}));
    // The maker filters by the name the document stores.
    StaffFilteredReport::setKey(f.DBLookupComboBox_ZDR, "Y3");
    march(f);
    click(&f, "tbHZ");
    EXPECT_EQ(text(f.ClientDataSet1, {"BM", "MC", "SK_XSD"}),
              (QStringList{"|合  计|80", "01|现金|50", "09|多账户|30"}));
    // The total row opens nothing.
    f.ClientDataSet1.first();
    f.DBGridEh1DblClick();
    EXPECT_EQ(FormRegistry::instance().liveChild("JS_SFKFXB"), nullptr);
    // The multi-account method is not offered in the analysis, yet its row still filters it.
    f.ClientDataSet1.last();
    ASSERT_EQ(f.ClientDataSet1.asString("BM"), "09");
    f.DBGridEh1DblClick();
    auto* a = qobject_cast<TFormJS107*>(FormRegistry::instance().liveChild("JS_SFKFXB"));
    ASSERT_TRUE(a);
    // The department, maker and method reach the new window from the first window's filters and
    // the clicked row. With method 09 only the 30 is listed, not the sale's full 80.
    EXPECT_EQ(StaffFilteredReport::key(a->DBLookupComboboxEh_BM), "01");
    EXPECT_EQ(StaffFilteredReport::key(a->DBLookupComboBox_ZDR), "Y3");
    EXPECT_EQ(StaffFilteredReport::key(a->DBLookupComboBox_JSFS), "09");
    EXPECT_EQ(text(a->ClientDataSet1, {"LX", "ID", "ZJ"}),
              (QStringList{"销售出库单|S1|30", "合 计||30"}));
    EXPECT_EQ(a->reportValue("结算方式").value_or(""), "多账户");
    EXPECT_EQ(a->reportValue("单据类型").value_or(""), "全部");
    // In the analysis the total row comes last and has an empty ID.
    a->ClientDataSet1.last();
    a->DBGridEh1DblClick(); // the total row: no document
    a->close();
    LimitStaffToDept = false;
}

TEST_P(PurchaseMoneyFormsTest, AnalysisListsOnlyOrdinaryMethodsAndEveryKind) {
    TFormJS107 f;
    f.FormCreate();
    // Method 09 is missing from the choices, yet 全部 still counts its payment: S1 shows 80, which
    // is 50 + 30.
    EXPECT_EQ(items(f.DBLookupComboBox_JSFS), (QStringList{"全部", "现金", "刷卡"}));
    EXPECT_EQ(f.ComboBox_DJLX->count(), 13);
    EXPECT_EQ(DatasetFields::of(f.ClientDataSet1).field("RQ")->displayFormat.toLower(),
              "yyyy-mm-dd");
    EXPECT_EQ(f.ComboBox_DJLX->currentText(), "全部");
    march(f);
    click(&f, "tbHZ");
    // The total row carries SORT 99, which places it after the document rows.
    EXPECT_EQ(text(f.ClientDataSet1, {"SORT", "LX", "ID", "ZJ", "JS"}),
              (QStringList{"1|销售出库单|S1|80|", "99|合 计||80|"}));
}

TEST_P(PurchaseMoneyFormsTest, PriceAnalysisProductListAndSearch) {
    // Codes are padded to two digits, Q00 to Q59. Together with P1 there are more than 50
    // products, enough to show that the first list stops at 50 rows.
    for (int i = 0; i < 60; ++i)
        product(QStringLiteral("Q%1").arg(i, 2, 10, QLatin1Char('0')), "镜片", 10);
    TFormCG103 f;
    f.FormCreate();
    // Before the first price list print and export do nothing.
    f.tbPrintClick();
    f.tbDCClick();
    EXPECT_FALSE(f.SQL_ZB.isOpen());
    EXPECT_EQ(f.SQL_BM_SP.recordCount(), 50);
    EXPECT_EQ(f.SQL_BM_SP.asString("BM"), "P1");
    // Q59 is the highest code and lies beyond the first 50 rows, so finding it shows that the
    // search covers more than the rows already loaded.
    QTest::keyClicks(f.Edit_FilterContent, "Q59");
    EXPECT_EQ(f.SQL_BM_SP.recordCount(), 1);
    // A quote or "%" is searched as typed.
    f.Edit_FilterContent->setText("%'");
    EXPECT_EQ(f.SQL_BM_SP.recordCount(), 0);
    f.tbHZClick();
    EXPECT_TRUE(f.SQL_ZB.isOpen());
    EXPECT_EQ(f.SQL_ZB.recordCount(), 0);
    // With paging forced typing waits for Enter.
    ForcePage = true;
    f.Edit_FilterContent->clear();
    QTest::keyClicks(f.Edit_FilterContent, "P2");
    // The list is still the empty result of the earlier search, which shows that neither clearing
    // nor typing ran a new one.
    EXPECT_EQ(f.SQL_BM_SP.recordCount(), 0);
    QTest::keyClick(f.Edit_FilterContent, Qt::Key_Return);
    EXPECT_EQ(f.SQL_BM_SP.recordCount(), 1);
    ForcePage = false;
}

TEST_P(PurchaseMoneyFormsTest, RegisteredUnderTheirMenuItems) {
    RegisterReportForms();
    for (const char* item : {"CG_DD_HZB", "CG_DD_MXB", "CG_KD_HZB", "CG_KD_MXB", "CG_JJFX",
                             "JS_SFKHZB", "JS_SFKMXB", "JS_SFKFXB"}) {
        MdiChildForm* a = FormRegistry::instance().openChild(QLatin1String(item), nullptr);
        ASSERT_TRUE(a) << item;
        // Opening an item again while its window is alive must return that same window and not a
        // second one.
        EXPECT_EQ(FormRegistry::instance().openChild(QLatin1String(item), nullptr), a);
        a->close();
    }
}

// The shipped condition items run in their report's statement; the shipped layouts resolve.
TEST_P(PurchaseMoneyFormsTest, ShippedConditionItemsAndLayouts) {
    using Item = QueryCondition::Item;
    for (const char* key : {"CG_001", "CG_002", "CG_101", "CG_102"}) {
        const QList<Item> items = QueryCondition::loadItems(db(), QLatin1String(key));
        ASSERT_EQ(items.size(), 8) << key;
        for (const Item& item : items) {
            SCOPED_TRACE((QLatin1String(key) + item.XM).toStdString());
            QueryCondition::Condition c;
            // Lookup4 has to be tested before the general Lookup prefix, which it also matches. It
            // receives a category name, while the other lookups receive a staff member.
            if (item.LX == "Lookup4")
                c = QueryCondition::lookupCondition(item, "0", "镜片");
            else if (item.LX.startsWith("Lookup"))
                c = QueryCondition::lookupCondition(item, "E1", "经办E1");
            else if (item.LX.startsWith("choice"))
                c = QueryCondition::codeCondition(item, item.ZD == "M.SPBM" ? "P1" : "G1", "");
            else
                c = QueryCondition::textCondition(item, "S");
            ReportSummary::Filter f = period();
            // The generated condition text goes into the statement through the filter. The result
            // is not compared, as the point is that each item's condition runs in its own report.
            f.condition = c.Z2;
            const QString k = QLatin1String(key);
            if (k == "CG_001")
                PurchaseReports::OrderSummary(db(), f, grouping("部门"));
            else if (k == "CG_002")
                PurchaseReports::OrderDetail(db(), f);
            else if (k == "CG_101")
                PurchaseReports::ReceiptSummary(db(), f, grouping("类别"));
            else
                PurchaseReports::ReceiptDetail(db(), f);
        }
    }
    std::vector<std::unique_ptr<ReportForm>> forms;
    forms.emplace_back(new TFormCG001);
    forms.emplace_back(new TFormCG002);
    forms.emplace_back(new TFormCG101);
    forms.emplace_back(new TFormCG102);
    forms.emplace_back(new TFormJS101);
    forms.emplace_back(new TFormJS102);
    for (auto& f : forms) {
        f->FormCreate();
        // A file name alone would not show that the layout was loaded, so the report must also
        // contain bands.
        EXPECT_TRUE(f->reportFile.endsWith(".frf")) << f->spec().reportCode.toStdString();
        EXPECT_FALSE(f->report.bands.isEmpty()) << f->spec().reportCode.toStdString();
    }
}

TRADE_ENGINES(PurchaseMoneyFormsTest);

} // namespace
