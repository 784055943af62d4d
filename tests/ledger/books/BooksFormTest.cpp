/*
 * Drives the opening-balance window and the month-end dialog as a clerk would, by calling their
 * click handlers or sending real key events. Messages go to a scripted prompt, which holds the
 * answers a test queued and records the texts shown, so an answer has to be queued before the
 * click that asks. Results are then checked in three places: the widgets, the document behind the
 * grid and the database. The fault tests repeat a click with a database failure injected and
 * expect the stored rows to stay as they were.
 */
#include "ledger/books/MonthEndCarryForward.h"
#include "ledger/ui/LedgerForms.h"
#include "ledger/ui/QC_KMDForm.h"
#include "ledger/ui/ZW_JZForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/ledger/books/BooksFixture.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

// Each test builds its forms after SetUp, so they start from the seeded accounts and from May
// 2024.
class BooksFormTest : public BooksTest {
protected:
    ScriptedPrompt prompt;

    // Types text into column of the line kmid, as the grid hands it over.
    static void type(TFormQC_KMD& f, const QString& kmid, const QString& column,
                     const QString& text) {
        // setRecNo takes the 1-based row from rowOf. Going through setText rather than writing the
        // value runs the column's input checks, so a refused entry shows its message here too.
        f.SQL_MX().setRecNo(f.document().rowOf(kmid));
        DatasetFields::of(f.SQL_MX()).setText(column, text);
    }
    static QString amount(TFormQC_KMD& f, const QString& kmid, const QString& column) {
        const int row = f.document().rowOf(kmid);
        // valueAt counts from 0, hence row - 1. A null amount becomes "" and so differs from a
        // stored 0. QString::number keeps six significant digits: 12.5 gives "12.5", but 1000000
        // would give "1e+06", so expected amounts should stay small.
        const QVariant v = f.SQL_MX().valueAt(row - 1, column);
        return v.isNull() ? QString() : QString::number(v.toDouble());
    }
    // Audited movements on two account types: revenue of 1000 on 510101 and cost of 600 on 5401. A
    // carry-forward therefore has two vouchers to write.
    void may() {
        voucher("V1", QDate(2024, 5, 3), {{"1001", 1000, 0}, {"5101,510101", 0, 1000}});
        voucher("V2", QDate(2024, 5, 9), {{"5401", 600, 0}, {"1243", 0, 600}});
    }
};

