/*
 * Runs the member top-up bill and the points redemption bill through entry, save, audit, print and
 * un-audit, and checks the database after each stage. A test creates the dialog for member M1, or
 * for none, and works on the form inside it, whose header and settlement data sets are read
 * directly. Saving stores the bill, while auditing moves the balances or points of the member, and
 * un-auditing moves them back or is refused. Other tests carry an audited top-up on into the shift
 * handover and the text message gateway. Results are read from the prompt object, the captured
 * preview pages and the gateway requests, so capture and answers are set up before the click that
 * needs them.
 */
#include "frontdesk/ShiftHandover.h"
#include "frontdesk/sms/SMS.h"
#include "frontdesk/ui/BillDialog.h"
#include "frontdesk/ui/HY_DFDForm.h"
#include "frontdesk/ui/HY_DxjfForm.h"
#include "frontdesk/ui/JS_CZDForm.h"
#include "frontdesk/ui/MemberForms.h"
#include "frontdesk/ui/MemberWindows.h"
#include "platform/core/IniFile.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/OpenDJForm.h"
#include "tests/frontdesk/CashierFixture.h"
#include "tests/frontdesk/GatewayServer.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QTest>

namespace {

class MemberBillFormsTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RightsOther = "'SEE_CB','HY_SG'";
        // Builds a quoted, comma-separated list running from 'CZD1' to 'CZD7' and then 'DFD1' to
        // 'DFD7', so the tests hold the numbered rights of both bill kinds.
        QStringList bills;
        for (const char* kind : {"CZD", "DFD"})
            for (int digit = 1; digit <= 7; ++digit)
                bills << QStringLiteral("'%1%2'").arg(QLatin1String(kind)).arg(digit);
        RightsBill = bills.join(QLatin1Char(','));
        // Type 01 carries fixed figures, 500 paid and 100 given, and locks the amount. Type 02 has
        // zero for both, which leaves the amount to be typed.
        exec("insert into BM_CZLX(BM,MC,CZJE,ZSJE,QY_FLAG) values('01','充500送100',500,100,'T')");
        exec("insert into BM_CZLX(BM,MC,CZJE,ZSJE,QY_FLAG) values('02','自由充值',0,0,'T')");
    }
    // A column name cannot be a bound parameter, so the field is placed into the statement text.
    // Pass it literal column names.
    double member(const char* field) {
        return number(
            QStringLiteral("select %1 from BM_WLDW where BM='M1'").arg(QLatin1String(field)));
    }
    // QComboBox emits activated for a user's choice but not for setCurrentIndex, so the signal is
    // sent by hand to run the form's handler.
    static void choose(QComboBox* box, const QString& code) {
        box->setCurrentIndex(box->findData(code));
        emit box->activated(box->currentIndex());
    }
    // setText clears the modified flag and emits no editingFinished. The flag is therefore set
    // after the text, and the signal sent last, when both are in place.
    static void typeNumber(QLineEdit* edit, const QString& text) {
        edit->setText(text);
        edit->setModified(true);
        emit edit->editingFinished();
    }
};

