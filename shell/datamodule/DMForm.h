#pragma once

#include "platform/core/IniFile.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>

class QWidget;
class ReportLayout;

// ---- login state ----------------------------------------------------------------------------
// TFormDM holds it in three plain structs; the names below stand for their members, so a field
// added to a struct is reset with it.

// Known before any login and kept across logins: the product identity and this workstation.
struct StartupState {
    int BrandNumber = 0;
    QString ProductTitle;
    QString VendorName, VendorAddress, VendorPhone, VendorWebsite;
    QString ComputerName;
    QString ComputerIP;
};

// The open account set and the user logged in to it.
struct LoginState {
    QString AccountSetName;
    QString DBFileName;
    int DBType = 0;
    int AccountSetType = 0;
    QDate ServerDate;
    QString LoginName;
    QString LoginPassword;
    QString UserCode;
    QString UserID;
    QString OperatorName;
    QString UserDept;
    QString RightsMenu, RightsBill, RightsDept, RightsOther;
    QString StationCode;
    bool HideCost = false;
    int HotKeyAction = 0;
    // Set by LoadOptions when the login may not go on (a newer program's set, or options that
    // could not be read).
    bool LoginRefused = false;

    bool operator==(const LoginState&) const = default;
};

// The options LoadOptions reads from Default.ini [Public] and the account set's tables.
struct LoginOptions {
    QString CompanyName, CompanyShortName, CompanyAddress, CompanyPhone;
    QString AttrLabel1, AttrLabel2, AttrLabel3, AttrLabel4, AttrLabel5, AttrLabel6;
    int QtyDecimals = 0, PriceDecimals = 0, PointsDecimals = 0;
    int AmountDecimals = 0;

    // [Public] options of Default.ini
    QString InputMethod;
    QString DefaultSettlementMethod;
    int PictureStorage = 0;
    QString DrawerPort, DrawerBaudRate, DrawerCommand;
    QString CustomerDisplayType, CustomerDisplayPort;
    QString CardReaderType, CardReaderPort;
    QString PlaceholderOpen, PlaceholderClose;
    bool AllowBeep = false;

    // GG_XTBL options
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

    bool operator==(const LoginOptions&) const = default;
};

// The shared data module: the account-set connection, the registry connection and the shared
// queries, created once at start-up and held in FormDM until the process ends. Its routines are
// static: they work on FormDM and the login state below.
class TFormDM : public QObject {
    Q_OBJECT
public:
    explicit TFormDM(QObject* parent = nullptr);
    ~TFormDM() override;

    // The data module; throws DbError while it has not been created.
    static TFormDM& Instance();

    // The login state (see the names after the class); ResetLoginState() starts it afresh.
    static inline StartupState startupState;
    static inline LoginState loginState;
    static inline LoginOptions options;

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
    // Fills the options; true when the login may go on. A failure is shown, the options keep
    // their previous values and LoginRefused is set (as for a set of a newer program).
    static bool LoadOptions();
    static void SetCommandTimeouts(QObject* owner);
    static void GetHostInfo();
    static void WriteLog(const QString& text);
    static void CloseAll();
    static QByteArray ScramblePassword(const QByteArray& text, int direction);
    static QString ScramblePassword(const QString& text, int direction);
    static bool CheckCompanyInfo(bool silent);

    // ---- permissions (DMRights.cpp); the administrator passes every check ----
    // A bill action: its digit in QX_DJ codes, the action word DenyBill takes, the right's name
    // in messages and in the permission editor's column titles.
    struct BillAction {
        int digit;
        QString action;
        QString rightName;
        QString editorName;
    };
    // A code with its caption (bill kinds, front-desk functions).
    struct RightCode {
        QString code;
        QString caption;
    };
    static const QList<BillAction>& BillActions();
    // The eight front-desk function codes under "POS".
    static const QList<RightCode>& PosFunctionCodes();
    // Bill kinds that rights are kept for: GG_TB_ZB rows with a BillName (first three letters
    // of the table name, in ID order), then QCKCD, QCWLD, QCKMD and JZPZ. Throws DbError.
    static QList<RightCode> BillRightKinds();
    // A permission list ('A','B') holds code when the quoted code occurs in it.
    static bool RightsContain(const QString& rights, const QString& code);
    // The codes of a list without their quotes, and a list made of codes ('A','B'; "" for none).
    static QStringList RightsCodes(const QString& rights);
    static QString JoinRights(const QStringList& codes);
    // Menu item (silent): true when the item's name is not in RightsMenu.
    static bool DenyMenu(const QString& itemName);
    // Department (silent): true when the code is not in RightsDept.
    static bool DenyDept(const QString& deptCode);
    // Other right: true when missing; the refusal is shown, owned by owner, only when an owner is
    // given (and showMessage is left on).
    static bool DenyOther(QWidget* owner, const QString& code, bool showMessage = true);
    // Bill right: true when missing (always with its message) or when the action is unknown.
    static bool DenyBill(const QString& billKind, const QString& action);
    // SQL condition limiting field to the operator's departments; "" for the administrator,
    // " <prefix> 1=2 " for an empty list.
    static QString DeptFilter(const QString& field, const QString& prefix);

