#include "shell/datamodule/DMForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/core/SingleInstance.h"
#include "platform/core/DateFormats.h"
#include "platform/db/SqlQuote.h"
#include "platform/ui/Prompt.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QHostAddress>
#include <QHostInfo>
#include <QProcess>
#include <memory>

TFormDM* FormDM = nullptr;
IniFile* IniDefault = nullptr;
IniFile* IniPrintFormat = nullptr;

int BrandNumber = 0;
QString ProductTitle;
QString VendorName, VendorAddress, VendorPhone, VendorWebsite;
QString AccountSetName;
QString DBFileName;
int DBType = 0;
int AccountSetType = 0;
QDate ServerDate;
QString ComputerName;
QString ComputerIP;
QString LoginName;
QString LoginPassword;
QString UserCode;
QString UserID;
QString OperatorName;
QString UserDept;
QString RightsMenu, RightsBill, RightsDept, RightsOther;
QString StationCode;
bool HideCost = false;
QString CompanyName, CompanyShortName, CompanyAddress, CompanyPhone;
QString AttrLabel1, AttrLabel2, AttrLabel3, AttrLabel4, AttrLabel5, AttrLabel6;
int QtyDecimals = 0, PriceDecimals = 0, PointsDecimals = 0;
int AmountDecimals = 0;
int HotKeyAction = 0;

QString InputMethod;
QString DefaultSettlementMethod;
int PictureStorage = 0;
QString DrawerPort, DrawerBaudRate, DrawerCommand;
QString CustomerDisplayType, CustomerDisplayPort;
QString CardReaderType, CardReaderPort;
QString PlaceholderOpen, PlaceholderClose;
bool AllowBeep = false;

QString DefaultRecheckPeriods;
QString DefaultSupplier;
QString DefaultCustomer;
bool AllowNegativeStock = false;
bool LimitItemsBySupplier = false;
bool LimitStaffToDept = false;
bool WarnBelowCost = false;
bool AutoSalePrices = false;
bool TransferNeedsConfirm = false;
QString PurchasePriceRule, SalePriceRule;
double DefaultTaxRate = 0;
double PointsPerCashYuan = 0;
double PointsRate = 0;
double StoreDiscountRate = 0;
bool ForcePage = false;
int PageSize1 = 0, PageSize2 = 0, PageSize3 = 0, PageSize4 = 0, PageSize5 = 0, PageSize6 = 0,
    PageSize7 = 0, PageSize8 = 0, PageSize9 = 0;
bool AccountSetEnabled = false;
int StartYear = 0, StartMonth = 0, CurrentMonth = 0;
bool VoucherEarnsPoints = false;
bool LoginRefused = false;

namespace {

std::unique_ptr<SingleInstance> g_instanceLock;

// Settings of the build: the brand words and default product names of the two identities.
const char* kBrandWord[2] = {"慧视", "明镜"};
const char* kDefaultSoftName[2] = {"眼镜店管理系统", "眼镜连锁管理系统"};

bool flag(const Dataset& ds, const char* field)
{
    return ds.asString(QLatin1String(field)) == QLatin1String("T");
}

} // namespace

bool IsAdministrator(const QString& loginName)
{
    return loginName.toLower() == QLatin1String("admin");
}

void ResetLoginState()
{
    AccountSetName.clear();
    DBFileName.clear();
    DBType = 0;
    AccountSetType = 0;
    ServerDate = QDate();
    LoginName.clear();
    LoginPassword.clear();
    UserCode.clear();
    UserID.clear();
    OperatorName.clear();
    UserDept.clear();
    RightsMenu.clear();
    RightsBill.clear();
    RightsDept.clear();
    RightsOther.clear();
    StationCode.clear();
    HideCost = false;
    CompanyName.clear();
    CompanyShortName.clear();
    CompanyAddress.clear();
    CompanyPhone.clear();
    AttrLabel1.clear();
    AttrLabel2.clear();
    AttrLabel3.clear();
    AttrLabel4.clear();
    AttrLabel5.clear();
    AttrLabel6.clear();
    QtyDecimals = PriceDecimals = PointsDecimals = 0;
    AmountDecimals = 0;
    HotKeyAction = 0;
    InputMethod.clear();
    DefaultSettlementMethod.clear();
    PictureStorage = 0;
    DrawerPort.clear();
    DrawerBaudRate.clear();
    DrawerCommand.clear();
    CustomerDisplayType.clear();
    CustomerDisplayPort.clear();
    CardReaderType.clear();
    CardReaderPort.clear();
    PlaceholderOpen.clear();
    PlaceholderClose.clear();
    AllowBeep = false;
    DefaultRecheckPeriods.clear();
    DefaultSupplier.clear();
    DefaultCustomer.clear();
    AllowNegativeStock = LimitItemsBySupplier = LimitStaffToDept = false;
    WarnBelowCost = AutoSalePrices = TransferNeedsConfirm = false;
    PurchasePriceRule.clear();
    SalePriceRule.clear();
    DefaultTaxRate = PointsPerCashYuan = PointsRate = StoreDiscountRate = 0;
    ForcePage = false;
    PageSize1 = PageSize2 = PageSize3 = PageSize4 = PageSize5 = PageSize6 = PageSize7 =
        PageSize8 = PageSize9 = 0;
    AccountSetEnabled = false;
    StartYear = StartMonth = CurrentMonth = 0;
    VoucherEarnsPoints = false;
    LoginRefused = false;
}

