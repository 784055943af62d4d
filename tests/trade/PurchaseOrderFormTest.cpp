/*
 * Takes the purchase order window through entry, saving, audit and un-audit, closing, destruction
 * and printing, and checks the datasets, prompts and stored rows after each step. newOrder() gives
 * many of the tests an unsaved order, by default 5 pieces at 80, which is 400 or 468 with tax.
 * SetUp registers no forms, so the tests that open the window through the drill-down or the menu
 * fill the registry themselves and clear it afterwards. A question for which no answer was queued
 * takes its preselected button.
 */
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/ReportPreview.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/PrintFormatDesign.h"
#include "shell/ui/ShellForms.h"
#include "tests/support/OfficeFiles.h"
#include "tests/trade/PrintToPdf.h"
#include "tests/trade/TradeFixture.h"
#include "trade/ui/CG_DHDForm.h"
#include "trade/ui/TradeForms.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPrinter>
#include <QRegularExpression>
#include <QTabBar>
#include <QTemporaryDir>
#include <QTest>

namespace {

using PromptCaption::kTip;

class PurchaseOrderFormTest : public TradeTest {
protected:
    void SetUp() override {
        TradeTest::SetUp();
        if (!set)
            return;
        exec("insert into BM_JSFS(BM,MC,LX,KMBM,KMQC,QY_FLAG) "
             "values('01','现金',0,'1001','现金','T')");
        exec("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','管理员','01','T')");
        UserDept = QStringLiteral("01");
        DefaultSupplier = QStringLiteral("G1");
        DefaultSettlementMethod = QStringLiteral("01");
    }
    // A window on a new order with the default supplier and one product line.
    template <class Form = TFormCG_DHD> std::unique_ptr<Form> newOrder(double qty = 5) {
        // Form may be a subclass, as in the preview test. The product is typed before the quantity
        // because the code fills in the price and a quantity of 1, which the second entry then
        // replaces. The caller owns the window and can free it early with reset().
        auto f = std::make_unique<Form>();
        f->FormCreate();
        f->tbADDClick();
        typeLine(*f, "SPBM", "P1");
        typeLine(*f, "SL", QString::number(qty));
        return f;
    }
    // Works on the current line. The dependent amounts of the line and the head are up to date
    // when it returns, and the tests read them straight away.
    void typeLine(TFormCG_DHD& f, const char* field, const QString& text) {
        DatasetFields::of(f.SQL_MX()).setText(QLatin1String(field), text);
    }
    void typeAdvance(TFormCG_DHD& f, const QString& text) {
        f.DBEdit_YJS->setText(text);
        // The flag has to follow setText(), which clears it; the signal is emitted by hand because
        // setText() does not raise it.
        f.DBEdit_YJS->setModified(true);
        Q_EMIT f.DBEdit_YJS->editingFinished();
    }
};

TEST_P(PurchaseOrderFormTest, EntersSavesAuditsAndUnauditsAnOrder) {
    auto f = newOrder();
    // Adding the bill already gave it a number; it is kept for finding the stored rows later.
    const QString no = f->Edit_ID->text();
    EXPECT_EQ(f->document().state(), BusinessDocument::State::New);
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "G1");
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), "01");
    EXPECT_EQ(f->SQL_ZB().asString("JBRMC"), QStringLiteral("管理员"));
    EXPECT_NEAR(f->SQL_MX().asFloat("DJ"), 80, 1e-9); // the product's purchase price
    EXPECT_NEAR(f->SQL_MX().asFloat("JE"), 400, 1e-9);
    EXPECT_NEAR(f->SQL_MX().asFloat("WDSL"), 5, 1e-9);
    EXPECT_NEAR(f->SQL_MX().asFloat("HJ"), 468, 1e-9); // the default tax rate of 17%
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZJE"), 400, 1e-9);
    EXPECT_NEAR(f->SQL_ZB().asFloat("ZHJ"), 468, 1e-9);

    // 500 exceeds the total of 468, so the save is refused and no row is written. The 300 typed
    // next fits.
    typeAdvance(*f, "500");
    EXPECT_FALSE(f->SaveBill(false));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[预付]不能大于[总合计]！"));
    EXPECT_EQ(prompt.last().caption, kTip);
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(scalar("select count(*) from DHD_ZB").toInt(), 0);

    typeAdvance(*f, "300");
    f->DBLookupComboboxEh_JSFS->setCurrentIndex(0);
    f->DBLookupComboboxEh_JSFSKeyValueChanged();
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_NEAR(number("select JSJE from DHD_JS where ID=?", {no}), 300, 1e-9);
    // Nobody typed this text: it is put together from the kind of bill and the name of the product
    // on its line.
    EXPECT_EQ(scalar("select ZY from DHD_ZB where ID=?", {no}).toString(),
              QStringLiteral("采购订货[树脂镜片]"));

    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    // The audit adds the advance to the supplier's YUFYE, and the order's WJS holds the full 300.
    EXPECT_NEAR(partner("YUFYE"), 300, 1e-9);
    EXPECT_NEAR(number("select WJS from DHD_ZB where ID=?", {no}), 300, 1e-9);
    // An audited order locks the advance but leaves DBCheckBox_ZZ usable. The un-audit at the end
    // of the test unlocks the advance again.
    EXPECT_FALSE(f->DBEdit_YJS->isEnabled());
    EXPECT_TRUE(f->DBCheckBox_ZZ->isEnabled());
    EXPECT_TRUE(f->Label_Balance->text().contains(QStringLiteral("预付余额：300.00")));

    // Deleting is refused; a receipt that references the order blocks its un-audit.
    f->tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单已审核通过，不能删除！"));
    // A bare receipt head pointing at the order through ID_DHD is enough to block the un-audit; it
    // needs no lines.
    exec("insert into RKD_ZB(ID,SH,ID_DHD) values('R9','T',?)", {no});
    // The same button works both ways: on an audited order it takes the audit back.
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单已被采购入库单(R9)引用，不能取消审核！"));
    exec("delete from RKD_ZB");
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_NEAR(partner("YUFYE"), 0, 1e-9);
    EXPECT_TRUE(f->DBEdit_YJS->isEnabled());
}

