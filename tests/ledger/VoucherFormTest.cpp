/*
 * Drives the voucher window through its own button handlers, grid cells and keys, then reads the
 * outcome from three places: the open dataset, the last prompt text and the stored voucher tables.
 * The picker windows are replaced by callbacks that log what they were asked and give one fixed
 * answer, so a lookup needs no dialog. Tests that only call handlers leave the window hidden;
 * those that send keys or mouse clicks show and activate it first, since keys go to the focused
 * widget. Stored state is compared as text rows, which lets the fault test check that a failed
 * step wrote nothing.
 */
#include "ledger/ui/ZW_JzpzForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/SheetReader.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/ChooserWindows.h"
#include "tests/ledger/LedgerFixture.h"
#include "tests/support/ClerkKeys.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/OfficeFiles.h"
#include "tests/support/OpenedFiles.h"
#include "tests/trade/PrintToPdf.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>
#include <QTreeWidget>

namespace {

// Each test starts from the small chart of accounts and partner K001 of the base fixture, plus
// three stock summaries. Expected codes and names in the tests come from those rows and from the
// fixed picker answers below.
class VoucherFormTest : public LedgerTest, public ClerkKeys {
protected:
    void SetUp() override {
        // The base returns early when it is skipped or fails, but that return leaves only the base
        // function. The same check is needed here, or the insert below would run without the
        // base's rows in place.
        LedgerTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // Asked when an account is kept by partner. The answer is the partner row from the base
        // fixture, so account 1131 ends up as 1131K001. Returning true stands for a choice made.
        ChooserWindows::Register("TFormChoiceFzhs", [this](ChooserCall& call) {
            auxKinds << call.kind;
            call.code = "K001";
            call.name = "张三";
            return true;
        });
        // The filter is logged but does not affect the answer: whatever was typed, summary 02
        // comes back. Tests therefore check the filter and the resulting text separately.
        ChooserWindows::Register("TFormChoiceCode", [this](ChooserCall& call) {
            pickerFilters << call.filter;
            call.code = "02";
            call.name = "支付房租";
            return true;
        });
        // The code answered here is the full account path with its parent, not the bare code. The
        // window has to reduce "5502,550201" to 550201 for KMBM, which the picker tests check.
        ChooserWindows::Register("TFormChoiceKM", [this](ChooserCall& call) {
            accountKinds << call.kind;
            call.code = "5502,550201";
            call.name = "管理费用-办公费";
            return true;
        });
        // The short codes are picked to reach both lookup branches: TX fits one row and is
        // resolved at once, while ZF begins both ZFFZ and ZFDF and has to go to the picker.
        exec("insert into BM_ZY(BM,MC,JP) values('01','提现','TX'),('02','支付房租','ZFFZ'),"
             "('03','支付电费','ZFDF')");
    }
    // The callbacks hold a pointer to this fixture object, which is destroyed after the test.
    // Empty ones replace them so that a later test cannot call into a dead object.
    void TearDown() override {
        ChooserWindows::Register("TFormChoiceFzhs", {});
        ChooserWindows::Register("TFormChoiceCode", {});
        ChooserWindows::Register("TFormChoiceKM", {});
        LedgerTest::TearDown();
    }
    // Types a line as the clerk does: summary, account code and one amount.
    static void typeLine(TFormZW_Jzpz& f, const QString& summary, const QString& account,
                         const QString& debit, const QString& credit) {
        Dataset& mx = f.SQL_MX();
        mx.append();
        // Text goes in through DatasetFields, not as a raw field value, because that is what
        // triggers the lookups: TX becomes the full summary, and a code brings its account name
        // and sub-account.
        DatasetFields& fields = DatasetFields::of(mx);
        fields.setText("ZY", summary);
        fields.setText("KMBM", account);
        // An empty argument leaves the amount field untouched, which is why the queries below wrap
        // both amounts in coalesce.
        if (!debit.isEmpty())
            fields.setText("JFJE", debit);
        if (!credit.isEmpty())
            fields.setText("DFJE", credit);
        // Posting completes the line in the window's dataset; the tables stay unchanged until the
        // voucher is saved.
        mx.post();
    }
    // The window shown and active, as the clerk has it, on a new voucher.
    static void showNew(TFormZW_Jzpz& f) {
        f.FormCreate();
        f.resize(1000, 600);
        f.show();
        QApplication::setActiveWindow(&f);
        // A failed assertion here returns from this helper alone, so callers wrap it in
        // ASSERT_NO_FATAL_FAILURE to stop the test too. Without an active window there is no focus
        // widget, and typed keys would have no receiver.
        ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
        f.tbADDClick();
    }
    // One entry is added per picker call, so the lists show how often a picker opened as well as
    // what it was asked.
    QStringList auxKinds, pickerFilters, accountKinds;
};

// Takes one voucher through its whole life: typed, saved, audited, guarded against changes,
// un-audited and deleted. The steps depend on each other, as each prompt and button state follows
// from the one before.
TEST_P(VoucherFormTest, AClerkTypesSavesAuditsAndCannotDeleteAnAuditedVoucher) {
    TFormZW_Jzpz f;
    f.FormCreate();
    f.tbADDClick();
    // Kept from before the save, because the last check looks the voucher up by this number after
    // it has been deleted.
    const QString no = f.Edit_ID->text();
    ASSERT_TRUE(f.voucher().isNew());
    typeLine(f, "TX", "1001", "100", ""); // one summary found by its short code
    typeLine(f, "ZF", "1131", "", "100"); // several: the picker, filtered by what was typed
    EXPECT_EQ(pickerFilters, QStringList({"ZF"}));
    // A single entry for two lines: 1131 is flagged as kept by partner and asks for one, 1001
    // carries no such flag and asks nothing.
    EXPECT_EQ(auxKinds, QStringList({"DW"}));
    EXPECT_EQ(f.SQL_MX().valueAt(0, "ZY").toString(), "提现");
    // Columns 3 and 4 are debit and credit. Both footers total 100, so equal texts mean the
    // voucher balances.
    EXPECT_EQ(f.DBGridEh1->column(3).footerText, f.DBGridEh1->column(4).footerText);
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    // The second row shows how a partner account is stored: 1131 stays in KM1BM, partner K001 is
    // appended to give 1131K001 in KM2BM and KMBM, and the partner also goes to DWBM. The cash
    // line has no second level, so its KM2BM is empty.
    EXPECT_EQ(rowsOf({"select XH,ZY,KM1BM,KM2BM,KMBM,KMQC,coalesce(JFJE,0),coalesce(DFJE,0),DWBM "
                      "from JZPZ_MX order by XH"}),
              QStringList({"1|提现|1001||1001|现金|100|0|",
                           "2|支付房租|1131|1131K001|1131K001|应收账款 - 张三(K001)|0|100|K001"}));
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, "审核通过成功！");
    EXPECT_FALSE(f.btOK->isEnabled());
    EXPECT_TRUE(f.btNotOK->isEnabled());
    // An audited voucher takes no new line and loses none, from the grid or the navigator.
    f.SQL_MX().append();
    EXPECT_EQ(f.SQL_MX().recordCount(), 2);
    auto* navigator = f.findChild<QToolBar*>("DBNavigator1");
    ASSERT_NE(navigator, nullptr);
    // Finds a navigator button by its tooltip. A null result is caught by the two assertions that
    // follow, before either action is triggered.
    auto action = [navigator](const QString& hint) -> QAction* {
        for (QAction* a : navigator->actions())
            if (a->toolTip() == hint)
                return a;
        return nullptr;
    };
    ASSERT_NE(action("增加"), nullptr);
    ASSERT_NE(action("删除"), nullptr);
    action("增加")->trigger();
    action("删除")->trigger();
    EXPECT_EQ(f.SQL_MX().recordCount(), 2);
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "该单已审核通过，不能删除！");
    f.btNotOKClick();
    EXPECT_EQ(prompt.last().text, "取消审核成功！");
    // Unaudited again, the navigator adds a line and deletes it without asking.
    const int shown = prompt.count();
    action("增加")->trigger();
    EXPECT_EQ(f.SQL_MX().recordCount(), 3);
    action("删除")->trigger();
    EXPECT_EQ(f.SQL_MX().recordCount(), 2);
    EXPECT_EQ(prompt.count(), shown);
    // Deleting a whole voucher asks first, unlike deleting a line, so the answer has to be queued
    // before the click.
    prompt.answer(ID::YES);
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "删除成功！");
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where ID=?", {no}).toInt(), 0);
}

