#include "inventory/ui/CX_TZForm.h"
#include "inventory/ui/InventoryForms.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/InputQueryForm.h"
#include "tests/inventory/StockLedgerFixture.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/support/PrintPreview.h"
#include "trade/ui/BillForm.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPageLayout>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class StockLedgerFormTest : public StockLedgerTest {
protected:
    void SetUp() override {
        StockLedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        ServerDate = QDate(2026, 3, 14);
        stock("01", "P1", 8, 80, 10);
        const Fields dept = {{"BMBM", "01"}, {"BMMC", "门店01"}};
        Fields receipt = dept;
        receipt.insert("DWMC", "明光镜片厂");
        bill("RKD", "R1", "2026-03-02 10:00:00", receipt, {{{"SL", 10}, {"DJ", 10}, {"JE", 100}}});
        bill("XSD", "S1", "2026-03-05 10:00:00",
             {{"BMBM", "01"}, {"DWMC", "顾客甲"}, {"ZCB", 20}, {"ZML", 10}},
             {{{"SL", 2}, {"CBJJ", 10}, {"XSCB", 20}, {"XSML", 10}}});
        f = std::make_unique<TFormCX_TZ>();
        f->FormCreate();
    }
    void TearDown() override {
        f.reset();
        FormRegistry::instance().clear();
        StockLedgerTest::TearDown();
    }

    // The product found by its code, as a clerk types it, and the summary for the department.
    void summarise(const QString& dept, const QString& product = "P1") {
        f->ComboBox_FilterItems->setCurrentText("编码");
        f->Edit_FilterContent->clear();
        QTest::keyClicks(f->Edit_FilterContent, product);
        f->setDepartmentKey(dept);
        f->tbHZClick();
    }
    QStringList column(const char* field) {
        QStringList out;
        for (int r = 0; r < f->ClientDataSet1.recordCount(); ++r)
            out << cell(f->ClientDataSet1.valueAt(r, QLatin1String(field)));
        return out;
    }
    // Answers the next input window with text, remembering what it proposed.
    void answerInput(const QString& text) {
        prompt.answerModal([this, text](QDialog* d) {
            auto* q = qobject_cast<TFormInputQuery*>(d);
            if (!q)
                return 0;
            proposed = q->Edit1->text();
            asked = d->windowTitle() + "|" + q->Label1->text();
            q->Edit1->setText(text);
            return int(QDialog::Accepted);
        });
    }
    void selectRow(const QString& id) { ASSERT_TRUE(f->ClientDataSet1.locate("ID", id)); }

    std::unique_ptr<TFormCX_TZ> f;
    QString proposed, asked;
};

