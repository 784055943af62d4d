/*
 * Drives the statement windows and their definition editors as an operator would: set the dates,
 * summarise, edit rows, save, close and print. The fixture books one sale on credit and answers
 * the account chooser with a fixed sub-account, so the expected figures follow from 1000 unless a
 * case books more. Edits live in an editor's query until its save writes them to the tables, and a
 * summary shows what is stored. Messages are read from the scripted prompt, whose answers must be
 * set before the action that asks.
 */
#include "ledger/ui/LedgerForms.h"
#include "ledger/ui/ZW_LRBForm.h"
#include "ledger/ui/ZW_LRB_DYForm.h"
#include "ledger/ui/ZW_ZCFZBForm.h"
#include "ledger/ui/ZW_ZCFZB_DYForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/ui/FormRegistry.h"
#include "tests/ledger/statements/StatementsFixture.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/PrintPreview.h"

#include <QDateEdit>
#include <QLabel>
#include <QPageLayout>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class StatementFormsTest : public StatementsTest {
protected:
    // Returning from the base SetUp does not stop this one, so a skipped or failed start has to be
    // tested before anything is booked.
    void SetUp() override {
        StatementsTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Stands in for the account chooser: records the kind asked for and returns the full path
        // of a sub-account. It captures this fixture, so TearDown must replace it before the
        // fixture is destroyed.
        ChooserWindows::Register("TFormChoiceKM", [this](ChooserCall& call) {
            tabs << call.kind;
            call.code = QStringLiteral("5101,510101");
            call.name = QStringLiteral("主营业务收入 - 商品销售收入");
            return true;
        });
        // Debits the receivable and credits revenue, so the same 1000 appears on both statements.
        voucher("V1", QDate(2024, 5, 10), {{"1131", 1000, 0}, {"5101", 0, 1000}});
    }
    // The chooser table and the form registry outlive a single case, so both are reset here,
    // before the base class takes down its own part.
    void TearDown() override {
        ChooserWindows::Register("TFormChoiceKM", {});
        FormRegistry::instance().clear();
        StatementsTest::TearDown();
    }
    // A null becomes a dash, which keeps an empty cell distinct from a stored zero. Rows count
    // from 0.
    static QString text(Dataset& ds, int row, const char* field) {
        const QVariant v = ds.valueAt(row, QLatin1String(field));
        return v.isNull() ? QStringLiteral("-") : v.toString();
    }
    QStringList tabs;
};

TEST_P(StatementFormsTest, IncomeStatementShowsTheRowsAndRefusesTwoYears) {
    // Fills the registry that TearDown empties, so a case that looks up forms has to call it
    // itself.
    RegisterLedgerForms();
    ASSERT_TRUE(FormRegistry::instance().contains(QStringLiteral("ZW_LRB")));
    ASSERT_TRUE(FormRegistry::instance().contains(QStringLiteral("ZW_ZCFZB")));
    TFormZW_LRB f;
    f.FormCreate();
    ASSERT_TRUE(f.findChild<QPushButton*>("tbDefine"));
    EXPECT_FALSE(f.findChild<QPushButton*>("tbTJ"));
    // The definition shows before any summary; zero line numbers and amounts empty.
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 16);
    EXPECT_EQ(text(f.ClientDataSet1, 0, "XM"), "一、产品销售收入");
    EXPECT_EQ(text(f.ClientDataSet1, 0, "BQ"), "-");
    // Only visible columns are collected, in grid order.
    QStringList titles;
    for (int c = 0; c < f.DBGridEh1->columnCount(); ++c)
        if (f.DBGridEh1->column(c).visible)
            titles << f.DBGridEh1->column(c).title;
    EXPECT_EQ(titles, QStringList({"项目", "行次", "本期数", "本年累计数"}));

    // December 2023 to May 2024 crosses a year end, which the year-to-date column cannot cover;
    // the summary must refuse it.
    f.DateTimePicker1->setDate(QDate(2023, 12, 1));
    f.DateTimePicker2->setDate(QDate(2024, 5, 31));
    f.tbHZClick();
    EXPECT_EQ(prompt.last().text, "日期范围不能跨年度！");
    f.DateTimePicker1->setDate(QDate(2024, 5, 1));
    // A real click this time, which also proves that the button is connected to the summary.
    QTest::mouseClick(f.tbHZ, Qt::LeftButton);
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 16);
    EXPECT_EQ(f.ClientDataSet1.valueAt(0, QStringLiteral("BQ")).toDouble(), 1000);
    EXPECT_EQ(f.ClientDataSet1.valueAt(15, QStringLiteral("LJ")).toDouble(), 1000);
    EXPECT_EQ(text(f.ClientDataSet1, 1, "BQ"), "-");
    EXPECT_EQ(f.reportValue(QStringLiteral("起始日期")).value_or(QString()), "2024-05-01");
    // The fallback "?" keeps a missing report value from matching an empty company name.
    EXPECT_EQ(f.reportValue(QStringLiteral("编制单位")).value_or(QStringLiteral("?")), CompanyName);
    // Computed values are never written back.
    EXPECT_EQ(db().scalar("select count(*) from GG_LRB where BQ<>0 or LJ<>0").toInt(), 0);
}