// Meets the save's checks one after another: no lines, unequal totals, then a line without an
// account. Each refusal leaves the typed lines in place for the next step to build on.
TEST_P(VoucherFormTest, RefusedVouchersStayOpenAndUnsaved) {
    TFormZW_Jzpz f;
    f.FormCreate();
    f.tbADDClick();
    const QString no = f.Edit_ID->text();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "还没有填写记帐凭证明细呢！");
    typeLine(f, "TX", "1001", "100", "");
    typeLine(f, "TX", "5502", "", "99");
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "借方和贷方金额合计不相等！");
    // Debit is 100 and credit 99, so the balancing command appends a third line with the missing
    // credit of 1. It fills in the summary but no account, which sets up the next refusal.
    f.btBalanceClick();
    EXPECT_EQ(f.SQL_MX().recordCount(), 3);
    EXPECT_EQ(f.SQL_MX().valueAt(2, "DFJE").toDouble(), 1);
    EXPECT_EQ(f.SQL_MX().valueAt(2, "ZY").toString(), "提现");
    // A line without account keeps its amount: the save names it.
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "当前行[科目编码]还没有填写呢！");
    EXPECT_EQ(f.SQL_MX().recNo(), 3);
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB").toInt(), 0);
    // Closed unsaved: the next "新增" offers the same number.
    prompt.answer(ID::YES);
    EXPECT_TRUE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, "数据还没有保存，您确信要退出吗？");
    // The first window still exists but has stored nothing. Getting the same number here shows
    // that a number is used up by saving, not by starting a new voucher.
    TFormZW_Jzpz g;
    g.FormCreate();
    g.tbADDClick();
    EXPECT_EQ(g.Edit_ID->text(), no);
}

