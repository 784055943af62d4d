#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "tests/trade/SalesFixture.h"
#include "trade/ui/AssignJE2Form.h"
#include "trade/ui/BillChoosers.h"
#include "trade/ui/CG_RKDForm.h"
#include "trade/ui/XS_THDForm.h"
#include "trade/ui/XS_XSDForm.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

namespace {

// Message boxes are real ones, each dismissed with Enter by the clerk: their own event loop
// runs while the grid writes a cell, as in the programs.
class ClerkPrompt final : public Prompt {
public:
    explicit ClerkPrompt(ScriptedPrompt& record) : record_(record) { Prompt::install(this); }
    ~ClerkPrompt() override { Prompt::install(&record_); }
    int message(QWidget* owner, const QString& text, const QString& caption, int flags) override {
        const int answer = record_.message(owner, text, caption, flags);
        QMessageBox box(QMessageBox::Warning, caption, text, QMessageBox::Ok, owner);
        QTimer::singleShot(20, &box, [&box] {
            QWidget* focus = QApplication::focusWidget();
            QTest::keyClick(focus && box.isAncestorOf(focus) ? focus : &box, Qt::Key_Return);
        });
        box.exec();
        return answer;
    }
    QString openFileName(QWidget* o, const QString& c, const QString& d,
                         const QString& f) override {
        return record_.openFileName(o, c, d, f);
    }
    QString saveFileName(QWidget* o, const QString& c, const QString& n,
                         const QString& f) override {
        return record_.saveFileName(o, c, n, f);
    }
    QString existingFolder(QWidget* o, const QString& c, const QString& d) override {
        return record_.existingFolder(o, c, d);
    }
    int runModal(QDialog* dialog) override { return record_.runModal(dialog); }

private:
    ScriptedPrompt& record_;
};

// Every warning Qt writes while it lives (the offscreen platform's own excepted).
class QtWarnings {
public:
    QtWarnings() {
        seen().clear();
        previous_ = qInstallMessageHandler(&QtWarnings::handle);
    }
    ~QtWarnings() { qInstallMessageHandler(previous_); }
    static QStringList& seen() {
        static QStringList list;
        return list;
    }

private:
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        if (type != QtDebugMsg && type != QtInfoMsg &&
            !text.contains(QLatin1String("propagateSizeHints")))
            seen() << text;
    }
    QtMessageHandler previous_ = nullptr;
};

// Counts the product pick-lists a window opens; chooses nothing.
class CountedChoosers : public BillChoosers {
public:
    CountedChoosers() { BillChoosers::install(this); }
    ~CountedChoosers() override { BillChoosers::install(nullptr); }
    bool ChooseProduct(QStringList&) override {
        ++opened;
        return false;
    }
    bool ChooseStockProduct(QStringList&) override {
        ++opened;
        return false;
    }
    int opened = 0;
};

class BillGridKeysTest : public SalesTest {
protected:
    void SetUp() override {
        SalesTest::SetUp();
        if (!set)
            return;
        billWindowDefaults();
    }
    template <class Form = TFormXS_XSD> std::unique_ptr<Form> shown() {
        DefaultCustomer = QStringLiteral("K1");
        DefaultSupplier = QStringLiteral("G1");
        auto f = std::make_unique<Form>();
        f->FormCreate();
        f->tbADDClick();
        f->show();
        QApplication::setActiveWindow(f.get());
        QApplication::processEvents();
        return f;
    }
    std::unique_ptr<TFormXS_XSD> shownSale() { return shown<TFormXS_XSD>(); }
    int linesOf(TBillForm& f, const char* product) {
        int n = 0;
        for (int r = 0; r < f.SQL_MX().recordCount(); ++r)
            n += f.SQL_MX().valueAt(r, "SPBM").toString() == QLatin1String(product);
        return n;
    }
    // The sale pays with several methods: run then works in its split, shown as the clerk
    // sees it, when the split button is pressed.
    void onTheSplit(TFormXS_XSD& f, std::function<int(TFormAssignJE2*)> run) {
        f.DBLookupComboboxEh_JSFS->setCurrentIndex(f.DBLookupComboboxEh_JSFS->findData("09"));
        f.DBLookupComboboxEh_JSFSKeyValueChanged();
        prompt.answerModal([run](QDialog* d) {
            auto* split = static_cast<TFormAssignJE2*>(d);
            split->show();
            QApplication::setActiveWindow(split);
            QApplication::processEvents();
            return run(split);
        });
    }
    static QModelIndex cell(DBGrid* grid, int row, const char* field) {
        return grid->model()->index(row, grid->indexOfField(QLatin1String(field)));
    }
    // A clerk on a cell: selects it and types; the first key opens the editor, the others go
    // into it.
    static void type(DBGrid* grid, const QModelIndex& at, const QString& text) {
        QApplication::setActiveWindow(grid->window());
        grid->setFocus();
        grid->setCurrentIndex(at);
        QTest::keyClicks(grid, text.left(1));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
    }
    static void key(int k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        ASSERT_NE(QApplication::focusWidget(), nullptr);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key(k), modifiers);
        QApplication::processEvents();
    }
};