// What the clerk sees: caption, buttons, hints, filter kinds, department list, dates, the
// ledger's two-level titles; a product typed in the filter and "汇总" give the rows.
TEST_P(StockLedgerFormTest, ControlsAndASummary) {
    EXPECT_EQ(f->windowTitle(), "商品进销存台帐");
    QStringList buttons;
    for (const char* name : {"tbHZ", "tbPrint", "tbDC", "tbUpdateKC", "tbUpdateCB", "tbExit"})
        buttons << f->findChild<QPushButton*>(QLatin1String(name))->text();
    EXPECT_EQ(buttons, (QStringList{"汇总[&H]", "打印[&P]", "导出[&O]", "更新库存[&U]",
                                    "重摊成本[&C]", "退出[&E]"}));
    EXPECT_EQ(f->DBGridEh1->toolTip(), "双击查询");
    EXPECT_EQ(f->DBGridEh2->toolTip(), "双击 － 打开单据");
    EXPECT_EQ(f->ComboBox_FilterItems->itemText(0), "全部");
    EXPECT_GE(f->ComboBox_FilterItems->findText("编码"), 0);
    EXPECT_GE(f->ComboBox_FilterItems->findText("货位编号"), 0);
    EXPECT_EQ(f->departmentKey(), "%");
    EXPECT_EQ(f->DBLookupComboboxEh_BM->currentText(), "全部");
    EXPECT_EQ(f->DBLookupComboboxEh_BM->findData("0101"), -1); // no sections
    EXPECT_EQ(f->dtFrom->date(), QDate(2026, 3, 1));
    EXPECT_EQ(f->dtTo->date(), QDate(2026, 3, 14));
    QStringList titles;
    for (int c = 0; c < f->DBGridEh2->columnCount(); ++c)
        titles << f->DBGridEh2->column(c).title;
    EXPECT_EQ(titles, (QStringList{"单据日期", "单据类型", "单据编号", "摘要", "增加|数量",
                                   "增加|单价", "增加|金额", "减少|数量", "减少|单价", "减少|金额",
                                   "结存|数量", "结存|均价", "结存|金额", "经办人"}));
    EXPECT_EQ(f->ClientDataSet1.recordCount(), 0); // nothing before the first summary

    summarise("01");
    EXPECT_EQ(f->SQL_BM_SP.recordCount(), 1);
    EXPECT_EQ(f->ClientDataSet1.recordCount(), 3);
    EXPECT_EQ(column("JCSL"), (QStringList{"10", "8", "8"}));
    EXPECT_EQ(column("CBJJ"), (QStringList{"10", "10", "10"}));
    EXPECT_EQ(f->ClientDataSet1.valueAt(2, "LX").toString(), "合  计");
    EXPECT_EQ(f->ClientDataSet1.valueAt(1, "ZY").toString(), "-顾客甲");
    EXPECT_TRUE(f->ClientDataSet1.valueAt(2, "ID").toString().isEmpty());
    EXPECT_EQ(f->ProgressBar1->value(), 16);
    EXPECT_EQ(prompt.count(), 0);

    // Changing the kind empties the text; the list then shows every product.
    f->ComboBox_FilterItems->setCurrentText("名称");
    EXPECT_TRUE(f->Edit_FilterContent->text().isEmpty());
    EXPECT_EQ(f->SQL_BM_SP.recordCount(), 2);

    // Without the cost right the cost columns are hidden.
    HideCost = true;
    TFormCX_TZ hidden;
    hidden.FormCreate();
    QStringList shownTitles;
    for (int c = 0; c < hidden.DBGridEh2->columnCount(); ++c)
        shownTitles << hidden.DBGridEh2->column(c).title;
    HideCost = false;
    EXPECT_EQ(shownTitles, (QStringList{"单据日期", "单据类型", "单据编号", "摘要", "增加|数量",
                                        "减少|数量", "结存|数量", "经办人"}));
}

// The year rule's refusal leaves the ledger empty and the window usable.
TEST_P(StockLedgerFormTest, RangeAcrossYearsIsRefused) {
    bill("QCKCD", "O1", "2026-01-01 00:00:00", {{"BMBM", "01"}}, {{{"SL", 1}, {"JE", 10}}});
    f->dtFrom->setDate(QDate(2025, 12, 1));
    summarise("01");
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "日期范围不能跨年度！");
    EXPECT_EQ(prompt.last().caption, "提示：");
    EXPECT_EQ(f->ClientDataSet1.recordCount(), 0);
    f->dtFrom->setDate(QDate(2026, 1, 1));
    f->tbHZClick();
    EXPECT_EQ(f->ClientDataSet1.recordCount(), 4);
}

