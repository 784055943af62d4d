#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;

// The SMS gateway client: two provider kinds with their own requests and replies, the notice
// templates and the length rule. Everything runs on the main thread; a request blocks until
// the gateway answers. Messages go through Prompt.

// The settings the unit holds while the program runs.
struct SMSSettingsState {
    int ProviderType = 0;
    // -1 off (empty template or mode 0), 0 not read yet, 1 send at once, 2 ask first.
    int SendWay1 = 0, SendWay2 = 0;
    QString BaseAddress;
    QString UserId, UserName;
    // As sent: the password itself for kind A, its upper-case MD5 digest for kind B.
    QString Password;
    QString Content1, Content2;
};
inline SMSSettingsState SMSSettings;

// The windows the unit opens; the window library installs them.
struct SMSWindows {
    std::function<void()> options;                         // the settings dialog, modal
    std::function<bool(QString& newPassword)> askPassword; // false when cancelled
};
inline SMSWindows SMSWindowHooks;

// Default.ini [SMS] keys of the gateway base addresses of the two kinds (deployment settings,
// empty by default), and of the mobile prefixes.
inline const char* const kGatewayKeyA = "GatewayA";
inline const char* const kGatewayKeyB = "GatewayB";

// The default templates the settings dialog proposes.
QString DefaultTopUpTemplate();
QString DefaultSaleTemplate();
// The placeholders in the order the settings dialog offers them.
QStringList TemplatePlaceholders();

// Byte by byte from the GBK bytes: letters, digits and ! $ ' ( ) * - . @ _ unchanged, a blank
// as "+", every other byte as "%" and two upper-case hexadecimal digits.
QByteArray EncodeSMSValue(const QString& text);
// Fields of a reply: split at sep and at blanks; a part in double quotes stays whole.
QStringList SplitSMSReply(const QString& reply, QChar sep);

// Characters over the GBK bytes (a byte of 128 or more starts a two-byte character).
int SMSCharCount(const QString& text);
// The length report of CheckSMSLength ("" for an empty text).
QString SMSLengthReport(const QString& text);
void CheckSMSLength(const QString& text);

// The mobile-number prefixes (Default.ini [SMS] MobilePrefixes, comma-separated; default
// 13, 15, 18) and the rule on one number.
QStringList MobilePrefixes();
bool HasMobilePrefix(const QString& number);
// The first blank-separated part of a telephone text that is a mobile number, trimmed; "".
QString FirstMobileNumber(const QString& phoneText);

void LoadSMSSettings(int mode);
void ShowSMSOptions();
QString SMSHttpRequest(const QString& url);
bool SendSMS(const QStringList& numbers, const QString& text, const QString& sendTime = {});
void ShowSMSSentCount();
void ShowSMSBalance();
void ChangeSMSPassword();

// The values a notice fills; a placeholder a notice does not fill stays as written.
struct SMSNoticeValues {
    QString name, sex, cardNo;
    QString dateTime; // "yyyy-mm-dd hh:nn:ss"
    bool topUp = false;
    double amount = 0, balance = 0, points = 0, earnedPoints = 0, remainingPoints = 0;
};
QString FillSMSTemplate(const QString& templ, const SMSNoticeValues& v);
// member: an open BM_WLDW row (BM, MC, XB, SJ, CARD_YE; LJJF, SYJF for sales).
void SendTopUpSMS(const Dataset& member, double amount);
void SendSaleSMS(const Dataset& member, const QString& cardNo, double amount, double points);