TEST_P(StatementFormsTest, IncomeDefinitionEditsSaveInOneTransactionAndShowAtTheNextSummary) {
    TFormZW_LRB_DY editor;
    ASSERT_EQ(editor.query.recordCount(), 16);
    // The rows are fixed.
    editor.navInsert();
    editor.navDelete();
    editor.DBGridEh1->setFocus();
    QTest::keyClick(editor.DBGridEh1, Qt::Key_Insert);
    QTest::keyClick(editor.DBGridEh1, Qt::Key_Delete, Qt::ControlModifier);
    editor.query.append();
    editor.query.setRecNo(1);
    editor.query.remove();
    EXPECT_EQ(editor.query.recordCount(), 16);

    // Row 6 takes the picked account, its text and another operator.
    editor.query.setRecNo(6);
    // The chooser returns the path "5101,510101", of which the row keeps only the last code.
    editor.DBGridEh1Columns0EditButtonClick();
    EXPECT_EQ(tabs, QStringList({"1"}));
    editor.query.setValue(QStringLiteral("XM"), QStringLiteral("    加：商品销售"));
    editor.query.setValue(QStringLiteral("YSF"), QStringLiteral("="));
    // Posting ends the edit of the row in the query; the table is not written until tbSaveClick.
    editor.query.post();

    // A failing save keeps the edits and writes nothing.
    const QStringList before = rowsOf({"select * from GG_LRB order by ID"});
    // The second statement fails, so the save breaks off partway. The failure is switched off
    // again before the table is read.
    db().failAtStatement(2);
    editor.tbSaveClick();
    db().failAtStatement(0);
    EXPECT_TRUE(prompt.last().text.startsWith("保存失败！原因："))
        << prompt.last().text.toStdString();
    EXPECT_EQ(rowsOf({"select * from GG_LRB order by ID"}), before);
    EXPECT_EQ(editor.query.valueAt(5, QStringLiteral("KMBM")).toString(), "510101");

    // Saves the same edits again without re-entering them, which works only because the failed
    // save kept them.
    editor.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(db().scalar("select KMBM from GG_LRB where ID=6").toString(), "510101");
    EXPECT_EQ(db().scalar("select XM from GG_LRB where ID=6").toString(), "    加：商品销售");
    EXPECT_EQ(db().scalar("select YSF from GG_LRB where ID=6").toString(), "=");

    // The new row 6 names the sub-account, and a booking on its parent does not flow down to it.
    const QList<IncomeStatement::Row> rows =
        IncomeStatement::Compute(db(), QDate(2024, 5, 1), QDate(2024, 5, 31));
    EXPECT_TRUE(rows[5].period.isNull()); // 5101 itself was booked, not 510101
    voucher("V2", QDate(2024, 5, 11), {{"1001", 70, 0}, {"5101,510101", 0, 70}});
    TFormZW_LRB f;
    f.FormCreate();
    f.DateTimePicker1->setDate(QDate(2024, 5, 1));
    f.DateTimePicker2->setDate(QDate(2024, 5, 31));
    f.tbHZClick();
    // An account row with "=" is subtracted.
    EXPECT_EQ(f.ClientDataSet1.valueAt(5, QStringLiteral("BQ")).toDouble(), -70);
    EXPECT_EQ(f.ClientDataSet1.valueAt(9, QStringLiteral("BQ")).toDouble(), 1140);
    EXPECT_EQ(f.ClientDataSet1.valueAt(5, QStringLiteral("XM")).toString(), "    加：商品销售");
}

TEST_P(StatementFormsTest, LeavingAnEditorWithUnsavedEditsAsks) {
    TFormZW_LRB_DY editor;
    // Nothing has been edited yet, so closing is allowed without a question.
    EXPECT_TRUE(editor.FormCloseQuery());
    editor.query.setRecNo(2);
    editor.query.setValue(QStringLiteral("XM"), QStringLiteral("改"));
    editor.query.post();
    // Answering no keeps the editor open and the edit unsaved, so the second attempt asks again;
    // yes then lets it close.
    prompt.answer(ID::NO);
    EXPECT_FALSE(editor.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, "数据还没有保存，您确信要退出吗？");
    prompt.answer(ID::YES);
    EXPECT_TRUE(editor.FormCloseQuery());
}

