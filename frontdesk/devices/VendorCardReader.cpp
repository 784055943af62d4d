#include "frontdesk/devices/VendorCardReader.h"

#include "frontdesk/devices/CardLayouts.h"
#include "platform/ui/Prompt.h"

#include <QByteArray>

namespace {

using IntFn = int (*)();
using IntIntFn = int (*)(int);
using LongIntLongFn = long (*)(int, long);
using HandleFn = int (*)(long);
using HandleBufFn = int (*)(long, unsigned char*);
using HandleIntFn = int (*)(long, int);
using TrackReadFn = int (*)(int, char*);
using TrackWriteFn = int (*)(int, const char*);
using AscHexFn = int (*)(const char*, unsigned char*, int);
using Csc4442Fn = int (*)(long, int, unsigned char*);
using Srd4442Fn = int (*)(long, int, int, unsigned char*);
using Swr4442Fn = int (*)(long, int, int, const unsigned char*);
using RfLoadKeyFn = int (*)(long, int, int, const char*);
using RfCardFn = int (*)(long, int, unsigned long*);
using RfAuthFn = int (*)(long, int, int);
using RfReadFn = int (*)(long, int, char*);
using RfWriteFn = int (*)(long, int, const char*);
using SynPortBufFn = int (*)(int, unsigned char*, int);
using SynReadMsgFn = int (*)(int, int, unsigned char*);
using SynMaxRfFn = int (*)(int, unsigned char, int);
using SynTwoFn = int (*)(int, int);
using OpenComFn = int (*)(const char*, int);
using ClockWriteFn = int (*)(int, const char*, const char*, const char*, const char*, int);
using ClockReadFn = int (*)(int, char*);
using IntTwoFn = int (*)(int, int);

const char* libraryOf(VendorCardReader::Model m) {
    switch (m) {
    case VendorCardReader::Model::HCE300:
        return "HCE300_Api.dll";
    case VendorCardReader::Model::YLE300:
        return "YLE300_Api.dll";
    case VendorCardReader::Model::IC4442:
        return "MWIC_32.dll";
    case VendorCardReader::Model::RF:
        return "mwrf32.dll";
    case VendorCardReader::Model::ID116D:
        return "Syn_IDCardRead.dll";
    case VendorCardReader::Model::IDA16D:
        return "SynIDCardAPI.dll";
    case VendorCardReader::Model::Clock:
        return "JBC2900.dll";
    }
    return "";
}

QString subfolderOf(VendorCardReader::Model m) {
    if (m == VendorCardReader::Model::ID116D)
        return QStringLiteral("DKQ-116D");
    if (m == VendorCardReader::Model::IDA16D)
        return QStringLiteral("DKQ-A16D");
    return {};
}

QStringList functionsOf(VendorCardReader::Model m) {
    switch (m) {
    case VendorCardReader::Model::HCE300:
    case VendorCardReader::Model::YLE300: {
        const QString p = m == VendorCardReader::Model::HCE300 ? QStringLiteral("HCE300_")
                                                               : QStringLiteral("YLE300_");
        QStringList out;
        for (const char* f : {"Open", "SetTrack2Density", "SetRecordFormat", "SetShowDialog",
                              "Read", "Write", "Close"})
            out << p + QLatin1String(f);
        return out;
    }
    case VendorCardReader::Model::IC4442:
        return {"auto_init", "get_status", "chk_4442", "asc_hex", "csc_4442",
                "srd_4442",  "swr_4442",   "dv_beep",  "ic_exit"};
    case VendorCardReader::Model::RF:
        return {"rf_init",     "rf_get_status", "rf_load_key_hex", "rf_card", "rf_authentication",
                "rf_read_hex", "rf_write_hex",  "rf_beep",         "rf_exit"};
    case VendorCardReader::Model::ID116D:
        return {"Syn_OpenPort", "Syn_StartFindIDCard", "Syn_SelectIDCard",
                "Syn_ReadMsg",  "Syn_SendSound",       "Syn_ClosePort"};
    case VendorCardReader::Model::IDA16D:
        return {"Syn_FindReader",       "Syn_OpenPort",     "Syn_SetSexType",
                "Syn_SetNationType",    "Syn_SetBornType",  "Syn_SetUserLifeBType",
                "Syn_SetUserLifeEType", "Syn_SetMaxRFByte", "Syn_StartFindIDCard",
                "Syn_SelectIDCard",     "Syn_ReadMsg",      "Syn_ClosePort"};
    case VendorCardReader::Model::Clock:
        return {"Open_ComX",   "SearchAR",   "SetMode",  "WriteCardIDRegister",
                "StorageMode", "ReadRamOne", "ClearRam", "Close_ComX"};
    }
    return {};
}

const QString kReadFailed = QStringLiteral("读取会员卡号失败！");
const QString& kWarnCaption = PromptCaption::kTip;

// Records a card clock may hold before it is cleared; a device that never stops answering
// must not hang the counter.
constexpr int kMaxClockRecords = 10000;

} // namespace

