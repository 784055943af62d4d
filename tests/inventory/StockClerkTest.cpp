/*
 * Plays one working session through the real main window and checks it in three places: the open
 * window's data, the messages shown, and the stock row in the database. Keys go to whatever has
 * the focus, so each step relies on the window and box the step before left active. The steps also
 * build on each other's figures: the audited opening bill puts 10 pieces at 45 into store 01, and
 * the loss takes its price from that row and leaves 7 worth 315. Both bill numbers are kept for
 * the drill-down at the end.
 */
#include "inventory/ui/InventoryForms.h"
#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/QC_KCDForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/inventory/InventoryFixture.h"
#include "tests/support/ClerkKeys.h"
#include "tests/support/OfficeFiles.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

namespace {

// A stock clerk's round through the main window with the keys a clerk presses: the opening
// stock of a product scanned in, then some of it written off as damaged, saved, audited and
// printed; the drill-down opens the bills again.
class StockClerkTest : public InventoryTest, protected ClerkKeys {
protected:
    void SetUp() override {
        InventoryTest::SetUp();
        // TearDown still runs after this early return; main is then null, and deleting a null
        // pointer does nothing.
        if (IsSkipped() || HasFatalFailure())
            return;
        exec("update BM_SP set TM='6901' where BM='P1'");
        // PS is the short code that the test later types into the reason cell to get this name.
        exec("insert into BM_BSYY(BM,MC,JP,QY_FLAG) values('01',?,'PS','T')",
             {QStringLiteral("破损")});
        // The registry is one shared instance, so it is emptied before registering and again in
        // TearDown; no test starts with another's windows.
        FormRegistry::instance().clear();
        RegisterInventoryForms();
        main = new TFormMain;
        main->resize(1280, 860);
        main->show();
        QApplication::setActiveWindow(main);
        // Without an active window no widget holds the focus and the key presses would reach
        // nothing.
        ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    }
    void TearDown() override {
        delete main;
        FormRegistry::instance().clear();
        InventoryTest::TearDown();
    }

    // The menu item, as a click on it, and the window it opened.
    template <class Form> Form* openFromMenu(const char* code) {
        // A missing or disabled item is recorded with EXPECT, because ASSERT cannot be used in a
        // function that returns a value. The null result lets the caller's ASSERT_NE stop the
        // test.
        QAction* item = main->menuItem(QLatin1String(code));
        EXPECT_TRUE(item && item->isEnabled()) << code;
        if (!item)
            return nullptr;
        // The window opened earlier may be the active one, so the main window is activated again
        // before the menu item is triggered.
        QApplication::setActiveWindow(main);
        item->trigger();
        QApplication::processEvents();
        // Null comes back both when no such window is live and when it is of another class than
        // Form.
        return qobject_cast<Form*>(FormRegistry::instance().liveChild(QLatin1String(code)));
    }
    // A scan: the code and Enter in the box that has the focus.
    static void scanned(const QString& text) {
        typeLatin(text);
        key(Qt::Key_Return);
    }
    std::string shown() const { return prompt.texts().join('\n').toStdString(); }