// "更新库存": all departments refused, the question with No as default, Yes writes the balance
// and says nothing; "重摊成本": the kinds it refuses, a text that is no number, the proposal of
// the previous row's average, success and the row selected again.
TEST_P(StockLedgerFormTest, BothRepairsAsTheClerkMeetsThem) {
    summarise("%");
    f->tbUpdateKCClick();
    EXPECT_EQ(prompt.last().text, "请先选择具体的[部门]作为汇总条件！");
    EXPECT_EQ(prompt.last().caption, "提示：");

    summarise("01");
    prompt.clear();
    prompt.answer(ID::NO);
    f->tbUpdateKCClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "您确信要以台帐中的结存数量.均价.金额更新库存明细(动态)表吗?");
    EXPECT_TRUE(prompt.last().flags & MB::DEFBUTTON2);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 8);
    exec("update KC_KCDTB set KCSL=3, KCJE=7, CBJJ=1");
    prompt.answer(ID::YES);
    f->tbUpdateKCClick();
    EXPECT_EQ(prompt.count(), 2);
    StockRow r = stockRow("01", "P1");
    EXPECT_DOUBLE_EQ(r.KCSL, 8);
    EXPECT_DOUBLE_EQ(r.KCJE, 80);
    EXPECT_DOUBLE_EQ(r.CBJJ, 10);

    // The receipt and the totals row take no new cost.
    prompt.clear();
    for (const char* id : {"R1", ""}) {
        if (*id)
            selectRow(id);
        else
            f->ClientDataSet1.last();
        f->tbUpdateCBClick();
        EXPECT_EQ(
            prompt.last().text,
            "[重摊成本]仅适用于销售出库单.销售退货单.调拨单.报损单.报溢单.盘点单及期初库存单！");
    }
    selectRow("S1");
    answerInput("abc");
    f->tbUpdateCBClick();
    EXPECT_EQ(prompt.last().text, "[成本均价]不是合法的小数！");
    EXPECT_EQ(asked, "重新分摊成本|请输入新分摊的成本均价：");
    EXPECT_EQ(proposed, "10"); // the average before the sale
    EXPECT_EQ(number("select XSCB from XSD_MX"), 20);

    selectRow("S1");
    answerInput("9");
    f->tbUpdateCBClick();
    EXPECT_EQ(prompt.last().text, "重新分摊成本成功！");
    EXPECT_EQ(prompt.last().caption, "提示：");
    EXPECT_EQ(number("select XSCB from XSD_MX"), 18);
    EXPECT_EQ(number("select XSML from XSD_MX"), 12);
    EXPECT_EQ(number("select ZCB from XSD_ZB"), 18);
    EXPECT_EQ(number("select ZML from XSD_ZB"), 12);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCJE, 82);
    EXPECT_EQ(f->ClientDataSet1.asString("ID"), "S1");
    EXPECT_EQ(cell(f->ClientDataSet1.value("CKJE")), "18");

    // A booked bill.
    exec("update XSD_ZB set PZH='记-3'");
    f->tbUpdateCBClick();
    EXPECT_EQ(prompt.last().text, "该单据已记帐,不能再重新分摊成本！");
}

// Without the other-right KCTZ both repairs are refused with the right's message.
TEST_P(StockLedgerFormTest, RepairsNeedTheRight) {
    summarise("01");
    LoginName = "li";
    RightsOther = "'SEE_CB'";
    const QStringList before = stockTables("XSD");
    selectRow("S1");
    for (auto handler : {&TFormCX_TZ::tbUpdateKCClick, &TFormCX_TZ::tbUpdateCBClick}) {
        prompt.clear();
        (f.get()->*handler)();
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text,
                  "对不起，您没有[调整库存及成本权]！\r\r请在[系统维护->权限设置->其它]中设置！");
    }
    EXPECT_EQ(stockTables("XSD"), before);
    RightsOther = "'KCTZ'";
    answerInput("9");
    f->tbUpdateCBClick();
    EXPECT_EQ(prompt.last().text, "重新分摊成本成功！");
}

// A failure at any statement of either repair, run from the window, is shown, and leaves the
// bill and the stock rows as they were, until the repair runs through.
TEST_P(StockLedgerFormTest, EveryFailureIsShownAndChangesNothing) {
    summarise("01");
    const QStringList before = stockTables("XSD");
    int failures = 0;
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 200);
        selectRow("S1");
        prompt.clear();
        prompt.answerEveryModal([](QDialog* d) {
            if (auto* q = qobject_cast<TFormInputQuery*>(d))
                q->Edit1->setText("9");
            return int(QDialog::Accepted);
        });
        db().failAtStatement(k);
        f->tbUpdateCBClick();
        db().failAtStatement(0);
        if (prompt.texts().contains("重新分摊成本成功！"))
            break;
        ++failures;
        ASSERT_EQ(stockTables("XSD"), before) << k;
        ASSERT_FALSE(prompt.texts().isEmpty()) << k;
        const QString shown = prompt.last().text;
        EXPECT_TRUE(shown.startsWith("重新分摊成本失败！原因：") || !shown.contains("成功"))
            << k << shown.toStdString();
        EXPECT_FALSE(shown.endsWith("原因：")) << k;
    }
    EXPECT_GT(failures, 5);
    EXPECT_EQ(number("select XSCB from XSD_MX"), 18);

    exec("update KC_KCDTB set KCSL=3, KCJE=7, CBJJ=1");
    summarise("01");
    const QStringList stock = stockTables("XSD");
    failures = 0;
    for (int k = 1;; ++k) {
        ASSERT_LT(k, 200);
        prompt.clear();
        prompt.answer(ID::YES);
        db().failAtStatement(k);
        f->tbUpdateKCClick();
        db().failAtStatement(0);
        if (prompt.count() == 1 && prompt.last().text.startsWith("您确信"))
            break; // only the question: written
        ++failures;
        ASSERT_EQ(stockTables("XSD"), stock) << k;
        EXPECT_FALSE(prompt.last().text.isEmpty());
    }
    EXPECT_GT(failures, 15);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 8);
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCJE, 82);
}