TEST_P(VoucherFormTest, AmountsTypedInTheGridKeepTheirCents) {
    TFormZW_Jzpz f;
    ASSERT_NO_FATAL_FAILURE(showNew(f));
    // Both lines start without amounts, and neither account needs a partner, so no lookup gets in
    // the way of the typing.
    typeLine(f, "TX", "1001", "", "");
    typeLine(f, "TX", "5502", "", "");
    DBGrid* grid = f.DBGridEh1;
    auto type = [grid](int row, const char* field, const QString& text) {
        typeIntoCell(grid, row, field, text);
    };
    prompt.clear();
    // The values cover two decimals, a whole number, a leading zero and a ten-digit amount with
    // cents. They are typed into the same cell in turn, so each one also has to replace the one
    // before it.
    const struct {
        const char* text;
        double stored;
    } cases[] = {{"99.99", 99.99}, {"100", 100}, {"0.5", 0.5}, {"1234567890.12", 1234567890.12}};
    for (const auto& c : cases) {
        type(1, "DFJE", c.text);
        EXPECT_DOUBLE_EQ(f.SQL_MX().valueAt(1, "DFJE").toDouble(), c.stored) << c.text;
    }
    // Checked before the refused amount is typed, since that entry raises a prompt of its own.
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
    // A third decimal is refused with the amount kept.
    type(1, "DFJE", "99.999");
    EXPECT_EQ(prompt.last().text, "对于[贷方金额]的值[99.999],其小数部分超出允许范围！");
    EXPECT_DOUBLE_EQ(f.SQL_MX().valueAt(1, "DFJE").toDouble(), 1234567890.12);
    // Puts 99.99 on both sides in place of the large amount, so that the save passes the balance
    // check.
    type(1, "DFJE", "99.99");
    type(0, "JFJE", "99.99");
    EXPECT_EQ(grid->column(3).footerText.trimmed(), grid->column(4).footerText.trimmed());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "保存成功！");
    EXPECT_EQ(rowsOf({"select XH,coalesce(JFJE,0),coalesce(DFJE,0) from JZPZ_MX order by XH"}),
              QStringList({"1|99.99|0", "2|0|99.99"}));
}

