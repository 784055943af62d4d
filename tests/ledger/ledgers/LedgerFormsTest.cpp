/*
 * Drives the four ledger windows through their own handlers: FormCreate, a node in the account
 * tree, two dates, tbHZClick, and then a look at the rows in ClientDataSet1 and at the prompts.
 * The item chooser and the windows opened from a ledger line are replaced by recorders in shared
 * registries, which TearDown empties again. The expected amounts come from the booked year that
 * the base fixture sets up, and prompts are counted cumulatively within a test.
 */
#include "ledger/ui/LedgerForms.h"
#include "ledger/ui/AccountTree.h"
#include "ledger/ui/ZW_KMSSPHBForm.h"
#include "ledger/ui/ZW_KMYEBForm.h"
#include "ledger/ui/ZW_MXZForm.h"
#include "ledger/ui/ZW_ZZForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/FormRegistry.h"
#include "tests/ledger/ledgers/LedgersFixture.h"
#include "tests/ledger/ledgers/RecordingForm.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/support/PrintPreview.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QPageLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Zero amounts are empty cells in the results, so a null reads as 0.0 and can be compared as a
// number.
double n(const QVariant& v) {
    return v.isNull() ? 0.0 : v.toDouble();
}

class LedgerFormsTest : public BookedYearTest {
protected:
    void SetUp() override {
        BookedYearTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that function, so it has to
        // be checked here before going on. TearDown runs in either case.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Answers in place of the chooser window: it notes which kind was asked for and always
        // picks K001. The lambda holds this, so it must not outlive the fixture.
        ChooserWindows::Register("TFormChoiceFzhs", [this](ChooserCall& call) {
            auxKinds << call.kind;
            call.code = "K001";
            call.name = "张三";
            return true;
        });
    }
    void TearDown() override {
        // An empty handler replaces the lambda that points at this fixture.
        ChooserWindows::Register("TFormChoiceFzhs", {});
        FormRegistry::instance().clear();
        BookedYearTest::TearDown();
    }
    // Clicks through the tree down to the account, as the clerk opens the nodes.
    static void pick(AccountTree* tree, const QStringList& path) {
        for (const QString& code : path) {
            QTreeWidgetItem* node = tree->findCode(code);
            // A failed ASSERT leaves only this helper; the calling test goes on with whatever node
            // was current before.
            ASSERT_TRUE(node) << code.toStdString();
            tree->setCurrentItem(node);
            // Children are loaded before the next code is looked up, so a path has to name each
            // parent that has not been opened yet.
            tree->loadChildren(node);
        }
    }
    static void period(ReportForm& f, const QDate& from, const QDate& to) {
        f.DateTimePicker1->setDate(from);
        f.DateTimePicker2->setDate(to);
    }
    // The result rows' values of one field.
    static QList<QVariant> column(Dataset& ds, const char* field) {
        QList<QVariant> values;
        for (int r = 0; r < ds.recordCount(); ++r)
            values << ds.valueAt(r, QLatin1String(field));
        return values;
    }
    // The kinds asked for, in order. Its size also tells whether the chooser was opened at all.
    QStringList auxKinds;
};