TEST_P(BooksFormTest, AClerkEntersBalancesTestsAuditsAndDeletesADocument) {
    TFormQC_KMD f;
    f.FormCreate();
    EXPECT_TRUE(f.ComboBox1->currentText().isEmpty());
    f.tbADDClick();
    ASSERT_TRUE(f.document().isOpen());
    const QString no = f.ComboBox1->currentText();
    // The next number is still the one the new document shows, so starting a document doesn't use
    // it up.
    EXPECT_EQ(no, TFormDM::NextBillNo("QCKMD"));

    type(f, "1001", "NC_JF", "1000");
    EXPECT_EQ(amount(f, "1001", "YE_JF"), "1000");
    EXPECT_EQ(amount(f, "1", "NC_JF"), "1000");
    // 5101 has sub-accounts, so its amounts come from them and typing on it is refused, leaving
    // the cell empty.
    type(f, "5101", "NC_DF", "5");
    EXPECT_EQ(prompt.last().text, "非末级科目，不能直接填写数字！");
    EXPECT_EQ(prompt.last().caption, "提示：");
    EXPECT_EQ(amount(f, "5101", "NC_DF"), "");
    // Text that isn't a number leaves the cell empty and the class total at 1000.
    type(f, "1002", "NC_JF", "abc");
    EXPECT_EQ(amount(f, "1002", "NC_JF"), "");
    EXPECT_EQ(amount(f, "1", "NC_JF"), "1000");

    // With 1000 on the debit side alone, the credit total stays blank rather than 0 and the
    // difference equals the debit total.
    f.ButtonTestClick();
    EXPECT_EQ(prompt.last().text, "期初会计科目余额不平,请认真核对！");
    EXPECT_FALSE(f.Edit_ZC->text().isEmpty());
    EXPECT_TRUE(f.Edit_FZ->text().isEmpty());
    EXPECT_EQ(f.Edit_CE->text(), f.Edit_ZC->text());

    // An unbalanced audit asks; No leaves the document as it is, not even saved.
    prompt.answer(ID::NO);
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, "期初余额不平,您确信要审核通过吗?");
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_FALSE(f.document().isAudited());
    EXPECT_EQ(scalar("select count(*) from QCKMD_ZB").toInt(), 0);

    // Capital of 1000 in credit balances the 1000 in cash, so the difference field goes blank and
    // the audit below needs no answer.
    type(f, "3101", "NC_DF", "1000");
    f.ButtonTestClick();
    EXPECT_EQ(prompt.last().text, "恭喜您，期初会计科目余额平衡！");
    EXPECT_TRUE(f.Edit_CE->text().isEmpty());
    f.btOKClick();
    EXPECT_EQ(prompt.last().text, "审核通过成功！");
    // The document had no row before this click, so auditing also saved it. The class line's total
    // is stored along with the leaf amounts.
    EXPECT_EQ(scalar("select SH from QCKMD_ZB where ID=?", {no}).toString(), "T");
    EXPECT_EQ(number("select NC_JF from QCKMD_MX where ID=? and KMID='1'", {no}), 1000);
    EXPECT_FALSE(f.btOK->isEnabled());
    EXPECT_TRUE(f.btNotOK->isEnabled());
    EXPECT_EQ(f.ComboBox1->findText(no), 0);

    // An audited document ignores typed amounts and refuses deletion; the audit has to be
    // cancelled before either works.
    type(f, "1002", "NC_JF", "5");
    EXPECT_EQ(amount(f, "1002", "NC_JF"), "");
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "该单已审核通过，不能删除！");
    f.btNotOKClick();
    EXPECT_EQ(prompt.last().text, "取消审核成功！");
    EXPECT_EQ(scalar("select SH from QCKMD_ZB where ID=?", {no}).toString(), "F");

    // Deletion asks first, so the Yes is queued ahead of the click. Afterwards the number leaves
    // the list and no document stays open.
    prompt.answer(ID::YES);
    f.tbDeleteClick();
    EXPECT_EQ(prompt.last().text, "删除成功！");
    EXPECT_EQ(scalar("select count(*) from QCKMD_ZB").toInt(), 0);
    EXPECT_TRUE(f.ComboBox1->currentText().isEmpty());
    EXPECT_EQ(f.ComboBox1->findText(no), -1);
    EXPECT_FALSE(f.document().isOpen());
}