TEST_P(MemberBillFormsTest, TopUpWithGiftLocksTheAmountAndCreditsAmountPlusGift) {
    std::unique_ptr<BillDialog> dialog(TFormJS_CZD::CreateForMember(nullptr, "M1"));
    auto* f = static_cast<TFormJS_CZD*>(dialog->form());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("充值单"));
    ASSERT_TRUE(f->document().isNew());
    EXPECT_EQ(f->SQL_ZB().asString("DWBM"), "M1");
    // The first type is taken: amount and gift filled, the amount locked.
    EXPECT_EQ(f->SQL_ZB().asString("LXBM"), "01");
    EXPECT_EQ(f->SQL_ZB().asFloat("JE"), 500);
    EXPECT_EQ(f->SQL_ZB().asFloat("ZS"), 100);
    EXPECT_TRUE(f->DBEdit_JE->isReadOnly());
    EXPECT_TRUE(f->DBEdit_ZS->isReadOnly());
    choose(f->DBLookupComboboxEh_JSFS, "01");
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    const QString id = f->SQL_ZB().asString("ID");
    // The header total holds what the member is credited, 500 + 100 = 600, while the settlement
    // row holds the 500 actually paid.
    EXPECT_EQ(number("select HJ from CZD_ZB where ID=?", {id}), 600);
    EXPECT_EQ(number("select JSJE from CZD_JS where ID=?", {id}), 500);
    EXPECT_EQ(scalar("select ZY from CZD_ZB where ID=?", {id}).toString(),
              QStringLiteral("充值[张会员]"));
    EXPECT_EQ(member("CARD_YE"), 600);
    EXPECT_EQ(member("YUSYE"), 600);

    // The print spells the amount paid, not the credited total, and shows the new balance.
    exec("insert into HY_CARD(CARD,KHBM,STATE) values('C1','M1','在用')");
    catchPreview();
    f->tbPrintClick();
    ASSERT_EQ(previewPages.size(), 1) << prompt.texts().join('\n').toStdString();
    const QString& page = previewPages.first();
    for (const QString& shown :
         {QStringLiteral("充值类型：充500送100"), QStringLiteral("充值金额：500"),
          QStringLiteral("赠送金额：100"), QStringLiteral("充值合计：600"),
          QStringLiteral("会员卡号：C1"), QStringLiteral("充值后余额：600"),
          QStringLiteral("实收金额：") + TFormDM::AmountInWords(500) + QStringLiteral("  ￥500")})
        EXPECT_TRUE(page.contains(shown)) << shown.toStdString() << "\n" << page.toStdString();

    // Spent below the credited amount: the un-audit is refused and the bill stays audited.
    exec("update BM_WLDW set CARD_YE=100 where BM='M1'");
    f->btNotOKClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("取消审核失败！")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(scalar("select SH from CZD_ZB where ID=?", {id}).toString(), "T");

    // The drill-down opens the stored bill.
    RegisterMemberForms();
    std::unique_ptr<QDialog> stored(BillWindows::createDialog("TFormJS_CZD", nullptr, id));
    ASSERT_TRUE(stored);
    // createDialog returns a plain QDialog, so it takes two casts to reach the form: first to the
    // BillDialog, then to the form inside it.
    auto* again = static_cast<TFormJS_CZD*>(static_cast<BillDialog*>(stored.get())->form());
    EXPECT_TRUE(again->document().isAudited());
    EXPECT_FALSE(again->DBEdit_JE->isEnabled());
}

TEST_P(MemberBillFormsTest, ACashTopUpIsCashOfTheShift) {
    // A cash sale of 719.66 is placed in the same shift so that the handover has two sources to
    // add up.
    exec("insert into XSD_ZB(ID,RQ,SHR,SH,YJS,EJS) values('S1',?,?,'T',719.66,719.66)",
         {ServerDate, OperatorName});
    exec("insert into XSD_JS(ID,XH,BM,MC,LX,JSJE) values('S1',1,'01',?,0,719.66)",
         {QStringLiteral("现金")});
    std::unique_ptr<BillDialog> dialog(TFormJS_CZD::CreateForMember(nullptr, "M1"));
    auto* f = static_cast<TFormJS_CZD*>(dialog->form());
    choose(f->DBLookupComboboxEh_JSFS, "01");
    f->btOKClick();
    ASSERT_TRUE(f->document().isAudited()) << prompt.last().text.toStdString();
    const QString id = f->SQL_ZB().asString("ID");
    EXPECT_EQ(scalar("select LX from CZD_JS where ID=?", {id}).toInt(), 0);
    // A null converts to 0 as well, so the check for 0 above would pass on an unset kind. This one
    // proves that the value was really written.
    EXPECT_FALSE(scalar("select LX from CZD_JS where ID=?", {id}).isNull());

    ShiftHandover h(db());
    h.build(OperatorName, UserCode, "JB2603140001");
    EXPECT_DOUBLE_EQ(h.kinds[2].SXJ, 500);
    // 719.66 from the sale plus 500 from the top-up gives 1219.66.
    EXPECT_DOUBLE_EQ(h.YYJE, 1219.66);
    // Sale and top-up were both paid by method 01, so they share a single line instead of making
    // one each.
    ASSERT_EQ(h.lines.size(), 1);
    EXPECT_DOUBLE_EQ(h.lines[0].YE, 1219.66);
    QString message;
    ASSERT_TRUE(h.checkIncoming("002", "2", message));
    h.confirm();
    EXPECT_EQ(number("select XJ3 from JBD_ZB where ID=?", {h.ID}), 500);
    EXPECT_EQ(number("select YYJE from JBD_ZB where ID=?", {h.ID}), 1219.66);
}