void OpenIniFiles()
{
    CloseIniFiles();
    IniDefault = new IniFile(ProgramFolder::file(QStringLiteral("Default.ini")));
    IniPrintFormat = new IniFile(ProgramFolder::file(QStringLiteral("PrintFormat.ini")));
}

void CloseIniFiles()
{
    delete IniDefault;
    IniDefault = nullptr;
    delete IniPrintFormat;
    IniPrintFormat = nullptr;
}

TFormDM::TFormDM(QObject* parent)
    : QObject(parent), SQL_1(&MainConnection), SQL_2(&MainConnection), SQL_3(&MainConnection),
      SQL_4(&MainConnection), SQL_DM_1(&MainConnection), SQL_DM_2(&MainConnection)
{
    setObjectName(QStringLiteral("FormDM"));
}

TFormDM& TFormDM::Instance()
{
    if (!FormDM)
        throw DbError(QStringLiteral("数据模块没有创建"));
    return *FormDM;
}

TFormDM::~TFormDM()
{
    if (FormDM == this)
        FormDM = nullptr;
}

QString TFormDM::SoftVersion()
{
    return QStringLiteral(OPTICAL_SOFT_VERSION);
}

TFormDM::StartupResult TFormDM::ApplyStartupTitle(const QString& sideLabel)
{
    const int softType =
        IniDefault ? IniDefault->readInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 2)
                   : 2;
    if (softType != 1 && softType != 2)
        return StartupBadSoftType;
    BrandNumber = softType;
    const QString key = softType == 1 ? QStringLiteral("SoftName1") : QStringLiteral("SoftName2");
    const QString name =
        IniDefault ? IniDefault->readString(QStringLiteral("Public"), key,
                                            QString::fromUtf8(kDefaultSoftName[softType - 1]))
                   : QString::fromUtf8(kDefaultSoftName[softType - 1]);
    ProductTitle = QString::fromUtf8(kBrandWord[softType - 1]) + name;

    g_instanceLock = std::make_unique<SingleInstance>(ProductTitle + QLatin1Char('-') + sideLabel);
    if (!g_instanceLock->acquired()) {
        g_instanceLock.reset();
        Prompt::instance().message(nullptr, QStringLiteral("程序已经运行!"), QStringLiteral("提示"),
                                   MB::OK);
        return StartupAlreadyRunning;
    }
    return StartupOk;
}

void TFormDM::ReleaseStartupLock()
{
    g_instanceLock.reset();
}