TEST_P(BooksFormTest, AClerkTypesAmountsIntoTheGrid) {
    TFormQC_KMD f;
    f.FormCreate();
    f.resize(1200, 700);
    f.show();
    // Key events below go to QApplication::focusWidget(), which needs an active window.
    QApplication::setActiveWindow(&f);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.tbADDClick();
    DBGrid* grid = f.DBGridEh1;
    // Hides the fixture's type() on purpose of the same call shape, but works through the
    // keyboard. The first character goes to the grid and opens the cell editor; the rest goes to
    // whatever then has focus. For "1000" the grid gets "1" and the editor "000", and Return
    // commits. Events are processed in between so that the editor exists and has focus before more
    // keys arrive.
    auto type = [&](const QString& kmid, const char* field, const QString& text) {
        grid->setFocus();
        grid->setCurrentIndex(
            grid->model()->index(f.document().rowOf(kmid) - 1, grid->indexOfField(field)));
        QTest::keyClicks(grid, text.left(1));
        QApplication::processEvents();
        QTest::keyClicks(QApplication::focusWidget(), text.mid(1));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QApplication::processEvents();
    };
    type("1001", "NC_JF", "1000");
    // QTRY_COMPARE keeps running the event loop until the value arrives, so the commit need not be
    // finished when type() returns.
    QTRY_COMPARE(amount(f, "1001", "YE_JF"), QStringLiteral("1000"));
    EXPECT_EQ(amount(f, "1", "YE_JF"), "1000");
    // The amount climbs two levels, from 510101 through 5101 to class 5.
    type("5101,510101", "LJ_DF", "12.5");
    QTRY_COMPARE(amount(f, "5", "LJ_DF"), QStringLiteral("12.5"));
    EXPECT_EQ(amount(f, "5101", "YE_DF"), "12.5");
    // Emptied so that a count of 1 proves the refusal appears once for one entry, not again as the
    // editor closes.
    prompt.clear();
    type("5101", "NC_JF", "7");
    QTRY_COMPARE(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, "非末级科目，不能直接填写数字！");
    EXPECT_EQ(amount(f, "5101", "NC_JF"), "");
    // Ctrl+G (361) puts the clerk into the start-of-year debit column.
    f.ComboBox1->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_G, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), grid);
    EXPECT_EQ(grid->currentIndex().column(), grid->indexOfField("NC_JF"));
    // The amounts typed above are unsaved, so closing asks and needs a Yes.
    prompt.answer(ID::YES);
    f.close();
}

// The first form is destroyed at the end of its block, so the second one can find the document
// only in the database.
TEST_P(BooksFormTest, TheWindowReopensTheLatestDocumentAndFindsAccountsInTheTree) {
    {
        TFormQC_KMD f;
        f.FormCreate();
        f.tbADDClick();
        type(f, "1001", "NC_JF", "300");
        f.tbSaveClick();
        EXPECT_EQ(prompt.last().text, "保存成功！");
    }
    // Enabled after the save, so the tree offers 1009 while the stored document has no line for
    // it.
    exec("update BM_KM set QY_FLAG='T' where ID='1009'");
    TFormQC_KMD f;
    f.FormCreate();
    ASSERT_TRUE(f.document().isOpen());
    EXPECT_EQ(amount(f, "1001", "NC_JF"), "300");
    // Nothing has been changed since loading, so the form may close without a question.
    EXPECT_FALSE(f.FormCloseQuery() == false);

    // The class node lists its accounts on a click; choosing one the document lacks appends it.
    QTreeWidgetItem* assets = f.tv_km->topLevelItem(0)->child(0);
    ASSERT_NE(assets, nullptr);
    EXPECT_EQ(assets->text(0), "1.资产类");
    // The click has to come before the search below, because it fills the class node with its
    // accounts.
    f.tv_kmClick(assets);
    QTreeWidgetItem* added = nullptr;
    for (int i = 0; i < assets->childCount(); ++i)
        if (assets->child(i)->data(0, Qt::UserRole).toString() == "1009")
            added = assets->child(i);
    ASSERT_NE(added, nullptr);
    EXPECT_EQ(added->text(0), "1009.停用科目");
    // Making the node current is enough: the line is appended and the dataset moves to it.
    f.tv_km->setCurrentItem(added);
    EXPECT_EQ(f.SQL_MX().asString("KMID"), "1009");

    // The pull button follows the current line.
    f.SQL_MX().setRecNo(f.document().rowOf("1131"));
    // The form isn't shown, so isVisible() would be false either way; isVisibleTo(&f) tells
    // whether the button would appear with it. 1131 was created with FZ_DW set and 1001 without.
    EXPECT_TRUE(f.btGetData->isVisibleTo(&f));
    EXPECT_EQ(f.btGetData->text(), "从[期初往来余额单]中提取期初[应收账款]");
    f.SQL_MX().setRecNo(f.document().rowOf("1001"));
    EXPECT_FALSE(f.btGetData->isVisibleTo(&f));

    // Unsaved changes ask before closing.
    prompt.answer(ID::NO);
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, "数据还没有保存，您确信要退出吗？");
}

