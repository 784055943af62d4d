/*
 * Seeds four vouchers and drives the voucher list window TFormZW_JzpzQuery through filtering,
 * opening, printing and exporting. A search starts in tbHZClick, which takes the dates, audit
 * state and voucher word from the controls and fills SQL_ZB; the grid, the print walk and the
 * export then work from that dataset. The tests call the window's handlers directly, except where
 * real mouse clicks on grid cells matter. Messages and dialogs are answered through the fixture's
 * prompt, so an answer has to be queued before the step that asks. The form registry, the printer
 * hook and the template manager pointer outlive a single window, so TearDown resets them.
 */
#include "ledger/ui/LedgerForms.h"
#include "ledger/ui/VoucherCells.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "ledger/ui/ZW_JzpzQueryForm.h"
#include "platform/office/SheetReader.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/PrintFormatDesign.h"
#include "tests/ledger/LedgerFixture.h"
#include "tests/ledger/LedgerStandIns.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialog>
#include <QPrinter>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

namespace {

class VoucherListTest : public LedgerTest {
protected:
    // A skip or fatal failure inside the base SetUp only returns from that function, so it has to
    // be tested here before the database is used.
    void SetUp() override {
        LedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Two vouchers of the 14th (a manual one and a sales voucher), an asset voucher of the
        // 15th, and one of the 20th outside the range.
        book("2603140001", QDate(2026, 3, 14), "SG", false, "收", {}, {});
        // This row carries the source id X1, which the double-click test expects to see loaded. It
        // is also the only audited voucher within the 14th to the 15th.
        book("260314000900001", QDate(2026, 3, 14), "XSD", true, "记帐", "销售出库单", "X1");
        book("260315000400001", QDate(2026, 3, 15), "SG", false, "记帐", {}, {});
        book("260320000900001", QDate(2026, 3, 20), "XSD", true, "记帐", "销售出库单", "X2");
        RegisterLedgerForms();
        FormRegistry::instance().registerChild(
            QStringLiteral("XS_XSD"), [](QWidget* owner) { return new SourceBillStandIn(owner); });
        // The list of loaded bills is static and would otherwise carry ids over from an earlier
        // test.
        SourceBillStandIn::loaded.clear();
        // With the preview off, tbPrintClick goes straight to the printer that BillPrinterSetup
        // prepares.
        exec("update GG_PZ set Preview='F' where ShortName='JZPZ'");
    }
    void TearDown() override {
        // Windows opened through the registry are still alive here. They go before their codes are
        // unregistered and before the base class tears down the ledger under them.
        for (const char* code : {"ZW_JZPZ", "XS_XSD"})
            if (MdiChildForm* open = FormRegistry::instance().liveChild(QLatin1String(code)))
                delete open;
        for (const char* code : {"ZW_JZPZ", "ZW_PZCX", "XS_XSD"})
            FormRegistry::instance().unregister(QLatin1String(code));
        TFormZW_Jzpz::templateManagerWindow = nullptr;
        BillPrinterSetup = nullptr;
        LedgerTest::TearDown();
    }
    // A ten-character id is booked with an empty voucher number, while a longer one serves as both
    // id and number. The summary ends in the last two characters of the id, so 2603140001 gets
    // 摘要01, which the print test looks for.
    void book(const QString& id, const QDate& date, const QString& origin, bool audited,
              const QString& word, const QString& sourceName, const QString& sourceId) {
        MadeVoucher v = made(id, id.size() == 10 ? QString() : id, origin, audited, date,
                             QStringLiteral("摘要") + id.right(2));
        v.word = word;
        v.sourceName = sourceName;
        v.sourceId = sourceId;
        WriteMadeVoucher(db(), v);
    }
    static QStringList listed(TFormZW_JzpzQuery& f) {
        QStringList ids;
        for (int r = 0; r < f.SQL_ZB.recordCount(); ++r)
            ids << f.SQL_ZB.valueAt(r, "ID").toString();
        return ids;
    }
    // The list as the clerk has it: open, on the 14th to the 15th, summed up.
    static void showList(TFormZW_JzpzQuery& f) {
        // FormCreate is called by hand and puts ServerDate into both date fields, so the range
        // must be set after it and before the search.
        f.FormCreate();
        f.dtFrom->setDate(QDate(2026, 3, 14));
        f.dtTo->setDate(QDate(2026, 3, 15));
        f.tbHZClick();
    }
    // Every direct print goes to its own PDF in dir; the paths in order.
    QStringList* printsTo(const QString& dir) {
        prints.clear();
        // The hook keeps its own copy of dir but writes to the fixture's prints, so it must not
        // outlive the fixture; TearDown clears it. The file number is taken before the path is
        // appended, which makes the first file 1.pdf.
        BillPrinterSetup = [this, dir](QPrinter& printer) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            prints << dir + QStringLiteral("/%1.pdf").arg(prints.size() + 1);
            printer.setOutputFileName(prints.last());
        };
        return &prints;
    }
    QStringList prints;
};