TEST_P(MemberBillFormsTest, TopUpOfAFreeTypeTakesTheTypedAmountAndRefusesZero) {
    std::unique_ptr<BillDialog> dialog(TFormJS_CZD::CreateForMember(nullptr, "M1"));
    auto* f = static_cast<TFormJS_CZD*>(dialog->form());
    choose(f->DBLookupComboboxEh_LX, "02");
    EXPECT_FALSE(f->DBEdit_JE->isReadOnly());
    choose(f->DBLookupComboboxEh_JSFS, "02");
    // The method is already chosen, so the zero amount is the one thing left to stop this save,
    // and no bill row may appear.
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[充值金额]不能为零！"));
    EXPECT_EQ(number("select count(*) from CZD_ZB"), 0);
    typeNumber(f->DBEdit_JE, "300");
    // The settlement line follows the amount.
    EXPECT_EQ(f->SQL_JS().asFloat("JSJE"), 300);
    f->tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(number("select HJ from CZD_ZB"), 300);
    // The method is kept twice, in the header and in the settlement row, and the two must agree.
    EXPECT_EQ(scalar("select JSFSBM from CZD_ZB").toString(), "02");
    EXPECT_EQ(scalar("select BM from CZD_JS").toString(), "02");
    // Closing asks nothing once saved.
    prompt.clear();
    dialog->reject();
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_EQ(dialog->result(), QDialog::Rejected);
}

TEST_P(MemberBillFormsTest, TopUpSaveChecksRunMemberAmountMethodDepartmentHandler) {
    // An empty member code opens the bill without a member, which is the first thing the save has
    // to complain about.
    std::unique_ptr<BillDialog> dialog(TFormJS_CZD::CreateForMember(nullptr, QString()));
    auto* f = static_cast<TFormJS_CZD*>(dialog->form());
    choose(f->DBLookupComboboxEh_LX, "02");
    // Each step fixes the field the previous save named; the amount comes before the method
    // although department and handler are filled and the method is not.
    const struct {
        QString shown;
        std::function<void()> fix;
    } steps[] = {
        {QStringLiteral("请先填写[会员]！"), [&] { f->SQL_ZBDWBMSetText("M1", false); }},
        {QStringLiteral("[充值金额]不能为零！"), [&] { typeNumber(f->DBEdit_JE, "300"); }},
        {QStringLiteral("请先填写[结算方式]！"),
         [&] {
             choose(f->DBLookupComboboxEh_JSFS, "01");
             f->SQL_ZB().setValue("BMBM", QString());
         }},
        {QStringLiteral("请先填写[部门]！"),
         [&] {
             f->SQL_ZB().setValue("BMBM", "01");
             f->SQL_ZB().setValue("JBRBM", QString());
         }},
        {QStringLiteral("请先填写[经办人]！"), [&] { f->SQL_ZB().setValue("JBRBM", "001"); }},
        {QStringLiteral("保存成功！"), [] {}},
    };
    for (const auto& step : steps) {
        f->tbSaveClick();
        EXPECT_EQ(prompt.last().text, step.shown);
        step.fix();
    }
    EXPECT_EQ(number("select JE from CZD_ZB"), 300);
}

