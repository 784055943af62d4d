/*
 * Drives the optometry bill window from a new bill through saving, auditing, un-auditing and
 * deletion, and compares the widgets with the rows stored in YGD_ZB. The fixture sets the rights,
 * the default customer and the settings first, because a window takes its proposals from them when
 * it opens. The tests then open a dialog, reach the bill form inside it and call the click
 * handlers directly instead of sending mouse events. Outcomes are read from the last recorded
 * prompt, the dialog result and the database. A bill that has been closed is opened again by its
 * ID for the later steps.
 */
#include "frontdesk/ui/OptometryForms.h"
#include "frontdesk/ui/XS_YGDForm.h"
#include "platform/core/IniFile.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class OptometryBillFormTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        // A skip or a fatal failure in the base SetUp only leaves that function, so without this
        // check the inserts below would still run.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Builds the text 'YGD1','YGD2' and so on up to 'YGD7'; the single quotes are part of each
        // entry.
        QStringList bills;
        for (int digit = 1; digit <= 7; ++digit)
            bills << QStringLiteral("'YGD%1'").arg(digit);
        RightsBill = bills.join(QLatin1Char(','));
        // The partner has an empty sex and a blank before the first phone number. The first test
        // relies on both: the form must fill in a sex and trim the blank when it joins the two
        // numbers.
        exec("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,XB,DH,SJ,DWZY,JP) "
             "values('C1','赵顾客',4,'T','',' 0571-8888','13900001111','教师','ZGK')");
        DefaultCustomer = "C1";
        IniDefault->writeBool("POS", "DH", true);
        // With both staff settings empty a new bill proposes nobody, which the test of the
        // required values needs.
        IniDefault->writeString("YGD", "YGS", "");
        IniDefault->writeString("YGD", "ZJS", "");
        // CheckBox2 starts from this setting. A test that wants it off must write false before it
        // creates the window.
        IniDefault->writeBool("YGD", "ExcuteXJSK", true);
    }
    void TearDown() override {
        // The default customer is a global that outlives the fixture, so it is emptied to keep C1
        // out of later tests.
        DefaultCustomer.clear();
        CashierTest::TearDown();
    }
    // Selects the entry whose data is the code. Changing the index from code does not emit
    // activated, which Qt keeps for a choice by the user, so the signal is sent by hand to run the
    // form's handler. An unknown code gives index -1, which clears the selection.
    static void choose(QComboBox* box, const QString& code) {
        box->setCurrentIndex(box->findData(code));
        emit box->activated(box->currentIndex());
    }
    // A new bill of the menu's window with both staff chosen.
    std::unique_ptr<BillDialog> newBill() {
        std::unique_ptr<BillDialog> dialog(TFormXS_YGD::Create(nullptr));
        auto* f = form(dialog);
        choose(f->DBLookupComboboxEh_YGS, "001");
        choose(f->DBLookupComboboxEh_ZJS, "002");
        return dialog;
    }
    // The cast is unchecked, so the dialog must hold a TFormXS_YGD.
    static TFormXS_YGD* form(const std::unique_ptr<BillDialog>& dialog) {
        return static_cast<TFormXS_YGD*>(dialog->form());
    }
    // A column name cannot be bound as a parameter, so field goes into the SQL text and must be a
    // fixed name from the test; the ID is bound.
    QString stored(const QString& id, const char* field) {
        return scalar(QStringLiteral("select %1 from YGD_ZB where ID=?").arg(QLatin1String(field)),
                      {id})
            .toString();
    }
};

