/*
 * Carries the program from start-up through login to shutdown around one shared data module and
 * its connection. OpenIniFiles comes first, because ApplyStartupTitle and LoadOptions fall back to
 * built-in values without Default.ini. ApplyStartupTitle then sets the BrandNumber that ApplySkin
 * reads, while GetServerDate sets the date that TodayStr formats and GetHostInfo the workstation
 * names that WriteLog records. LoadOptions gathers settings from the ini file and the account
 * set's tables, and needs the user code and rights in place beforehand. Results land in the static
 * structs of TFormDM, which the rest of the program reads through global references.
 */
#include "shell/datamodule/DMForm.h"

#include "platform/core/DateFormats.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/SingleInstance.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <memory>

// The constructor does not set this pointer, so the creator must assign it; the destructor clears
// it.
TFormDM* FormDM = nullptr;
// Both ini objects are owned through these pointers and are null until OpenIniFiles runs, so
// readers have to test them.
IniFile* IniDefault = nullptr;
IniFile* IniPrintFormat = nullptr;

namespace {

// Held at file scope so that the lock outlives ApplyStartupTitle; resetting the pointer destroys
// the lock object.
std::unique_ptr<SingleInstance> g_instanceLock;

// Settings of the build: the brand words and default product names of the two identities.
const char* kBrandWord[2] = {"慧视", "明镜"};
// Indexed by SoftType - 1, like the brand words, so the two arrays must keep the same order.
const char* kDefaultSoftName[2] = {"眼镜店管理系统", "眼镜连锁管理系统"};

// Only an exact upper-case "T" is true; "t", "1" and empty text are all false.
bool flag(const Dataset& ds, const char* field) {
    return ds.asString(QLatin1String(field)) == QLatin1String("T");
}

} // namespace

bool IsAdministrator(const QString& loginName) {
    return loginName.toLower() == QLatin1String("admin");
}

// Fresh values are assigned into the existing structs, so the global references bound to their
// members stay valid.
void ResetLoginState() {
    TFormDM::loginState = LoginState();
    TFormDM::options = LoginOptions();
}

void OpenIniFiles() {
    // Closing first lets the routine run again without leaking, but an IniFile pointer copied from
    // an earlier call dangles afterwards.
    CloseIniFiles();
    IniDefault = new IniFile(ProgramFolder::file(QStringLiteral("Default.ini")));
    IniPrintFormat = new IniFile(ProgramFolder::file(QStringLiteral("PrintFormat.ini")));
}