// The stock list and the in/out summary open the ledger on a product through its published
// opening, which needs the ledger's menu right.
TEST_P(StockLedgerFormTest, OpenedOnAProduct) {
    RegisterInventoryForms();
    TFormCX_TZ* opened =
        TFormCX_TZ::OpenOnProduct(nullptr, "01", "P1", QDate(2026, 3, 3), QDate(2026, 3, 14));
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->ComboBox_FilterItems->currentText(), "编码");
    EXPECT_EQ(opened->Edit_FilterContent->text(), "P1");
    EXPECT_EQ(opened->departmentKey(), "01");
    EXPECT_EQ(opened->ledger().department, "01");
    EXPECT_EQ(opened->ClientDataSet1.recordCount(), 2); // the receipt is before the 3rd
    EXPECT_EQ(cell(opened->ClientDataSet1.valueAt(0, "JCSL")), "8");

    opened->close();

    LoginName = "li";
    RightsMenu = "'KC_KCMX'";
    EXPECT_EQ(TFormCX_TZ::OpenOnProduct(nullptr, "01", "P1"), nullptr);
    RightsMenu = "'KC_KCMX','KC_TZ'";
    EXPECT_TRUE(TFormCX_TZ::LedgerAllowed());
    RightsMenu.clear();
    EXPECT_TRUE(TFormCX_TZ::LedgerAllowed());
}

// A double click on a loss row opens the loss bill's window on its number.
TEST_P(StockLedgerFormTest, DoubleClickOpensTheBill) {
    RegisterInventoryForms();
    bill("BSD", "L1", "2026-03-06 10:00:00", {{"BMBM", "01"}}, {{{"SL", 1}, {"JE", 10}}});
    summarise("01");
    selectRow("L1");
    f->DBGridEh2DblClick();
    MdiChildForm* bill = FormRegistry::instance().liveChild("KC_BSD");
    ASSERT_TRUE(bill);
    EXPECT_EQ(bill->findChild<QLineEdit*>("Edit_ID")->text(), "L1");
    bill->close();
    // The totals row opens nothing.
    prompt.clear();
    f->ClientDataSet1.last();
    f->DBGridEh2DblClick();
    EXPECT_EQ(prompt.count(), 0);
}

// Print: the caption as title, the product in the page header, the ledger's range in the footer,
// A3 landscape; export: the rows shown under the caption.
TEST_P(StockLedgerFormTest, PrintAndExportTheRowsShown) {
    summarise("01");
    QTemporaryDir dir;
    const QString pdf = dir.filePath("ledger.pdf");
    QPageLayout layout;
    answerPreviewToPdf(prompt, pdf, &layout);
    f->tbPrintClick();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A3);
    // The PDF's text collapses runs of blanks.
    const QString text = pdfText(pdf).simplified();
    for (const char* s :
         {"商品进销存台帐", "商品编码：P1 商品名称：树脂镜片",
          "日期:1899-01-01 00:00:00至2026-03-14 23:59:59", "销售出库单", "合 计", "结存"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    OpenedFiles desktop;
    const QString xlsx = dir.filePath("ledger.xlsx");
    prompt.answerFile(xlsx);
    f->tbDCClick();
    ASSERT_TRUE(QFile::exists(xlsx));
    const QString strings = zipEntry(xlsx, "xl/sharedStrings.xml");
    for (const char* s : {"商品进销存台帐", "采购入库单", "-顾客甲", "合  计"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    EXPECT_FALSE(strings.contains("SORT"));
}

INVENTORY_ENGINES(StockLedgerFormTest);

} // namespace
