/*
 * Drives the bulk SMS window, the phrase picker, the SMS settings dialog and the installed sale
 * notice through their own handlers, then checks the lists, the stored rows and the requests that
 * reach a test gateway. Partners go into the database first, a tree node selects which of them are
 * listed, ticked rows become recipients, and a send turns the recipient list into one gateway
 * request. Rights and INI settings are shared globals, so a test sets them before it builds the
 * window that uses them. Prompt and gateway answers are likewise queued before the click that
 * needs them.
 */
#include "frontdesk/ui/SendSMSForms.h"
#include "frontdesk/sms/SMS.h"
#include "frontdesk/ui/MemberForms.h"
#include "platform/core/IniFile.h"
#include "shell/business/LunarCalendar.h"
#include "shell/security/SecretStore.h"
#include "tests/frontdesk/CashierFixture.h"
#include "tests/frontdesk/GatewayServer.h"
#include "trade/document/SaleNotice.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTimeEdit>
#include <QTreeWidget>

namespace {

class SendSMSFormsTest : public CashierTest {
protected:
    // The base fixture runs first because the lines below use its database and INI files. If it
    // skipped or failed, nothing more is prepared.
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        // The message settings, the window hooks and the rights are globals, so they are put back
        // to a known state before each test.
        SMSSettings = {};
        SMSWindowHooks = {};
        RightsOther = "'HY_SEE'";
        IniDefault->writeString("Public", "Birthdy_Alert_Days", "3");
        // A page size of 0 lists everything on one page: the paging test sees all five cards
        // before it enters a size.
        IniDefault->writeString("FormSendSMS", "PageSize", "0");
        // Partners are cleared so that the exact lists expected below hold only what a test
        // inserts itself.
        exec("delete from BM_WLDW");
        exec("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values('301','金卡','*',1,3,'T')");
        exec("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values('101','镜片商','*',1,1,'T')");
    }
    // Inserts an active partner. Kind 3 goes into category 301 and any other kind into 101,
    // matching the two categories made in SetUp. The birthday is passed as text, which lets a test
    // store a solar and a lunar form in the same column.
    void partner(const QString& code, int kind, double spent, const QString& sj, const QString& dh,
                 const QString& birthday = {}) {
        exec("insert into BM_WLDW(BM,MC,DWLX,LB,QY_FLAG,LJXF,SJ,DH,SR) "
             "values(?,?,?,?,'T',?,?,?,?)",
             {code, QStringLiteral("客户") + code, kind, kind == 3 ? "301" : "101", spent, sj, dh,
              birthday});
    }
    // Reads the rows by index in dataset order, so a comparison with a list checks the sorting as
    // well as the content.
    QStringList listed(Dataset& rows, const char* field = "BM") {
        QStringList out;
        for (int r = 0; r < rows.recordCount(); ++r)
            out << rows.valueAt(r, QLatin1String(field)).toString();
        return out;
    }
    // Sets the tick in the dataset column itself, with no grid click. btADDClick collects from the
    // rows ticked this way.
    void tick(Dataset& rows, int row) { rows.setValueAt(row, rows.fieldIndex("XZ_FLAG"), "T"); }
    GatewayServer gateway;
};

TEST_P(SendSMSFormsTest, TreeRootsRightsAndBoundStatistics) {
    partner("S1", 1, 0, "13900000001", "");
    partner("M1", 3, 1500, "", "");
    partner("M2", 3, 800, "", "");
    TFormSendSMS f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("短信群发"));
    ASSERT_EQ(f.tv1->topLevelItemCount(), 7);
    EXPECT_EQ(f.tv1->topLevelItem(5)->text(0), QStringLiteral("会员生日提醒(提前3天)"));
    EXPECT_EQ(f.tv1->topLevelItem(0)->child(0)->text(0), QStringLiteral("镜片商"));
    // Without SEE_GHS the supplier root lists nothing.
    EXPECT_FALSE(f.SQL_WLDW.isOpen());
    // The node key names the root and then the category; here the star stands for all categories
    // of the third root, which the title label shows as its second part.
    ASSERT_TRUE(f.selectNode("3.*"));
    EXPECT_EQ(listed(f.SQL_WLDW), QStringList({"M1", "M2"}));
    EXPECT_EQ(f.Label_Title->text(), QStringLiteral("<< 当前目录：VIP会员 -> 全部(共2条记录) >>"));

    f.ComboBox_TJ[1]->setCurrentIndex(0); // 累计消费 大于
    // With a limit of 1000, M1 with 1500 stays and M2 with 800 drops out. The number must travel
    // as a bind value, so the statement text may not contain it.
    f.Edit_TJ[1]->setText("1000");
    f.BitBtn1Click();
    EXPECT_EQ(listed(f.SQL_WLDW), QStringList({"M1"}));
    EXPECT_FALSE(f.statistics().sql.contains("1000"));
    EXPECT_EQ(f.statistics().binds, QVariantList({1000.0}));
    // Text that is no number drops the whole condition instead of reaching the statement, so both
    // members are listed again.
    f.Edit_TJ[1]->setText("abc'--");
    f.BitBtn1Click();
    EXPECT_TRUE(f.statistics().sql.isEmpty());
    EXPECT_EQ(listed(f.SQL_WLDW).size(), 2);
    // A date column takes dates only.
    f.ComboBox_TJ[0]->setCurrentIndex(3); // 登记日期 等于
    f.Edit_TJ[0]->setText("1000");
    f.BitBtn1Click();
    EXPECT_TRUE(f.statistics().sql.isEmpty());

    // The right is granted before the second window is built. Its FormCreate already lists the
    // supplier root, with no selectNode call.
    RightsOther = "'HY_SEE','SEE_GHS'";
    TFormSendSMS g;
    g.FormCreate();
    EXPECT_EQ(listed(g.SQL_WLDW), QStringList({"S1"}));
}