void ReportResetIniFiles() {
    for (IniFile* ini : {IniDefault, IniPrintFormat}) {
        if (!ini || !ini->setAside())
            continue;
        // The mark is cleared before the message is shown, so a second call stays silent about the
        // same file.
        ini->clearSetAside();
        const QString name = QFileInfo(ini->fileName()).fileName();
        Prompt::instance().message(nullptr,
                                   QStringLiteral("设置文件[%1]已损坏，已恢复为默认设置，"
                                                  "原文件保存为%2。")
                                       .arg(name, QFileInfo(ini->setAsideName()).fileName()),
                                   QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
    }
}

// The pointers are nulled after deletion, so a repeated call does nothing and readers can see that
// the files are closed.
void CloseIniFiles() {
    delete IniDefault;
    IniDefault = nullptr;
    delete IniPrintFormat;
    IniPrintFormat = nullptr;
}

// The queries take the address of MainConnection, which is declared before them: it is constructed
// first and destroyed after them. Keep that order in the class.
TFormDM::TFormDM(QObject* parent)
    : QObject(parent), SQL_1(&MainConnection), SQL_2(&MainConnection), SQL_3(&MainConnection),
      SQL_4(&MainConnection), SQL_DM_1(&MainConnection), SQL_DM_2(&MainConnection) {
    setObjectName(QStringLiteral("FormDM"));
}

TFormDM& TFormDM::Instance() {
    if (!FormDM)
        throw DbError(QStringLiteral("数据模块没有创建"));
    return *FormDM;
}

TFormDM::~TFormDM() {
    // Destroying a module that is not the shared one must leave the shared pointer alone.
    if (FormDM == this)
        FormDM = nullptr;
}

QString TFormDM::SoftVersion() {
    return QStringLiteral(OPTICAL_SOFT_VERSION);
}

TFormDM::StartupResult TFormDM::ApplyStartupTitle(const QString& sideLabel) {
    const int softType = IniDefault ? IniDefault->readInteger(QStringLiteral("Public"),
                                                              QStringLiteral("SoftType"), 2)
                                    : 2;
    // Any other SoftType stops here, before BrandNumber, the title or the lock is touched.
    if (softType != 1 && softType != 2)
        return StartupBadSoftType;
    BrandNumber = softType;
    // With SoftType 1 and no SoftName1 key, the title becomes "慧视" followed by "眼镜店管理系统".
    const QString key = softType == 1 ? QStringLiteral("SoftName1") : QStringLiteral("SoftName2");
    const QString name =
        IniDefault ? IniDefault->readString(QStringLiteral("Public"), key,
                                            QString::fromUtf8(kDefaultSoftName[softType - 1]))
                   : QString::fromUtf8(kDefaultSoftName[softType - 1]);
    ProductTitle = QString::fromUtf8(kBrandWord[softType - 1]) + name;

    // The new lock is constructed while one from an earlier call is still held, so call
    // ReleaseStartupLock before starting again in the same process.
    g_instanceLock = std::make_unique<SingleInstance>(ProductTitle + QLatin1Char('-') + sideLabel);
    // BrandNumber and ProductTitle stay set even when the start is refused here.
    if (!g_instanceLock->acquired()) {
        g_instanceLock.reset();
        Prompt::instance().message(nullptr, QStringLiteral("程序已经运行!"), QStringLiteral("提示"),
                                   MB::OK);
        return StartupAlreadyRunning;
    }
    return StartupOk;
}

void TFormDM::ReleaseStartupLock() {
    g_instanceLock.reset();
}

void TFormDM::ApplySkin() {
    // Every brand number but 1 selects skin 2, including the 0 that stands before
    // ApplyStartupTitle has run. A skin file that cannot be opened leaves the style as it is.
    const int index = BrandNumber == 1 ? 1 : 2;
    QFile f(ProgramFolder::resourcesPath() + QStringLiteral("skins/skin%1.qss").arg(index));
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QString qss = QString::fromUtf8(f.readAll());
    // The application object is a QApplication in the programs; its styleSheet property is set
    // through the meta-object so this library needs no widget code.
    if (QCoreApplication* app = QCoreApplication::instance())
        app->setProperty("styleSheet", qss);
}

// Takes the time from the database server, so workstations share one clock, and stores its date in
// ServerDate as a side effect. Throws DbError when there is no data module.
QDateTime TFormDM::GetServerDate() {
    Connection& c = Instance().MainConnection;
    const QDateTime now =
        DateFormats::fromDbValue(c.scalar(QStringLiteral("select ") + c.dialect().now()));
    ServerDate = now.date();
    return now;
}

// Formats the stored date without asking the server, so it does not move past midnight until
// GetServerDate runs again.
QString TFormDM::TodayStr() {
    return DateStr(ServerDate);
}

QString TFormDM::DateStr(const QDate& date) {
    return date.toString(QStringLiteral("yyyyMMdd"));
}

// Cuts as well as pads: "12345" at width 3 gives "123" with "L" and "345" with any other align.
// "7" at width 3 without "L" becomes "  7".
QString TFormDM::PadText(const QString& text, int width, const QString& align) {
    if (width <= 0)
        return text;
    const QString blanks(width, QLatin1Char(' '));
    if (align == QLatin1String("L"))
        return (text + blanks).left(width);
    return (blanks + text).right(width);
}

namespace {

// Step 1 of LoadOptions: the [Public] keys of Default.ini.
void readPublicOptions(LoginOptions& o) {
    const QString pub = QStringLiteral("Public");
    // Without the ini file only the baud rate and the amount decimals get defaults here; the other
    // ini options keep what the copy held.
    if (IniDefault) {
        const IniFile& ini = *IniDefault;
        o.InputMethod = ini.readString(pub, QStringLiteral("SRF"));
        o.DefaultSettlementMethod = ini.readString(pub, QStringLiteral("JSFS"));
        o.PictureStorage = ini.readInteger(pub, QStringLiteral("FS"), 0);
        o.DrawerPort = ini.readString(pub, QStringLiteral("QXFS"));
        o.DrawerBaudRate = ini.readString(pub, QStringLiteral("QXBTL"), QStringLiteral("9600"));
        o.DrawerCommand = ini.readString(pub, QStringLiteral("QXSTR"));
        o.CustomerDisplayType = ini.readString(pub, QStringLiteral("GXType"));
        // The menu word for "no display" is turned into an empty type, so later code has one value
        // to test.
        if (o.CustomerDisplayType == QStringLiteral("无顾显"))
            o.CustomerDisplayType.clear();
        o.CustomerDisplayPort = ini.readString(pub, QStringLiteral("GXPort"));
        o.CardReaderType = ini.readString(pub, QStringLiteral("CardType"));
        o.CardReaderPort = ini.readString(pub, QStringLiteral("CardPort"));
        o.AmountDecimals = ini.readInteger(pub, QStringLiteral("JD"), 2);
        o.PlaceholderOpen = ini.readString(pub, QStringLiteral("SeparatorL"));
        o.PlaceholderClose = ini.readString(pub, QStringLiteral("SeparatorR"));
        o.AllowBeep = ini.readBool(pub, QStringLiteral("Allow_Beep"), false);
    } else {
        o.DrawerBaudRate = QStringLiteral("9600");
        o.AmountDecimals = 2;
    }
    // Also covers keys that are present but empty, since receipt templates need a marker on both
    // sides of a placeholder.
    if (o.PlaceholderOpen.isEmpty())
        o.PlaceholderOpen = QStringLiteral("[");
    if (o.PlaceholderClose.isEmpty())
        o.PlaceholderClose = QStringLiteral("]");
}

// The GG_XTBL columns after the version check, from the current row of q.
void readSystemOptions(const Dataset& q, LoginOptions& o) {
    // A DbError from these reads is not caught here: it reaches LoadOptions and refuses the login,
    // unlike one from the tolerant block at the end.
    o.DefaultRecheckPeriods = q.asString(QStringLiteral("DEFAULT_FCZQ"));
    o.DefaultSupplier = q.asString(QStringLiteral("DEFAULT_GHS"));
    o.DefaultCustomer = q.asString(QStringLiteral("DEFAULT_KH"));
    o.AllowNegativeStock = flag(q, "ALLOW_FKC");
    o.LimitItemsBySupplier = flag(q, "LIMIT_GHS");
    o.LimitStaffToDept = flag(q, "LIMIT_YG");
    o.WarnBelowCost = flag(q, "TS_Auto");
    o.AutoSalePrices = flag(q, "JG_Auto");
    o.TransferNeedsConfirm = flag(q, "QR_DBD");
    o.PurchasePriceRule = q.asString(QStringLiteral("JJ_GZFS"));
    if (o.PurchasePriceRule.isEmpty())
        o.PurchasePriceRule = QStringLiteral("DJ");
    o.SalePriceRule = q.asString(QStringLiteral("SJ_GZFS"));
    if (o.SalePriceRule.isEmpty())
        o.SalePriceRule = QStringLiteral("DJ");
    o.DefaultTaxRate = q.asFloat(QStringLiteral("RT"));
    o.PointsPerCashYuan = q.asFloat(QStringLiteral("DX"));
    o.PointsRate = q.asFloat(QStringLiteral("JF"));
    // A stored rate of 0 is replaced by 1.
    if (o.PointsRate == 0)
        o.PointsRate = 1.0;
    // The rate is 100 unless QCDZ_QY is "T" and QCDZ_BL is above 0: "T" with 95 gives 95, "F" with
    // 95 gives 100.
    o.StoreDiscountRate = 100;
    if (flag(q, "QCDZ_QY") && q.asFloat(QStringLiteral("QCDZ_BL")) > 0)
        o.StoreDiscountRate = q.asFloat(QStringLiteral("QCDZ_BL"));
    o.ForcePage = flag(q, "ForcePage");
    // The order ties each member to its column: index 0 reads PageSize1, index 8 reads PageSize9.
    int* sizes[9] = {&o.PageSize1, &o.PageSize2, &o.PageSize3, &o.PageSize4, &o.PageSize5,
                     &o.PageSize6, &o.PageSize7, &o.PageSize8, &o.PageSize9};
    for (int i = 0; i < 9; ++i)
        *sizes[i] = q.asInteger(QStringLiteral("PageSize%1").arg(i + 1));

    // Older account sets lack some of these columns: stop at the first missing one, the rest
    // keep their previous values.
    try {
        o.AccountSetEnabled = flag(q, "QYBJ");
        o.StartYear = q.asInteger(QStringLiteral("QYND"));
        o.StartMonth = q.asInteger(QStringLiteral("QYYF"));
        o.CurrentMonth = q.asInteger(QStringLiteral("DQYF"));
        o.VoucherEarnsPoints = flag(q, "DJQ_JF");
    } catch (const DbError&) {
    }
}

// Steps 6 to 8: attribute captions, the operator's default customer, the decimal places.
void readAccountSetLists(Connection& c, LoginOptions& o) {
    Dataset q(&c);
    q.open(QStringLiteral("select * from GG_SX"));
    QString* labels[6] = {&o.AttrLabel1, &o.AttrLabel2, &o.AttrLabel3,
                          &o.AttrLabel4, &o.AttrLabel5, &o.AttrLabel6};
    for (int i = 0; i < 6; ++i)
        *labels[i] = q.asString(QStringLiteral("SX0%1").arg(i + 1));

    // Runs after readSystemOptions so that the operator's own customer overrides DEFAULT_KH; an
    // empty MRKH keeps the general one. UserCode must already be set.
    q.open(QStringLiteral("select MRKH from BM_YG where BM=?"), {UserCode});
    if (!q.isEmpty() && !q.asString(QStringLiteral("MRKH")).isEmpty())
        o.DefaultCustomer = q.asString(QStringLiteral("MRKH"));

    q.open(QStringLiteral("select * from GG_TB_XS"));
    // The commas in each pattern make it match a whole entry: FW ",SL,DJ," serves both SL and DJ,
    // while ",SLX," serves neither.
    const struct {
        const char* pattern;
        int* target;
    } classes[] = {
        {"%,SL,%", &o.QtyDecimals}, {"%,DJ,%", &o.PriceDecimals}, {"%,BCJF,%", &o.PointsDecimals}};
    for (const auto& k : classes) {
        // The scope object is destroyed at the end of each pass, before the next class sets its
        // own filter. A class without a row gets 0 decimals.
        const FilterScope scope(q, QStringLiteral("FW like ") +
                                       sqlQuote(QString::fromLatin1(k.pattern)));
        *k.target = q.isEmpty() ? 0 : q.asInteger(QStringLiteral("XSW"));
    }
}

} // namespace

bool TFormDM::LoadOptions() {
    // Everything is read into a copy that replaces the options only once it is complete.
    LoginRefused = false;
    // Starting from the current options means that a value not read below keeps its previous
    // content.
    LoginOptions next = options;
    readPublicOptions(next);
    // Without a data module only the Default.ini options are taken, and the call still succeeds.
    if (!FormDM) {
        options = next;
        return true;
    }
    try {
        Dataset q(&FormDM->MainConnection);
        q.open(QStringLiteral("select * from GG_XTBL"));
        // A set without an option row lets the login go on with the ini options; HideCost is not
        // recomputed on this path.
        if (q.isEmpty()) {
            options = next;
            return true;
        }
        next.CompanyName = q.asString(QStringLiteral("DWMC"));
        next.CompanyShortName = q.asString(QStringLiteral("DWJC"));
        next.CompanyAddress = q.asString(QStringLiteral("DZ"));
        next.CompanyPhone = q.asString(QStringLiteral("DH"));

        const QString stored = q.asString(QStringLiteral("SoftVersion"));
        // The versions are compared as text, which works because their parts have fixed width:
        // "Ver24.1105" sorts before "Ver25.0101". A stored text without "Ver" skips the check.
        if (stored.contains(QLatin1String("Ver")) && SoftVersion() < stored) {
            // The copy is taken over here too, so the company data and ini options are in place
            // although the login is refused.
            options = next;
            Prompt::instance().message(
                nullptr,
                QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。"),
                QStringLiteral("升级提示"), MB::OK | MB::ICONWARNING);
            // The updater is started detached, so it keeps running after this program ends.
            const QString updater = ProgramFolder::file(QStringLiteral("Vernup.exe"));
            if (QFileInfo::exists(updater))
                QProcess::startDetached(updater, {});
            LoginRefused = true;
            return false;
        }
        readSystemOptions(q, next);
        // Must follow readSystemOptions, whose default customer it may replace.
        readAccountSetLists(FormDM->MainConnection, next);
    } catch (const DbError& e) {
        Prompt::instance().message(nullptr, QStringLiteral("读取帐套选项失败！原因：") + e.text(),
                                   QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        LoginRefused = true;
        return false;
    }
    options = next;
    // HideCost belongs to the login state, not to the options, so it is set separately. It is true
    // when the operator lacks SEE_CB; the null owner and false keep the check silent.
    HideCost = DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
    return true;
}

void TFormDM::SetCommandTimeouts(QObject* owner) {
    // Statements of this data layer never time out, so there is nothing to lift; the routine is
    // kept so the connect steps read as they always have.
    Q_UNUSED(owner);
}

void TFormDM::GetHostInfo() {
    // Set before the look-up, so a failed one leaves this address. The look-up itself blocks until
    // the resolver answers.
    ComputerIP = QStringLiteral("0.0.0.0");
    ComputerName = QHostInfo::localHostName().left(100);
    const QHostInfo info = QHostInfo::fromName(ComputerName);
    if (info.error() != QHostInfo::NoError)
        return;
    const QList<QHostAddress> addresses = info.addresses();
    // The loop does not stop at the first match, so with several IPv4 addresses the last one is
    // kept.
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            ComputerIP = a.toString();
}

void TFormDM::WriteLog(const QString& text) {
    if (!FormDM)
        return;
    try {
        Connection& c = FormDM->MainConnection;
        // The server's time is written into the statement between the second and third markers, so
        // the five bound values follow the column order with LOGIN_TIME left out.
        c.exec(
            QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) "
                           "values(?,?,") +
                c.dialect().now() + QStringLiteral(",?,?,?)"),
            {UserCode, OperatorName, text, ComputerName, ComputerIP});
    } catch (...) {
        // A log row may be missing; logging never stops the caller.
    }
}