    // The program's own version string, "Ver" + yy + "." + mmdd.
    static QString SoftVersion();

    // ---- bill numbering and stepping (DMBillNo.cpp) -------------------------------------------
    // Bill number: yymmdd of ServerDate, UserID (or the last four characters of UserCode),
    // StationCode and the day's serial of GG_LSH; serials above 9999 continue as a letter and
    // three digits (10000 -> "A000", 35999 -> "Z999").
    // The number proposed for a new bill of kind: read only, nothing is written or reserved.
    // conn is the data module's account-set connection unless given.
    static QString NextBillNo(const QString& kind, Connection* conn = nullptr);
    // Takes the number of a new bill inside the caller's saving transaction, before its header
    // is written: the operator's serial row of today is made when missing (insert-if-missing,
    // dropping the kind's rows of earlier days) and locked, a number already used is replaced by
    // the next free one, and the serial recorded. Returns the number to save under; a
    // rolled-back save takes nothing. conn is the data module's account-set connection unless
    // given.
    static QString SaveBillNo(const QString& kind, const QString& billNo,
                              Connection* conn = nullptr);
    // The number of the prior ("prior") or next ("next") visible bill of kind from currentID.
    static QString SeekBill(const QString& kind, const QString& currentID,
                            const QString& direction);
    // ZY of the header dataSet := the kind's full name without "单" + "[extra]".
    static void SetSummaryFromBillName(const QString& shortName, Dataset& dataSet,
                                       const QString& extra);

    // ---- partner balance and member-account postings (DMPostings.cpp) ------------------------
    // partner is the caller's query on one BM_WLDW row; inside the caller's transaction it is
    // read with a row lock. The routines never write: the caller applies the partner query.
    // Adds (or subtracts) amount to YINSYE, YUSYE, YINFYE or YUFYE and recomputes WLYE. The row
    // is read afresh first, or kept open as it is when an earlier change of the same audit has
    // edited it already.
    enum BalanceChange { AddAmount, SubtractAmount };
    enum PartnerRead { ReadAfresh, KeepOpen };
    static void AdjustPartnerBalance(Dataset& partner, const QString& fieldName,
                                     BalanceChange change, double amount, PartnerRead read);
    // Posts the bill header's YJS, BCJF, DXJF, CZJE to the member account of the partner row:
    // mode 1 a sale (card balance checked), 2 the same unchecked, 0 taken back. Throws DbError
    // with the message for the caller's failure text.
    static void PostMemberBill(Dataset& partner, const Dataset& bill, int mode);
    // Reads the partner query again, with a row lock when inside a transaction.
    static void ReadPartnerLocked(Dataset& partner);
    // KMBM of the GG_KM role: the exact name first, else the first name ending with it.
    static QString FindAccountCode(const QString& roleName);
    // Reopens the account list; mode "fc" indents MC by level; year > 0 adds that year's
    // audited opening balances. Leaves the list on its first row.
    static void LoadOpeningBalances(Dataset& accounts, const QString& mode, int year);

    // ---- hot keys and pending rows (data only) ------------------------------------------------
    // Opens the hot keys of a bill range ("RKD", "XSD_POS") on the caller's query.
    static void OpenHotKeys(const QString& range, Dataset& query);
    // The action number of a virtual-key code with the shift state, 0 when none; the query's
    // current row moves to the row found.
    static int FindHotKey(int key, Qt::KeyboardModifiers shift, Dataset& query);
    // True when the batch-edited query holds rows not yet written (a row being edited counts).
    static bool HasPendingChanges(Dataset& query);