TEST_P(StatementFormsTest, BalanceSheetOneDateHiddenMovementsAndABadFormula) {
    TFormZW_ZCFZB f;
    f.FormCreate();
    // A balance sheet is drawn up for one day, so the second date picker is hidden.
    EXPECT_TRUE(f.DateTimePicker2->isHidden());
    EXPECT_TRUE(f.findChild<QPushButton*>("tbBL"));
    EXPECT_TRUE(f.findChild<QPushButton*>("tbDefine"));
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 36);
    f.DateTimePicker1->setDate(QDate(2024, 5, 31));
    f.tbHZClick();
    ASSERT_EQ(f.ClientDataSet1.recordCount(), 36);
    EXPECT_EQ(f.ClientDataSet1.valueAt(4, QStringLiteral("YE1")).toDouble(), 1000);
    EXPECT_EQ(f.ClientDataSet1.valueAt(4, QStringLiteral("JF1")).toDouble(), 1000);
    EXPECT_EQ(f.ClientDataSet1.valueAt(6, QStringLiteral("YE1")).toDouble(), 1000);
    EXPECT_EQ(f.reportValue(QStringLiteral("截止日期")).value_or(QString()), "2024-05-31");
    QStringList hidden;
    for (int c = 0; c < f.DBGridEh1->columnCount(); ++c)
        if (!f.DBGridEh1->column(c).visible)
            hidden << f.DBGridEh1->column(c).fieldName;
    EXPECT_EQ(hidden, QStringList({"JF1", "DF1", "JF2", "DF2"}));

    // X5 is not a line term. Written by SQL, the formula bypasses the editor's check and is met
    // only by the next summary.
    exec("update GG_ZCFZB set GS1='H4-X5' where ID=7");
    // Drops earlier messages, so the one read below must come from this summary.
    prompt.clear();
    f.tbHZClick();
    EXPECT_EQ(prompt.last().text, "第7行[计算公式]不正确！");
    // The 36 rows of the earlier summary are gone as well, so no outdated figures stay beside the
    // error.
    EXPECT_EQ(f.ClientDataSet1.recordCount(), 0);
}

// The operator's own column layout shows the movement columns and keeps meeting the columns it
// was made on, summary after summary.
TEST_P(StatementFormsTest, TheOperatorsLayoutShowsTheMovementColumns) {
    const QStringList fields{"KMMC1", "HC1", "NC1", "JF1", "DF1", "YE1",
                             "KMMC2", "HC2", "NC2", "JF2", "DF2", "YE2"};
    // One layout row per column for the current operator. Only NC2 and DF2 are switched off, which
    // leaves 10 of the 12 columns shown, among them JF1, which is hidden by default.
    for (int i = 0; i < fields.size(); ++i)
        exec("insert into GG_TB_GS(CZYBM,BBName,XH,DisplayName_Old,DisplayWidth,AllowDisplay) "
             "values(?,'FormZW_ZCFZB',?,?,90,?)",
             {UserCode, i, fields[i], fields[i] == "DF2" || fields[i] == "NC2" ? "F" : "T"});
    TFormZW_ZCFZB f;
    f.FormCreate();
    f.DateTimePicker1->setDate(QDate(2024, 5, 31));
    // The second round would fail if a summary dropped the layout or applied it to the wrong
    // columns.
    for (int run = 0; run < 2; ++run) {
        f.tbHZClick();
        QStringList shown, hidden;
        for (int c = 0; c < f.DBGridEh1->columnCount(); ++c)
            (f.DBGridEh1->column(c).visible ? shown : hidden) << f.DBGridEh1->column(c).fieldName;
        // The names come in grid order, hence NC2 before DF2.
        EXPECT_EQ(hidden, QStringList({"NC2", "DF2"})) << run;
        EXPECT_EQ(shown.size(), 10) << run;
        EXPECT_TRUE(shown.contains("JF1")) << run;
    }
}

