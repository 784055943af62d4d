/*
 * Exports lists to Excel workbooks and prints them through the preview, then reads the written
 * files back to check what they hold. Each test runs on SQLite and on Postgres with two characters
 * added to GG_HZ. A file name, or a handler for the preview, has to be queued on the prompt before
 * the export or print call that uses it. The workbook is checked through its zip entries, its
 * cells or its first sheet, and the print through the text of a PDF. OpenedFiles records which
 * files were handed over for opening.
 */
#include "platform/office/SheetReader.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ZL_PYForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDesktopServices>
#include <QFile>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

class ListExportPrint : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        set->db().exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values('麼','M')"));
        set->db().exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values('丟','D')"));
    }

    // Prints the preview's pages into a PDF, as the print button of the preview would.
    void printPreviewTo(const QString& pdf, QPageLayout* layout = nullptr) {
        prompt.answerModal([pdf, layout](QDialog* dialog) {
            auto* preview = qobject_cast<QPrintPreviewDialog*>(dialog);
            if (!preview)
                return 0;
            QPrinter* printer = preview->printer();
            // The page layout is read before the printer is switched to PDF, so it is the one the
            // print code chose.
            if (layout)
                *layout = printer->pageLayout();
            printer->setOutputFormat(QPrinter::PdfFormat);
            printer->setOutputFileName(pdf);
            // The preview draws its pages in answer to this signal. Emitting it with the
            // redirected printer writes the same pages into the file.
            emit preview->paintRequested(printer);
            return 0;
        });
    }

    std::unique_ptr<TestAccountSet> set;
    ScriptedPrompt prompt;
    OpenedFiles opened;
    QTemporaryDir dir;
};