// The split of a sales bill after a coupon: cash with cents is taken; cash with too many
// decimals is refused by a message that Enter dismisses, and the grid goes on working.
TEST_P(BillGridKeysTest, SplitTakesCashWithCentsAndSurvivesTheRefusal) {
    QtWarnings warnings;
    auto f = shownSale();
    DatasetFields::of(f->SQL_MX()).setText("SPBM", "P1");
    DatasetFields::of(f->SQL_MX()).setText("DJ", "669.66");
    ClerkPrompt clerk(prompt);
    bool okFocused = false;
    onTheSplit(*f, [&](TFormAssignJE2* split) {
        DBGrid* grid = split->DBGridEh1;
        const int coupon = split->split().lineOfKind(4), cash = split->split().lineOfKind(0);
        type(grid, cell(grid, coupon, "PH"), "10001");
        key(Qt::Key_Return);
        type(grid, cell(grid, coupon, "SK"), "50");
        key(Qt::Key_Return);
        type(grid, cell(grid, cash, "SK"), "619.666");
        key(Qt::Key_Enter);
        EXPECT_EQ(prompt.last().text,
                  QStringLiteral("对于[收款]的值[619.666],其小数部分超出允许范围！"));
        EXPECT_TRUE(f->SQL_JS().valueAt(cash, "SK").toDouble() == 0);
        type(grid, cell(grid, cash, "SK"), "619.66");
        key(Qt::Key_Return);
        // All that is due is settled: Enter in the received column goes to OK.
        okFocused = QApplication::focusWidget() == split->btOK;
        key(Qt::Key_Return);
        return split->result();
    });
    f->btAssignJEClick();
    EXPECT_TRUE(okFocused);
    Dataset& js = f->SQL_JS();
    ASSERT_EQ(js.recordCount(), 2) << prompt.texts().join('\n').toStdString();
    ASSERT_TRUE(js.locate("BM", "04"));
    EXPECT_EQ(js.asString("PH"), "10001");
    EXPECT_NEAR(js.asFloat("SK"), 50, 1e-9);
    ASSERT_TRUE(js.locate("BM", "01"));
    EXPECT_NEAR(js.asFloat("SK"), 619.66, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZL"), 0, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("WJS"), 0, 1e-9);
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join('\n').toStdString();
}

// A clerk types into the line grid of a stored bill: a typed number replaces the one shown,
// a price beyond two digits is taken as typed, Tab moves on, Esc drops what was typed, and Qt
// has nothing to complain about.
TEST_P(BillGridKeysTest, TypedNumbersReplaceTheCellAndQtStaysQuiet) {
    QtWarnings warnings;
    auto f = shownSale();
    DBGrid* grid = f->DBGridEh1;
    type(grid, cell(grid, 0, "SPBM"), "P1");
    key(Qt::Key_Return);
    ASSERT_EQ(f->SQL_MX().asString("SPBM"), "P1");
    ASSERT_TRUE(f->SaveBill(true)) << prompt.texts().join('\n').toStdString();
    // Opened again, its numbers are the stored ones.
    const QString no = f->Edit_ID->text();
    f->Edit_ID->setText(QString());
    f->Edit_ID->setText(no);
    f->Edit_IDExit();
    ASSERT_EQ(f->SQL_MX().recordCount(), 1);
    EXPECT_EQ(grid->cellText(0, grid->indexOfField("SL")), QStringLiteral("1.00"));

    type(grid, cell(grid, 0, "SL"), "5");
    key(Qt::Key_Return);
    EXPECT_NEAR(f->SQL_MX().asFloat("SL"), 5, 1e-9);
    type(grid, cell(grid, 0, "DJ"), "12.5");
    key(Qt::Key_Tab);
    EXPECT_NEAR(f->SQL_MX().asFloat("DJ"), 12.5, 1e-9);
    EXPECT_EQ(grid->currentIndex().column(), grid->indexOfField("DJ") + 1);
    type(grid, cell(grid, 0, "DJ"), "1234.5");
    key(Qt::Key_Enter);
    EXPECT_NEAR(f->SQL_MX().asFloat("DJ"), 1234.5, 1e-9);
    EXPECT_NEAR(f->SQL_MX().asFloat("JE"), 6172.5, 1e-9);
    type(grid, cell(grid, 0, "SL"), "2");
    key(Qt::Key_Escape);
    EXPECT_NEAR(f->SQL_MX().asFloat("SL"), 5, 1e-9);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(warnings.seen().isEmpty()) << warnings.seen().join('\n').toStdString();
}

// Alt+S while the quantity is still being typed saves the typed quantity, as a click on the
// button does.
TEST_P(BillGridKeysTest, AltSRightAfterAQuantityEditSavesIt) {
    auto f = shownSale();
    DBGrid* grid = f->DBGridEh1;
    DatasetFields::of(f->SQL_MX()).setText("SPBM", "P1");
    type(grid, cell(grid, 0, "SL"), "7");
    ASSERT_TRUE(grid->viewport()->isAncestorOf(QApplication::focusWidget())); // still typing
    key(Qt::Key_S, Qt::AltModifier);
    QTest::qWait(300); // the button's click follows its pressed look
    ASSERT_GT(prompt.count(), 0);
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_NEAR(number("select SL from XSD_MX where ID=?", {f->Edit_ID->text()}), 7, 1e-9);
}

// The save key right after a quantity was typed saves the typed quantity too.
TEST_P(BillGridKeysTest, TheSaveKeyRightAfterAQuantityEditSavesIt) {
    auto f = shownSale();
    DBGrid* grid = f->DBGridEh1;
    DatasetFields::of(f->SQL_MX()).setText("SPBM", "P1");
    type(grid, cell(grid, 0, "SL"), "4");
    key(Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(HotKeyAction, 511);
    ASSERT_GT(prompt.count(), 0);
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_NEAR(number("select SL from XSD_MX where ID=?", {f->Edit_ID->text()}), 4, 1e-9);
}

// The product code cell opens the pick-list from its "..." button, on a double click and by
// the pick-list key; elsewhere a double click still shows the product.
TEST_P(BillGridKeysTest, TheCodeCellOpensThePickListByButtonDoubleClickAndKey) {
    CountedChoosers choosers;
    auto f = shown<TFormCG_RKD>();
    DBGrid* grid = f->DBGridEh1;
    const QModelIndex code = cell(grid, 0, "SPBM");
    grid->setFocus();
    grid->setCurrentIndex(code);
    grid->edit(code);
    QApplication::processEvents();
    auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget());
    ASSERT_NE(editor, nullptr);
    ASSERT_EQ(editor->actions().size(), 1);
    EXPECT_EQ(editor->actions().first()->text(), QStringLiteral("..."));
    editor->actions().first()->trigger();
    EXPECT_EQ(choosers.opened, 1);
    QApplication::processEvents();

    const QPoint at = grid->visualRect(code).center();
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, Qt::NoModifier, at);
    EXPECT_EQ(choosers.opened, 2);
    for (QLineEdit* open : grid->viewport()->findChildren<QLineEdit*>())
        EXPECT_FALSE(open->isVisible()); // no editor opened on the cell

    QApplication::setActiveWindow(f.get());
    f->Edit_ID->setFocus();
    key(Qt::Key_F2);
    EXPECT_EQ(HotKeyAction, 402);
    EXPECT_EQ(choosers.opened, 3);
}