void TFormDM::ApplySkin()
{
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

QDateTime TFormDM::GetServerDate()
{
    Dataset& q = Instance().SQL_DM_1;
    q.close();
    q.setSql(QStringLiteral("select ") + FormDM->MainConnection.dialect().now());
    q.open();
    const QDateTime now = DateFormats::fromDbValue(q.value(0));
    q.close();
    ServerDate = now.date();
    return now;
}

QString TFormDM::TodayStr()
{
    return DateStr(ServerDate);
}

QString TFormDM::DateStr(const QDate& date)
{
    return date.toString(QStringLiteral("yyyyMMdd"));
}

QString TFormDM::PadText(const QString& text, int width, const QString& align)
{
    if (width <= 0)
        return text;
    const QString blanks(width, QLatin1Char(' '));
    if (align == QLatin1String("L"))
        return (text + blanks).left(width);
    return (blanks + text).right(width);
}

void TFormDM::LoadOptions()
{
    LoginRefused = false;
    const QString pub = QStringLiteral("Public");
    if (IniDefault) {
        const IniFile& ini = *IniDefault;
        InputMethod = ini.readString(pub, QStringLiteral("SRF"));
        DefaultSettlementMethod = ini.readString(pub, QStringLiteral("JSFS"));
        PictureStorage = ini.readInteger(pub, QStringLiteral("FS"), 0);
        DrawerPort = ini.readString(pub, QStringLiteral("QXFS"));
        DrawerBaudRate = ini.readString(pub, QStringLiteral("QXBTL"), QStringLiteral("9600"));
        DrawerCommand = ini.readString(pub, QStringLiteral("QXSTR"));
        CustomerDisplayType = ini.readString(pub, QStringLiteral("GXType"));
        if (CustomerDisplayType == QStringLiteral("无顾显"))
            CustomerDisplayType.clear();
        CustomerDisplayPort = ini.readString(pub, QStringLiteral("GXPort"));
        CardReaderType = ini.readString(pub, QStringLiteral("CardType"));
        CardReaderPort = ini.readString(pub, QStringLiteral("CardPort"));
        AmountDecimals = ini.readInteger(pub, QStringLiteral("JD"), 2);
        PlaceholderOpen = ini.readString(pub, QStringLiteral("SeparatorL"));
        PlaceholderClose = ini.readString(pub, QStringLiteral("SeparatorR"));
        AllowBeep = ini.readBool(pub, QStringLiteral("Allow_Beep"), false);
    } else {
        DrawerBaudRate = QStringLiteral("9600");
        AmountDecimals = 2;
    }
    if (PlaceholderOpen.isEmpty())
        PlaceholderOpen = QStringLiteral("[");
    if (PlaceholderClose.isEmpty())
        PlaceholderClose = QStringLiteral("]");

    if (!FormDM)
        return;
    Dataset& q = FormDM->SQL_DM_1;
    try {
        q.close();
        q.setSql(QStringLiteral("select * from GG_XTBL"));
        q.open();
        if (q.isEmpty()) {
            q.close();
            return;
        }
        CompanyName = q.asString(QStringLiteral("DWMC"));
        CompanyShortName = q.asString(QStringLiteral("DWJC"));
        CompanyAddress = q.asString(QStringLiteral("DZ"));
        CompanyPhone = q.asString(QStringLiteral("DH"));

        const QString stored = q.asString(QStringLiteral("SoftVersion"));
        if (stored.contains(QLatin1String("Ver")) && SoftVersion() < stored) {
            q.close();
            Prompt::instance().message(
                nullptr,
                QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。"),
                QStringLiteral("升级提示"), MB::OK | MB::ICONWARNING);
            const QString updater = ProgramFolder::file(QStringLiteral("Vernup.exe"));
            if (QFileInfo::exists(updater))
                QProcess::startDetached(updater, {});
            LoginRefused = true;
            return;
        }

        DefaultRecheckPeriods = q.asString(QStringLiteral("DEFAULT_FCZQ"));
        DefaultSupplier = q.asString(QStringLiteral("DEFAULT_GHS"));
        DefaultCustomer = q.asString(QStringLiteral("DEFAULT_KH"));
        AllowNegativeStock = flag(q, "ALLOW_FKC");
        LimitItemsBySupplier = flag(q, "LIMIT_GHS");
        LimitStaffToDept = flag(q, "LIMIT_YG");
        WarnBelowCost = flag(q, "TS_Auto");
        AutoSalePrices = flag(q, "JG_Auto");
        TransferNeedsConfirm = flag(q, "QR_DBD");
        PurchasePriceRule = q.asString(QStringLiteral("JJ_GZFS"));
        if (PurchasePriceRule.isEmpty())
            PurchasePriceRule = QStringLiteral("DJ");
        SalePriceRule = q.asString(QStringLiteral("SJ_GZFS"));
        if (SalePriceRule.isEmpty())
            SalePriceRule = QStringLiteral("DJ");
        DefaultTaxRate = q.asFloat(QStringLiteral("RT"));
        PointsPerCashYuan = q.asFloat(QStringLiteral("DX"));
        PointsRate = q.asFloat(QStringLiteral("JF"));
        if (PointsRate == 0)
            PointsRate = 1.0;
        StoreDiscountRate = 100;
        if (flag(q, "QCDZ_QY") && q.asFloat(QStringLiteral("QCDZ_BL")) > 0)
            StoreDiscountRate = q.asFloat(QStringLiteral("QCDZ_BL"));
        ForcePage = flag(q, "ForcePage");
        int* sizes[9] = {&PageSize1, &PageSize2, &PageSize3, &PageSize4, &PageSize5,
                         &PageSize6, &PageSize7, &PageSize8, &PageSize9};
        for (int i = 0; i < 9; ++i)
            *sizes[i] = q.asInteger(QStringLiteral("PageSize%1").arg(i + 1));

        // Older account sets lack some of these columns: stop at the first missing one.
        try {
            AccountSetEnabled = flag(q, "QYBJ");
            StartYear = q.asInteger(QStringLiteral("QYND"));
            StartMonth = q.asInteger(QStringLiteral("QYYF"));
            CurrentMonth = q.asInteger(QStringLiteral("DQYF"));
            VoucherEarnsPoints = flag(q, "DJQ_JF");
        } catch (const DbError&) {
        }
        q.close();

        q.setSql(QStringLiteral("select * from GG_SX"));
        q.open();
        QString* labels[6] = {&AttrLabel1, &AttrLabel2, &AttrLabel3,
                              &AttrLabel4, &AttrLabel5, &AttrLabel6};
        for (int i = 0; i < 6; ++i)
            *labels[i] = q.asString(QStringLiteral("SX0%1").arg(i + 1));
        q.close();

        q.setSql(QStringLiteral("select MRKH from BM_YG where BM=?"));
        q.addParam(UserCode);
        q.open();
        if (!q.isEmpty() && !q.asString(QStringLiteral("MRKH")).isEmpty())
            DefaultCustomer = q.asString(QStringLiteral("MRKH"));
        q.close();

        q.setSql(QStringLiteral("select * from GG_TB_XS"));
        q.open();
        const struct {
            const char* pattern;
            int* target;
        } classes[] = {{"%,SL,%", &QtyDecimals}, {"%,DJ,%", &PriceDecimals},
                       {"%,BCJF,%", &PointsDecimals}};
        for (const auto& c : classes) {
            const FilterScope scope(q, QStringLiteral("FW like ") +
                                           sqlQuote(QString::fromLatin1(c.pattern)));
            *c.target = q.isEmpty() ? 0 : q.asInteger(QStringLiteral("XSW"));
        }
        q.close();
    } catch (const DbError&) {
        q.close();
    }
    HideCost = DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
}

void TFormDM::SetCommandTimeouts(QObject* owner)
{
    // Statements of this data layer never time out, so there is nothing to lift; the routine is
    // kept so the connect steps read as they always have.
    Q_UNUSED(owner);
}

void TFormDM::GetHostInfo()
{
    ComputerIP = QStringLiteral("0.0.0.0");
    ComputerName = QHostInfo::localHostName().left(100);
    const QHostInfo info = QHostInfo::fromName(ComputerName);
    if (info.error() != QHostInfo::NoError)
        return;
    const QList<QHostAddress> addresses = info.addresses();
    for (const QHostAddress& a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol)
            ComputerIP = a.toString();
}

void TFormDM::WriteLog(const QString& text)
{
    if (!FormDM)
        return;
    try {
        Connection& c = FormDM->MainConnection;
        c.exec(QStringLiteral("insert into GG_LOG(BM,MC,LOGIN_TIME,CONTENT,COMPUTER_NAME,COMPUTER_IP) "
                              "values(?,?,") +
                   c.dialect().now() + QStringLiteral(",?,?,?)"),
               {UserCode, OperatorName, text, ComputerName, ComputerIP});
    } catch (...) {
        // A log row may be missing; logging never stops the caller.
    }
}

void TFormDM::CloseAll()
{
    if (FormDM) {
        FormDM->SQL_1.close();
        FormDM->SQL_2.close();
        FormDM->SQL_3.close();
        FormDM->SQL_4.close();
        FormDM->SQL_DM_1.close();
        FormDM->SQL_DM_2.close();
        FormDM->MainConnection.close();
    }
    delete IniDefault;
    IniDefault = nullptr;
}

QByteArray TFormDM::ScramblePassword(const QByteArray& text, int direction)
{
    if (direction != 0 && direction != 1)
        return QByteArray();
    QByteArray out = text;
    for (int i = 0; i < out.size(); ++i)
        out[i] = char(quint8(out[i]) ^ quint8(i + 1));
    return out;
}

QString TFormDM::ScramblePassword(const QString& text, int direction)
{
    return QString::fromLatin1(ScramblePassword(text.toLatin1(), direction));
}

bool TFormDM::CheckCompanyInfo(bool silent)
{
    if (!silent && (CompanyName.isEmpty() || CompanyAddress.isEmpty() || CompanyPhone.isEmpty())) {
        Prompt::instance().message(
            nullptr,
            QStringLiteral("请先在[系统维护->帐套选项->常规]中设置本单位的全称、简称、地址及电话！"),
            QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
        return true;
    }
    return false;
}
