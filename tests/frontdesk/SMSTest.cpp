/*
 * Drives the SMS sending code against a local GatewayServer and compares the requests it receives
 * and the messages shown to the user. Settings go through IniDefault and LoadSMSSettings into the
 * global SMSSettings, which the sending and query functions use. The tests cover batch sizes,
 * refused and unusable replies, encoding, missing settings, message length, templates and the rule
 * for mobile numbers. ScriptedPrompt records the messages in order, so a test that has several
 * stages clears it between them.
 */
#include "frontdesk/sms/SMS.h"
#include "platform/core/IniFile.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"
#include "tests/frontdesk/GatewayServer.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

// Pads the index to eight digits after 139, so numbers(3) ends with 13900000002; every entry is
// distinct and has eleven digits.
QStringList numbers(int n) {
    QStringList out;
    for (int i = 0; i < n; ++i)
        out << QStringLiteral("139%1").arg(i, 8, 10, QLatin1Char('0'));
    return out;
}

// Splits everything after the key at commas, so the count is right only while the number list is
// the last parameter. A missing key gives 0.
int mobileCount(const QByteArray& target, const char* key) {
    const int at = target.indexOf(key);
    if (at < 0)
        return 0;
    return int(target.mid(at + int(qstrlen(key))).split(',').size());
}

class SMSTest : public ::testing::Test {
protected:
    // The settings and hooks are globals, so they are reset here to keep one test's account from
    // reaching the next.
    void SetUp() override {
        Prompt::install(&prompt);
        SMSSettings = {};
        SMSWindowHooks = {};
    }
    // The installed prompt is a member of the fixture, so the pointer to it must be dropped before
    // the fixture is destroyed.
    void TearDown() override { Prompt::install(nullptr); }
    // Kind 0 stores its address under kGatewayKeyA and any other kind under kGatewayKeyB. Loading
    // comes last because it has to pick up the values written above it.
    void configure(int kind, const QString& base) {
        IniDefault->writeString("SMS", "UserId", "C01");
        IniDefault->writeString("SMS", "UserName", "shop");
        IniDefault->writeString("SMS", "Pwd", SecretStore::encrypt("p&w#"));
        IniDefault->writeString("SMS", "ProviderType", QString::number(kind));
        IniDefault->writeString("SMS", kind ? kGatewayKeyB : kGatewayKeyA, base);
        LoadSMSSettings(0);
    }
    TestAccountSet set;
    ScriptedPrompt prompt;
    GatewayServer gateway;
};

TEST_F(SMSTest, BatchesOfEachKindAndTheirMessages) {
    configure(0, gateway.base());
    // One prepared answer serves all three requests. Kind 0 sends at most 100 numbers a request,
    // so 250 become 100, 100 and 50.
    gateway.answer("1:ok");
    ASSERT_TRUE(SendSMS(numbers(250), "hi"));
    ASSERT_EQ(gateway.requests.size(), 3);
    EXPECT_EQ(gateway.requests[0].method, "GET");
    EXPECT_EQ(mobileCount(gateway.requests[0].target, "&MOBILE="), 100);
    EXPECT_EQ(mobileCount(gateway.requests[1].target, "&MOBILE="), 100);
    EXPECT_EQ(mobileCount(gateway.requests[2].target, "&MOBILE="), 50);
    EXPECT_EQ(prompt.texts(),
              QStringList({"恭喜你第1次成功发送100条短信！", "恭喜你第2次成功发送100条短信！",
                           "恭喜你第3次成功发送50条短信！"}));

    // The earlier requests and answers are dropped so that the indexes below count from the first
    // request of kind 1, which takes 200 numbers at a time: 250 become 200 and 50.
    gateway.requests.clear();
    gateway.clearAnswers();
    prompt.clear();
    configure(1, gateway.base());
    gateway.answer("100");
    ASSERT_TRUE(SendSMS(numbers(250), "hi"));
    ASSERT_EQ(gateway.requests.size(), 2);
    EXPECT_EQ(gateway.requests[0].method, "POST");
    EXPECT_TRUE(gateway.requests[0].target.startsWith("/tx/?uid=C01&pwd="));
    EXPECT_EQ(mobileCount(gateway.requests[0].target, "&mobile="), 200);
    EXPECT_EQ(mobileCount(gateway.requests[1].target, "&mobile="), 50);
}

TEST_F(SMSTest, RefusedBatchStopsTheSendingAndKeepsEarlierBatches) {
    configure(1, gateway.base());
    // 450 numbers would make batches of 200, 200 and 50; the second gets 106, so the user sees one
    // success and then the refusal.
    gateway.answer("100");
    gateway.answer("106");
    EXPECT_FALSE(SendSMS(numbers(450), "hi"));
    EXPECT_EQ(gateway.requests.size(), 2); // the third batch is never sent
    EXPECT_EQ(prompt.texts(),
              QStringList({"恭喜你第1次成功发送200条短信！", "不好意思，号码过多"}));
}

TEST_F(SMSTest, RepliesThatAreNoCodeOrNoAnswerFail) {
    configure(1, gateway.base());
    // Text that is no known code is shown to the user as it came.
    gateway.answer("<html>busy</html>");
    EXPECT_FALSE(SendSMS(numbers(1), "hi"));
    EXPECT_EQ(prompt.texts(), QStringList({"不好意思，<html>busy</html>"}));

    prompt.clear();
    // Nothing is expected to listen on this port, so the request fails without any reply.
    configure(1, QStringLiteral("http://127.0.0.1:1"));
    EXPECT_FALSE(SendSMS(numbers(1), "hi"));
    ASSERT_EQ(prompt.texts().size(), 1);
    EXPECT_TRUE(prompt.texts()[0].startsWith("提交数据失败！原因："));

    prompt.clear();
    configure(0, QString());
    EXPECT_FALSE(SendSMS(numbers(1), "hi"));
    EXPECT_EQ(prompt.texts(), QStringList({"没有设置短信网关地址，不能发送短信！"}));
}