// The barcode boxes of the purchase receipt, the sales bill and the sales return take a scanned
// code on Enter and on the keypad's Enter and keep the focus for the next scan; each has its
// label; after the audit the box is locked and empty.
TEST_P(BillGridKeysTest, BarcodeBoxesTakeAScanOnEitherEnter) {
    exec("update BM_SP set TM='6901234567890' where BM='P1'");
    const std::function<std::unique_ptr<TBillForm>()> windows[] = {
        [this] { return std::unique_ptr<TBillForm>(shown<TFormCG_RKD>()); },
        [this] { return std::unique_ptr<TBillForm>(shown<TFormXS_XSD>()); },
        [this] { return std::unique_ptr<TBillForm>(shown<TFormXS_THD>()); }};
    for (const auto& make : windows) {
        std::unique_ptr<TBillForm> f = make();
        const std::string name = f->windowTitle().toStdString();
        auto* box = f->findChild<QLineEdit*>("Edit_Codebar");
        ASSERT_NE(box, nullptr) << name;
        box->setFocus();
        QTest::keyClicks(box, "6901234567890");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "6901234567890");
        QTest::keyClick(box, Qt::Key_Enter, Qt::KeypadModifier);
        EXPECT_EQ(linesOf(*f, "P1"), 2) << name << prompt.texts().join('\n').toStdString();
        EXPECT_TRUE(box->text().isEmpty()) << name;
        EXPECT_EQ(QApplication::focusWidget(), box) << name;

        auto* header = f->findChild<QGridLayout*>();
        QLabel* label = nullptr;
        for (int i = 0; header && i < header->count() && !label; ++i) {
            if (header->itemAt(i)->widget() != box)
                continue;
            int row = 0, column = 0, rows = 0, columns = 0;
            header->getItemPosition(i, &row, &column, &rows, &columns);
            if (QLayoutItem* left = header->itemAtPosition(row, column - 1))
                label = qobject_cast<QLabel*>(left->widget());
        }
        ASSERT_NE(label, nullptr) << name;
        EXPECT_FALSE(label->text().isEmpty()) << name;
    }

    for (const auto& make : {windows[0], windows[1]}) {
        std::unique_ptr<TBillForm> f = make();
        auto* box = f->findChild<QLineEdit*>("Edit_Codebar");
        box->setFocus();
        QTest::keyClicks(box, "6901234567890");
        QTest::keyClick(box, Qt::Key_Return);
        QTest::keyClicks(box, "69012");
        f->btOKClick();
        ASSERT_TRUE(f->document().isAudited()) << prompt.texts().join('\n').toStdString();
        EXPECT_FALSE(box->isEnabled());
        EXPECT_TRUE(box->text().isEmpty());
    }
}