TEST_P(LedgerFormsTest, GeneralLedgerRefusesClassNodesAndTwoYearsAndClearsTheItemOnAnotherNode) {
    TFormZW_ZZ f;
    f.FormCreate();
    EXPECT_EQ(f.DateTimePicker1->date(), QDate(2026, 3, 1));
    EXPECT_EQ(f.DateTimePicker2->date(), QDate(2026, 3, 14));
    EXPECT_FALSE(f.findChild<QPushButton*>("tbTJ"));
    ASSERT_TRUE(f.findChild<QPushButton*>("tbFzhs"));
    // No node: nothing at all.
    f.tbHZClick();
    EXPECT_EQ(prompt.count(), 0);
    // A class node.
    pick(f.tv_km, {"1"});
    EXPECT_EQ(f.tv_km->topLevelItem(0)->text(0), QStringLiteral("1.资产类科目"));
    f.tbHZClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("请选择科目！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // The receivable's partner item, then dates in two years.
    pick(f.tv_km, {"1131"});
    f.tbFzhsClick();
    EXPECT_EQ(auxKinds, QStringList{"DW"});
    period(f, QDate(2025, 12, 1), QDate(2026, 1, 31));
    f.tbHZClick();
    ASSERT_EQ(prompt.count(), 2);
    EXPECT_EQ(prompt.last().text, QStringLiteral("日期范围不能跨年度！"));
    // The label names the account and the chosen item even though the run was refused, and the
    // refusal leaves no rows.
    EXPECT_EQ(f.lbKMMC->text(), QStringLiteral("会计科目：应收账款 - 张三"));
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 0);

    period(f, QDate(2026, 1, 1), QDate(2026, 12, 31));
    f.tbHZClick();
    EXPECT_EQ(prompt.count(), 2);
    EXPECT_EQ(f.printTitle(), QStringLiteral("【应收账款 - 张三】总账"));
    EXPECT_EQ(f.reportValue("会计科目").value_or(""), QStringLiteral("应收账款 - 张三"));
    EXPECT_EQ(f.reportValue("起始日期").value_or(""), QStringLiteral("2026-01-01"));
    // One summary line for each day with vouchers, here the January sale and the March receipt,
    // between the opening line and the two closing lines.
    EXPECT_EQ(column(f.ClientDataSet1, "ZY"),
              (QList<QVariant>{"期初余额", "汇总", "汇总", "本期发生额及本期余额",
                               "累计发生额及期未余额"}));
    // The item's opening 300 plus the sale of 800 less the receipt of 500.
    EXPECT_DOUBLE_EQ(n(column(f.ClientDataSet1, "YE").last()), 600);
    EXPECT_EQ(DatasetFields::of(f.ClientDataSet1).caption("JFJE"), QStringLiteral("借方金额"));

    // Another node and back: the item is gone, the ledger covers the account; the warehouse
    // account has no item to choose.
    pick(f.tv_km, {"1243"});
    f.tbFzhsClick();
    EXPECT_EQ(auxKinds.size(), 1);
    EXPECT_TRUE(f.itemCode().isEmpty());
    pick(f.tv_km, {"1131"});
    EXPECT_TRUE(f.itemCode().isEmpty());
    f.tbHZClick();
    EXPECT_EQ(f.accountCaption(), QStringLiteral("应收账款"));
    // All movements of 1131 belong to K001, so the amount is 600 with or without the item; the
    // caption is what shows that the item was dropped.
    EXPECT_DOUBLE_EQ(n(column(f.ClientDataSet1, "YE").last()), 600);
    f.FormClose();
}