    TFormMain* main = nullptr;
};

TEST_P(StockClerkTest, OpeningStockThenALossSavedAuditedAndPrinted) {
    // ---- 期初商品库存单: ten lenses scanned into store 01 ----
    auto* opening = openFromMenu<TFormQC_KCD>("ZT_SPKC");
    ASSERT_NE(opening, nullptr);
    // An editable combo box may hand the focus to its inner line edit, so either one counts.
    EXPECT_TRUE(focus() == opening->ComboBox1 || focus() == opening->ComboBox1->lineEdit())
        << focus()->metaObject()->className() << " " << focus()->objectName().toStdString();
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(opening->document().isNew()) << shown();
    EXPECT_EQ(opening->ComboBox1->currentText(), opening->document().billNo());
    key(Qt::Key_F4);
    ASSERT_EQ(focus(), opening->Edit_Codebar);
    // Code, quantity and price go in as three entries: 10 at 45.00 make the one line's JE 450.
    scanned("6901");
    scanned("+10");
    scanned("45.00");
    ASSERT_EQ(opening->SQL_MX().recordCount(), 1) << shown();
    EXPECT_DOUBLE_EQ(opening->SQL_MX().asFloat("JE"), 450);
    // Emptied first so that the exact list comparison below sees the messages of this save alone.
    prompt.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts(), QStringList({"保存成功！"})) << shown();
    key(Qt::Key_F10);
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！")) << shown();
    const QString openingNo = opening->document().billNo();
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 10);
    EXPECT_NEAR(stockRow("01", "P1").CBJJ, 45, 1e-9);

    // ---- 报损单: three of them damaged ----
    auto* loss = openFromMenu<TFormKC_BSD>("KC_BSD");
    ASSERT_NE(loss, nullptr);
    EXPECT_EQ(focus(), loss->Edit_ID);
    key(Qt::Key_N, Qt::ControlModifier);
    ASSERT_TRUE(loss->document().isNew()) << shown();
    key(Qt::Key_F4);
    ASSERT_EQ(focus(), loss->Edit_Codebar);
    scanned("6901");
    // No price is entered this time: DJ has to come from the stock row the opening bill made,
    // giving 3 x 45 = 135.
    scanned("+3");
    Dataset& line = loss->SQL_MX();
    ASSERT_EQ(line.recordCount(), 1) << shown();
    EXPECT_DOUBLE_EQ(line.asFloat("SL"), 3);
    EXPECT_DOUBLE_EQ(line.asFloat("DJ"), 45); // at the store's cost
    EXPECT_DOUBLE_EQ(line.asFloat("JE"), 135);
    // The reason typed into its cell: the short code finds the reason's name.
    DBGrid* grid = loss->DBGridEh1;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, grid->indexOfField("BSYY")));
    // The first letter is sent to the grid itself to start editing the cell. Once the events are
    // processed the editor can take the focus, and the second letter and Enter go there.
    QTest::keyClicks(grid, "P");
    QApplication::processEvents();
    typeLatin("S");
    key(Qt::Key_Return);
    EXPECT_EQ(line.asString("BSYY"), QStringLiteral("破损")) << shown();
    EXPECT_EQ(grid->footerValue(grid->indexOfField("JE")).trimmed(), QStringLiteral("135.00"));

    prompt.clear();
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(prompt.texts(), QStringList({"保存成功！"})) << shown();
    key(Qt::Key_F10);
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！")) << shown();
    const QString lossNo = loss->Edit_ID->text();
    // 10 - 3 = 7 pieces, and 450 - 135 = 315 of value.
    EXPECT_DOUBLE_EQ(stockRow("01", "P1").KCSL, 7);
    EXPECT_NEAR(stockRow("01", "P1").KCJE, 315, 1e-9);

    // ---- printed: the preview saves it as a PDF ----
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("loss.pdf"));
    // The answer is set up before Ctrl+P, since the preview is modal and the key call returns only
    // after it is finished. The file name is likewise queued before Alt+S asks for it.
    prompt.answerModal([&](QDialog* d) {
        EXPECT_NE(qobject_cast<ReportPreview*>(d), nullptr);
        d->show();
        QApplication::setActiveWindow(d);
        QApplication::processEvents();
        prompt.answerFile(pdf);
        key(Qt::Key_S, Qt::AltModifier);
        QTest::qWait(300);
        key(Qt::Key_Escape);
        d->hide();
        return 0;
    });
    key(Qt::Key_P, Qt::ControlModifier);
    const QString text = pdfText(pdf);
    // The bill number and the reason show that this bill's own data was printed, not just the
    // form's fixed captions.
    for (const QString& word : {QStringLiteral("报损单"), QStringLiteral("树脂镜片"),
                                QStringLiteral("破损"), QStringLiteral("报损原因"), lossNo})
        EXPECT_TRUE(text.contains(word)) << word.toStdString() << "\n" << text.toStdString();

    // ---- the drill-down opens both bills again in their windows ----
    OpenBill(QStringLiteral("BSD_ZB"), lossNo);
    EXPECT_EQ(loss->document().billNo(), lossNo);
    EXPECT_TRUE(loss->document().isAudited());
    OpenBill(QStringLiteral("QCKCD_ZB"), openingNo);
    EXPECT_EQ(opening->ComboBox1->currentText(), openingNo);
    EXPECT_TRUE(opening->document().isAudited()) << shown();
}

INVENTORY_ENGINES(StockClerkTest);

} // namespace