TEST_P(PurchaseOrderFormTest, RequiredFieldsAndLinesAreCheckedInOrder) {
    auto f = std::make_unique<TFormCG_DHD>();
    // Has to come before tbADDClick, or the new bill would start with G1 and the supplier check
    // would never trigger.
    DefaultSupplier.clear();
    f->FormCreate();
    f->tbADDClick();
    // From here each refusal is cured just enough to reach the next one: supplier first, then
    // missing lines, then the quantity.
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[供货商]！"));
    f->DBEdit_DWBM->setText("nobody");
    f->DBEdit_DWBM->setModified(true);
    Q_EMIT f->DBEdit_DWBM->editingFinished();
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的供货商！"));
    // An unknown supplier leaves the field empty and does not disturb the department already
    // filled in.
    EXPECT_TRUE(f->SQL_ZB().asString("DWBM").isEmpty());
    EXPECT_EQ(f->SQL_ZB().asString("BMBM"), UserDept);
    f->SQL_ZBDWBMSetText("G1");
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("还没有填写商品明细呢！"));
    typeLine(*f, "SPBM", "P2");
    // The product code brings its own quantity, so the zero has to be typed over it to reach this
    // check.
    typeLine(*f, "SL", "0");
    EXPECT_FALSE(f->SaveBill(true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[数量]还没有填写呢！"));
    // A typed code that matches no product asks; No keeps the line.
    prompt.answer(ID::NO);
    EXPECT_FALSE(f->EnterProduct("X9", 2));
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的商品,您打算现在添加吗?"));
    // The second button of a yes/no question is No, so confirming without a choice adds no
    // product.
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
}

TEST_P(PurchaseOrderFormTest, QuantityChangeKeepsWhatHasArrived) {
    auto f = newOrder(1);
    // Marks 2 pieces as arrived. Raising the order to 5 must leave 5 - 2 = 3 outstanding, while
    // the amount still covers the full quantity: 5 × 80 = 400.
    f->SQL_MX().setValue("YDSL", 2);
    typeLine(*f, "SL", "5");
    EXPECT_NEAR(f->SQL_MX().asFloat("WDSL"), 3, 1e-9);
    EXPECT_NEAR(f->SQL_MX().asFloat("JE"), 400, 1e-9);
}

TEST_P(PurchaseOrderFormTest, ClosingAsksOnlyForUnsavedEdits) {
    {
        // The inner block frees this untouched window before the edited one is made.
        auto f = std::make_unique<TFormCG_DHD>();
        f->FormCreate();
        f->tbADDClick();
        EXPECT_TRUE(f->FormCloseQuery()); // a new bill nobody touched
        EXPECT_EQ(prompt.count(), 0);
    }
    auto f = newOrder();
    EXPECT_FALSE(f->FormCloseQuery()); // No is preselected
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    ASSERT_TRUE(f->SaveBill(true));
    EXPECT_TRUE(f->FormCloseQuery());
    // One edit after the save is enough to bring the question back. Yes lets the window close and
    // gives up the edit.
    typeLine(*f, "SL", "7");
    prompt.answer(ID::YES);
    EXPECT_TRUE(f->FormCloseQuery());
    // The never-saved number took no serial.
    EXPECT_EQ(scalar("select count(*) from DHD_ZB").toInt(), 1);
}

TEST_P(PurchaseOrderFormTest, TypedUnknownNumberStartsANewBillUnderIt) {
    TFormCG_DHD f;
    f.FormCreate();
    f.Edit_ID->setText("X-100");
    // Leaving the box looks the number up. As no order has it, a new bill starts under the typed
    // number in place of a generated one.
    f.Edit_IDExit();
    EXPECT_EQ(f.document().state(), BusinessDocument::State::New);
    EXPECT_EQ(f.SQL_ZB().asString("ID"), "X-100");
    // Only the code is typed; the quantity of 1 it brings is what the reopened window shows below.
    typeLine(f, "SPBM", "P1");
    ASSERT_TRUE(f.SaveBill(true));
    EXPECT_EQ(scalar("select ID from DHD_ZB").toString(), "X-100");
    // The drill-down opens it in the menu's window.
    FormRegistry::instance().clear();
    // OpenBill's window is found below as the registry's live child, so the forms must be
    // registered before the call.
    RegisterTradeForms();
    OpenBill("DHD_ZB", "X-100");
    auto* opened = qobject_cast<TFormCG_DHD*>(FormRegistry::instance().liveChild("CG_DHD"));
    ASSERT_NE(opened, nullptr);
    // Saved, not New, shows that the stored order was loaded and no second bill was started under
    // its number.
    EXPECT_EQ(opened->document().state(), BusinessDocument::State::Saved);
    EXPECT_NEAR(opened->SQL_MX().asFloat("SL"), 1, 1e-9);
    opened->close();
    FormRegistry::instance().clear();
}

// The menu's window adds one tab to the main window and takes it away when it closes.
TEST_P(PurchaseOrderFormTest, TheMenusWindowHasOneTabWhileItIsOpen) {
    FormRegistry::instance().clear();
    RegisterTradeForms();
    LoginName = QStringLiteral("admin");
    auto* main = new TFormMain;
    main->resize(1000, 700);
    main->show();
    main->ShowNavigator();
    // Counted after ShowNavigator, so a tab added by the navigator does not distort the
    // comparison.
    const int before = main->Pc()->count();
    main->RunMenuItem(QStringLiteral("CG_DHD"));
    auto* order = qobject_cast<TFormCG_DHD*>(FormRegistry::instance().liveChild("CG_DHD"));
    ASSERT_NE(order, nullptr);
    EXPECT_EQ(main->Pc()->count(), before + 1);
    order->close();
    // Lets events queued by the close run before the tabs are counted.
    QApplication::processEvents();
    EXPECT_EQ(main->Pc()->count(), before);
    // The main window goes before the registry is emptied.
    delete main;
    FormRegistry::instance().clear();
}

TEST_P(PurchaseOrderFormTest, HotKeyOfTheTableFocusesTheAdvance) {
    auto f = newOrder();
    f->show();
    // QApplication::focusWidget() reports a widget only when one of the application's windows is
    // active.
    QApplication::setActiveWindow(f.get());
    // Starts in a different box, so the focus visibly has to move.
    f->Edit_ID->setFocus();
    // GG_KEY_HOT 315 of the seed data: the keypad's "*" focuses 预付.
    QTest::keyClick(f->Edit_ID, Qt::Key_Asterisk, Qt::KeypadModifier);
    EXPECT_EQ(HotKeyAction, 315);
    EXPECT_EQ(QApplication::focusWidget(), f->DBEdit_YJS);
}

// A window freed without being closed (at exit, say) runs none of its handlers on the way out:
// the focus leaving an edited box must not reach the document already freed. The sanitizer
// build sees a fault here; any build sees a statement run or a message shown.
TEST_P(PurchaseOrderFormTest, WindowFreedWithoutClosingRunsNoHandler) {
    // This order only provides a number that exists. Typed into Edit_ID below, it would make a
    // leave handler look up a stored bill and so run a statement.
    auto saved = newOrder();
    ASSERT_TRUE(saved->SaveBill(true));
    const QString no = saved->Edit_ID->text();
    saved.reset();
    for (const char* box : {"Edit_ID", "DBEdit_YJS"}) {
        SCOPED_TRACE(box);
        auto f = newOrder();
        f->show();
        QApplication::setActiveWindow(f.get());
        auto* edit = f->findChild<QLineEdit*>(QLatin1String(box));
        ASSERT_NE(edit, nullptr);
        edit->setFocus();
        // With everything selected, the typed text replaces the box's content; otherwise it would
        // be added to the number already there.
        edit->selectAll();
        QTest::keyClicks(edit, QLatin1String(box) == QLatin1String("Edit_ID") ? no : "100");
        // Without the focus in the edited box, freeing the window would move no focus and the test
        // would prove nothing.
        ASSERT_EQ(QApplication::focusWidget(), edit);
        prompt.clear();
        // Counting starts only now, after all typing, so whatever is counted comes from the
        // destruction itself.
        int statements = 0;
        db().onStatement([&statements](int) { ++statements; });
        f.reset();
        // The hook holds a reference to the local counter, so it is removed before that counter
        // goes out of scope at the end of the pass.
        db().onStatement({});
        EXPECT_EQ(statements, 0);
        EXPECT_EQ(prompt.count(), 0) << prompt.texts().join('\n').toStdString();
    }
}

// A statement failing inside the audit is reported and leaves the order as it was.
TEST_P(PurchaseOrderFormTest, FailedAuditIsReportedAndChangesNothing) {
    auto f = newOrder();
    typeAdvance(*f, "100");
    ASSERT_TRUE(f->SaveBill(true));
    // The audit saves silently first: count that save's statements, then fail the third
    // statement of the audit's transaction.
    db().failAtStatement(100000);
    ASSERT_TRUE(f->SaveBill(true));
    // The limit of 100000 is far out of reach for one save, so the count read here is that of a
    // complete save.
    const int saving = db().statementCount();
    // If saving took 8 statements, this arms the failure at 11: the first 8 pass and the third one
    // of the audit fails.
    db().failAtStatement(saving + 3);
    f->btOKClick();
    // Disarmed before the checks, because they run statements of their own.
    db().failAtStatement(0);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("审核通过失败！")));
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("原因：")));
    EXPECT_EQ(f->document().state(), BusinessDocument::State::Saved);
    // The flag and the supplier's balance are read from the database, to prove that the part of
    // the audit done before the failure was rolled back.
    EXPECT_EQ(scalar("select SH from DHD_ZB").toString(), "F");
    EXPECT_NEAR(partner("YUFYE"), 0, 1e-9);
    // The same window can audit after the failure, so no reload is needed.
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
}