VendorCardReader::VendorCardReader(Model model, const CardReaderSettings& settings)
    : model_(model), settings_(settings),
      lib_(settings.folder, subfolderOf(model), QString::fromLatin1(libraryOf(model))) {}

bool VendorCardReader::bind() {
    if (lib_.load(functionsOf(model_)))
        return true;
    return fail(QStringLiteral("打开读卡器接口(") + lib_.fileName() + QStringLiteral(")失败！"));
}

bool VendorCardReader::open() {
    clearFailure();
    handle_ = 0;
    if (!openDevice())
        return false;
    markOpened();
    return true;
}

bool VendorCardReader::openDevice() {
    const QString port = portNumber(settings_.port);
    if (port.isEmpty())
        return false;
    port_ = port.toInt();
    if (!bind())
        return false;
    const QString refused = QStringLiteral("打开读卡器失败,请检查设备！");
    switch (model_) {
    case Model::HCE300:
    case Model::YLE300:
        return openMagnetic() || fail(refused);
    case Model::IC4442:
        handle_ = fn<LongIntLongFn>("auto_init")(port_ - 1, 9600);
        return handle_ > 0 || fail(refused);
    case Model::RF:
        handle_ = fn<LongIntLongFn>("rf_init")(0, 9600);
        return handle_ > 0 || fail(refused);
    case Model::ID116D:
        return fn<IntIntFn>("Syn_OpenPort")(port_) == 0 || fail(refused);
    case Model::IDA16D: {
        const int found = fn<IntFn>("Syn_FindReader")();
        if (found == 0)
            return fail(QStringLiteral("没有找到读卡器,请检查设备！"));
        port_ = found;
        settings_.port = QString::number(found);
        return fn<IntIntFn>("Syn_OpenPort")(port_) == 0 || fail(refused);
    }
    case Model::Clock: {
        const QByteArray com = "COM" + port.toLatin1();
        if (fn<OpenComFn>("Open_ComX")(com.constData(), 9600) != 0)
            return fail(refused);
        for (int address = 0; address <= 10; ++address)
            if (fn<IntIntFn>("SearchAR")(address) == 0) {
                handle_ = address;
                return true;
            }
        fn<IntFn>("Close_ComX")();
        return fail(QStringLiteral("搜索卡钟失败,请检查设备！"));
    }
    }
    return false;
}

bool VendorCardReader::openMagnetic() {
    if (magnetic<IntIntFn>("Open")(port_) != 0)
        return false;
    magnetic<IntIntFn>("SetTrack2Density")(0);
    magnetic<IntIntFn>("SetRecordFormat")(0);
    magnetic<IntIntFn>("SetShowDialog")(1);
    return true;
}