    // ---- field and numeric-input services (DMFieldServices.cpp) ---------------------------------
    using SetTextHandler =
        std::function<void(Dataset& dataSet, const QString& field, const QString& text)>;
    // Attribute captions of SX01..SX06 and the account set's decimal formats of number fields.
    static void ApplyFieldFormats(Dataset& dataSet);
    static void ShowPriceFields(Dataset& dataSet, const QString& visibleList);
    // The handler becomes the typed-text event of every BCD field whose tag is below 2.
    static void HookBCDSetText(Dataset& query, const SetTextHandler& handler);
    // Field type codes: 1 text, 3 integer, 8 BCD(16,4), 9 date, 11 date-time.
    static void AddField(Dataset& dataSet, const QString& fieldName, const QString& displayLabel,
                         int fieldType, int size, int displayWidth, bool visible);
    // Decimal text checks; the checks return true when the text is refused (after the message).
    static void SetDecimalFieldText(Dataset& dataSet, const QString& field, const QString& text,
                                    const QString& caption);
    static bool CheckDecimalText(Dataset& dataSet, const QString& field, const QString& text,
                                 const QString& caption);
    static bool ParseDecimalField(Dataset& dataSet, const QString& field, const QString& text,
                                  const QString& caption, double& value);
    static void SetIntegerFieldText(Dataset& dataSet, const QString& field, const QString& text,
                                    const QString& caption);
    // Optical values as signed two-decimal text ("+1.50").
    static bool NormaliseSignedField(Dataset& query, const QString& fieldName,
                                     const QString& caption);
    static bool NormaliseSignedValue(Dataset& query, const QString& field, const QString& text);
    static QString FormatNumber(int width, int decimals, bool force, double value);
    static bool IsNumber(const QString& text);
    static bool IsDecimalText(const QString& text);
    static bool IsPlusNumber(const QString& text);
    static int StrToIntOrZero(const QString& text);

    // ---- bill-line arithmetic and rounding (DMLineArithmetic.cpp, DMAmountInWords.cpp) -------
    // Value rounded half away from zero on its decimal value to decimals places. A result whose
    // text is longer than 10 characters (12 with a "."), and an infinite or not-a-number value,
    // gives 0 and the range message, which an empty caption suppresses.
    static double RoundTo(int decimals, const QString& caption, double value);
    // RoundTo with 2 places; the range message is always shown.
    static double RoundAmount(const QString& caption, double value);
    // Recomputes the current line of row (in edit mode) after prices were filled in. Side "JJ"
    // purchase, "SJ" sale, "ZK" / "ZK_XS" after the overall discount; mode 1 first sets ZK and
    // (when above 0) RT.
    static void CalcRowByPriceRule(const QString& side, Dataset& row, int mode,
                                   double defaultDiscount, double defaultTaxRate);
    // Recomputes the fields that follow from fieldName; does nothing while ready is false.
    static void RecalcRowAfterChange(const QString& fieldName, Dataset& row, bool& ready,
                                     bool purchaseSide);
    // Whole packs and loose pieces of the line's SL by BM_SP.MJSL of its SPBM.
    static void SplitPackQty(Dataset& row, double& packs, double& rest);
    // The amount in capital figures ("壹仟贰佰叁拾肆元伍角陆分"), up to 13 integer digits; a
    // longer or non-finite amount throws std::runtime_error with the range message.
    static QString AmountInWords(double amount);

    // ---- look-up lists, periods and code queries (DMLookups.cpp) ------------------------------
    // Look-up lists opened on the caller's dataset: MC indented by 4 blanks per level CC, and
    // with mode "ALL" a first row BM "%" / MC "全部". The rows are a local copy: never apply them.
    static void OpenDeptList(Dataset& dataSet, bool noSections, bool onlyAllowed,
                             const QString& mode);
    static void OpenEmployeeList(Dataset& query, const QString& deptCode, const QString& mode);
    static void IndentLookup(Dataset& query, const QString& mode);
    // The fifteen period choices, "时段选择" first.
    static QStringList PeriodChoices();
    // Sets from and to for the period, relative to ServerDate; other texts leave both.
    static void ApplyPeriod(const QString& period, QDate& from, QDate& to);
    // Distinct non-empty values of "select distinct " + expression (composed by the program).
    static QStringList DistinctValues(const QString& expression);
    // " where " + condition without its leading "and"; '' for an empty condition.
    static QString MakeWhere(const QString& condition);
    // MC of the row with that BM; '' when none, for a null code and on any database error.
    static QString LookupName(const QString& table, const QVariant& code);
    // Table and field names come from the program (checked as plain identifiers).
    static QString SelectValue(const QString& table, const QString& field, const QString& keyField,
                               const QVariant& keyValue);
    // value is bound, never written into the statement.
    static bool RowExists(const QString& table, const QString& field, const QVariant& value);
    // True, after "该编码已存在!", when a row with BM = code exists.
    static bool CodeExists(QWidget* handle, const QString& table, const QString& code);
    // Moves to the row whose BM is code (any letter case), for codes of at most two characters.
    static bool LocateShortCode(const QString& code, Dataset& query);
    // Copies only when target does not exist; file errors throw std::runtime_error.
    static bool CopyFileIfMissing(const QString& source, const QString& target);