TEST_P(VoucherFormTest, TheCellButtonsAndADoubleClickOpenThePickers) {
    TFormZW_Jzpz f;
    ASSERT_NO_FATAL_FAILURE(showNew(f));
    typeLine(f, "TX", "1001", "5", "");
    DBGrid* grid = f.DBGridEh1;
    // The cell's editor and its "..." button, as the clerk clicks it.
    auto clickButton = [grid](const char* field) {
        // Works on row 0 and needs the event loop to run after edit(), so that the new editor has
        // the focus when it is looked up. The assertions inside end this lambda only, not the
        // test.
        const QModelIndex cell = grid->model()->index(0, grid->indexOfField(field));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QApplication::processEvents();
        // The account cell's editor is a drop-down whose box carries the button.
        auto* combo = qobject_cast<QComboBox*>(QApplication::focusWidget());
        // The summary cell is edited in a plain line edit, the account cell in a combo box; either
        // way the line edit that carries the button is reached. With another widget focused this
        // gives null and the assertion reports the field.
        auto* editor =
            combo ? combo->lineEdit() : qobject_cast<QLineEdit*>(QApplication::focusWidget());
        ASSERT_NE(editor, nullptr) << field;
        ASSERT_FALSE(editor->actions().isEmpty()) << field;
        // A line edit shows an action by its icon alone: the button must have one.
        ASSERT_FALSE(editor->actions().first()->icon().isNull()) << field;
        editor->actions().first()->trigger();
        QApplication::processEvents();
    };
    clickButton("ZY");
    EXPECT_EQ(pickerFilters, QStringList({""})); // the summary picker unfiltered
    EXPECT_EQ(f.SQL_MX().valueAt(0, "ZY").toString(), "支付房租");
    clickButton("KMBM");
    EXPECT_EQ(accountKinds, QStringList({"1"}));
    // The picker's path "5502,550201" is stored by its last part, and the same code appears in
    // KM2BM because it is a second-level account.
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMBM").toString(), "550201");
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMQC").toString(), "管理费用-办公费");
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KM2BM").toString(), "550201");
    // A double click on the line picks its account too.
    grid->postEdit();
    // The account is first set back to 1001. Otherwise the line would already hold 550201, and the
    // double click's result could not be told from the earlier one.
    f.SQL_MX().edit();
    DatasetFields::of(f.SQL_MX()).setText("KMBM", "1001");
    f.SQL_MX().post();
    ASSERT_EQ(f.SQL_MX().valueAt(0, "KMBM").toString(), "1001");
    // Aims at the full-name cell, away from the account cell with its own editor. visualRect gives
    // viewport coordinates, so the click is sent to the viewport and not to the grid.
    const QRect cell = grid->visualRect(grid->model()->index(0, grid->indexOfField("KMQC")));
    QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell.center());
    QApplication::processEvents();
    EXPECT_EQ(accountKinds, QStringList({"1", "1"}));
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMBM").toString(), "550201");
    EXPECT_EQ(f.SQL_MX().recordCount(), 1);
}