TEST_P(VoucherListTest, FiltersListVouchersOfEveryOriginInDateAndNumberOrder) {
    TFormZW_JzpzQuery f;
    f.FormCreate();
    EXPECT_EQ(f.dtFrom->date(), ServerDate);
    EXPECT_EQ(f.dtTo->date(), ServerDate);
    EXPECT_TRUE(f.rbAll->isChecked());
    f.dtFrom->setDate(QDate(2026, 3, 14));
    f.dtTo->setDate(QDate(2026, 3, 15));
    // The filters combine. Unaudited with 记帐 leaves only 260315000400001, because 2603140001 has
    // the word 收 and 260314000900001 is audited. The voucher of the 20th must not appear in any
    // case.
    const struct {
        QRadioButton* state;
        const char* word;
        QStringList ids;
    } cases[] = {
        {f.rbAll, "", {"2603140001", "260314000900001", "260315000400001"}},
        {f.rbAudited, "", {"260314000900001"}},
        {f.rbUnaudited, "", {"2603140001", "260315000400001"}},
        {f.rbAll, "收", {"2603140001"}},
        {f.rbUnaudited, "记帐", {"260315000400001"}},
        {f.rbAll, "转", {}},
    };
    for (const auto& c : cases) {
        c.state->setChecked(true);
        f.ComboBox_PZZ->setCurrentText(QString::fromUtf8(c.word));
        f.tbHZClick();
        EXPECT_EQ(listed(f), c.ids) << c.state->text().toStdString() << " " << c.word;
    }
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    // The grid shows the date as the list's format has it and the audit state as a box.
    f.rbAll->setChecked(true);
    // The last case left the word 转 in the box, which lists nothing, so it is emptied before the
    // cells are read.
    f.ComboBox_PZZ->setCurrentText(QString());
    f.tbHZClick();
    EXPECT_EQ(f.DBGridEh1->cellText(0, f.DBGridEh1->indexOfField("RQ")), "2026/03/14");
    EXPECT_TRUE(f.DBGridEh1->column(f.DBGridEh1->indexOfField("SH")).checkBox);
    EXPECT_EQ(f.DBGridEh1->cellText(1, f.DBGridEh1->indexOfField("DJMC")), "销售出库单");
    // A period chosen sets both dates.
    const int thisMonth = f.ComboBox_Period->findText(QStringLiteral("本月"));
    ASSERT_GE(thisMonth, 0);
    f.ComboBox_Period->setCurrentIndex(thisMonth);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so the test
    // sends the signal itself.
    emit f.ComboBox_Period->activated(thisMonth);
    EXPECT_EQ(f.dtFrom->date(), QDate(ServerDate.year(), ServerDate.month(), 1));
}

TEST_P(VoucherListTest, TheNumberOpensTheVoucherAndADoubleClickTheSourceDocument) {
    TFormZW_JzpzQuery f;
    showList(f);
    f.resize(1100, 500);
    f.show();
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    DBGrid* grid = f.DBGridEh1;
    // visualRect answers in viewport coordinates, which is why the mouse events below go to the
    // viewport and not to the grid.
    auto cell = [grid](int row, const char* field) {
        return grid->visualRect(grid->model()->index(row, grid->indexOfField(field)));
    };
    // A double click on the sales voucher's row opens its sales bill; the manual one has none.
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell(1, "DJID").center());
    EXPECT_EQ(SourceBillStandIn::loaded, QStringList({"X1"}));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell(0, "ZDR").center());
    // Still only X1, since row 0 was booked without a source id.
    EXPECT_EQ(SourceBillStandIn::loaded, QStringList({"X1"}));
    // Rows count from 0 and recNo from 1, so this shows that the double click made row 0 the
    // current record.
    EXPECT_EQ(f.SQL_ZB.recNo(), 1);
    // The number's "..." opens the voucher in the entry window.
    const QRect button = CellButtonDelegate::buttonRect(cell(2, "ID"));
    QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, button.center());
    QApplication::processEvents();
    auto* entry = qobject_cast<TFormZW_Jzpz*>(FormRegistry::instance().liveChild("ZW_JZPZ"));
    ASSERT_NE(entry, nullptr) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(entry->voucher().billNo(), "260315000400001");
    EXPECT_EQ(entry->SQL_MX().recordCount(), 2);
    // The size is still one, so the click on the number button opened the voucher without also
    // opening a source bill.
    EXPECT_EQ(SourceBillStandIn::loaded.size(), 1);
}

