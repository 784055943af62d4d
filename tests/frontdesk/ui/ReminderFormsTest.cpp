/*
 * Tests the reminder windows for return visits and re-checks, and the text message notice sent
 * from them. Sales are inserted with due dates around ServerDate, and a window lists those that
 * are due in the operator's stores. A double click handles the current sale, while the send button
 * handles the whole list through a local gateway server that gives prepared answers. The tests
 * then compare the list, the prompts and the columns of XSD_ZB. The SMS settings and hooks are
 * globals, so the fixture resets them before a window opens.
 */
#include "frontdesk/ui/ReminderForms.h"
#include "frontdesk/sms/SMS.h"
#include "platform/core/IniFile.h"
#include "shell/security/SecretStore.h"
#include "tests/frontdesk/CashierFixture.h"
#include "tests/frontdesk/GatewayServer.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTabWidget>

namespace {

class ReminderFormsTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RightsDept = "'01'";
        // S3 in the first test belongs to store 02 and must stay hidden because of this right.
        SMSSettings = {};
        SMSWindowHooks = {};
        // The notice texts are kept in the settings, so one left by another test would show up in
        // the memo.
        IniDefault->writeString("SMS", "HFTX", "");
        IniDefault->writeString("SMS", "FCTX", "");
    }
    void TearDown() override {
        SMSSettings = {};
        CashierTest::TearDown();
    }
    // A sale of the 1st at 15:30 with a visit due by hfqz and a re-check plan.
    void sale(const QString& id, const QString& phone, const QVariant& hfqz, const QString& fczq,
              int fccs, const QVariant& fcqz, const QString& dept = "01") {
        // The sale time is fixed, so dates derived from it can be checked exactly. The visit
        // interval is 30 when a due date is given and 0 when it is null.
        exec("insert into XSD_ZB(ID,RQ,SH,BMBM,BMMC,DWMC,LXDH,HFZQ,HFQZ,FCZQ,FCCS,FCQZ) "
             "values(?,?,'T',?,'总店','顾客',?,?,?,?,?,?)",
             {id, QDateTime(QDate(2026, 3, 1), QTime(15, 30)), dept, phone, hfqz.isNull() ? 0 : 30,
              hfqz, fczq, fccs, fcqz});
    }
    // Keeps the order of the rows, so comparisons against it also check the sorting.
    QStringList listed(TReminderForm& f) {
        QStringList out;
        for (int r = 0; r < f.SQL_ZB.recordCount(); ++r)
            out << f.SQL_ZB.valueAt(r, "ID").toString();
        return out;
    }
    // Points the SMS settings at the local server. They must all be written before LoadSMSSettings
    // reads them; the password is stored encrypted.
    void useGateway() {
        IniDefault->writeString("SMS", "UserId", "C01");
        IniDefault->writeString("SMS", "UserName", "shop");
        IniDefault->writeString("SMS", "Pwd", SecretStore::encrypt("pw"));
        IniDefault->writeString("SMS", "ProviderType", "1");
        IniDefault->writeString("SMS", kGatewayKeyB, gateway.base());
        LoadSMSSettings(0);
    }
    static QDateTime day(const QDate& d) { return QDateTime(d, QTime(0, 0)); }
    GatewayServer gateway;
};

TEST_P(ReminderFormsTest, ReturnVisitsDueTodayTakeTheirResultAndLeaveTheList) {
    // S1 is overdue by a day and must be listed, while S2 falls due in two days and must not be.
    sale("S1", "", day(ServerDate.addDays(-1)), "", 0, QVariant());
    sale("S2", "", day(ServerDate.addDays(2)), "", 0, QVariant());
    sale("S3", "", day(ServerDate), "", 0, QVariant(), "02"); // not the operator's store
    exec("insert into XSD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE) values('S1',1,'P1','镜架',1,100,100)");
    TFormXS_HFTX f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("回访提醒"));
    EXPECT_FALSE(f.Panel_Filter->isVisibleTo(&f));
    ASSERT_EQ(listed(f), QStringList({"S1"}));
    EXPECT_EQ(f.SQL_MX.recordCount(), 1);

    // Cancel changes nothing.
    f.DBGridEh1DblClick();
    // No input was prepared for the dialog, which counts as a cancel.
    EXPECT_TRUE(f.SQL_ZB.asString("HFQK").isEmpty());

    prompt.answerModal([](QDialog* d) {
        auto* input = qobject_cast<TFormXS_InputHFQK*>(d);
        EXPECT_TRUE(input);
        if (!input)
            return 0;
        EXPECT_EQ(input->windowTitle(), QStringLiteral("请输入回访情况"));
        EXPECT_EQ(input->Edit_HFQK->maxLength(), 50);
        input->Edit_HFQK->setText(QStringLiteral("满意"));
        // 1 is QDialog::Accepted, so the typed result is taken over.
        return 1;
    });
    f.DBGridEh1DblClick();
    EXPECT_EQ(scalar("select HFQK from XSD_ZB where ID='S1'").toString(), QStringLiteral("满意"));
    EXPECT_EQ(scalar("select HFRQ from XSD_ZB where ID='S1'").toDateTime().date(), ServerDate);
    EXPECT_EQ(listed(f), QStringList({"S1"})); // stays until the next refresh
    f.tbHZClick();
    // The refresh runs the query again, and S1 no longer counts as open because it has a result.
    EXPECT_TRUE(listed(f).isEmpty());

    // The second tab: the due dates of a range, the filter panel shown.
    f.PageControl1->setCurrentIndex(1);
    EXPECT_TRUE(f.Panel_Filter->isVisibleTo(&f));
    f.DateTimePicker1->setDate(ServerDate.addDays(-5));
    f.DateTimePicker2->setDate(ServerDate.addDays(2));
    f.tbHZClick();
    // This tab goes by the date range alone, so S1 is back although its visit has been dealt with.
    EXPECT_EQ(listed(f), QStringList({"S2", "S1"}));
    // By sale date, from the 1st to the 1st: the afternoon sale is listed.
    f.dateButtons.at(0)->setChecked(true);
    f.DateTimePicker1->setDate(QDate(2026, 3, 1));
    f.DateTimePicker2->setDate(QDate(2026, 3, 1));
    f.tbHZClick();
    // All three sales were made that day, but the one of store 02 stays out.
    EXPECT_EQ(listed(f).size(), 2);
}