TEST_P(ListExportPrint, ExportWritesTheWorkbookAndOpensIt) {
    TFormZL_PY form;
    // The form is never shown; its create and close handlers are called by hand around the test.
    form.FormCreate();
    EXPECT_TRUE(form.tbExport->isEnabled());
    EXPECT_TRUE(form.tbPrint->isEnabled());

    prompt.answerFile(dir.filePath(QStringLiteral("拼音首字"))); // no extension typed
    form.tbExportClick();
    ASSERT_EQ(prompt.last().kind, QStringLiteral("save"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("另存为"));
    // The missing extension is added to the typed name, and the file is opened under the completed
    // name.
    const QString path = dir.filePath(QStringLiteral("拼音首字.xlsx"));
    ASSERT_TRUE(QFile::exists(path));
    EXPECT_EQ(opened.paths, QStringList{path});
    const QString strings = zipEntry(path, "xl/sharedStrings.xml");
    for (const char* s : {"拼音首字", "汉字", "首字母", "麼", "丟", "M", "D"})
        EXPECT_TRUE(strings.contains(QString::fromUtf8(s))) << s;
    // The heading in the first row spans both columns of the list.
    EXPECT_TRUE(zipEntry(path, "xl/worksheets/sheet1.xml")
                    .contains(QStringLiteral("<mergeCell ref=\"A1:B1\"/>")));

    // Cancel writes and opens nothing.
    prompt.answerFile(QString());
    form.tbExportClick();
    EXPECT_EQ(opened.paths.size(), 1);
    form.FormClose();
}

// A grid's export holds what the grid shows: its visible columns in its order under its titles,
// and no cost column for an operator without the cost right, whatever the layout shows.
TEST_P(ListExportPrint, GridExportWritesTheShownColumnsUnderTheirTitles) {
    Dataset rows(&set->db());
    // Two fields hold cost figures, CBJJ and XSML. BZ is in the query but is not put on the grid,
    // so a grid export must leave it out.
    rows.open(QStringLiteral("select HZ, SZM, 12.5 as CBJJ, 3 as XSML, 'x' as BZ from GG_HZ "
                             "order by HZ"));
    DBGrid grid;
    grid.setDataset(&rows);
    grid.clearColumns();
    // The grid takes the fields in another order than the query does. A title of the form
    // group|label is exported as its last part.
    grid.addColumn(QStringLiteral("SZM"), QStringLiteral("首字母"));
    grid.addColumn(QStringLiteral("HZ"), QStringLiteral("字表|汉字"));
    grid.addColumn(QStringLiteral("CBJJ"), QStringLiteral("成本均价"));
    grid.addColumn(QStringLiteral("XSML"), QStringLiteral("销售毛利"));
    // This column is hidden by the layout alone, so it is missing even when costs may be seen.
    grid.column(3).visible = false;
    const bool hideCost = HideCost;
    // Puts the shared cost switch back on leaving the test, also when a failed ASSERT returns
    // early.
    const auto restore = qScopeGuard([hideCost] { HideCost = hideCost; });

    const auto exported = [&](const QString& name) {
        const QString path = dir.filePath(name);
        prompt.answerFile(path);
        DMWindows::ExportToExcel(&grid, QStringLiteral("首字表"), QStringLiteral("黑体"), 18);
        EXPECT_EQ(prompt.last().filter, QStringLiteral("Excel 文件 (*.xlsx)"));
        return readFirstSheet(path);
    };
    HideCost = false;
    Sheet sheet = exported(QStringLiteral("seen.xlsx"));
    ASSERT_EQ(sheet.rows.size(), 3); // the labels, then the two rows
    EXPECT_EQ(sheet.rows[0], QVariantList({QStringLiteral("首字母"), QStringLiteral("汉字"),
                                           QStringLiteral("成本均价")}));
    // The character stands second because SZM comes first on the grid.
    EXPECT_EQ(sheet.rows[1].value(1).toString(), QStringLiteral("丟"));
    EXPECT_EQ(sheet.rows[1].value(2).toDouble(), 12.5);

    HideCost = true;
    sheet = exported(QStringLiteral("hidden.xlsx"));
    ASSERT_EQ(sheet.rows.size(), 3);
    EXPECT_EQ(sheet.rows[0], QVariantList({QStringLiteral("首字母"), QStringLiteral("汉字")}));
    // A list exported without a grid leaves the cost out as well.
    const QString plain = dir.filePath(QStringLiteral("plain.xlsx"));
    prompt.answerFile(plain);
    DMWindows::ExportToExcel(rows, QStringLiteral("首字表"), QStringLiteral("黑体"), 18);
    const Sheet all = readFirstSheet(plain);
    ASSERT_FALSE(all.rows.isEmpty());
    // The dataset has no titles from a grid, so the field names are searched for. Five fields less
    // the two cost fields leave HZ, SZM and BZ.
    for (const QVariant& label : all.rows[0])
        EXPECT_FALSE(label.toString().contains(QStringLiteral("CBJJ")) ||
                     label.toString().contains(QStringLiteral("XSML")))
            << label.toString().toStdString();
    EXPECT_EQ(all.rows[0].size(), 3);
}

TEST_P(ListExportPrint, FailedExportIsShownAndOpensNothing) {
    TFormZL_PY form;
    form.FormCreate();
    // The folder does not exist, so writing the file fails on either engine.
    prompt.answerFile(dir.filePath(QStringLiteral("missing/folder/list.xlsx")));
    form.tbExportClick();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("message"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_TRUE(opened.paths.isEmpty());
    form.FormClose();
}

TEST_P(ListExportPrint, PrintShowsThePreviewOfAPlainTable) {
    TFormZL_PY form;
    form.FormCreate();
    // Starts from the last record, so the record number checked below shows that printing ends on
    // the first one.
    form.navLast();
    const QString pdf = dir.filePath(QStringLiteral("table.pdf"));
    QPageLayout layout;
    // The handler has to be queued before the click, since the print call runs the preview at
    // once.
    printPreviewTo(pdf, &layout);
    form.tbPrintClick();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("QPrintPreviewDialog"));
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A4);
    EXPECT_EQ(layout.orientation(), QPageLayout::Portrait);
    EXPECT_EQ(form.query().recNo(), 1);

    const QString text = pdfText(pdf);
    for (const char* s : {"拼音首字", "汉字", "首字母", "麼", "丟", "第1页"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(s))) << s << "\n" << text.toStdString();
    // An empty footer prints the page number alone.
    const QStringList footer = text.split(QLatin1Char('\n')).filter(QStringLiteral("第1页"));
    ASSERT_EQ(footer.size(), 1);
    EXPECT_EQ(footer[0].trimmed(), QStringLiteral("第1页"));
    form.FormClose();
}