bool VendorCardReader::presentIc4442() {
    unsigned char status[16] = {};
    if (fn<HandleBufFn>("get_status")(handle_, status) != 0)
        return fail(QStringLiteral("读卡器无卡！"), kWarnCaption, true);
    if (fn<HandleFn>("chk_4442")(handle_) != 0)
        return fail(QStringLiteral("IC卡类型不正确!"), kWarnCaption, true);
    unsigned char code[3] = {};
    const QByteArray text = settings_.ic4442Code.toLatin1().left(6);
    fn<AscHexFn>("asc_hex")(text.constData(), code, 3);
    if (fn<Csc4442Fn>("csc_4442")(handle_, 3, code) != 0)
        return fail(QStringLiteral("密码错误！"), kWarnCaption, true);
    return true;
}

bool VendorCardReader::selectRfCard(bool checkStatus) {
    unsigned char version[32] = {};
    if (checkStatus && fn<HandleBufFn>("rf_get_status")(handle_, version) != 0)
        return fail(QStringLiteral("获取硬件版本号失败！"), kWarnCaption, true);
    const QByteArray key = settings_.rfKey.toLatin1();
    if (fn<RfLoadKeyFn>("rf_load_key_hex")(handle_, 0, 1, key.constData()) != 0)
        return fail(QStringLiteral("加载密码失败！"), kWarnCaption, true);
    unsigned long serial = 0;
    if (fn<RfCardFn>("rf_card")(handle_, 1, &serial) != 0)
        return fail(QStringLiteral("获取IC卡系列号失败！"), kWarnCaption, true);
    if (fn<RfAuthFn>("rf_authentication")(handle_, 0, 1) != 0)
        return fail(QStringLiteral("验证IC卡密码失败！"), kWarnCaption, true);
    return true;
}

bool VendorCardReader::readIdentity(QString& number) {
    if (model_ == Model::IDA16D) {
        fn<IntIntFn>("Syn_SetSexType")(1);
        fn<IntIntFn>("Syn_SetNationType")(1);
        fn<IntIntFn>("Syn_SetBornType")(2);
        fn<IntIntFn>("Syn_SetUserLifeBType")(3);
        fn<SynTwoFn>("Syn_SetUserLifeEType")(4, 1);
        fn<SynMaxRfFn>("Syn_SetMaxRFByte")(port_, 80, 0);
    }
    unsigned char buffer[64] = {};
    fn<SynPortBufFn>("Syn_StartFindIDCard")(port_, buffer, 0);
    fn<SynPortBufFn>("Syn_SelectIDCard")(port_, buffer, 0);
    QByteArray record(1024, '\0');
    if (fn<SynReadMsgFn>("Syn_ReadMsg")(port_, 0,
                                        reinterpret_cast<unsigned char*>(record.data())) != 0)
        return fail(QStringLiteral("读取会员身份证失败！"));
    number = CardLayouts::identityNumber(record);
    if (model_ == Model::ID116D)
        fn<IntIntFn>("Syn_SendSound")(0);
    return true;
}

// Reads every record the clock holds before clearing it, so a clear never loses a swipe that
// was not read; the last swipe is the member.
bool VendorCardReader::readClock(QString& number) {
    const int address = int(handle_);
    fn<IntTwoFn>("StorageMode")(address, 0);
    QByteArray last;
    for (int i = 0; i < kMaxClockRecords; ++i) {
        QByteArray record(256, '\0');
        if (fn<ClockReadFn>("ReadRamOne")(address, record.data()) != 0)
            break;
        last = record.left(251);
    }
    if (last.isEmpty())
        return fail(QStringLiteral("读取记录失败,请检查设备！"));
    number = CardLayouts::clockMemberCode(last);
    if (fn<IntIntFn>("ClearRam")(address) != 0)
        return fail(QStringLiteral("清除卡钟数据失败,请检查设备！"));
    return true;
}