// What the bill windows show: the flags as check boxes, titles whole, the receipt's amount due
// clear of the price box beside it, the return's payment term in whole days.
TEST_P(BillGridKeysTest, BillWindowsShowFlagsAsChecksAndWholeTitlesAndDays) {
    auto sale = shownSale();
    DatasetFields::of(sale->SQL_MX()).setText("SPBM", "P1");
    DBGrid* grid = sale->DBGridEh1;
    for (const char* flag : {"ZP", "DZ", "JF"}) {
        const QModelIndex at = cell(grid, 0, flag);
        EXPECT_TRUE(grid->column(at.column()).checkBox) << flag;
        EXPECT_TRUE(grid->model()->data(at, Qt::CheckStateRole).isValid()) << flag;
        EXPECT_TRUE(grid->model()->data(at, Qt::DisplayRole).toString().isEmpty()) << flag;
    }
    auto receipt = shown<TFormCG_RKD>();
    for (DBGrid* g : {grid, receipt->DBGridEh1}) {
        const QFontMetrics metrics(g->horizontalHeader()->font());
        for (int c = 0; c < g->columnCount(); ++c) {
            if (g->isColumnHidden(c))
                continue;
            const QString title = g->model()->headerData(c, Qt::Horizontal).toString();
            for (const QString& line : title.split('\n'))
                EXPECT_GT(g->columnWidth(c), metrics.horizontalAdvance(line))
                    << title.toStdString();
        }
    }
    auto* price2 = receipt->findChild<QCheckBox*>("CheckBox_Price2");
    ASSERT_NE(price2, nullptr);
    price2->show();
    QApplication::processEvents();
    EXPECT_FALSE(receipt->DBEdit_YJS->geometry().intersects(price2->geometry()));

    auto salesReturn = shown<TFormXS_THD>();
    EXPECT_EQ(salesReturn->SQL_ZB().asInteger("FKQX"), 30);
    EXPECT_EQ(salesReturn->DBEdit_FKQX->text(), QStringLiteral("30"));
    salesReturn->DBEdit_FKQX->setFocus();
    salesReturn->DBEdit_FKQX->selectAll();
    QTest::keyClicks(salesReturn->DBEdit_FKQX, "45");
    QTest::keyClick(salesReturn->DBEdit_FKQX, Qt::Key_Tab);
    EXPECT_EQ(salesReturn->SQL_ZB().asInteger("FKQX"), 45);
    EXPECT_EQ(salesReturn->DBEdit_FKQX->text(), QStringLiteral("45"));
}