TEST_P(MemberBillFormsTest, TopUpHotKeysFocusTypeAmountAndMethodWhileUnaudited) {
    std::unique_ptr<BillDialog> dialog(TFormJS_CZD::CreateForMember(nullptr, "M1"));
    auto* f = static_cast<TFormJS_CZD*>(dialog->form());
    choose(f->DBLookupComboboxEh_LX, "02");
    dialog->show();
    // hasFocus is true only in the active window, so showing the dialog is not enough for the
    // checks below.
    QApplication::setActiveWindow(dialog.get());
    const std::pair<int, QWidget*> keys[] = {
        {172, f->DBLookupComboboxEh_LX}, {333, f->DBEdit_JE}, {341, f->DBLookupComboboxEh_JSFS}};
    for (const auto& [action, box] : keys) {
        // Focus is moved away first; otherwise a box that already had it would pass without the
        // key doing anything.
        f->Edit_ID->setFocus();
        EXPECT_TRUE(f->runHotKey(action)) << action;
        EXPECT_TRUE(box->hasFocus()) << action;
    }
    // Through the key table of the range.
    exec("delete from GG_KEY_HOT where XH=172");
    exec("insert into GG_KEY_HOT(XH,ITEM,CTRL,ALT,SHIFT,KEY_VALUE,MOD_VALUE,KEY_LIST,RANGE) "
         "values(172,'输入焦点定位：充值类型','F','F','F',117,0,'F6','CZD,')");
    TFormDM::OpenHotKeys("CZD", f->hotKeys);
    f->Edit_ID->setFocus();
    QKeyEvent f6(QEvent::KeyPress, Qt::Key_F6, Qt::NoModifier);
    EXPECT_EQ(f->FormKeyDown(&f6), 172);
    EXPECT_TRUE(f->DBLookupComboboxEh_LX->hasFocus());

    typeNumber(f->DBEdit_JE, "300");
    choose(f->DBLookupComboboxEh_JSFS, "01");
    f->btOKClick();
    ASSERT_TRUE(f->document().isAudited());
    // The same three actions that worked before the audit must now report that they did nothing.
    for (const auto& [action, box] : keys)
        EXPECT_FALSE(f->runHotKey(action)) << action;
}

TEST_P(MemberBillFormsTest, AuditedTopUpSendsTheNoticeAfterTheCommit) {
    GatewayServer gateway;
    // Settings held from earlier are dropped before the keys are written, and the gateway address
    // points to the local test server.
    SMSSettings = {};
    IniDefault->writeString("SMS", "UserId", "C01");
    IniDefault->writeString("SMS", "UserName", "shop");
    IniDefault->writeString("SMS", "Pwd", SecretStore::encrypt("pw"));
    IniDefault->writeString("SMS", "ProviderType", "0");
    IniDefault->writeString("SMS", kGatewayKeyA, gateway.base());
    IniDefault->writeString("SMS", "Content1", "CZ[充值金额]YE[充值余额]");
    IniDefault->writeString("SMS", "SendWay1", "1");
    // The clean-up sits in a destructor so that it also runs when an ASSERT leaves the test early.
    // Without it the keys would stay in the shared ini file for later tests.
    struct Restore {
        ~Restore() {
            for (const char* key : {"UserId", "UserName", "Pwd", "ProviderType", kGatewayKeyA,
                                    "Content1", "SendWay1"})
                IniDefault->deleteKey("SMS", QLatin1String(key));
            SMSSettings = {};
        }
    } restore;
    gateway.answer("1");
    // A starting balance of 50 makes the two figures in the message differ: 600 is credited and 50
    // + 600 = 650 is the new balance.
    exec("update BM_WLDW set SJ='13912345678',CARD_YE=50 where BM='M1'");

    std::unique_ptr<BillDialog> dialog(TFormJS_CZD::CreateForMember(nullptr, "M1"));
    auto* f = static_cast<TFormJS_CZD*>(dialog->form());
    choose(f->DBLookupComboboxEh_JSFS, "01");
    f->tbSaveClick();
    EXPECT_TRUE(gateway.requests.isEmpty()); // a save sends nothing
    f->btOKClick();
    ASSERT_TRUE(f->document().isAudited());
    // The credited amount and the balance after it.
    ASSERT_EQ(gateway.requests.size(), 1);
    const QByteArray& target = gateway.requests.first().target;
    EXPECT_TRUE(target.contains("13912345678")) << target.constData();
    EXPECT_TRUE(target.contains("CZ600YE650")) << target.constData();
    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    // The count is still 1, so taking the audit back sends no second message.
    EXPECT_EQ(gateway.requests.size(), 1);
}