TEST_P(BooksFormTest, AFaultAtAnyStatementOfTheAuditShowsTheFailureAndChangesNothing) {
    TFormQC_KMD f;
    f.FormCreate();
    f.tbADDClick();
    // Equal debit and credit keep the audit from asking about a difference, so each failure
    // message comes from an injected fault.
    type(f, "1001", "NC_JF", "1000");
    type(f, "3101", "NC_DF", "1000");
    f.tbSaveClick();
    // GG_LSH is included so that a failed attempt must also leave the serial numbers as they were.
    auto tables = [this] {
        return rowsOf({"select * from QCKMD_ZB order by ID",
                       "select * from QCKMD_MX order by ID,KMID", "select * from GG_LSH"});
    };
    // The click handler reports a database error as a message instead of letting it out, while
    // failEachStatement needs an exception. The wrapper turns a failure message back into a
    // DbError. It clears the prompt first, or a message from the previous attempt would count as a
    // failure again.
    auto run = [&](const std::function<void()>& click) {
        // click is copied because the std::function passed to run is a temporary that is gone by
        // the time the returned lambda is called.
        return [&, click] {
            prompt.clear();
            click();
            for (const ScriptedPrompt::Shown& s : prompt.shown())
                if (s.text.startsWith("保存失败！") || s.text.startsWith("审核通过失败！") ||
                    s.text.startsWith("取消审核失败！"))
                    throw DbError(s.text);
        };
    };
    failEachStatement(db(), run([&] { f.btOKClick(); }), tables, [&](int, const QString&) {
        EXPECT_FALSE(f.document().isAudited());
        EXPECT_TRUE(f.btOK->isEnabled());
    });
    EXPECT_EQ(prompt.last().text, "审核通过成功！");
    // Starts from the audited document that the last, undisturbed run above left behind.
    failEachStatement(db(), run([&] { f.btNotOKClick(); }), tables,
                      [&](int, const QString&) { EXPECT_TRUE(f.document().isAudited()); });
    EXPECT_EQ(prompt.last().text, "取消审核成功！");
}

TEST_P(BooksFormTest, TheDrillDownOpensTheDocumentByItsNumber) {
    {
        OpeningAccountBalances doc(db());
        doc.startNew("Q7", "管理员");
        doc.save();
    }
    // The window classes have to be registered before OpenBill can create one for the table name.
    RegisterLedgerForms();
    OpenBill("QCKMD_ZB", "Q7");
    auto* f = qobject_cast<TFormQC_KMD*>(FormRegistry::instance().liveChild("ZT_KMYE"));
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(f->document().billNo(), "Q7");
    EXPECT_EQ(f->ComboBox1->currentText(), "Q7");
    // The hot keys of the range reach the number, the grid and the date.
    EXPECT_TRUE(f->runHotKey(101));
    EXPECT_TRUE(f->runHotKey(361));
    EXPECT_EQ(f->DBGridEh1->currentIndex().column(), 2);
    EXPECT_TRUE(f->runHotKey(102));
    EXPECT_FALSE(f->runHotKey(502));
    // The comma in the pattern ends the name, so a range holding a longer name that begins with
    // QCKMD doesn't match.
    EXPECT_EQ(rowsOf({"select XH from GG_KEY_HOT where RANGE like '%QCKMD,%' order by XH"}),
              QStringList({"101", "102", "352", "361", "501", "502"}));
    // OpenBill created this form, so no scope destroys it. Clearing the registry afterwards keeps
    // the registrations out of later tests.
    delete f;
    FormRegistry::instance().clear();
}