void TFormDM::CloseAll() {
    // The queries are closed before the connection they run on.
    if (FormDM) {
        FormDM->SQL_1.close();
        FormDM->SQL_2.close();
        FormDM->SQL_3.close();
        FormDM->SQL_4.close();
        FormDM->SQL_DM_1.close();
        FormDM->SQL_DM_2.close();
        FormDM->MainConnection.close();
    }
    // Only IniDefault is deleted here. Nulling it lets a later CloseIniFiles run without deleting
    // it twice.
    delete IniDefault;
    IniDefault = nullptr;
}

// Each byte is XORed with its position counted from 1, which undoes itself, so directions 0 and 1
// do the same work: "AB" becomes "@@" and "@@" becomes "AB" again. Any other direction gives an
// empty result. The position wraps at 256, where the byte stays unchanged.
QByteArray TFormDM::ScramblePassword(const QByteArray& text, int direction) {
    if (direction != 0 && direction != 1)
        return QByteArray();
    QByteArray out = text;
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(quint8(out[i]) ^ quint8(i + 1));
    return out;
}

// Latin-1 keeps one byte per character in both directions; characters outside it do not survive
// the conversion.
QString TFormDM::ScramblePassword(const QString& text, int direction) {
    return QString::fromLatin1(ScramblePassword(text.toLatin1(), direction));
}

// True means that details are missing and the user has been told. A silent call returns false
// without testing anything.
bool TFormDM::CheckCompanyInfo(bool silent) {
    if (!silent && (CompanyName.isEmpty() || CompanyAddress.isEmpty() || CompanyPhone.isEmpty())) {
        Prompt::instance().message(
            nullptr,
            QStringLiteral(
                "请先在[系统维护->帐套选项->常规]中设置本单位的全称、简称、地址及电话！"),
            QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return true;
    }
    return false;
}