TEST_P(MemberBillFormsTest, RedemptionRefusesMorePointsThanLeftAndTheAuditMovesThem) {
    // K1 has DWLX 4, which keeps it out of the member look-up even though its code is typed
    // exactly.
    exec("insert into BM_WLDW(BM,MC,JP,DWLX,QY_FLAG) values('K1','散客','M1K',4,'T')");
    std::unique_ptr<BillDialog> dialog(TFormHY_DFD::CreateForMember(nullptr, "M1"));
    auto* f = static_cast<TFormHY_DFD*>(dialog->form());
    EXPECT_EQ(dialog->windowTitle(), QStringLiteral("兑现积分单"));
    // No settlement: neither the method box nor its caption.
    for (QLabel* l : f->findChildren<QLabel*>())
        EXPECT_TRUE(l->text() != QStringLiteral("结算方式") || l->isHidden());
    EXPECT_TRUE(f->DBLookupComboboxEh_JSFS->isHidden());
    ASSERT_EQ(f->SQL_ZB().asString("DWBM"), "M1");
    EXPECT_TRUE(f->Label_Balance->text().contains(QStringLiteral("剩余积分：500")))
        << f->Label_Balance->text().toStdString();

    // The look-up finds members only: the customer matching by its initials is not offered.
    f->DBEdit_DWBM->setText("K1");
    f->DBEdit_DWBM->setModified(true);
    emit f->DBEdit_DWBM->editingFinished();
    EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的往来单位！"));
    EXPECT_TRUE(f->SQL_ZB().asString("DWBM").isEmpty());
    // The failed look-up emptied the member, so M1 is set again before any points are entered.
    f->SQL_ZBDWBMSetText("M1", false);

    // Just over the 500 points left: 500.01 is refused and the field falls back to 0, while
    // exactly 500 is accepted below.
    typeNumber(f->DBEdit_DXJF, "500.01");
    EXPECT_EQ(prompt.last().text, QStringLiteral("[兑现积分]不能大于[剩余积分]！"));
    EXPECT_EQ(f->SQL_ZB().asFloat("DXJF"), 0);
    typeNumber(f->DBEdit_DXJF, "500");
    EXPECT_EQ(f->SQL_ZB().asFloat("DXJF"), 500);
    f->DBComboBox_DXNR->setEditText(QStringLiteral("眼镜布"));
    f->btOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("审核通过成功！"));
    // The audit moves the points from one column to the other: SYJF goes from 500 to 0 and DXJF
    // from 0 to 500.
    EXPECT_EQ(member("SYJF"), 0);
    EXPECT_EQ(member("DXJF"), 500);
    const QString id = f->SQL_ZB().asString("ID");
    catchPreview();
    f->tbPrintClick();
    ASSERT_EQ(previewPages.size(), 1) << prompt.texts().join('\n').toStdString();
    EXPECT_TRUE(previewPages.first().contains(QStringLiteral("兑现积分：500")));
    EXPECT_TRUE(previewPages.first().contains(QStringLiteral("兑现内容：眼镜布")));
    EXPECT_TRUE(previewPages.first().contains(QStringLiteral("剩余积分：0")))
        << previewPages.first().toStdString();
    EXPECT_EQ(scalar("select DXNR from DFD_ZB where ID=?", {id}).toString(),
              QStringLiteral("眼镜布"));

    // The history lists it under the total row.
    RegisterMemberForms();
    prompt.answerModal([&](QDialog* d) {
        auto* h = qobject_cast<TFormHY_Dxjf*>(d);
        EXPECT_TRUE(h);
        if (!h)
            return 0;
        EXPECT_EQ(h->windowTitle(), QStringLiteral("兑现积分历程 - 张会员"));
        // One redemption gives two rows, the total in row 0 and the bill itself in row 1.
        EXPECT_EQ(h->DBGridEh1->rowCount(), 2);
        EXPECT_EQ(h->DBGridEh1->item(0, 1)->text(), QStringLiteral("合  计"));
        EXPECT_EQ(h->DBGridEh1->item(0, 3)->text(), QStringLiteral("500.00"));
        EXPECT_EQ(h->DBGridEh1->item(1, 2)->text(), id);
        EXPECT_EQ(h->DBGridEh1->item(1, 5)->text(), QStringLiteral("眼镜布"));
        return 0;
    });
    f->btDXLCClick();
    // The expectations inside the lambda count only if the dialog opened, so this confirms that a
    // modal was the last thing shown.
    ASSERT_EQ(prompt.last().kind, QStringLiteral("modal"));

    f->btNotOKClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("取消审核成功！"));
    // Un-auditing returns both columns to their starting figures.
    EXPECT_EQ(member("SYJF"), 500);
    EXPECT_EQ(member("DXJF"), 0);
}

FRONTDESK_ENGINES(MemberBillFormsTest);

} // namespace