// Follows one bill from its proposed values through a refused save and a successful one to the
// next new bill.
TEST_P(OptometryBillFormTest, NewBillTakesTheDefaultCustomerAndStoresSignedPowers) {
    std::unique_ptr<BillDialog> dialog = newBill();
    TFormXS_YGD* f = form(dialog);
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("验光制镜单"));
    ASSERT_TRUE(f->document().isNew());
    Dataset& h = f->SQL_ZB();
    EXPECT_EQ(h.asString("DWBM"), "C1");
    EXPECT_EQ(f->DBText_DWMC->text(), QStringLiteral("赵顾客"));
    // No sex on the partner: "男"; the age group is always "成人"; the phones joined.
    EXPECT_EQ(f->DBComboBox_KHXB->currentText(), QStringLiteral("男"));
    EXPECT_EQ(h.asString("KHNL"), QStringLiteral("成人"));
    EXPECT_EQ(f->DBEdit_LXDH->text(), QStringLiteral("0571-8888 13900001111"));
    EXPECT_EQ(f->DBComboBox_DWZY->currentText(), QStringLiteral("教师"));
    EXPECT_EQ(h.asString("XJZT"), QStringLiteral("待选镜"));
    EXPECT_EQ(h.asString("YGSMC"), QStringLiteral("王芳"));
    EXPECT_EQ(f->box("QJ1")->count(), 98);
    // The findings are hidden by default.
    EXPECT_FALSE(f->Panel_Findings->isVisibleTo(f));

    // Powers are typed freely and get their sign and two decimals on saving: -1.5 is stored as
    // -1.50 and 2 as +2.00.
    f->box("QJ1")->setEditText("-1.5");
    f->box("QJ2")->setEditText("2");
    f->box("ZJ1")->setEditText("abc");
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[柱镜(右)]的值[abc]不是合法的数字！"));
    // One bad power stops the whole save: the two valid ones do not lead to a row either.
    EXPECT_EQ(number("select count(*) from YGD_ZB"), 0);

    // An empty power is accepted where text is not. The values typed before the refused save are
    // still in their boxes and are stored now.
    f->box("ZJ1")->setEditText("");
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    const QString id = h.asString("ID");
    EXPECT_EQ(stored(id, "QJ1"), "-1.50");
    EXPECT_EQ(stored(id, "QJ2"), "+2.00");
    EXPECT_EQ(stored(id, "ZJSMC"), QStringLiteral("李强"));
    // The box shows what was stored.
    EXPECT_EQ(f->box("QJ2")->currentText(), "+2.00");

    // The staff are proposed on the next new bill and remembered in the settings.
    f->tbADDClick();
    EXPECT_EQ(f->SQL_ZB().asString("YGSBM"), "001");
    EXPECT_EQ(f->SQL_ZB().asString("ZJSBM"), "002");
    dialog->reject();
    // SetUp emptied this setting, so 002 can only have come from this window.
    EXPECT_EQ(IniDefault->readString("YGD", "ZJS"), "002");
}

// The customer is checked before the staff. While the default customer is filled in, the save asks
// for the optometrist; once the customer is cleared, it asks for the customer although the staff
// are still missing.
TEST_P(OptometryBillFormTest, RequiredValuesAndCustomerLookUp) {
    std::unique_ptr<BillDialog> dialog(TFormXS_YGD::Create(nullptr));
    TFormXS_YGD* f = form(dialog);
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[验光师]！"));

    // Typed text that matches nobody clears the customer after the warning.
    f->DBEdit_DWBM->setText("nobody");
    // setText resets the modified flag and does not emit editingFinished, so both are supplied by
    // hand to imitate typing.
    f->DBEdit_DWBM->setModified(true);
    emit f->DBEdit_DWBM->editingFinished();
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的客户！"));
    EXPECT_TRUE(f->SQL_ZB().asString("DWBM").isEmpty());
    // Phone and occupation were copied from the customer and must go with it, or the bill would
    // keep the data of somebody no longer chosen.
    EXPECT_TRUE(f->SQL_ZB().asString("LXDH").isEmpty());
    EXPECT_TRUE(f->DBComboBox_DWZY->currentText().isEmpty());
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[客户]！"));

    // The typed text is bound: a quote finds nothing and breaks nothing; the short code finds.
    f->SQL_ZBDWBMSetText("x' or '1'='1", true);
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的客户！"));
    f->SQL_ZBDWBMSetText("ZGK", true);
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "C1");
}