TEST_P(VoucherFormTest, LeavingAnEmptySummaryOrAccountOpensItsPicker) {
    TFormZW_Jzpz f;
    ASSERT_NO_FATAL_FAILURE(showNew(f));
    f.SQL_MX().append();
    f.SQL_MX().post();
    DBGrid* grid = f.DBGridEh1;
    grid->setFocus();
    grid->setCurrentIndex(grid->model()->index(0, grid->indexOfField("ZY")));
    QApplication::processEvents();
    // Entering the empty summary cell opens nothing; the picker comes when the cell is left. The
    // same holds for the account cell, checked after the first Enter.
    EXPECT_TRUE(pickerFilters.isEmpty());
    key(Qt::Key_Return); // on to the account
    QApplication::processEvents();
    EXPECT_EQ(grid->currentIndex().column(), grid->indexOfField("KMBM"))
        << (focus() ? focus()->metaObject()->className() : "none");
    EXPECT_EQ(pickerFilters, QStringList({""}));
    EXPECT_EQ(f.SQL_MX().valueAt(0, "ZY").toString(), "支付房租");
    EXPECT_TRUE(accountKinds.isEmpty());
    key(Qt::Key_Return); // on to the full name
    QApplication::processEvents();
    EXPECT_EQ(accountKinds, QStringList({"1"}));
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMBM").toString(), "550201");
    // A filled cell left opens nothing.
    grid->setCurrentIndex(grid->model()->index(0, grid->indexOfField("ZY")));
    key(Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(pickerFilters.size(), 1);
    EXPECT_EQ(accountKinds.size(), 1);
}

// Covers a voucher generated from another document, the template tree, and a login that may not
// see other makers' vouchers. The generated voucher is stored directly, then loaded as a user
// would load it.
TEST_P(VoucherFormTest, MadeVouchersAndOtherMakersAndTheTemplateTree) {
    MadeVoucher v;
    v.id = v.pzh = "260314000900001";
    v.date = QDate(2026, 3, 14);
    v.origin = "XSD";
    v.maker = "李娜";
    v.lines = {{"销售", AccountPath::fromId("1001", "现金"), 10, 0},
               {"销售", AccountPath::fromId("1131", "应收账款"), 0, 10}};
    WriteMadeVoucher(db(), v);
    exec("insert into BM_PZMB(BM,MC,ZY,QY_FLAG) values('01','提现模板','提现','T'),"
         "('02','停用模板','停用','F')");
    // Template 01 gets one line with a debit of 50 and one with no amount. Its summary sits in the
    // template header, so the lines made from it have to take their text from there.
    exec("insert into JZPZ_MB(BM,XH,KM1BM,KMBM,KMQC,JFJE) values('01',1,'1001','1001','现金',50),"
         "('01',2,'5502','5502','管理费用',null)");

    std::unique_ptr<TFormZW_Jzpz> f(TFormZW_Jzpz::CreateWithID(nullptr, v.id));
    f->FormCreate();
    f->Edit_IDExit();
    ASSERT_TRUE(f->voucher().isAudited());
    // Origin XSD is what this refusal turns on: the voucher of origin SG in the dialog test is
    // un-audited by the same button.
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, "该凭证是机制凭证,不能在此取消审核！");
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);

    // The tree: root, the enabled template only, then the two commands.
    ASSERT_EQ(f->tv_mb->topLevelItemCount(), 3);
    QTreeWidgetItem* rootNode = f->tv_mb->topLevelItem(0);
    EXPECT_EQ(rootNode->text(0), "凭证模版");
    ASSERT_EQ(rootNode->childCount(), 1);
    EXPECT_EQ(rootNode->child(0)->text(0), "提现模板");
    EXPECT_EQ(f->tv_mb->topLevelItem(1)->text(0), "新增模板");
    EXPECT_EQ(f->tv_mb->topLevelItem(2)->text(0), "刷新列表");
    // On an audited voucher the template does nothing; on a new one No keeps the lines.
    f->tv_mbClick(rootNode->child(0));
    EXPECT_EQ(f->SQL_MX().recordCount(), 2);
    f->tbADDClick();
    typeLine(*f, "TX", "1001", "7", "");
    prompt.answer(ID::NO);
    f->tv_mbClick(rootNode->child(0));
    EXPECT_EQ(prompt.last().text, "您确信要使用[提现模板]模板吗?");
    EXPECT_EQ(f->SQL_MX().recordCount(), 1);
    prompt.answer(ID::YES);
    f->tv_mbClick(rootNode->child(0));
    // One typed line plus two template lines would make three. A count of two shows that the
    // template replaces the lines instead of adding to them.
    ASSERT_EQ(f->SQL_MX().recordCount(), 2);
    EXPECT_EQ(f->SQL_MX().valueAt(0, "ZY").toString(), "提现");
    EXPECT_EQ(f->SQL_MX().valueAt(0, "JFJE").toDouble(), 50);
    EXPECT_EQ(f->DBGridEh1->column(3).footerText.trimmed(), "50.00");

    // Another maker's voucher without SEE_ALL_DJ empties the box.
    LoginName = "lina";
    RightsBill = "'JZPZ1','JZPZ2'";
    RightsOther = "";
    f->Edit_ID->setText(v.id);
    f->Edit_IDExit();
    EXPECT_TRUE(f->Edit_ID->text().isEmpty());
    EXPECT_FALSE(f->voucher().isOpen());
}