TEST_F(SMSTest, EveryValueIsPercentEncodedFromGbk) {
    // A space becomes a plus sign, and a Chinese character becomes its two GBK bytes, not its
    // UTF-8 bytes.
    EXPECT_EQ(EncodeSMSValue("a b&c#"), "a+b%26c%23");
    EXPECT_EQ(EncodeSMSValue("中!$'()*-.@_"), "%D6%D0!$'()*-.@_");
    configure(0, gateway.base());
    gateway.answer("1");
    // Sent raw, the content would add a second MOBILE parameter ahead of the real one.
    ASSERT_TRUE(SendSMS({"13900000000"}, "x &MOBILE=1", "2026-03-14 10:00:00"));
    // The password "p&w#" cannot add a parameter either.
    EXPECT_EQ(gateway.requests[0].target,
              "/?CORPID=C01&USERNAME=shop&PASSWORD=p%26w%23&CONTENT=x+%26MOBILE%3D1"
              "&sendtime=2026-03-14+10%3A00%3A00&MOBILE=13900000000");
}

TEST_F(SMSTest, WithoutEnterpriseIdTheSettingsOpenAndTheUserIsToldNothingWasDone) {
    // SetUp emptied the settings, so there is no account. The hook counts how often the settings
    // window would open.
    int shown = 0;
    SMSWindowHooks.options = [&] { ++shown; };
    EXPECT_FALSE(SendSMS(numbers(1), "hi"));
    EXPECT_EQ(shown, 1);
    EXPECT_EQ(prompt.texts(), QStringList({"没有设置短信帐户，不能发送短信！"}));
    prompt.clear();
    ShowSMSBalance();
    EXPECT_EQ(shown, 2);
    EXPECT_EQ(prompt.texts(), QStringList({"没有设置短信帐户，不能查询短信余量！"}));
    prompt.clear();
    ShowSMSSentCount();
    EXPECT_EQ(prompt.texts(), QStringList({"没有设置短信帐户，不能查询已发短信！"}));

    // An account but no gateway: the query names itself, not a sending.
    prompt.clear();
    configure(0, QString());
    ShowSMSBalance();
    EXPECT_EQ(prompt.texts(), QStringList({"没有设置短信网关地址，不能查询短信余量！"}));
}

TEST_F(SMSTest, LengthRule) {
    // A text of 70 characters is already two messages for one carrier and still one for the other
    // two.
    const QString seventy(70, QChar(0x4E2D));
    EXPECT_EQ(SMSCharCount(seventy), 70);
    EXPECT_EQ(SMSCharCount("ab中"), 3);
    EXPECT_TRUE(SMSLengthReport(seventy).contains(
        "一共包含70个字。移动手机按2条发送；电信和联通手机按1条发送。"));
    // The limit is 280 characters, so 281 is one too many.
    EXPECT_TRUE(
        SMSLengthReport(QString(281, QChar(0x4E2D))).contains("超出规定长度1个字，需要精简。"));
    EXPECT_TRUE(SMSLengthReport("").isEmpty());
}

TEST_F(SMSTest, TemplatesAndMobileRule) {
    CompanyName = "明亮眼镜";
    // The surname is the first character of the name, the title follows the sex, and the card tail
    // is its last four digits. The recharge amount was not set, so its placeholder stays in the
    // text.
    SMSNoticeValues v;
    v.name = "张三丰";
    v.sex = "女";
    v.cardNo = "VIP00012345";
    v.amount = 120.5;
    v.balance = 80;
    EXPECT_EQ(
        FillSMSTemplate("[会员姓氏][会员称谓] [卡号尾号] [消费金额] [充值金额] [公司简称]", v),
        "张女士 2345 120.5 [充值金额] 明亮眼镜");

    IniDefault->writeString("SMS", "Content2", "x");
    IniDefault->writeString("SMS", "SendWay2", "1");
    configure(0, gateway.base());
    gateway.answer("1");
    Dataset member(&set.db());
    // Neither number may be used: prefix 17 is not among the default ones, and the second number
    // has twelve digits. The row is deleted first so that the loop can reuse the key M1.
    for (const char* mobile : {"17012345678", "139123456789"}) {
        set.db().exec("delete from BM_WLDW where BM='M1'");
        set.db().exec(
            "insert into BM_WLDW(BM,MC,DWLX,SJ,XB,CARD_YE) values('M1','李四',3,?,'男',0)",
            {QString::fromLatin1(mobile)});
        member.open("select * from BM_WLDW where BM='M1'");
        SendSaleSMS(member, "", 10, 1);
    }
    EXPECT_TRUE(gateway.requests.isEmpty());
    // The prefix list takes effect without loading the settings again, and deleting the key brings
    // the defaults back.
    IniDefault->writeString("SMS", "MobilePrefixes", "13,15,17,18");
    EXPECT_EQ(FirstMobileNumber("0571-8888 17012345678"), "17012345678");
    IniDefault->deleteKey("SMS", "MobilePrefixes");
    EXPECT_EQ(FirstMobileNumber("0571-8888 13912345678"), "13912345678");
    EXPECT_EQ(FirstMobileNumber("0571-8888"), "");
}

} // namespace