TEST_P(VoucherListTest, PrintingWalksDownFromTheCurrentVoucher) {
    QTemporaryDir dir;
    printsTo(dir.path());
    TFormZW_JzpzQuery f;
    showList(f);
    // Without a loaded format tbPrintClick prints nothing, and the counts below would fail for the
    // wrong reason.
    ASSERT_TRUE(f.printFormatLoaded);
    ASSERT_EQ(f.SQL_ZB.recordCount(), 3);

    // From the first of three: asked twice, then the completion.
    prompt.answer(ID::YES);
    prompt.answer(ID::YES);
    f.tbPrintClick();
    // Three vouchers give two questions, because nothing follows the third; the completion message
    // comes in place of a third question.
    EXPECT_EQ(prompt.texts(),
              QStringList({"继续打印下一张凭证吗?", "继续打印下一张凭证吗?", "打印完成！"}));
    ASSERT_EQ(prints.size(), 3);
    const QString first = pdfText(prints.first());
    for (const char* shown : {"记帐凭证", "2603140001", "摘要01", "1131 应收账款", "10.00"})
        EXPECT_TRUE(first.contains(QString::fromUtf8(shown))) << shown << "\n"
                                                              << first.toStdString();
    EXPECT_TRUE(pdfText(prints.last()).contains("260315000400001"));

    // No at the question stops on the voucher printed last.
    prompt.clear();
    // The walk moves the current record, so it is put back on the first voucher.
    f.SQL_ZB.setRecNo(1);
    prompt.answer(ID::NO);
    f.tbPrintClick();
    EXPECT_EQ(prompt.texts(), QStringList({"继续打印下一张凭证吗?"}));
    // The paths add up over the whole test: three from the full walk plus one here.
    EXPECT_EQ(prints.size(), 4);
    EXPECT_EQ(f.SQL_ZB.recNo(), 1);

    // From the last: that one, nothing asked or told.
    prompt.clear();
    f.SQL_ZB.setRecNo(3);
    f.tbPrintClick();
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(prints.size(), 5);

    // Without a print format, or without the print right, nothing prints.
    f.printFormatLoaded = false;
    f.tbPrintClick();
    EXPECT_EQ(prints.size(), 5);
    f.printFormatLoaded = true;
    // From here the print right is missing while the format is loaded, so this refusal can only
    // come from the rights check.
    LoginName = "lina";
    RightsBill = "'JZPZ1'";
    f.tbPrintClick();
    EXPECT_EQ(prints.size(), 5);
    // The prompts were last cleared before the print from the last voucher, so this single message
    // also shows that printing without a format stays silent.
    EXPECT_EQ(prompt.count(), 1); // the rights module's own message

    // "格式[&G]" opens the voucher kind's format settings and resolves the format again.
    LoginName = "admin";
    QString shown;
    // The handler notes which dialog came up and closes it with 0, which is QDialog::Rejected. The
    // format is still expected to load again afterwards.
    prompt.answerModal([&shown](QDialog* dialog) {
        shown = dialog->metaObject()->className();
        return 0;
    });
    // Cleared first so that a true value at the end can only have been set by tbFormatClick.
    f.printFormatLoaded = false;
    f.tbFormatClick();
    EXPECT_EQ(shown, "TFormPrintFormat_ALL");
    EXPECT_TRUE(f.printFormatLoaded);
}

TEST_P(VoucherListTest, ExportWritesTheListedHeadersUnderTheListTitle) {
    // Collects the paths the export hands over for opening, so the test can check the final file
    // name.
    OpenedFiles desktop;
    QTemporaryDir dir;
    TFormZW_JzpzQuery f;
    showList(f);
    // The name is given without an extension; the export has to add .xlsx itself.
    const QString path = dir.filePath(QStringLiteral("list"));
    prompt.answerFile(path);
    f.tbDCClick();
    ASSERT_EQ(desktop.paths.value(0), path + QStringLiteral(".xlsx"))
        << prompt.texts().join('\n').toStdString();
    const Sheet sheet = readFirstSheet(path + QStringLiteral(".xlsx"));
    EXPECT_EQ(sheet.titles.value(0), "记帐凭证清单");
    // One header row and the three listed vouchers. The title is read separately and does not
    // count as a row.
    ASSERT_EQ(sheet.rows.size(), 4);
    QStringList labels;
    for (const QVariant& v : sheet.rows[0])
        labels << v.toString();
    // The id check below reads column 0 of the data rows, so that column must be the voucher
    // number.
    ASSERT_EQ(labels.value(0), "凭证编号") << labels.join(',').toStdString();
    EXPECT_TRUE(labels.contains("制单人"));
    QStringList ids;
    for (int r = 1; r < sheet.rows.size(); ++r)
        ids << sheet.rows[r].value(0).toString();
    EXPECT_EQ(ids, listed(f));
}

// A TEST_P suite runs only once it is instantiated with parameters, which this line does for the
// tests above.
LEDGER_ENGINES(VoucherListTest);

} // namespace