TEST_P(SendSMSFormsTest, BirthdayAndCardExpiryRootsWithCardPaging) {
    // Three days ahead matches Birthdy_Alert_Days from SetUp. If ServerDate is 14 March, day is 17
    // March and M1 gets the birthday 1990-03-17.
    const QDate day = ServerDate.addDays(3);
    partner("M1", 3, 0, "", "", day.toString("1990-MM-dd"));
    // A lunar birthday: the last four characters of the converted date follow the year directly,
    // without the dashes of the solar form. Both forms must be found under the birthday root.
    partner("M2", 3, 0, "", "", "1985" + SolarToLunar(day).right(4));
    partner("M3", 3, 0, "", "", "1990-01-01");
    for (int i = 1; i <= 5; ++i)
        exec("insert into HY_CARD(CARD,KHBM,KHMC,STATE,YXQZ) values(?,'M1','客户M1','在用',?)",
             {QStringLiteral("C%1").arg(i), QDateTime(ServerDate.addDays(-1), QTime())});
    // The boundary case: a card whose last day is today has not expired, so C9 must not appear
    // beside C1 to C5, which ended yesterday.
    exec("insert into HY_CARD(CARD,KHBM,KHMC,STATE,YXQZ) values('C9','M3','客户M3','在用',?)",
         {QDateTime(ServerDate, QTime())});
    TFormSendSMS f;
    f.FormCreate();
    ASSERT_TRUE(f.selectNode("6.*"));
    EXPECT_EQ(listed(f.SQL_WLDW), QStringList({"M1", "M2"}));
    ASSERT_TRUE(f.selectNode("7.*"));
    EXPECT_EQ(listed(f.SQL_Card, "CARD"), QStringList({"C1", "C2", "C3", "C4", "C5"}));
    // Five cards at two per page make three pages of 2, 2 and 1 rows. The new size takes effect
    // when the edit field's exit handler runs, which the test calls itself.
    f.Edit_PageSize->setText("2");
    f.Edit_PageSizeExit();
    EXPECT_EQ(listed(f.SQL_Card, "CARD"), QStringList({"C1", "C2"}));
    f.spNextClick();
    EXPECT_EQ(listed(f.SQL_Card, "CARD"), QStringList({"C3", "C4"}));
    EXPECT_EQ(f.Label_PageInfo->text(), QStringLiteral("第2页 共3页 记录总数：5"));
    f.spLastClick();
    EXPECT_EQ(listed(f.SQL_Card, "CARD"), QStringList({"C5"}));
    f.FormClose();
    EXPECT_EQ(IniDefault->readInteger("FormSendSMS", "PageSize"), 2);
}