TEST_P(VoucherFormTest, TheDialogVariantOpensOnItsVoucher) {
    MadeVoucher v;
    v.id = v.pzh = "260314000400001";
    v.date = QDate(2026, 3, 14);
    v.origin = "SG";
    v.maker = "管理员";
    v.audited = true;
    v.lines = {{"折旧", AccountPath::fromId("5502", "管理费用"), 10, 0},
               {"折旧", AccountPath::fromId("1001", "现金"), 0, 10}};
    WriteMadeVoucher(db(), v);
    // The constructor already loads the voucher, so FormCreate and Edit_IDExit are not called here
    // as they are for the plain window. The form is reached through the dialog and is used only
    // while the dialog exists.
    TFormZW_JzpzShow dialog(nullptr, v.id);
    TFormZW_Jzpz& f = *dialog.form();
    ASSERT_TRUE(f.voucher().isAudited());
    // This variant has no template tree, so code shared with the plain window must allow for tv_mb
    // being null.
    EXPECT_EQ(f.tv_mb, nullptr);
    EXPECT_EQ(f.DBGridEh1->toolTip(), "双击 => 选择科目");
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "该记帐凭证已审核通过，不能删除！");
    f.btNotOKClick(); // an asset voucher un-audits here
    EXPECT_EQ(prompt.last().text, "取消审核成功！");
    f.ComboBox_PZZ->setCurrentText("");
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, "还没有填写[凭证字]呢！");
}