    // ---- chooser wrappers (DMChoosers.cpp) ---------------------------------------------------
    // Each opens its pick-list window (ChooserWindows) modally, frees it, lets pending window
    // messages run and answers true when the user confirmed, with the choice copied back. A
    // window that is not registered answers false. Errors of the window reach the caller.
    // The product lists take their parameters in List and leave the chosen codes there, in tick
    // order: ChooseProduct supplier code or "@@AddNewCode@@" / "@@Customize@@", then "0" for a
    // single choice; ChooseStockProduct department, price column, bill kind, "0" for a single
    // choice and an initial search text.
    static bool ChooseProduct(QStringList& List);
    static bool ChooseStockProduct(QStringList& List);
    // Kind "GHS" suppliers, "KH" customers and members.
    static bool ChoosePartner(QString& Code, QString& Name, const QString& Kind);
    static bool ChooseCode(QString& Code, QString& Name, const QString& Caption,
                           const QString& Table, const QString& Filter);
    static bool ChooseEmployee(QString& Code, QString& Name, const QString& Caption,
                               const QString& DeptCode, const QString& Filter);
    // Name is the plain department name.
    static bool ChooseDepartment(QString& Code, QString& Name);
    // True only with a member code (the card holder's partner code).
    static bool InputMemberCard(QString& MemberCode, QString& CardNo);
    // Row pickers over the rows the caller found: true when a row was chosen, which is then the
    // dataset's current row; a single row is chosen without a window, none gives false. A
    // cancelled product pick closes DataSet. PriceColumns lists the price columns to show.
    static bool PickProductRow(Dataset& DataSet, const QString& PriceColumns);
    // Members are hidden from an operator without HY_SEE and suppliers from one without
    // SEE_GHS before the rows are counted. Afterwards Query holds exactly the partner that was
    // current (nothing when every row was hidden), also after a cancel.
    static bool PickPartnerRow(Dataset& Query);
    // Moves the caller's line dataset to a product; Mode 1 also takes the counted quantity.
    static void SearchProduct(Dataset& Query, int Mode);
    static void ShowPicture(const QString& ProductCode, const QString& DeptCode);
    // The account of class classTab ("1".."5") with the first-level account named
    // preselectName selected: its own code (the last element of its path) and full name.
    static bool ChooseAccount(const QString& classTab, const QString& preselectName,
                              QString& accountCode, QString& fullName);
    // The chosen account's path split at its commas, its full name and auxiliary kind.
    static bool ChooseAccountPath(const QString& classTab, QStringList& idPath, QString& fullName,
                                  QString& auxKind);
    // The auxiliary item of kind "BM", "YG" or "DW", the code box prefilled with initialCode.
    static bool ChooseAuxAccounting(QString& code, QString& name, const QString& kind,
                                    const QString& initialCode);

    // ---- receipt layouts and the cash drawer (DMReceipt.cpp, DMCashDrawer.cpp) ---------------
    // Line = Template with every placeholder (PlaceholderOpen name[,width] PlaceholderClose)
    // replaced by its value for the header and the detail's current row; widths count GBK bytes.
    // A width that is not an integer throws std::runtime_error; look-ups throw DbError.
    static void FillReceiptTemplate(const Dataset& Header, const Dataset& Detail,
                                    const QString& Template, QString& Line);
    // Prints the bill through the layout's port as GBK text. A port that cannot be opened is
    // reported and nothing printed; later errors close the output and reach the caller. Detail
    // is left on its first row.
    static void PrintReceipt(const Dataset& Header, Dataset& Detail, const IniFile& Layout);
    // The ESC p pulse chosen by the first two characters of command (4 when not a number).
    static QByteArray CashDrawerPulse(const QString& command);
    // Sends the pulse of DrawerCommand through DrawerPort; every failure is reported here.
    static void OpenCashDrawer();
    // Takes the workstation's device paths of port names from Default.ini [Ports]
    // ("COM3=/dev/ttyUSB0"); names without an entry keep their usual Linux devices.
    static void ApplyPortSettings();