TEST_P(SendSMSFormsTest, CollectedNumbersAreListedAsCollectedAndSentOnce) {
    // The mobile number sits behind a landline in the phone column, so it has to be picked out of
    // the text. M2 is ticked too, yet its number starting with 170 does not enter the expected
    // list.
    partner("M1", 3, 0, "", "0571-8888 13912345678");
    partner("M2", 3, 0, "17012345678", "");
    partner("M3", 3, 0, "15811112222", "");
    IniDefault->writeString("SMS", "UserId", "C01");
    IniDefault->writeString("SMS", "Pwd", SecretStore::encrypt("pw"));
    IniDefault->writeString("SMS", "ProviderType", "0");
    // The gateway address points at the local test server, so the request can be inspected there.
    // The password is stored encrypted, as the settings dialog writes it.
    IniDefault->writeString("SMS", kGatewayKeyA, gateway.base());
    gateway.answer("1:ok");
    TFormSendSMS f;
    f.FormCreate();
    ASSERT_TRUE(f.selectNode("3.*"));
    tick(f.SQL_WLDW, 0);
    tick(f.SQL_WLDW, 1);
    f.btADDClick();
    // Collecting the same ticks again appends the number again; duplicates are kept in the visible
    // list and merged only when sending.
    f.btADDClick();
    EXPECT_EQ(f.recipients(), QStringList({"13912345678", "13912345678"}));
    EXPECT_EQ(f.GroupBox_Numbers->title(), QStringLiteral("接收短信号码(2个)"));
    f.Edit_Mobile->setText("15811112222");
    f.tbADDClick();
    // A number typed by hand is added once even when the button is pressed twice, so the list
    // grows from 2 to 3 entries.
    f.tbADDClick();
    EXPECT_EQ(f.recipients().size(), 3);
    // With the ticks removed there is nothing to collect, and the list stays at 3.
    f.btChoiceNoneClick();
    f.btADDClick();
    EXPECT_EQ(f.recipients().size(), 3);

    prompt.answer(ID::YES);
    f.btSendClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[发送内容]!"));
    EXPECT_TRUE(gateway.requests.isEmpty());
    f.Memo_Content->setPlainText("A & B");
    f.CheckBox_Time->setChecked(true);
    f.DateTimePicker_Date->setDate(QDate(2026, 3, 20));
    f.DateTimePicker_Time->setTime(QTime(9, 30));
    prompt.answer(ID::YES);
    f.btSendClick();
    ASSERT_EQ(gateway.requests.size(), 1);
    const QByteArray& target = gateway.requests[0].target;
    // The ampersand in the text must be encoded, or the gateway would read the rest of the message
    // as another parameter. The space becomes a plus sign and the colons of the send time become
    // %3A.
    EXPECT_TRUE(target.contains("&CONTENT=A+%26+B")) << target.constData();
    EXPECT_TRUE(target.contains("&sendtime=2026-03-20+09%3A30%3A00")) << target.constData();
    // Three list entries shrink to two numbers because the repeated one is sent once. They are
    // joined by a plain comma in the last parameter.
    EXPECT_TRUE(target.endsWith("&MOBILE=13912345678,15811112222")) << target.constData();
    EXPECT_EQ(f.recipients().size(), 3); // the list stays

    f.tbClearClick();
    prompt.answer(ID::YES);
    f.btSendClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先填写[接收短信号码]!"));

    // The text is still in the memo after the send. Saving stores it as a phrase in the custom
    // category with the operator as its author.
    f.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功!"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Information);
    EXPECT_EQ(scalar("select LB from SMS_ZB where NR='A & B'").toString(),
              QStringLiteral("自定义"));
    EXPECT_EQ(scalar("select ZZ from SMS_ZB where NR='A & B'").toString(), QStringLiteral("王芳"));
}

TEST_P(SendSMSFormsTest, PhrasePickerKeepsCategoriesAndHandsBackTheText) {
    exec("update GG_XTBL set DWJC='明亮眼镜',DZ='人民路1号',DH='8888'");
    exec("insert into SMS_LB(MC) values('节日')");
    exec("insert into SMS_ZB(NR,LB,ZZ) values('新年快乐','节日','王芳')");
    // The constructor already selects the first category and loads its phrases, so the memo is
    // filled without any click.
    TFormSendSMS_Choice d;
    EXPECT_EQ(d.currentCategory(), QStringLiteral("节日"));
    ASSERT_EQ(d.SQL_ZB.recordCount(), 1);
    EXPECT_EQ(d.DBMemo1->toPlainText(), QStringLiteral("新年快乐"));

    d.Edit_Class->setText(QStringLiteral("促销"));
    d.btAddClassClick();
    ASSERT_EQ(d.tv1->topLevelItemCount(), 2);
    // Changing the current tree item is what loads the other category; the new one starts empty.
    d.tv1->setCurrentItem(d.tv1->topLevelItem(1));
    EXPECT_TRUE(d.SQL_ZB.isEmpty());
    d.navInsert();
    d.DBMemo1->setPlainText(QStringLiteral("全场八折"));
    // Leaving the category with unsaved phrases asks; No drops them.
    prompt.answer(ID::NO);
    d.tv1->setCurrentItem(d.tv1->topLevelItem(0));
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(number("select count(*) from SMS_ZB where LB='促销'"), 0);
    d.tv1->setCurrentItem(d.tv1->topLevelItem(1));
    d.navInsert();
    d.DBMemo1->setPlainText(QStringLiteral("全场八折"));
    // Saving fills in the current category and the operator, neither of which was typed.
    d.btSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar("select ZZ from SMS_ZB where LB='促销'").toString(), QStringLiteral("王芳"));

    // With this box ticked, the company's name, address and telephone from GG_XTBL follow the
    // phrase, separated from it by two spaces.
    d.CheckBox_Corp->setChecked(true);
    d.btOKClick();
    EXPECT_EQ(d.result(), QDialog::Accepted);
    EXPECT_EQ(d.chosenText(), QStringLiteral("全场八折  明亮眼镜 地址：人民路1号 电话：8888。"));

    prompt.answer(ID::YES);
    // Deleting the current category takes its phrases with it. Two categories and two phrases
    // become one of each, and the first category keeps its own.
    d.btDeleteClassClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要删除当前类别及其所属的短信吗?"));
    EXPECT_EQ(number("select count(*) from SMS_LB"), 1);
    EXPECT_EQ(number("select count(*) from SMS_ZB"), 1);
}