TEST_P(ListExportPrint, PageTextsAndPaperOfTheCaller) {
    Dataset list(&set->db());
    list.open(QStringLiteral("select HZ, SZM from GG_HZ order by HZ"));
    const QString first = dir.filePath(QStringLiteral("a3.pdf"));
    QPageLayout layout;
    printPreviewTo(first, &layout);
    // The three texts are the title, the header and the footer. The footer is printed in front of
    // the page number with only blanks between them.
    DMWindows::PrintDataSetTable(QStringLiteral("首字表"), QStringLiteral("部门：总部"),
                                 QStringLiteral("制表：管理员"), list, 8, true, 0, 2);
    EXPECT_EQ(layout.pageSize().id(), QPageSize::A3);
    EXPECT_EQ(layout.orientation(), QPageLayout::Landscape);
    QString text = pdfText(first);
    EXPECT_TRUE(text.contains(QStringLiteral("部门：总部")));
    EXPECT_TRUE(text.contains(QRegularExpression(QStringLiteral("制表：管理员\\s+第1页"))))
        << text.toStdString();

    // The next list without a header does not inherit the last one.
    const QString second = dir.filePath(QStringLiteral("a4.pdf"));
    // No layout is asked for this time; only the text of the second print matters.
    printPreviewTo(second);
    DMWindows::PrintDataSetTable(QStringLiteral("首字表"), QString(), QString(), list, 9, false, 1,
                                 0);
    text = pdfText(second);
    EXPECT_FALSE(text.contains(QStringLiteral("部门")));
    EXPECT_TRUE(text.contains(QStringLiteral("首字表")));
}

TEST_P(ListExportPrint, UndeclaredFieldsExportAndPrintAlikeOnBothEngines) {
    // The system log's table as the window reads it, no field declared: the kinds and titles
    // come from the data dictionary, not from what each engine hands back.
    set->db().exec(QStringLiteral("delete from GG_LOG"));
    set->db().exec(QStringLiteral(
        "insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) values("
        "'0012345','管理员','2026-01-05 08:09:10','登录','PC-01','10.0.0.1')"));
    Dataset log(&set->db());
    log.open(QStringLiteral("select * from GG_LOG"));
    const QString path = dir.filePath(QStringLiteral("log.xlsx"));
    prompt.answerFile(path);
    DMWindows::ExportToExcel(log, QStringLiteral("系统日志"), QStringLiteral("黑体"), 18);

    const QStringList titles{QStringLiteral("ID"),         QStringLiteral("BM"),
                             QStringLiteral("MC"),         QStringLiteral("LOGIN_TIME"),
                             QStringLiteral("CONTENT"),    QStringLiteral("COMPUTER_NAME"),
                             QStringLiteral("COMPUTER_IP")};
    // Column c has the letter A + c, so the seven titles are in A2 to G2.
    for (int c = 0; c < titles.size(); ++c)
        EXPECT_EQ(xlsxCell(path, QChar(u'A' + c) + QStringLiteral("2")).value, titles[c]);
    // One expected cell: its place, its stored type, how its value begins and its number format.
    struct Expected {
        const char* ref;
        const char* type;
        const char* valuePrefix;
        const char* format;
    };
    // The ID is assigned by the database, so its value is left open. The code stays text and keeps
    // its leading zeros. The date is stored as a day number with the time as a fraction:
    // 2026-01-05 is day 46027, and 08:09:10 is 29350 of 86400 seconds, or 0.33969907. Only a
    // prefix is compared, since further digits follow.
    for (const Expected& e : {Expected{"A3", "n", "", "0_ "}, Expected{"B3", "s", "0012345", "@"},
                              Expected{"D3", "n", "46027.33969907", "yyyy-mm-dd"},
                              Expected{"G3", "s", "10.0.0.1", "@"}}) {
        const XlsxCell cell = xlsxCell(path, QString::fromLatin1(e.ref));
        EXPECT_EQ(cell.type, QString::fromLatin1(e.type)) << e.ref;
        EXPECT_TRUE(cell.value.startsWith(QString::fromLatin1(e.valuePrefix)))
            << e.ref << " " << cell.value.toStdString();
        EXPECT_EQ(cell.format, QString::fromLatin1(e.format)) << e.ref;
    }

    const QString pdf = dir.filePath(QStringLiteral("log.pdf"));
    printPreviewTo(pdf);
    // The same open dataset is printed after its export, so the earlier run must not have used it
    // up.
    DMWindows::PrintDataSetTable(QStringLiteral("系统日志"), QString(), QString(), log, 9, false, 1,
                                 0);
    const QString text = pdfText(pdf);
    for (const QString& title : titles)
        EXPECT_TRUE(text.contains(title)) << title.toStdString() << "\n" << text.toStdString();
    // The print has to agree with the workbook: the code with its zeros, the date and the address
    // as text.
    for (const char* s : {"0012345", "2026-01-05", "10.0.0.1"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    EXPECT_FALSE(text.contains(QStringLiteral("08:09:10")))
        << "an untagged date-time prints its date";
}

// Both engines run the same expectations, so a difference in how one of them returns values shows
// up as a failure under its name.
INSTANTIATE_TEST_SUITE_P(Engines, ListExportPrint,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