    // ---- print formats and bill report variables (DMPrintFormat.cpp, DMReportValue.cpp) -----
    // The GG_PZ (or GG_BB) row of a print kind as a resolution read it; for the bill kinds
    // resolved by the custom rule AllRows/AllCopies carry the operator's own values.
    struct PrintFormatRow {
        bool found = false;
        QString FullName, Attribute, FileName;
        bool Preview = true;
        int AllRows = 0, AllCopies = 0;
        QVariant AddDate;
    };
    // FileName := the layout file to print the bill kind with (full path, '' for none), Preview
    // := whether to preview first; row (when given) receives the kind's row.
    static void ResolveBillFormat(QString& FileName, bool& Preview, const QString& ShortName,
                                  PrintFormatRow* row = nullptr);
    // The same for a report kind; the resolved file is loaded into Report (a damaged file is
    // reported and gives FileName '').
    static void ResolveReportFormat(QString& FileName, bool& Preview, const QString& ShortName,
                                    ReportLayout& Report, PrintFormatRow* row = nullptr);
    // Creation (0), last-write (1) or last-access (2) time in local time, in two-second steps;
    // a null date-time when the file does not exist.
    static QDateTime GetFileTime(const QString& FileName, int Which);
    // Value := the answer for the layout variable VarName of a bill ("empty" when not answered
    // here). Header and Detail may be null. Look-ups throw DbError.
    static void GetReportValue(const Dataset* Header, Dataset* Detail, const QString& VarName,
                               const QString& TitleSuffix, double Amount, QString& Value);
};

extern TFormDM* FormDM;
extern IniFile* IniDefault;
extern IniFile* IniPrintFormat;

// The login-state names every window reads and writes: members of TFormDM's structs.
inline int& BrandNumber = TFormDM::startupState.BrandNumber;
inline QString& ProductTitle = TFormDM::startupState.ProductTitle;
inline QString& VendorName = TFormDM::startupState.VendorName;
inline QString& VendorAddress = TFormDM::startupState.VendorAddress;
inline QString& VendorPhone = TFormDM::startupState.VendorPhone;
inline QString& VendorWebsite = TFormDM::startupState.VendorWebsite;
inline QString& ComputerName = TFormDM::startupState.ComputerName;
inline QString& ComputerIP = TFormDM::startupState.ComputerIP;

inline QString& AccountSetName = TFormDM::loginState.AccountSetName;
inline QString& DBFileName = TFormDM::loginState.DBFileName;
inline int& DBType = TFormDM::loginState.DBType;
inline int& AccountSetType = TFormDM::loginState.AccountSetType;
inline QDate& ServerDate = TFormDM::loginState.ServerDate;
inline QString& LoginName = TFormDM::loginState.LoginName;
inline QString& LoginPassword = TFormDM::loginState.LoginPassword;
inline QString& UserCode = TFormDM::loginState.UserCode;
inline QString& UserID = TFormDM::loginState.UserID;
inline QString& OperatorName = TFormDM::loginState.OperatorName;
inline QString& UserDept = TFormDM::loginState.UserDept;
inline QString& RightsMenu = TFormDM::loginState.RightsMenu;
inline QString& RightsBill = TFormDM::loginState.RightsBill;
inline QString& RightsDept = TFormDM::loginState.RightsDept;
inline QString& RightsOther = TFormDM::loginState.RightsOther;
inline QString& StationCode = TFormDM::loginState.StationCode;
inline bool& HideCost = TFormDM::loginState.HideCost;
inline int& HotKeyAction = TFormDM::loginState.HotKeyAction;
inline bool& LoginRefused = TFormDM::loginState.LoginRefused;