// The split takes its keys before the grid and the cell editor: F2 resets although the grid
// would edit its cell, "+" typed after an amount confirms with that amount.
TEST_P(BillGridKeysTest, TheSplitTakesItsKeysBeforeTheGrid) {
    auto f = shownSale();
    DatasetFields::of(f->SQL_MX()).setText("SPBM", "P1");
    onTheSplit(*f, [&](TFormAssignJE2* split) {
        DBGrid* grid = split->DBGridEh1;
        const int card = split->split().lineOfKind(2), cash = split->split().lineOfKind(0);
        type(grid, cell(grid, card, "SK"), "30");
        key(Qt::Key_Return);
        EXPECT_NEAR(f->SQL_JS().valueAt(card, "SK").toDouble(), 30, 1e-9);
        key(Qt::Key_F2);
        EXPECT_NEAR(f->SQL_JS().valueAt(card, "SK").toDouble(), 0, 1e-9);
        type(grid, cell(grid, cash, "SK"), "200");
        key(Qt::Key_Plus, Qt::KeypadModifier);
        return split->result();
    });
    f->btAssignJEClick();
    EXPECT_EQ(f->SQL_JS().recordCount(), 1);
    EXPECT_NEAR(f->SQL_ZB().asFloat("SK"), 200, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZL"), 40, 1e-9);
}

// The counter's split starts in the received column: "200" and Enter typed at once are taken.
TEST_P(BillGridKeysTest, TheCountersSplitStartsInTheReceivedColumn) {
    QTemporaryDir dir;
    IniFile ini(dir.filePath("Default.ini"));
    IniFile* saved = IniDefault;
    IniDefault = &ini;
    UserCode = QStringLiteral("000");
    DefaultCustomer = QStringLiteral("K1");
    {
        TFormXS_XSD_POS f(nullptr, QStringLiteral("前台销售"));
        f.FormCreate();
        f.NewBill();
        f.CodebarEnter("P1");
        int column = -1;
        prompt.answerModal([&](QDialog* d) {
            auto* split = static_cast<TFormAssignJE2*>(d);
            split->show();
            QApplication::setActiveWindow(split);
            QApplication::processEvents();
            column = split->DBGridEh1->currentIndex().column();
            QTest::keyClicks(QApplication::focusWidget(), "2");
            QApplication::processEvents();
            QTest::keyClicks(QApplication::focusWidget(), "00");
            key(Qt::Key_Return);
            split->btOKClick();
            return split->result();
        });
        EXPECT_TRUE(f.Settle());
        EXPECT_EQ(column, 1); // 结算方式, then 收款
        EXPECT_NEAR(f.SQL_ZB().asFloat("SK"), 200, 1e-9);
        EXPECT_NEAR(f.SQL_ZB().asFloat("ZL"), 40, 1e-9);
    }
    IniDefault = saved;
}

TRADE_ENGINES(BillGridKeysTest);

} // namespace