TEST_P(BooksFormTest, TheCarryForwardDialogCarriesAsksAndUndoes) {
    may();
    // Unaudited, so it is counted in the question but not carried: the summaries below have no
    // line for the type of 5502.
    voucher("U1", QDate(2024, 5, 12), {{"5502", 10, 0}, {"1001", 0, 10}}, false);
    TFormZW_JZ d;
    EXPECT_EQ(d.windowTitle(), "月末结转损益");
    EXPECT_TRUE(d.Memo1->toPlainText().startsWith(" 操作说明："));
    // The defaults come from the current period: its month in the summary and its last day, 31
    // May, as the fixed voucher date.
    EXPECT_EQ(d.Edit_ZY->text(), "结转5月份损益");
    EXPECT_EQ(d.Edit_ND->text(), "2024");
    EXPECT_EQ(d.Edit_QJ->text(), "5");
    EXPECT_EQ(d.DateEdit->date(), QDate(2024, 5, 31));
    EXPECT_FALSE(d.DateEdit->isEnabled());
    EXPECT_EQ(d.ComboBox_PZZ->currentText(), "记");
    EXPECT_TRUE(d.BitBtn1->isEnabled());

    prompt.answer(ID::NO);
    d.BitBtn1Click();
    EXPECT_EQ(prompt.last().text,
              "本期还有1张记帐凭证未审核，结转后将不再计入本期。您确信要结转本期损益吗?");
    EXPECT_EQ(period(), "2024|5|1");

    prompt.answer(ID::YES);
    d.BitBtn1Click();
    EXPECT_EQ(prompt.last().text, "结转损益成功！");
    EXPECT_EQ(period(), "2024|6|1");
    // The open dialog follows the new period, so a second click would carry June, not May again.
    EXPECT_EQ(d.Edit_QJ->text(), "6");
    EXPECT_EQ(d.Edit_ZY->text(), "结转6月份损益");
    EXPECT_EQ(d.DateEdit->date(), QDate(2024, 6, 30));
    // Each voucher's summary is the dialog's text, a hyphen and the account type.
    EXPECT_EQ(rowsOf({"select distinct ZY from JZPZ_MX M join JZPZ_ZB Z on Z.ID=M.ID where "
                      "Z.DJLX='JZ' order by ZY"}),
              QStringList({"结转5月份损益-营业成本及税金", "结转5月份损益-营业收入"}));

    prompt.answer(ID::YES);
    d.BitBtn2Click();
    // Undo shows two messages, the question and then the result, so the question is the last but
    // one.
    EXPECT_EQ(prompt.shown()[prompt.count() - 2].text, "您确信要取消上期结转损益吗?");
    EXPECT_EQ(prompt.last().text, "取消上期损益结转成功！");
    EXPECT_EQ(period(), "2024|5|1");
    EXPECT_EQ(d.Edit_QJ->text(), "5");
    EXPECT_EQ(scalar("select count(*) from JZPZ_ZB where DJLX='JZ'").toInt(), 0);
}

TEST_P(BooksFormTest, EnterMovesOnInTheDialogAndEscClosesIt) {
    TFormZW_JZ d;
    d.show();
    QApplication::setActiveWindow(&d);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
    d.ComboBox_PZZ->setFocus();
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), d.Edit_ZY);
    QTest::keyClick(d.Edit_ZY, Qt::Key_Return);
    EXPECT_NE(QApplication::focusWidget(), d.Edit_ZY);
    // Enter moved the focus without triggering the carry button; otherwise the period would have
    // advanced.
    EXPECT_EQ(period(), "2024|5|1");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Rejected);
}

