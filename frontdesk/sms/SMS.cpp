#include "frontdesk/sms/SMS.h"

#include "platform/db/Dataset.h"
#include "platform/devices/GbkText.h"
#include "platform/ui/Prompt.h"
#include "shell/business/MD5Text.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"

#include <QDateTime>
#include <QEventLoop>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>
#include <cmath>

namespace {

const QString kSection = QStringLiteral("SMS");
const QString& kCaption = PromptCaption::kTip;
const QString kAuthFailed = QStringLiteral("不好意思，验证失败!可能帐号或密码填写错误。");

QString iniString(const QString& key, const QString& def = {}) {
    return IniDefault ? IniDefault->readString(kSection, key, def) : def;
}

void inform(const QString& text) {
    Prompt::instance().inform(text, kCaption);
}

QString number(double v) {
    return QString::number(v, 'g', QLocale::FloatingPointShortest);
}

QString gatewayText(int code) {
    static const char* const texts[] = {"验证失败",         "短信不足",
                                        "操作失败",         "非法字符",
                                        "内容过多",         "号码过多",
                                        "频率过快",         "号码内容空",
                                        "账号冻结",         "禁止频繁单条发送",
                                        "系统暂定发送",     "号码错误",
                                        "定时时间格式不对", "账号被锁，10分钟后登录"};
    if (code < 101 || code > 114)
        return {};
    return QString::fromUtf8(texts[code - 101]);
}

// Needs an enterprise ID, else the settings dialog; false while there is still none.
// What the user asked for, as the refusals name it.
const QString kSending = QStringLiteral("发送短信");
const QString kBalance = QStringLiteral("查询短信余量");
const QString kSentCount = QStringLiteral("查询已发短信");
const QString kPassword = QStringLiteral("修改短信密码");

// Without an enterprise ID the settings dialog is shown; still none, the user is told that
// nothing was done.
bool haveAccount(const QString& what) {
    if (!SMSSettings.UserId.isEmpty())
        return true;
    ShowSMSOptions();
    if (!SMSSettings.UserId.isEmpty())
        return true;
    Prompt::instance().warn(QStringLiteral("没有设置短信帐户，不能") + what + QStringLiteral("！"),
                            kCaption);
    return false;
}

// A base address is a deployment setting; without one no request can be made.
bool haveGateway(const QString& what) {
    if (!SMSSettings.BaseAddress.isEmpty())
        return true;
    Prompt::instance().warn(
        QStringLiteral("没有设置短信网关地址，不能") + what + QStringLiteral("！"), kCaption);
    return false;
}

QString enc(const QString& value) {
    return QString::fromLatin1(EncodeSMSValue(value));
}

QString joinEncoded(const QStringList& numbers) {
    QStringList parts;
    for (const QString& n : numbers)
        parts << enc(n);
    return parts.join(QLatin1Char(','));
}

void batchAccepted(int batch, int count) {
    inform(QStringLiteral("恭喜你第%1次成功发送%2条短信！").arg(batch).arg(count));
}

bool sendBatches(const QString& base, const QString& mobileKey, int batchSize,
                 const QStringList& numbers) {
    for (int start = 0, batch = 1; start < numbers.size(); start += batchSize, ++batch) {
        const QStringList part = numbers.mid(start, batchSize);
        const QString reply = SMSHttpRequest(base + mobileKey + joinEncoded(part));
        if (reply.isEmpty())
            return false;
        const QStringList fields =
            SplitSMSReply(reply, SMSSettings.ProviderType == 0 ? u':' : u'|');
        const QString first = fields.value(0);
        if (SMSSettings.ProviderType == 0) {
            if (first != QLatin1String("1")) {
                inform(QStringLiteral("不好意思，") + fields.value(1));
                return false;
            }
        } else {
            bool ok = false;
            const int code = first.toInt(&ok);
            if (!ok) {
                inform(QStringLiteral("不好意思，") + reply.trimmed());
                return false;
            }
            if (code != 100) {
                inform(QStringLiteral("不好意思，") + gatewayText(code));
                return false;
            }
        }
        batchAccepted(batch, int(part.size()));
    }
    return true;
}

QString sendTimePart(const QString& sendTime) {
    return sendTime.isEmpty() ? QString() : QStringLiteral("&sendtime=") + enc(sendTime);
}

QString accountB() {
    return QStringLiteral("?uid=") + enc(SMSSettings.UserId) + QStringLiteral("&pwd=") +
           enc(SMSSettings.Password);
}

QString accountA() {
    return QStringLiteral("CORPID=") + enc(SMSSettings.UserId) + QStringLiteral("&USERNAME=") +
           enc(SMSSettings.UserName) + QStringLiteral("&PASSWORD=") + enc(SMSSettings.Password);
}

// The code field of a kind-B account reply, or false (with the reply shown) when it is none.
bool replyCode(const QStringList& fields, const QString& reply, int& code) {
    bool ok = false;
    code = fields.value(0).toInt(&ok);
    if (!ok)
        inform(QStringLiteral("不好意思，") + reply.trimmed());
    return ok;
}

void sendNotice(const Dataset& member, int& way, const QString& templ, const QString& cardNo,
                SMSNoticeValues values) {
    if (way == 0)
        LoadSMSSettings(1);
    if (way == -1)
        return;
    const QString mobile = member.asString(QStringLiteral("SJ")).trimmed();
    if (mobile.size() != 11 || !HasMobilePrefix(mobile))
        return;
    if (way == 2 &&
        Prompt::instance().message(nullptr, QStringLiteral("需要短信提示吗?"), kCaption,
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    values.cardNo = cardNo;
    values.name = member.asString(QStringLiteral("MC"));
    values.sex = member.asString(QStringLiteral("XB"));
    values.balance = member.asFloat(QStringLiteral("CARD_YE"));
    values.dateTime = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    SendSMS({mobile}, FillSMSTemplate(templ, values));
}

} // namespace

QString DefaultTopUpTemplate() {
    return QStringLiteral(
        "尊敬的[会员姓氏][会员称谓]，您本次成功充值[充值金额]元，本次充值时间是[业务时间]，"
        "截止本次充值时间，您的充值余额为[充值余额]元。【[公司简称]】");
}

QString DefaultSaleTemplate() {
    return QStringLiteral(
        "尊敬的[会员姓氏][会员称谓]，您尾号为[卡号尾号]的会员卡于[业务时间]在[公司简称]"
        "消费[消费金额]元，预存余额为[充值余额]，本次积分为[本次积分]，剩余积分为[剩余积分]。");
}

QStringList TemplatePlaceholders() {
    return {
        QStringLiteral("[会员姓名]"), QStringLiteral("[会员姓氏]"), QStringLiteral("[会员称谓]"),
        QStringLiteral("[会员卡号]"), QStringLiteral("[卡号尾号]"), QStringLiteral("[业务时间]"),
        QStringLiteral("[充值金额]"), QStringLiteral("[消费金额]"), QStringLiteral("[充值余额]"),
        QStringLiteral("[本次积分]"), QStringLiteral("[累计积分]"), QStringLiteral("[剩余积分]"),
        QStringLiteral("[公司简称]")};
}

QByteArray EncodeSMSValue(const QString& text) {
    static const QByteArray kept = QByteArrayLiteral("!$'()*-.@_");
    const QByteArray bytes = GbkText::encode(text);
    QByteArray out;
    out.reserve(bytes.size() * 3);
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if ((b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') ||
            kept.contains(ch))
            out += ch;
        else if (b == ' ')
            out += '+';
        else
            out += '%' + QByteArray::number(b, 16).rightJustified(2, '0').toUpper();
    }
    return out;
}

QStringList SplitSMSReply(const QString& reply, QChar sep) {
    QStringList fields;
    QString current;
    bool quoted = false, any = false;
    for (const QChar c : reply) {
        if (c == u'"') {
            quoted = !quoted;
            any = true;
        } else if (!quoted && (c == sep || c.isSpace())) {
            if (any || !current.isEmpty())
                fields << current;
            current.clear();
            any = false;
        } else {
            current += c;
        }
    }
    if (any || !current.isEmpty())
        fields << current;
    return fields;
}

int SMSCharCount(const QString& text) {
    const QByteArray bytes = GbkText::encode(text);
    int count = 0;
    for (int i = 0; i < bytes.size(); ++i, ++count)
        if (static_cast<unsigned char>(bytes[i]) >= 128)
            ++i;
    return count;
}

QString SMSLengthReport(const QString& text) {
    if (text.isEmpty())
        return {};
    const int count = SMSCharCount(text);
    QString report = QStringLiteral("检查结果：当前短信内容一共包含%1个字").arg(count);
    if (count <= 280)
        report += QStringLiteral("。移动手机按%1条发送；电信和联通手机按%2条发送。")
                      .arg((count + 63) / 64)
                      .arg((count + 69) / 70);
    else
        report += QStringLiteral("\n\n，超出规定长度%1个字，需要精简。").arg(count - 280);
    report += QStringLiteral(
        "\n\n计费标准：1.移动手机，短信内容最多280个字，每64个字1条，计费1次。"
        "\n\n          2.电信和联通手机，短信内容最多280个字，每70个字1条，计费1次。");
    return report;
}

void CheckSMSLength(const QString& text) {
    const QString report = SMSLengthReport(text);
    if (!report.isEmpty())
        Prompt::instance().inform(report, QStringLiteral("提示"));
}

QStringList MobilePrefixes() {
    QStringList out;
    for (const QString& p : iniString(QStringLiteral("MobilePrefixes"), QStringLiteral("13,15,18"))
                                .split(QLatin1Char(','), Qt::SkipEmptyParts))
        out << p.trimmed();
    return out;
}

bool HasMobilePrefix(const QString& number) {
    const QString n = number.trimmed();
    for (const QString& p : MobilePrefixes())
        if (!p.isEmpty() && n.startsWith(p))
            return true;
    return false;
}

QString FirstMobileNumber(const QString& phoneText) {
    for (const QString& part : phoneText.split(QLatin1Char(' '), Qt::SkipEmptyParts))
        if (HasMobilePrefix(part))
            return part.trimmed();
    return {};
}

void LoadSMSSettings(int mode) {
    SMSSettings.UserId = iniString(QStringLiteral("UserId"));
    SMSSettings.UserName = iniString(QStringLiteral("UserName"));
    const QString password = SecretStore::decrypt(iniString(QStringLiteral("Pwd")));
    SMSSettings.ProviderType =
        iniString(QStringLiteral("ProviderType"), QStringLiteral("0")).toInt();
    if (mode == 1) {
        SMSSettings.Content1 = iniString(QStringLiteral("Content1"));
        SMSSettings.Content2 = iniString(QStringLiteral("Content2"));
        SMSSettings.SendWay1 = iniString(QStringLiteral("SendWay1"), QStringLiteral("0")).toInt();
        SMSSettings.SendWay2 = iniString(QStringLiteral("SendWay2"), QStringLiteral("0")).toInt();
        if (SMSSettings.Content1.isEmpty() || SMSSettings.SendWay1 == 0)
            SMSSettings.SendWay1 = -1;
        if (SMSSettings.Content2.isEmpty() || SMSSettings.SendWay2 == 0)
            SMSSettings.SendWay2 = -1;
    }
    if (SMSSettings.ProviderType != 0) {
        SMSSettings.Password = MD5Text(password);
        SMSSettings.BaseAddress = iniString(QLatin1String(kGatewayKeyB));
    } else {
        SMSSettings.Password = password;
        SMSSettings.BaseAddress = iniString(QLatin1String(kGatewayKeyA));
    }
    while (SMSSettings.BaseAddress.endsWith(QLatin1Char('/')))
        SMSSettings.BaseAddress.chop(1);
}

void ShowSMSOptions() {
    if (SMSWindowHooks.options)
        SMSWindowHooks.options();
    LoadSMSSettings(0);
}

QString SMSHttpRequest(const QString& url) {
    QNetworkAccessManager manager;
    QNetworkRequest request(QUrl::fromEncoded(url.toLatin1()));
    request.setHeader(QNetworkRequest::ContentTypeHeader,
                      QStringLiteral("application/x-www-form-urlencoded"));
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setTransferTimeout(60000);
    QNetworkReply* reply =
        SMSSettings.ProviderType == 1 ? manager.post(request, QByteArray()) : manager.get(request);
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    if (!reply->isFinished())
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    QString body;
    if (reply->error() != QNetworkReply::NoError)
        Prompt::instance().warn(QStringLiteral("提交数据失败！原因：") + reply->errorString(),
                                kCaption);
    else
        body = QString::fromUtf8(reply->readAll());
    reply->deleteLater();
    return body;
}

bool SendSMS(const QStringList& numbers, const QString& text, const QString& sendTime) {
    if (!haveAccount(kSending))
        return false;
    if (numbers.isEmpty())
        return true;
    if (SMSSettings.ProviderType != 0 && SMSSettings.ProviderType != 1)
        return false;
    if (!haveGateway(kSending))
        return false;
    if (SMSSettings.ProviderType == 0)
        return sendBatches(SMSSettings.BaseAddress + QStringLiteral("/?") + accountA() +
                               QStringLiteral("&CONTENT=") + enc(text) + sendTimePart(sendTime),
                           QStringLiteral("&MOBILE="), 100, numbers);
    return sendBatches(SMSSettings.BaseAddress + QStringLiteral("/tx/") + accountB() +
                           QStringLiteral("&content=") + enc(text) + sendTimePart(sendTime),
                       QStringLiteral("&mobile="), 200, numbers);
}

void ShowSMSSentCount() {
    if (!haveAccount(kSentCount))
        return;
    if (SMSSettings.ProviderType == 0) {
        inform(QStringLiteral("不好意思，暂不支持该功能!"));
        return;
    }
    if (!haveGateway(kSentCount))
        return;
    const QString reply = SMSHttpRequest(SMSSettings.BaseAddress + QStringLiteral("/mm/") +
                                         accountB() + QStringLiteral("&cmd=send"));
    const QStringList fields = SplitSMSReply(reply, u'|');
    int code = 0;
    if (fields.size() < 3 || !replyCode(fields, reply, code))
        return;
    if (code == 100)
        inform(QStringLiteral("到目前为止,您已发短信%1条。").arg(fields[2]));
    else if (code == 101)
        inform(kAuthFailed);
}

void ShowSMSBalance() {
    if (!haveAccount(kBalance) || !haveGateway(kBalance))
        return;
    if (SMSSettings.ProviderType == 0) {
        const QString reply =
            SMSHttpRequest(SMSSettings.BaseAddress + QStringLiteral("/Balance.asp?") + accountA());
        if (reply.isEmpty())
            return;
        if (reply.trimmed() == QLatin1String("-5"))
            inform(kAuthFailed);
        else
            inform(QStringLiteral("到目前为止,您还剩余短信%1条。").arg(reply.trimmed()));
        return;
    }
    const QString reply =
        SMSHttpRequest(SMSSettings.BaseAddress + QStringLiteral("/mm/") + accountB());
    const QStringList fields = SplitSMSReply(reply, u'|');
    int code = 0;
    if (fields.size() < 3 || !replyCode(fields, reply, code))
        return;
    if (code == 100)
        inform(QStringLiteral("到目前为止,您还剩余短信%1条。").arg(fields[2]));
    else if (code == 101)
        inform(kAuthFailed);
}

void ChangeSMSPassword() {
    if (SMSSettings.UserId.isEmpty() || !haveGateway(kPassword))
        return;
    QString newPassword;
    if (!SMSWindowHooks.askPassword || !SMSWindowHooks.askPassword(newPassword))
        return;
    if (SMSSettings.ProviderType == 0) {
        const QString reply =
            SMSHttpRequest(SMSSettings.BaseAddress + QStringLiteral("/Upassword.asp?") +
                           accountA() + QStringLiteral("&NEWPASSWORD=") + enc(newPassword));
        if (reply.isEmpty())
            return;
        const QString r = reply.trimmed();
        inform(r == QLatin1String("1")    ? QStringLiteral("修改密码成功!")
               : r == QLatin1String("-5") ? kAuthFailed
                                          : QStringLiteral("请填写新密码!"));
        return;
    }
    const QString reply =
        SMSHttpRequest(SMSSettings.BaseAddress + QStringLiteral("/pw/") + accountB() +
                       QStringLiteral("&newpwd=") + enc(newPassword));
    const QStringList fields = SplitSMSReply(reply, u'|');
    int code = 0;
    if (fields.isEmpty() || !replyCode(fields, reply, code))
        return;
    if (code == 100)
        inform(QStringLiteral("修改密码成功!"));
    else if (code == 101)
        inform(kAuthFailed);
    else if (code == 103)
        inform(QStringLiteral("请填写新密码!"));
}

QString FillSMSTemplate(const QString& templ, const SMSNoticeValues& v) {
    QString text = templ;
    text.replace(QStringLiteral("[会员姓名]"), v.name);
    text.replace(QStringLiteral("[会员姓氏]"), v.name.left(1));
    text.replace(QStringLiteral("[会员称谓]"),
                 v.sex == QStringLiteral("女") ? QStringLiteral("女士") : QStringLiteral("先生"));
    text.replace(QStringLiteral("[会员卡号]"), v.cardNo);
    text.replace(QStringLiteral("[卡号尾号]"), v.cardNo.right(4));
    text.replace(QStringLiteral("[业务时间]"), v.dateTime);
    text.replace(v.topUp ? QStringLiteral("[充值金额]") : QStringLiteral("[消费金额]"),
                 number(v.amount));
    text.replace(QStringLiteral("[充值余额]"), number(v.balance));
    if (!v.topUp) {
        text.replace(QStringLiteral("[本次积分]"), number(v.points));
        text.replace(QStringLiteral("[累计积分]"), number(v.earnedPoints));
        text.replace(QStringLiteral("[剩余积分]"), number(v.remainingPoints));
    }
    text.replace(QStringLiteral("[公司简称]"), CompanyName);
    return text;
}

void SendTopUpSMS(const Dataset& member, double amount) {
    if (SMSSettings.SendWay1 == 0)
        LoadSMSSettings(1);
    if (SMSSettings.SendWay1 == -1)
        return;
    const QString code = member.asString(QStringLiteral("BM"));
    const QVariant card = TFormDM::Instance().MainConnection.scalar(
        QStringLiteral("select CARD from HY_CARD where KHBM=? order by CARD"), {code});
    SMSNoticeValues v;
    v.topUp = true;
    v.amount = amount;
    sendNotice(member, SMSSettings.SendWay1, SMSSettings.Content1,
               card.toString().isEmpty() ? code : card.toString(), v);
}

void SendSaleSMS(const Dataset& member, const QString& cardNo, double amount, double points) {
    SMSNoticeValues v;
    v.amount = amount;
    v.points = points;
    v.earnedPoints = member.asFloat(QStringLiteral("LJJF"));
    v.remainingPoints = member.asFloat(QStringLiteral("SYJF"));
    sendNotice(member, SMSSettings.SendWay2, SMSSettings.Content2,
               cardNo.isEmpty() ? member.asString(QStringLiteral("BM")) : cardNo, v);
}