TEST_P(LedgerFormsTest, DetailLedgerOpensTheSourceDocumentAndTheVoucherOfAManualLine) {
    QList<RecordingForm*> opened;
    // Both window names share this recorder, so the tests tell the windows apart by the numbers
    // they were asked to load.
    auto recorder = [&opened](QWidget* owner) {
        auto* form = new RecordingForm(owner);
        opened << form;
        return form;
    };
    FormRegistry::instance().registerChild("ZW_JZPZ", recorder);
    FormRegistry::instance().registerChild("JS_SKD", recorder);
    {
        TFormZW_MXZ f;
        f.FormCreate();
        pick(f.tv_km, {"1", "1002", "100201"});
        period(f, QDate(2026, 1, 1), QDate(2026, 12, 31));
        f.tbHZClick();
        Dataset& ds = f.ClientDataSet1;
        // Opening, receipt of 5 March, payment of 2 April, period line and closing line.
        ASSERT_EQ(ds.recordCount(), 5);
        // Column lists count from 0 and setRecNo from 1, so index 1 here and record 2 below are
        // the same line.
        EXPECT_EQ(column(ds, "PZH")[1], QVariant("2603050001"));
        EXPECT_EQ(column(ds, "DJMC")[1], QVariant("收款单"));
        EXPECT_EQ(column(ds, "FX").last(), QVariant("借"));
        // Opening 500 plus the receipt's 500 less the payment of 1500. The direction stays on the
        // debit side and the balance turns negative.
        EXPECT_DOUBLE_EQ(n(column(ds, "YE").last()), -500);
        EXPECT_EQ(DatasetFields::of(ds).caption("DJMC"), QStringLiteral("原始单据|类型"));
        // The receipt's line opens the receipt.
        ds.setRecNo(2);
        f.DBGridEh1DblClick();
        ASSERT_EQ(opened.size(), 1);
        EXPECT_EQ(opened.last()->loaded, QStringList{"SKD0001"});
        // The manual payment of April: no source document, its voucher from the button.
        ds.setRecNo(3);
        f.DBGridEh1DblClick();
        EXPECT_EQ(opened.size(), 1);
        f.OpenJZPZ();
        ASSERT_EQ(opened.size(), 2);
        EXPECT_EQ(opened.last()->loaded, QStringList{"2604020001"});
        // The opening line opens nothing.
        ds.setRecNo(1);
        f.DBGridEh1DblClick();
        f.OpenJZPZ();
        EXPECT_EQ(opened.size(), 2);
        EXPECT_EQ(prompt.count(), 0);
        // The button at the right edge of a voucher number cell opens that line's voucher.
        f.resize(1200, 600);
        // The grid needs a shown window and processed events before its cells have a place on
        // screen to click.
        f.show();
        QApplication::processEvents();
        const QModelIndex cell =
            f.DBGridEh1->model()->index(1, f.DBGridEh1->indexOfField(QStringLiteral("PZH")));
        const QRect rect = f.DBGridEh1->visualRect(cell);
        // visualRect is in viewport coordinates, so the click goes to the viewport; four pixels in
        // from the right edge lands on the button.
        QTest::mouseClick(f.DBGridEh1->viewport(), Qt::LeftButton, {},
                          QPoint(rect.right() - 4, rect.center().y()));
        // No third window: the voucher window that is already open loads the second number as
        // well.
        EXPECT_EQ(opened.size(), 2);
        EXPECT_EQ(opened.last()->loaded, (QStringList{"2604020001", "2603050001"}));
        f.FormClose();
    }
    qDeleteAll(opened);
}

TEST_P(LedgerFormsTest, BalanceTableFiltersByLevelAndNodeWithoutSummarisingAgain) {
    TFormZW_KMYEB f;
    f.FormCreate();
    EXPECT_EQ(f.selectedCode(), QStringLiteral("%"));
    EXPECT_EQ(f.tv_km->topLevelItem(0)->text(0), QStringLiteral("全部"));
    EXPECT_EQ(f.ComboBox1->currentText(), QStringLiteral("3"));
    ASSERT_TRUE(f.findChild<QPushButton*>("ToolButton1"));
    period(f, QDate(2026, 1, 1), QDate(2026, 12, 31));
    f.tbHZClick();
    Dataset& ds = f.ClientDataSet1;
    EXPECT_EQ(ds.recordCount(), 12); // every enabled account
    // The combo box index is the level less one. Changing it narrows the rows already read, with
    // no new tbHZClick.
    f.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(column(ds, "KMBM"),
              (QList<QVariant>{"1001", "1002", "1131", "1243", "2121", "3101", "5101", "5502"}));
    // A level-1 row holds its children's lines; zero cells are empty.
    ASSERT_TRUE(ds.locate("KMBM", "5502"));
    EXPECT_DOUBLE_EQ(ds.asFloat("BQFS_JF"), 120.5);
    EXPECT_TRUE(ds.value("NCYE_JF").isNull());
    ASSERT_TRUE(ds.locate("KMBM", "2121"));
    // A credit account with more debits than credits keeps its balance on the credit side as a
    // negative amount.
    EXPECT_DOUBLE_EQ(ds.asFloat("QMYE_DF"), -900);
    EXPECT_TRUE(ds.value("QMYE_JF").isNull());
    // An account node with level 3: the account and its subtree.
    f.ComboBox1->setCurrentIndex(2);
    // Picking a node narrows the rows in the same way as the level does.
    pick(f.tv_km, {"5", "5502"});
    EXPECT_EQ(column(ds, "KMBM"), (QList<QVariant>{"5502", "550201", "55020101"}));
    f.ComboBox1->setCurrentIndex(0);
    EXPECT_EQ(column(ds, "KMBM"), (QList<QVariant>{"5502"}));
    EXPECT_EQ(prompt.count(), 0);
    period(f, QDate(2026, 12, 1), QDate(2027, 1, 1));
    f.tbHZClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("日期范围不能跨年度！"));
    f.FormClose();
}