TEST_P(StatementFormsTest, BalanceDefinitionRefusesABadFormulaAndFocusesIt) {
    TFormZW_ZCFZB_DY editor;
    ASSERT_EQ(editor.query.recordCount(), 36);
    editor.query.setRecNo(7);
    editor.query.setValue(QStringLiteral("GS1"), QStringLiteral("H4-H5+h"));
    editor.query.post();
    // Moves away from the faulty row, so that the check for row 7 after the save proves the editor
    // went back to it.
    editor.query.setRecNo(3);
    // Picks the account for the right side of row 3, a valid edit that the refused save must
    // neither write nor lose.
    editor.DBGridEh1Columns4EditButtonClick();
    const QStringList before = rowsOf({"select * from GG_ZCFZB order by ID"});
    editor.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "第7行[计算公式]不正确！");
    EXPECT_EQ(editor.query.recNo(), 7);
    EXPECT_EQ(editor.DBGridEh1->currentIndex().column(),
              editor.DBGridEh1->indexOfField(QStringLiteral("GS1")));
    EXPECT_EQ(rowsOf({"select * from GG_ZCFZB order by ID"}), before);

    editor.query.setRecNo(7);
    // The same formula shape with blanks and a lower-case h is accepted. The outer blanks are
    // trimmed on saving, while the inner ones and the h stay as typed.
    editor.query.setValue(QStringLiteral("GS1"), QStringLiteral(" H4 - h5 "));
    editor.query.post();
    editor.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    // The account picked before the refused save is stored now, together with the corrected
    // formula.
    EXPECT_EQ(db().scalar("select KMBM2 from GG_ZCFZB where ID=3").toString(), "510101");
    EXPECT_EQ(db().scalar("select GS1 from GG_ZCFZB where ID=7").toString(), "H4 - h5");
    // After a successful save nothing is pending, so closing asks no question.
    EXPECT_TRUE(editor.FormCloseQuery());
}

// The default layouts carry the company and the dates; the plain tables print the statements'
// titles, headers and orientation.
TEST_P(StatementFormsTest, PrintThroughTheDefaultLayoutsOrAsThePlainTables) {
    CompanyName = QStringLiteral("明光眼镜");
    QTemporaryDir dir;
    TFormZW_LRB f;
    f.FormCreate();
    ASSERT_FALSE(f.reportFile.isEmpty());
    f.DateTimePicker1->setDate(QDate(2024, 5, 1));
    f.DateTimePicker2->setDate(QDate(2024, 5, 31));
    f.tbHZClick();
    QString text;
    // Answers the modal preview by copying the text of its first page and closing it. With any
    // other dialog the text stays as it was. Runs of blanks are collapsed so that the searches do
    // not depend on spacing.
    auto page = [&text](QDialog* dialog) {
        if (auto* preview = qobject_cast<ReportPreview*>(dialog))
            text = preview->document().pageTexts(0).join(QLatin1Char(' ')).simplified();
        return 0;
    };
    // The answer has to be in place before printing, because the click opens a modal dialog.
    prompt.answerModal(page);
    f.tbPrintClick();
    for (const char* t : {"利润表", "编制单位：明光眼镜", "2024-05-01", "五、净利润", "1000.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    // Without a layout file the window prints its plain table instead, which has its own header
    // with the date range and the print date.
    f.reportFile.clear();
    const QString income = dir.filePath("lrb.pdf");
    QPageLayout layout;
    // Answers the preview by writing a PDF and reports the page layout, from which the orientation
    // is checked.
    answerPreviewToPdf(prompt, income, &layout);
    f.tbPrintClick();
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    text = pdfText(income).simplified();
    for (const char* t : {"利润表", "日期范围:2024-05-01至2024-05-31", "打印日期："})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();

    TFormZW_ZCFZB b;
    b.FormCreate();
    ASSERT_FALSE(b.reportFile.isEmpty());
    b.DateTimePicker1->setDate(QDate(2024, 5, 31));
    b.tbHZClick();
    // The same handler is used again; it overwrites the text left by the income statement.
    prompt.answerModal(page);
    b.tbPrintClick();
    for (const char* t : {"资产负债表", "截止日期：2024-05-31", "应收账款净额", "1000.00"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(t))) << t << "\n" << text.toStdString();
    b.reportFile.clear();
    const QString sheet = dir.filePath("zcfzb.pdf");
    answerPreviewToPdf(prompt, sheet, &layout);
    b.tbPrintClick();
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    text = pdfText(sheet).simplified();
    EXPECT_TRUE(text.contains(QStringLiteral("截止日期：2024-05-31"))) << text.toStdString();
    // The word that joins two dates must be absent, since this statement has a single date.
    EXPECT_FALSE(text.contains(QStringLiteral("至")));
    EXPECT_FALSE(text.contains(QStringLiteral("打印日期"))); // page numbers only
}

} // namespace

// TEST_P cases run only once their suite is instantiated, so this line must stay for the cases
// above to run.
STATEMENTS_ENGINES(StatementFormsTest);