inline QString& CompanyName = TFormDM::options.CompanyName;
inline QString& CompanyShortName = TFormDM::options.CompanyShortName;
inline QString& CompanyAddress = TFormDM::options.CompanyAddress;
inline QString& CompanyPhone = TFormDM::options.CompanyPhone;
inline QString& AttrLabel1 = TFormDM::options.AttrLabel1;
inline QString& AttrLabel2 = TFormDM::options.AttrLabel2;
inline QString& AttrLabel3 = TFormDM::options.AttrLabel3;
inline QString& AttrLabel4 = TFormDM::options.AttrLabel4;
inline QString& AttrLabel5 = TFormDM::options.AttrLabel5;
inline QString& AttrLabel6 = TFormDM::options.AttrLabel6;
inline int& QtyDecimals = TFormDM::options.QtyDecimals;
inline int& PriceDecimals = TFormDM::options.PriceDecimals;
inline int& PointsDecimals = TFormDM::options.PointsDecimals;
inline int& AmountDecimals = TFormDM::options.AmountDecimals;
inline QString& InputMethod = TFormDM::options.InputMethod;
inline QString& DefaultSettlementMethod = TFormDM::options.DefaultSettlementMethod;
inline int& PictureStorage = TFormDM::options.PictureStorage;
inline QString& DrawerPort = TFormDM::options.DrawerPort;
inline QString& DrawerBaudRate = TFormDM::options.DrawerBaudRate;
inline QString& DrawerCommand = TFormDM::options.DrawerCommand;
inline QString& CustomerDisplayType = TFormDM::options.CustomerDisplayType;
inline QString& CustomerDisplayPort = TFormDM::options.CustomerDisplayPort;
inline QString& CardReaderType = TFormDM::options.CardReaderType;
inline QString& CardReaderPort = TFormDM::options.CardReaderPort;
inline QString& PlaceholderOpen = TFormDM::options.PlaceholderOpen;
inline QString& PlaceholderClose = TFormDM::options.PlaceholderClose;
inline bool& AllowBeep = TFormDM::options.AllowBeep;
inline QString& DefaultRecheckPeriods = TFormDM::options.DefaultRecheckPeriods;
inline QString& DefaultSupplier = TFormDM::options.DefaultSupplier;
inline QString& DefaultCustomer = TFormDM::options.DefaultCustomer;
inline bool& AllowNegativeStock = TFormDM::options.AllowNegativeStock;
inline bool& LimitItemsBySupplier = TFormDM::options.LimitItemsBySupplier;
inline bool& LimitStaffToDept = TFormDM::options.LimitStaffToDept;
inline bool& WarnBelowCost = TFormDM::options.WarnBelowCost;
inline bool& AutoSalePrices = TFormDM::options.AutoSalePrices;
inline bool& TransferNeedsConfirm = TFormDM::options.TransferNeedsConfirm;
inline QString& PurchasePriceRule = TFormDM::options.PurchasePriceRule;
inline QString& SalePriceRule = TFormDM::options.SalePriceRule;
inline double& DefaultTaxRate = TFormDM::options.DefaultTaxRate;
inline double& PointsPerCashYuan = TFormDM::options.PointsPerCashYuan;
inline double& PointsRate = TFormDM::options.PointsRate;
inline double& StoreDiscountRate = TFormDM::options.StoreDiscountRate;
inline bool& ForcePage = TFormDM::options.ForcePage;
inline int& PageSize1 = TFormDM::options.PageSize1;
inline int& PageSize2 = TFormDM::options.PageSize2;
inline int& PageSize3 = TFormDM::options.PageSize3;
inline int& PageSize4 = TFormDM::options.PageSize4;
inline int& PageSize5 = TFormDM::options.PageSize5;
inline int& PageSize6 = TFormDM::options.PageSize6;
inline int& PageSize7 = TFormDM::options.PageSize7;
inline int& PageSize8 = TFormDM::options.PageSize8;
inline int& PageSize9 = TFormDM::options.PageSize9;
inline bool& AccountSetEnabled = TFormDM::options.AccountSetEnabled;
inline int& StartYear = TFormDM::options.StartYear;
inline int& StartMonth = TFormDM::options.StartMonth;
inline int& CurrentMonth = TFormDM::options.CurrentMonth;
inline bool& VoucherEarnsPoints = TFormDM::options.VoucherEarnsPoints;

// Opens Default.ini and PrintFormat.ini in the program folder (step 3 of start-up).
void OpenIniFiles();
void CloseIniFiles();
// Tells the user, once, of each settings file OpenIniFiles found damaged: it was kept beside
// as name.bad and its settings start from their defaults. The start-up calls it.
void ReportResetIniFiles();

// Binds the USB port library; true when it cannot be loaded.
bool LoadPortApi();
void UnloadPortApi();

// True for "admin" in any letter case.
bool IsAdministrator(const QString& loginName);
// Clears the login state and the options back to their start values (tests, and before a new
// login); the start-up part stays.
void ResetLoginState();