TEST_P(PurchaseOrderFormTest, PrintsWithTheKindsLayoutOnThePrinter) {
    // With Preview set to F the bill goes straight to the printer; the preview test leaves this
    // setting alone.
    exec("update GG_PZ set Preview='F' where ShortName='DHD'");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("order.pdf"));
    PrintToPdf printer(pdf);
    auto f = newOrder();
    const QString no = f->Edit_ID->text();
    f->tbPrintClick();
    // Saved silently first, then printed once without a preview.
    EXPECT_EQ(scalar("select count(*) from DHD_ZB where ID=?", {no}).toInt(), 1);
    // The save inside printing must not announce itself: the only prompt is the one saying that
    // printing is done.
    EXPECT_FALSE(prompt.texts().contains(QStringLiteral("保存成功！")));
    ASSERT_EQ(prompt.count(), 1) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("message"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("打印完成！"));
    EXPECT_EQ(prompt.last().caption, kTip);

    // The text layer as a reader searches it: no radicals in place of 日 or 金.
    const QString text = pdfText(pdf);
    EXPECT_TRUE(text.contains(QStringLiteral("单据编号：") + no)) << text.toStdString();
    for (const char* word : {"日期：2026-03-14", "金额", "商品名称", "部门：门店01"})
        EXPECT_TRUE(text.contains(QString::fromUtf8(word))) << word;
    EXPECT_TRUE(text.contains(QStringLiteral("供应商：明光镜片厂")));
    // The line reads 5 × 80 = 400, then 17% tax of 68, then 468. Only the gaps between columns may
    // vary, hence the pattern.
    EXPECT_TRUE(
        QRegularExpression(
            QStringLiteral("1\\s+P1\\s+树脂镜片\\s+片\\s+5\\s+80.00\\s+400.00\\s+68.00\\s+468.00"))
            .match(text)
            .hasMatch())
        << text.toStdString();
    // The amount in words is the order's total with tax.
    EXPECT_TRUE(text.contains(QStringLiteral("合计：") + TFormDM::AmountInWords(468) +
                              QStringLiteral(" ￥468.00")));
}