TEST_P(ReminderFormsTest, RecheckConfirmationAsksThenAdvancesOrRefusesABrokenSchedule) {
    sale("S1", "", QVariant(), "7,30,90,", 1, day(ServerDate));
    sale("S2", "", QVariant(), "7,", 2, day(ServerDate.addDays(-1)));
    TFormXS_FCTX f;
    f.FormCreate();
    ASSERT_EQ(listed(f), QStringList({"S2", "S1"}));
    // The double click works on the current row, and S2 is listed first, so S1 has to be located.
    f.SQL_ZB.locate("ID", "S1");
    prompt.answer(ID::NO);
    f.DBGridEh1DblClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信已经通知客户第1次复查了是吗?"));
    EXPECT_EQ(scalar("select FCCS from XSD_ZB where ID='S1'").toInt(), 1);
    prompt.answer(ID::YES);
    f.DBGridEh1DblClick();
    EXPECT_EQ(scalar("select FCCS from XSD_ZB where ID='S1'").toInt(), 2);
    // The first re-check is done, so the second interval of 7,30,90 applies. It counts from the
    // sale date and not from today: March 1 plus 30 days is March 31.
    EXPECT_EQ(scalar("select FCQZ from XSD_ZB where ID='S1'").toDateTime().date(),
              QDate(2026, 3, 31));

    f.SQL_ZB.locate("ID", "S2");
    prompt.answer(ID::YES);
    f.DBGridEh1DblClick();
    // The plan of S2 has a single interval while its count is already 2, so no next date can be
    // worked out. The confirmed step is refused and the count stays.
    EXPECT_EQ(prompt.last().text, QStringLiteral("复查周期不正确!"));
    EXPECT_EQ(scalar("select FCCS from XSD_ZB where ID='S2'").toInt(), 2);
}

TEST_P(ReminderFormsTest, BulkNoticeWritesItsMarksOnlyWhenTheGatewayAccepts) {
    useGateway();
    // S1 has a landline and a mobile number, S2 only a landline, so the notice can reach S1 alone.
    sale("S1", "0571-8888 13912345678", day(ServerDate), "", 0, QVariant());
    sale("S2", "0571-7777", day(ServerDate), "", 0, QVariant());
    IniDefault->writeString("SMS", "HFTX", QStringLiteral("请回店复查"));
    {
        TFormXS_HFTX f;
        f.FormCreate();
        EXPECT_EQ(f.Memo_SMS->toPlainText(), QStringLiteral("请回店复查"));
        prompt.answer(ID::NO);
        f.btSendClick();
        // The question comes before the request: after a NO nothing may have gone out.
        EXPECT_TRUE(gateway.requests.isEmpty());

        gateway.answer("106");
        prompt.answer(ID::YES);
        f.btSendClick();
        ASSERT_EQ(gateway.requests.size(), 1);
        EXPECT_TRUE(gateway.requests[0].target.contains("&mobile=13912345678"));
        // The gateway's refusal is shown as a message. Neither the table nor the list may keep a
        // mark then, or the customer would count as notified.
        EXPECT_EQ(prompt.last().text, QStringLiteral("不好意思，号码过多"));
        EXPECT_TRUE(scalar("select HFQK from XSD_ZB where ID='S1'").toString().isEmpty());
        EXPECT_EQ(listed(f).size(), 2);
        EXPECT_TRUE(f.SQL_ZB.asString("HFQK").isEmpty()); // the marks are dropped

        // Removes the refusal first, so that the next request meets only the accepting answer.
        gateway.clearAnswers();
        gateway.answer("100");
        prompt.answer(ID::YES);
        f.btSendClick();
        EXPECT_EQ(scalar("select HFQK from XSD_ZB where ID='S1'").toString(),
                  QStringLiteral("已发回访短信"));
        EXPECT_TRUE(scalar("select HFQK from XSD_ZB where ID='S2'").toString().isEmpty());
        // After an accepted notice the list refreshes by itself, unlike after a result typed by
        // hand.
        EXPECT_EQ(listed(f), QStringList({"S2"}));

        prompt.answer(ID::YES);
        f.btSendClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("没有找到可接收短信的手机号!"));
        f.Memo_SMS->setPlainText(QStringLiteral("新的内容"));
        prompt.answer(ID::YES);
        f.Memo_SMS->clear();
        f.btSendClick();
        // S2 still has no mobile number, yet the message is about the text, so the text is checked
        // before the numbers.
        EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[短信内容]!"));
        // Closing the form stores the memo, so it needs text again before FormClose.
        f.Memo_SMS->setPlainText(QStringLiteral("新的内容"));
        f.FormClose();
    }
    EXPECT_EQ(IniDefault->readString("SMS", "HFTX"), QStringLiteral("新的内容"));
}

FRONTDESK_ENGINES(ReminderFormsTest);

} // namespace