TEST_P(LedgerFormsTest, TrialBalanceKeepsItsTotalRowLastWhateverTheCodes) {
    // An account code that sorts after "99999".
    exec("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG) values('A1','A1','外币','外币',0,'1',"
         "'借','T')");
    // The trial balance lists only accounts with an opening or a voucher, so A1 needs this booking
    // to appear. The total row carries the code 99999, and sorting by code alone would put A1
    // below it.
    voucher("2605050001", QDate(2026, 5, 5), {{"A1", 10, 0}, {"1001", 0, 10}});
    TFormZW_KMSSPHB f;
    f.FormCreate();
    period(f, QDate(2026, 1, 1), QDate(2026, 12, 31));
    f.tbHZClick();
    Dataset& ds = f.ClientDataSet1;
    ds.last();
    EXPECT_EQ(ds.asString("KMMC"), QStringLiteral("合 计"));
    EXPECT_DOUBLE_EQ(ds.asFloat("BQJFJE"), ds.asFloat("BQDFJE"));
    EXPECT_DOUBLE_EQ(ds.asFloat("QCJFYE"), ds.asFloat("QCDFYE"));
    EXPECT_DOUBLE_EQ(ds.asFloat("QMJFYE"), ds.asFloat("QMDFYE"));
    ds.setRecNo(ds.recordCount() - 1);
    EXPECT_EQ(ds.asString("KMBM"), QStringLiteral("A1"));
    f.FormClose();
}

// The default layout of the general ledger names the account; the trial balance's plain table
// is landscape under its caption; the export carries the ledger title.
TEST_P(LedgerFormsTest, PrintThroughTheDefaultLayoutOrAsThePlainTableAndExport) {
    QTemporaryDir dir;
    TFormZW_ZZ f;
    f.FormCreate();
    ASSERT_FALSE(f.reportFile.isEmpty());
    pick(f.tv_km, {"1", "1131"});
    period(f, QDate(2026, 1, 1), QDate(2026, 12, 31));
    f.tbHZClick();
    QString text;
    // The answer is set before the click, because the preview is modal and tbPrintClick does not
    // return until it closes. The page text is copied out while the dialog still exists.
    prompt.answerModal([&text](QDialog* dialog) {
        if (auto* preview = qobject_cast<ReportPreview*>(dialog))
            text = preview->document().pageTexts(0).join(QLatin1Char(' ')).simplified();
        return 0;
    });
    f.tbPrintClick();
    for (const char* s : {"【应收账款】总账", "日期：2026-01-01 至 2026-12-31", "期初余额", "汇总",
                          "累计发生额及期未余额", "600.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();

    OpenedFiles desktop;
    const QString xlsx = dir.filePath("zz.xlsx");
    prompt.answerFile(xlsx);
    f.tbDCClick();
    ASSERT_TRUE(QFile::exists(xlsx));
    // An xlsx file is a zip archive, and its cell texts are usually kept in this entry.
    EXPECT_TRUE(
        zipEntry(xlsx, "xl/sharedStrings.xml").contains(QStringLiteral("【应收账款】总账")));
    f.FormClose();

    TFormZW_KMSSPHB t;
    t.FormCreate();
    // With no layout file, printing falls back to the plain table. FormCreate sets the default
    // layout, so the name is cleared after it.
    t.reportFile.clear();
    period(t, QDate(2026, 1, 1), QDate(2026, 12, 31));
    t.tbHZClick();
    const QString plain = dir.filePath("ph.pdf");
    QPageLayout layout;
    answerPreviewToPdf(prompt, plain, &layout);
    t.tbPrintClick();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    text = pdfText(plain).simplified();
    // The PDF's text drops the blank inside "合 计".
    for (const char* s : {"科目试算平衡表", "日期范围:2026-01-01至2026-12-31", "99999 合", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // The plain table prints no line with the date of preparation.
    EXPECT_FALSE(text.contains(QStringLiteral("制表日期")));
    t.FormClose();
}

} // namespace

BOOKS_ENGINES(LedgerFormsTest);