// A kind answers its own variables first; the rest still come from the data module.
class TitledOrder : public TFormCG_DHD {
public:
    // Names it does not know must go on to the base class; otherwise the number and the amounts
    // checked by the preview test would stay unfilled.
    void frReport1GetValue(const QString& name, QString& value) override {
        if (name == QLatin1String("TITLE"))
            value = QStringLiteral("本店订货");
        else
            TFormCG_DHD::frReport1GetValue(name, value);
    }
};

TEST_P(PurchaseOrderFormTest, PreviewShowsTheBillWithTheKindsOwnVariables) {
    // 3 pieces at 80 give the 240.00 looked for on the page.
    auto f = newOrder<TitledOrder>(3);
    const QString no = f->Edit_ID->text();
    QStringList page;
    // The page texts are copied out while the dialog is still open. If another kind of dialog came
    // up, page would stay empty and the checks below would fail.
    prompt.answerModal([&page](QDialog* dialog) {
        if (auto* preview = qobject_cast<ReportPreview*>(dialog))
            page = preview->document().pageTexts(0);
        return 0;
    });
    f->tbPrintClick();
    const QString text = page.join(QLatin1Char('\n'));
    EXPECT_TRUE(text.contains(QStringLiteral("本店订货"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("单据编号：") + no));
    EXPECT_TRUE(text.contains(QStringLiteral("240.00")));
    // A preview is its own end: no message follows it.
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
}

TEST_P(PurchaseOrderFormTest, WithoutAFormatPrintingSavesAndShowsNothing) {
    // Removes the kind's print settings. Printing then ends without a message, yet the order has
    // already been saved, as the row count of 1 shows.
    exec("delete from GG_PZ where ShortName='DHD'");
    auto f = newOrder();
    f->tbPrintClick();
    EXPECT_EQ(prompt.count(), 0) << prompt.texts().join('\n').toStdString();
    EXPECT_EQ(scalar("select count(*) from DHD_ZB").toInt(), 1);
}

TRADE_ENGINES(PurchaseOrderFormTest);

} // namespace
