#pragma once

#include "platform/core/IniFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>

class QWidget;

// The shared data module: the account-set connection, the registry connection and the shared
// queries, created once at start-up and held in FormDM until the process ends. Its routines are
// static: they work on FormDM and the login state below.
class TFormDM : public QObject {
    Q_OBJECT
public:
    explicit TFormDM(QObject* parent = nullptr);
    ~TFormDM() override;

    Connection MainConnection;
    Connection ZTConnection;
    Dataset SQL_1;
    Dataset SQL_2;
    Dataset SQL_3;
    Dataset SQL_4;
    Dataset SQL_DM_1;
    Dataset SQL_DM_2;

    enum StartupResult { StartupOk, StartupAlreadyRunning, StartupBadSoftType };

    // Reads the product identity, sets BrandNumber and ProductTitle and takes the single-instance
    // lock named ProductTitle + "-" + side label. A second instance gets "程序已经运行!".
    static StartupResult ApplyStartupTitle(const QString& sideLabel);
    // Releases the single-instance lock (the process is ending, or a test starts again).
    static void ReleaseStartupLock();
    static void ApplySkin();
    static QDateTime GetServerDate();
    static QString TodayStr();
    static QString DateStr(const QDate& date);
    static QString PadText(const QString& text, int width, const QString& align);
    static void LoadOptions();
    static void SetCommandTimeouts(QObject* owner);
    static void GetHostInfo();
    static void WriteLog(const QString& text);
    static void CloseAll();
    static QByteArray ScramblePassword(const QByteArray& text, int direction);
    static QString ScramblePassword(const QString& text, int direction);
    static bool CheckCompanyInfo(bool silent);

    // Other-right check (the administrator passes); shows the refusal when owner is given.
    static bool DenyOther(QWidget* owner, const QString& code, bool showMessage = true);

    // The program's own version string, "Ver" + yy + "." + mmdd.
    static QString SoftVersion();
};

extern TFormDM* FormDM;
extern IniFile* IniDefault;
extern IniFile* IniPrintFormat;

// Opens Default.ini and PrintFormat.ini in the program folder (step 3 of start-up).
void OpenIniFiles();
void CloseIniFiles();

// ---- login state ----------------------------------------------------------------------------
extern int BrandNumber;
extern QString ProductTitle;
extern QString VendorName, VendorAddress, VendorPhone, VendorWebsite;
extern QString AccountSetName;
extern QString DBFileName;
extern int DBType;
extern int AccountSetType;
extern QDate ServerDate;
extern QString ComputerName;
extern QString ComputerIP;
extern QString LoginName;
extern QString LoginPassword;
extern QString UserCode;
extern QString UserID;
extern QString OperatorName;
extern QString UserDept;
extern QString RightsMenu, RightsBill, RightsDept, RightsOther;
extern QString StationCode;
extern bool HideCost;
extern QString CompanyName, CompanyShortName, CompanyAddress, CompanyPhone;
extern QString AttrLabel1, AttrLabel2, AttrLabel3, AttrLabel4, AttrLabel5, AttrLabel6;
extern int QtyDecimals, PriceDecimals, PointsDecimals;
extern int AmountDecimals;
extern int HotKeyAction;

// [Public] options of Default.ini
extern QString InputMethod;
extern QString DefaultSettlementMethod;
extern int PictureStorage;
extern QString DrawerPort, DrawerBaudRate, DrawerCommand;
extern QString CustomerDisplayType, CustomerDisplayPort;
extern QString CardReaderType, CardReaderPort;
extern QString PlaceholderOpen, PlaceholderClose;
extern bool AllowBeep;

// GG_XTBL options
extern QString DefaultRecheckPeriods;
extern QString DefaultSupplier;
extern QString DefaultCustomer;
extern bool AllowNegativeStock;
extern bool LimitItemsBySupplier;
extern bool LimitStaffToDept;
extern bool WarnBelowCost;
extern bool AutoSalePrices;
extern bool TransferNeedsConfirm;
extern QString PurchasePriceRule, SalePriceRule;
extern double DefaultTaxRate;
extern double PointsPerCashYuan;
extern double PointsRate;
extern double StoreDiscountRate;
extern bool ForcePage;
extern int PageSize1, PageSize2, PageSize3, PageSize4, PageSize5, PageSize6, PageSize7, PageSize8,
    PageSize9;
extern bool AccountSetEnabled;
extern int StartYear, StartMonth, CurrentMonth;
extern bool VoucherEarnsPoints;

// Set by LoadOptions when the account set was upgraded by a newer program.
extern bool LoginRefused;

// True for "admin" in any letter case.
bool IsAdministrator(const QString& loginName);
// Clears the whole login state back to its start values (tests, and before a new login).
void ResetLoginState();