TEST_P(BooksFormTest, TheDialogRefusesWhatItMustNotDo) {
    may();
    // Compared at the very end, so a block below that changes the period or the mapping has to put
    // it back before it closes.
    const QStringList before = books();
    {
        TFormZW_JZ d;
        d.ComboBox_PZZ->setCurrentText("");
        d.BitBtn1Click();
        EXPECT_EQ(prompt.last().text, "还没有填写[凭证字]呢！");
        EXPECT_EQ(prompt.last().caption, "提示：");
        d.ComboBox_PZZ->setCurrentText("记");
        d.Edit_ZY->clear();
        d.BitBtn1Click();
        EXPECT_EQ(prompt.last().text, "还没有填写[摘要]呢！");
    }
    {
        // Removes the mapping from the profit item to account 3131; the same row is inserted again
        // after the check.
        exec("delete from GG_KM where KMMC='本年利润'");
        TFormZW_JZ d;
        d.BitBtn1Click();
        EXPECT_EQ(prompt.last().text, "[本年利润]没有设置对应的会计科目，不能结转损益！");
        exec("insert into GG_KM(ID,KMMC,KMBM) values(28,'本年利润','3131')");
    }
    {
        // Start month and current month are both May, so there is no earlier period to return to.
        setPeriod(2024, 5, 5);
        TFormZW_JZ d;
        d.BitBtn2Click();
        EXPECT_EQ(prompt.last().text, "当前会计期间是帐套启用期间，不能取消结转！");
        setPeriod(2024, 5, 1);
    }
    {
        // Another workstation moved the period after the dialog opened.
        TFormZW_JZ d;
        exec("update GG_XTBL set DQYF=6");
        prompt.answer(ID::YES);
        d.BitBtn1Click();
        EXPECT_EQ(prompt.last().text, "会计期间已经改变，请重新打开本窗口！");
        exec("update GG_XTBL set DQYF=5");
    }
    {
        const QString admin = LoginName;
        // A user other than the administrator with an empty rights list: both buttons must answer
        // with one message each and do nothing else.
        LoginName = "0102";
        RightsOther.clear();
        TFormZW_JZ d;
        const int shown = prompt.count();
        d.BitBtn1Click();
        d.BitBtn2Click();
        EXPECT_EQ(prompt.count(), shown + 2);
        EXPECT_TRUE(prompt.last().text.contains("权限")) << prompt.last().text.toStdString();
        LoginName = admin;
    }
    {
        // The dialog reads this on construction, so the flag is set before the dialog is built.
        AccountSetEnabled = false;
        TFormZW_JZ d;
        EXPECT_FALSE(d.BitBtn1->isEnabled());
        EXPECT_FALSE(d.BitBtn2->isEnabled());
        AccountSetEnabled = true;
    }
    EXPECT_EQ(books(), before);
}

TEST_P(BooksFormTest, AFaultAtAnyStatementOfTheDialogShowsTheFailureAndChangesNothing) {
    may();
    TFormZW_JZ d;
    // The question comes up again on each attempt, so a single queued Yes would not be enough.
    prompt.answerEveryMessage([](const ScriptedPrompt::Shown&) { return ID::YES; });
    const LoginOptions options = TFormDM::options;
    auto run = [&](const std::function<void()>& click, const QString& failure) {
        return [&, click, failure] {
            prompt.clear();
            click();
            for (const ScriptedPrompt::Shown& s : prompt.shown())
                if (s.text.startsWith(failure))
                    throw DbError(s.text);
        };
    };
    failEachStatement(
        db(), run([&] { d.BitBtn1Click(); }, "结转损益失败！原因："), [&] { return books(); },
        [&](int, const QString&) { EXPECT_EQ(TFormDM::options, options); });
    EXPECT_EQ(period(), "2024|6|1");
    EXPECT_EQ(d.Edit_QJ->text(), "6");
    // Taken after the carry succeeded, since the failed undos below must leave the options in
    // June.
    const LoginOptions june = TFormDM::options;
    failEachStatement(
        db(), run([&] { d.BitBtn2Click(); }, "取消上期损益结转失败！原因："),
        [&] { return books(); },
        [&](int, const QString&) {
            EXPECT_EQ(TFormDM::options, june);
            EXPECT_EQ(d.Edit_QJ->text(), "6");
        });
    EXPECT_EQ(period(), "2024|5|1");
}

BOOKS_ENGINES(BooksFormTest);

} // namespace