TEST_P(SendSMSFormsTest, SettingsDialogProposesTemplatesAndSealsThePassword) {
    IniDefault->writeString("SMS", "Content1", "");
    // The blanks around this template are trimmed on loading; otherwise the placeholder inserted
    // at the end below would follow a space.
    IniDefault->writeString("SMS", "Content2", " 谢谢[会员姓名] ");
    {
        TFormSendSMS_Option d;
        EXPECT_EQ(d.Memo_Content1->toPlainText(), DefaultTopUpTemplate());
        EXPECT_EQ(d.ListBox1->count(), 13);
        d.Memo_Content2->setFocus();
        // The dialog is never shown, so setFocus alone delivers no focus event. Sending one by
        // hand tells the dialog which memo receives the double-clicked placeholder.
        QFocusEvent in(QEvent::FocusIn);
        QApplication::sendEvent(d.Memo_Content2, &in);
        d.Memo_Content2->moveCursor(QTextCursor::End);
        d.ListBox1DblClick(d.ListBox1->item(3));
        EXPECT_EQ(d.Memo_Content2->toPlainText(), QStringLiteral("谢谢[会员姓名][会员卡号]"));
        d.Edit_UserId->setText("C09");
        d.Edit_Pwd->setText("s3cret");
        d.ComboBox_Provider->setCurrentIndex(1);
        d.ComboBox_SendWay2->setCurrentIndex(2);
        // Closing by reject still stores the settings, as the values read back afterwards show.
        d.reject();
    }
    EXPECT_EQ(IniDefault->readString("SMS", "UserId"), "C09");
    EXPECT_NE(IniDefault->readString("SMS", "Pwd"), "s3cret");
    EXPECT_EQ(SecretStore::decrypt(IniDefault->readString("SMS", "Pwd")), "s3cret");
    EXPECT_EQ(IniDefault->readString("SMS", "ProviderType"), "1");
    EXPECT_EQ(IniDefault->readString("SMS", "SendWay2"), "2");
    EXPECT_EQ(IniDefault->readString("SMS", "Content2"),
              QStringLiteral("谢谢[会员姓名][会员卡号]"));
}

// The sales bill and the counter sale reach the member through the notice the program installs.
TEST_P(SendSMSFormsTest, TheInstalledSaleNoticeSendsTheSaleTemplate) {
    partner("M1", 3, 0, "13912345678", "");
    IniDefault->writeString("SMS", "UserId", "C01");
    IniDefault->writeString("SMS", "Pwd", SecretStore::encrypt("pw"));
    IniDefault->writeString("SMS", "ProviderType", "0");
    IniDefault->writeString("SMS", kGatewayKeyA, gateway.base());
    IniDefault->writeString("SMS", "SendWay2", "1");
    IniDefault->writeString("SMS", "Content2", "[消费金额]/[本次积分]");
    gateway.answer("1:ok");
    // This call installs the sale notice, so it must come before SaleNotice::instance() is used.
    RegisterMemberForms();
    Dataset member(&db());
    member.open("select * from BM_WLDW where BM='M1'");
    SaleNotice::instance().SendSaleSMS(member, "C1", 120.5, 12);
    // The notice is global. It is removed before the first assertion, because a failing ASSERT
    // leaves the test at once and would keep it installed for later tests.
    SaleNotice::install(nullptr);
    ASSERT_EQ(gateway.requests.size(), 1);
    EXPECT_TRUE(gateway.requests[0].target.contains("13912345678"));
}

FRONTDESK_ENGINES(SendSMSFormsTest);

} // namespace