TEST_P(OptometryBillFormTest, AuditWithSelectAndPayClosesWithOkAndTheUnauditFollowsTheJob) {
    std::unique_ptr<BillDialog> dialog = newBill();
    TFormXS_YGD* f = form(dialog);
    ASSERT_TRUE(f->CheckBox2->isChecked());
    dialog->show();
    // Drops whatever opening the bill has recorded, so that the count below covers the audit click
    // alone.
    prompt.clear();
    // The bill has not been saved before, so this one click has to store it, audit it and capture
    // its ID.
    f->btOKClick();
    // No message; closed with OK and the bill captured for the opener.
    EXPECT_EQ(prompt.count(), 0) << prompt.texts().join(",").toStdString();
    EXPECT_EQ(dialog->result(), QDialog::Accepted);
    EXPECT_TRUE(f->modalOk());
    const QString id = f->capturedId();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(id, "SH"), "T");
    EXPECT_EQ(stored(id, "SHR"), QStringLiteral("王芳"));

    // Reopened through the drill-down: read-only, remark included.
    RegisterOptometryForms();
    // The window is looked up by its class name, so the registration above has to come first. The
    // result is a plain QDialog and needs two casts to reach the form.
    std::unique_ptr<QDialog> again(BillWindows::createDialog("TFormXS_YGD", nullptr, id));
    ASSERT_TRUE(again);
    auto* g = static_cast<TFormXS_YGD*>(static_cast<BillDialog*>(again.get())->form());
    ASSERT_TRUE(g->document().isAudited());
    EXPECT_FALSE(g->box("QJ1")->isEnabled());
    EXPECT_FALSE(g->box("LJ1")->isEnabled());
    EXPECT_FALSE(g->DBEdit_BZ->isEnabled());
    EXPECT_TRUE(g->btNotOK->isEnabled());

    // The status is changed in the table behind the open window. The refusal shows that the
    // un-audit looks at the stored status and not at the one loaded with the bill.
    exec("update YGD_ZB set XJZT='已选镜' where ID=?", {id});
    g->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("该单的[选镜状态]是[已选镜]，不能取消审核！"));
    EXPECT_EQ(stored(id, "SH"), "T");
    exec("update YGD_ZB set XJZT='待选镜' where ID=?", {id});
    g->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_EQ(stored(id, "SH"), "F");
    // Unlike the audit, the un-audit leaves the window open and unlocks the fields for editing.
    EXPECT_FALSE(g->isClosed());
    EXPECT_TRUE(g->box("QJ1")->isEnabled());
}

// With CheckBox2 off the same click still audits the bill, but the dialog ends as Rejected; an
// opener cannot conclude from that result that nothing was stored.
TEST_P(OptometryBillFormTest, AuditWithoutSelectAndPayClosesWithCancelAndDeleteTakesTheInspection) {
    IniDefault->writeBool("YGD", "ExcuteXJSK", false);
    {
        std::unique_ptr<BillDialog> dialog = newBill();
        TFormXS_YGD* f = form(dialog);
        EXPECT_FALSE(f->CheckBox2->isChecked());
        dialog->show();
        f->btOKClick();
        EXPECT_TRUE(f->isClosed());
        EXPECT_EQ(dialog->result(), QDialog::Rejected);
        EXPECT_EQ(number("select count(*) from YGD_ZB where SH='T'"), 1);
    }
    std::unique_ptr<BillDialog> dialog = newBill();
    TFormXS_YGD* f = form(dialog);
    f->tbSaveClick();
    const QString id = f->SQL_ZB().asString("ID");
    // Gives the bill a row in the second table, so that the deletion has to clear both tables
    // under the same ID.
    exec("insert into YGD_MX(ID,ZBZL) values(?,'合格')", {id});
    // Answers are queued, so the YES must be in place before the click that asks.
    prompt.answer(ID::YES);
    f->tbDeleteClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("删除成功！"));
    EXPECT_EQ(number("select count(*) from YGD_ZB where ID=?", {id}), 0);
    EXPECT_EQ(number("select count(*) from YGD_MX where ID=?", {id}), 0);
}