// The account cell drops down the account list with codes and names; a code chosen there or
// typed into it books the account as a typed code does.
TEST_P(VoucherFormTest, TheAccountCellDropsDownTheAccountList) {
    TFormZW_Jzpz f;
    ASSERT_NO_FATAL_FAILURE(showNew(f));
    typeLine(f, "TX", "1001", "5", "");
    DBGrid* grid = f.DBGridEh1;
    // Opens the account cell of row 0 and returns its combo box, or null if some other widget took
    // the focus. It is called afresh for each edit, because the previous editor may be gone once
    // the edit is posted.
    auto open = [&]() -> QComboBox* {
        const QModelIndex cell = grid->model()->index(0, grid->indexOfField("KMBM"));
        grid->setFocus();
        grid->setCurrentIndex(cell);
        grid->edit(cell);
        QApplication::processEvents();
        return qobject_cast<QComboBox*>(QApplication::focusWidget());
    };
    QComboBox* combo = open();
    ASSERT_NE(combo, nullptr);
    // Five is the number of accounts the base fixture inserts, across three levels; adding an
    // account there changes this count.
    ASSERT_EQ(combo->count(), 5);
    EXPECT_EQ(combo->currentText(), "1001");
    EXPECT_EQ(combo->model()->columnCount(), 2);
    // findText matches the whole text by default, so 5502 does not stop at 550201 or 55020101.
    const int at = combo->findText("5502");
    ASSERT_GE(at, 0);
    EXPECT_EQ(combo->model()->index(at, 1).data().toString().trimmed(), "管理费用");
    // The clerk opens the list and takes the row with Enter.
    combo->showPopup();
    QApplication::processEvents();
    combo->view()->setCurrentIndex(combo->model()->index(at, 0));
    QTest::keyClick(combo->view(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMBM").toString(), "5502");
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMQC").toString(), "管理费用");
    grid->postEdit();
    // Account 5502 is not kept by partner, so choosing it must not ask for one. This also gives an
    // empty list to count from when 1131 is typed next.
    EXPECT_TRUE(auxKinds.isEmpty());
    // A code typed into the box books its partner sub-account.
    combo = open();
    ASSERT_NE(combo, nullptr);
    // The box still holds the current code; selecting it first makes the typed 1131 replace it
    // instead of joining it.
    combo->lineEdit()->selectAll();
    QTest::keyClicks(combo->lineEdit(), "1131");
    QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
    QApplication::processEvents();
    EXPECT_EQ(auxKinds, QStringList({"DW"}));
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMBM").toString(), "1131K001");
    EXPECT_EQ(f.SQL_MX().valueAt(0, "KMQC").toString(), "应收账款 - 张三(K001)");
    // Left unchanged, the cell books nothing again.
    combo = open();
    ASSERT_NE(combo, nullptr);
    grid->postEdit();
    // The line already holds 1131K001. If closing the unchanged cell booked the account again, the
    // partner picker would be asked a second time.
    EXPECT_EQ(auxKinds.size(), 1);
    EXPECT_TRUE(prompt.texts().isEmpty()) << prompt.texts().join('\n').toStdString();
}

TEST_P(VoucherFormTest, PrintAndExportSaveFirstAndShowTheLines) {
    exec("update GG_PZ set Preview='F' where ShortName='JZPZ'");
    QTemporaryDir dir;
    const QString pdf = dir.filePath(QStringLiteral("voucher.pdf"));
    PrintToPdf printer(pdf);
    OpenedFiles desktop;
    TFormZW_Jzpz f;
    f.FormCreate();
    ASSERT_TRUE(f.printFormatLoaded);
    f.tbADDClick();
    const QString no = f.Edit_ID->text();
    typeLine(f, "TX", "1001", "100", "");
    typeLine(f, "TX", "5502", "", "100");
    f.tbPrintClick();
    ASSERT_EQ(prompt.last().text, "打印完成！") << prompt.texts().join('\n').toStdString();
    // No save was clicked, so two stored lines show that printing stored the voucher first.
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX where ID=?", {no}).toInt(), 2);
    const QString text = pdfText(pdf);
    for (const QString& shown :
         {QStringLiteral("记帐凭证"), no, QStringLiteral("提现"), QStringLiteral("1001 现金"),
          QStringLiteral("5502 管理费用"), QStringLiteral("100.00"),
          QStringLiteral("合计：") + TFormDM::AmountInWords(100) + QStringLiteral(" ￥100.00")})
        EXPECT_TRUE(text.contains(shown)) << shown.toStdString() << "\n" << text.toStdString();
    // Guards against the total's label being printed twice, once by the print format and once as
    // part of the value.
    EXPECT_FALSE(text.contains(QStringLiteral("合计：合计：")));
    // A voucher the checks refuse prints nothing.
    typeLine(f, "TX", "1001", "1", "");
    // The extra debit of 1 makes the totals 101 against 100. Clearing the prompts first lets the
    // next check compare the complete list, which would reveal a print message after the refusal.
    prompt.clear();
    f.tbPrintClick();
    EXPECT_EQ(prompt.texts(), QStringList({"借方和贷方金额合计不相等！"}));

    // Removes the unbalanced line again, because the export saves first and would be refused by
    // the same check.
    f.SQL_MX().last();
    f.SQL_MX().remove();
    const QString path = dir.filePath(QStringLiteral("lines"));
    prompt.answerFile(path);
    f.tbDCClick();
    // The chosen name had no extension; the export adds .xlsx before the file is written and
    // opened.
    ASSERT_EQ(desktop.paths.value(0), path + QStringLiteral(".xlsx"))
        << prompt.texts().join('\n').toStdString();
    const Sheet sheet = readFirstSheet(path + QStringLiteral(".xlsx"));
    EXPECT_EQ(sheet.titles.value(0), CompanyName + "登记记帐凭证(单)");
    // Three rows are the column labels followed by the two voucher lines, so rows[2] is the credit
    // line and its index 4 the credit amount.
    ASSERT_EQ(sheet.rows.size(), 3);
    QStringList labels;
    for (const QVariant& v : sheet.rows[0])
        labels << v.toString();
    EXPECT_EQ(labels, QStringList({"摘要", "科目编码", "科目全称", "借方金额", "贷方金额"}));
    EXPECT_EQ(sheet.rows[2].value(1).toString(), "5502");
    EXPECT_DOUBLE_EQ(sheet.rows[2].value(4).toDouble(), 100);
}

// A fault at any statement of a save, an audit, an un-audit or a delete from the window leaves
// the voucher stored as it was, the edits in the window and the serial untaken, and shows the
// failure with its reason; the retry goes through.
TEST_P(VoucherFormTest, AFaultAtAnyStatementOfTheWindowsStepsChangesNothing) {
    TFormZW_Jzpz f;
    f.FormCreate();
    f.tbADDClick();
    const QString no = f.Edit_ID->text();
    typeLine(f, "TX", "1001", "100", "");
    typeLine(f, "TX", "5502", "", "100");
    const auto tables = [this] { return voucherTables(); };
    // The window reports a failure in a prompt and does not throw, so this wrapper turns every
    // message other than the expected success into a DbError that failEachStatement can see. The
    // click and the success text are captured by value because the parameters are gone when the
    // returned lambda runs; the rest is by reference.
    const auto step = [&](const std::function<void()>& click, const QString& success) {
        return [&, click, success] {
            prompt.clear();
            prompt.answer(ID::YES);
            click();
            if (prompt.last().text != success)
                throw DbError(prompt.last().text);
        };
    };
    const auto named = [](const QString& shown, const QStringList& failures) {
        // A message counts as named only if it begins with one of the given failures and has text
        // after "原因：", so a failure shown with an empty reason does not pass.
        for (const QString& failure : failures)
            if (shown.startsWith(failure + QStringLiteral("原因：")) &&
                !shown.endsWith(QStringLiteral("原因：")))
                return true;
        return false;
    };
    int k = failEachStatement(db(), step([&] { f.tbSaveClick(); }, "保存成功！"), tables,
                              [&](int n, const QString& shown) {
                                  ASSERT_TRUE(named(shown, {"保存失败！"}))
                                      << n << " " << shown.toStdString();
                                  ASSERT_TRUE(f.voucher().isNew()) << n;
                                  ASSERT_EQ(f.Edit_ID->text(), no) << n;
                                  ASSERT_EQ(f.SQL_MX().recordCount(), 2) << n;
                                  ASSERT_EQ(f.SQL_MX().valueAt(1, "DFJE").toDouble(), 100) << n;
                              });
    // A lower bound on the statements met, so the test cannot pass by having found next to nothing
    // to fail.
    EXPECT_GT(k, 3);
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX where ID=?", {no}).toInt(), 2);

    // An edit saved once more, then the audit (its silent save finds nothing to write).
    f.SQL_MX().first();
    f.SQL_MX().edit();
    DatasetFields::of(f.SQL_MX()).setText("JFJE", "80");
    f.SQL_MX().post();
    f.SQL_MX().last();
    f.SQL_MX().edit();
    DatasetFields::of(f.SQL_MX()).setText("DFJE", "80");
    f.SQL_MX().post();
    k = failEachStatement(db(), step([&] { f.tbSaveClick(); }, "保存成功！"), tables,
                          [&](int n, const QString& shown) {
                              ASSERT_TRUE(named(shown, {"保存失败！"}))
                                  << n << " " << shown.toStdString();
                              // The window has to keep the new 80 while the stored rows stay as
                              // they were, so that the clerk can simply save again.
                              ASSERT_EQ(f.SQL_MX().valueAt(0, "JFJE").toDouble(), 80) << n;
                          });
    EXPECT_GT(k, 2);
    EXPECT_EQ(number("select sum(JFJE) from JZPZ_MX"), 80);
    k = failEachStatement(db(), step([&] { f.btOKClick(); }, "审核通过成功！"), tables,
                          [&](int n, const QString& shown) {
                              // Two headings are accepted because the audit saves first: a fault
                              // in that part is reported as a failed save, a later one as a failed
                              // audit.
                              ASSERT_TRUE(named(shown, {"保存失败！", "审核通过失败！"}))
                                  << n << " " << shown.toStdString();
                              ASSERT_FALSE(f.voucher().isAudited()) << n;
                              ASSERT_TRUE(f.btOK->isEnabled()) << n;
                              ASSERT_EQ(f.SQL_MX().valueAt(0, "JFJE").toDouble(), 80) << n;
                          });
    EXPECT_GT(k, 1);
    EXPECT_EQ(scalar("select SH from JZPZ_ZB").toString(), "T");

    k = failEachStatement(db(), step([&] { f.btNotOKClick(); }, "取消审核成功！"), tables,
                          [&](int n, const QString& shown) {
                              ASSERT_TRUE(named(shown, {"取消审核失败！"}))
                                  << n << " " << shown.toStdString();
                              // After a failed un-audit the window must still agree with the
                              // stored voucher: audited, with the un-audit button ready for
                              // another try.
                              ASSERT_TRUE(f.voucher().isAudited()) << n;
                              ASSERT_TRUE(f.btNotOK->isEnabled()) << n;
                          });
    EXPECT_GT(k, 1);

    k = failEachStatement(db(), step([&] { f.tbDeleteClick(); }, "删除成功！"), tables,
                          [&](int n, const QString& shown) {
                              ASSERT_TRUE(named(shown, {"删除失败！"}))
                                  << n << " " << shown.toStdString();
                              // A failed delete must not clear the window: the number and both
                              // lines stay, and the retry deletes header and lines together.
                              ASSERT_EQ(f.Edit_ID->text(), no) << n;
                              ASSERT_EQ(f.SQL_MX().recordCount(), 2) << n;
                          });
    EXPECT_GT(k, 2);
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB").toInt(), 0);
    EXPECT_EQ(scalar("select count(*) from JZPZ_MX").toInt(), 0);
}

// A parameterized suite runs only when instantiated; this line supplies the engines through the
// trade suite's macro.
LEDGER_ENGINES(VoucherFormTest);

} // namespace