bool VendorCardReader::read(QString& number) {
    number.clear();
    if (!open())
        return false;
    bool ok = false;
    switch (model_) {
    case Model::HCE300:
    case Model::YLE300: {
        char buffer[24] = {};
        ok = magnetic<TrackReadFn>("Read")(2, buffer) == 0;
        if (ok)
            number = CardLayouts::stripTrackSentinels(
                QString::fromLatin1(buffer, int(qstrnlen(buffer, 24))));
        else
            fail(kReadFailed);
        break;
    }
    case Model::IC4442: {
        if (!presentIc4442())
            break;
        unsigned char buffer[CardLayouts::kIc4442Length] = {};
        if (fn<Srd4442Fn>("srd_4442")(handle_, CardLayouts::kIc4442Address,
                                      CardLayouts::kIc4442Length, buffer) != 0) {
            fail(kReadFailed);
            break;
        }
        fn<HandleIntFn>("dv_beep")(handle_, 20);
        number = CardLayouts::ic4442Number(
            QByteArray(reinterpret_cast<const char*>(buffer), CardLayouts::kIc4442Length));
        ok = true;
        break;
    }
    case Model::RF: {
        if (!selectRfCard(true))
            break;
        char hex[40] = {};
        if (fn<RfReadFn>("rf_read_hex")(handle_, CardLayouts::kRfBlock, hex) != 0) {
            fail(kReadFailed);
            break;
        }
        fn<HandleIntFn>("rf_beep")(handle_, 20);
        number = CardLayouts::rfNumber(QString::fromLatin1(hex, int(qstrnlen(hex, 32))));
        ok = true;
        break;
    }
    case Model::ID116D:
    case Model::IDA16D:
        ok = readIdentity(number);
        break;
    case Model::Clock:
        ok = readClock(number);
        break;
    }
    if (!ok)
        number.clear();
    close();
    return ok;
}

bool VendorCardReader::write(const QString& cardNo, const QString& memberCode) {
    if (!open())
        return false;
    bool ok = false;
    switch (model_) {
    case Model::HCE300:
    case Model::YLE300:
        ok = magnetic<TrackWriteFn>("Write")(2, cardNo.toLatin1().constData()) == 0;
        break;
    case Model::IC4442: {
        if (!presentIc4442())
            break;
        const QByteArray data = CardLayouts::ic4442Bytes(cardNo);
        ok = fn<Swr4442Fn>("swr_4442")(handle_, CardLayouts::kIc4442Address, int(data.size()),
                                       reinterpret_cast<const unsigned char*>(data.constData())) ==
             0;
        if (ok)
            fn<HandleIntFn>("dv_beep")(handle_, 20);
        break;
    }
    case Model::RF: {
        const QString block = CardLayouts::rfBlockHex(cardNo);
        if (block.isEmpty() || !selectRfCard(false))
            break;
        ok = fn<RfWriteFn>("rf_write_hex")(handle_, CardLayouts::kRfBlock,
                                           block.toLatin1().constData()) == 0;
        if (ok)
            fn<HandleIntFn>("rf_beep")(handle_, 20);
        break;
    }
    case Model::Clock: {
        const int address = int(handle_);
        fn<IntTwoFn>("SetMode")(address, 1);
        ok = fn<ClockWriteFn>("WriteCardIDRegister")(
                 address, cardNo.toLatin1().constData(), memberCode.toLatin1().constData(),
                 settings_.clockCode.toLatin1().constData(), "D", 1) == 0;
        break;
    }
    case Model::ID116D:
    case Model::IDA16D:
        break;
    }
    close();
    return ok;
}

void VendorCardReader::close() {
    switch (model_) {
    case Model::HCE300:
    case Model::YLE300:
        if (auto f = magnetic<IntFn>("Close"))
            f();
        break;
    case Model::IC4442:
        if (handle_ > 0)
            fn<HandleFn>("ic_exit")(handle_);
        break;
    case Model::RF:
        if (handle_ > 0)
            fn<HandleFn>("rf_exit")(handle_);
        break;
    case Model::ID116D:
    case Model::IDA16D:
        if (auto f = fn<IntIntFn>("Syn_ClosePort"))
            f(port_);
        break;
    case Model::Clock:
        if (auto f = fn<IntFn>("Close_ComX"))
            f();
        break;
    }
    handle_ = 0;
}