TEST_P(OptometryBillFormTest, RightsPrintVariablesAndRegistration) {
    // Another maker's bill needs SEE_ALL_DJ.
    exec("insert into YGD_ZB(ID,RQ,BMBM,DWBM,ZDR,SH,XJZT,JGZT,QJZT) "
         "values('Y9',?,'01','C1','李强','F','待选镜','待加工','待取镜')",
         {QDateTime(QDate(2026, 3, 1), QTime(9, 0))});
    {
        std::unique_ptr<BillDialog> dialog(TFormXS_YGD::CreateForBill(nullptr, "Y9"));
        // Without the right the window is still created but stays empty: no document is open and
        // no ID is shown.
        EXPECT_FALSE(form(dialog)->document().isOpen());
        EXPECT_TRUE(form(dialog)->Edit_ID->text().isEmpty());
    }
    RightsOther = "'SEE_ALL_DJ'";
    // A kind without a voucher number opens also where vouchers can be shown.
    TBillForm::voucherWindow = [](TBillForm*) {};
    std::unique_ptr<BillDialog> dialog(TFormXS_YGD::CreateForBill(nullptr, "Y9"));
    // The hook is static and shared by the bill forms, so it is removed as soon as the window has
    // been built with it.
    TBillForm::voucherWindow = nullptr;
    TFormXS_YGD* f = form(dialog);
    ASSERT_TRUE(f->document().isOpen());
    EXPECT_FALSE(f->btDYPZ->isEnabled());
    QString value;
    f->frReport1GetValue("TITLE", value);
    EXPECT_EQ(value, CompanyShortName + QStringLiteral("验光制镜单"));
    f->frReport1GetValue("YGD_ZB.\"DWBM\"", value);
    f->frReport1GetValue("NOSUCH", value);
    // An unknown name overwrites the output with the word empty; the text of the previous call
    // does not survive.
    EXPECT_EQ(value, "empty");
    // Consumption records need their right.
    f->tbXFClick();
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("权限")))
        << prompt.last().text.toStdString();

    RegisterOptometryForms();
    EXPECT_EQ(FormRegistry::instance().mode("XS_YGD"), FormRegistry::Mode::Modal);
    EXPECT_EQ(FormRegistry::instance().mode("FZ_YGZJ"), FormRegistry::Mode::Modal);
    EXPECT_TRUE(BillWindows::contains("TFormXS_YGD"));
}

TEST_P(OptometryBillFormTest, HotKeysOfTheRangeOnly) {
    // The key codes are those of the letters: 84 is T, 81 is Q and 68 is D. They match the Qt::Key
    // values sent below.
    const struct { int action, key; } keys[] = {{501, 84}, {502, 81}, {801, 68}};
    exec("delete from GG_KEY_HOT"); // the keys of this test only
    for (const auto& k : keys)
        exec("insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,KEY_VALUE,MOD_VALUE,RANGE) "
             "values(?,'k','T','F','F',?,2,'YGD,')",
             {k.action, k.key});
    // FormKeyDown returns the number of the action it carried out, or 0 when the key did nothing.
    auto press = [](TFormXS_YGD* f, Qt::Key key) {
        QKeyEvent event(QEvent::KeyPress, key, Qt::ControlModifier);
        return f->FormKeyDown(&event);
    };
    std::unique_ptr<BillDialog> dialog = newBill();
    TFormXS_YGD* f = form(dialog);
    // The line deletion of other kinds and an un-audit of an unaudited bill do nothing.
    EXPECT_EQ(press(f, Qt::Key_D), 0);
    EXPECT_EQ(press(f, Qt::Key_Q), 0);
    EXPECT_EQ(press(f, Qt::Key_T), 501);
    const QString id = f->capturedId();
    EXPECT_EQ(stored(id, "SH"), "T");

    std::unique_ptr<BillDialog> again(TFormXS_YGD::CreateForBill(nullptr, id));
    // On the audited bill the two keys change roles: the audit key is ignored and the un-audit key
    // works.
    EXPECT_EQ(press(form(again), Qt::Key_T), 0);
    EXPECT_EQ(press(form(again), Qt::Key_Q), 502);
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    EXPECT_EQ(stored(id, "SH"), "F");
}

// Parameterized tests run only when instantiated, so the fixture has to be named here.
FRONTDESK_ENGINES(OptometryBillFormTest);

} // namespace
