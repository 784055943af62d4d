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

class DBGrid;
class QColor;
class QComboBox;
class QDateEdit;
class QMdiArea;
class QTabBar;
class QWidget;
struct FormPlacement;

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
    // The number proposed for a new bill of kind; nothing is reserved.
    static QString NextBillNo(const QString& kind);
    // Takes the number of a new bill inside the caller's saving transaction, before its header
    // is written: the operator's serial row is locked, a number already used is replaced by the
    // next free one, and the serial recorded. Returns the number to save under; a rolled-back
    // save takes nothing. conn is the data module's account-set connection unless given.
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
    // Adds (or subtracts) amount to YINSYE, YUSYE, YINFYE or YUFYE and recomputes WLYE; unless
    // keepOpen the row is read afresh first.
    static void AdjustPartnerBalance(Dataset& partner, const QString& fieldName, bool add,
                                     double amount, bool keepOpen);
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

    // ---- window, tab and keyboard services (defined with the windows, in shell/ui) ----------
    // Set once by the main window: itself, its tab bar Pc, its client area and the measures
    // every placement uses from then on.
    static void PublishMainWindow(QWidget* mainWindow, QTabBar* pc, QMdiArea* clientArea,
                                  const FormPlacement& measures);
    // Position "C", "L", "F" or "LT"; CaptionMode "N" removes the caption bar.
    static void PlaceForm(QWidget* form, const QString& position, const QString& captionMode);
    static void AddFormTab(QWidget* form);
    static void ActivateFormTab(QWidget* form);
    static void RemoveFormTab(QWidget* form);
    // Key is the typed character (13 for Enter); it becomes 0 when swallowed.
    static void EnterToTab(QWidget* form, QWidget* activeControl, int& key, int hotKeyAction);
    // Enables or disables the editing controls of the form whose "Tag" property is >= minTag.
    static void SetEditorsEnabled(QWidget* form, bool enabled, int minTag);
    // Presses the virtual keys in order (0 = none), then releases them in the same order, on the
    // focused control: (VK_SHIFT, VK_TAB, 0, 0) moves the focus back one field.
    static void SendKeyChord(int key1, int key2, int key3, int key4);

    // ---- Excel export and table print (defined with the windows, in shell/ui) ----------------
    // Asks for the workbook's name ("另存为", proposed Title), writes the dataset's visible
    // fields there and opens it with the desktop's application. Cancel does nothing; a failure
    // (OfficeError) reaches the caller after the dataset's controls are enabled again.
    static void ExportToExcel(Dataset& dataSet, const QString& title, const QString& fontName,
                              int fontSize);
    // The dataset as a plain table in the print preview. PaperSize is a Windows paper code
    // (9 A4, 8 A3); alignments 0 left, 1 centred, else right.
    static void PrintDataSetTable(const QString& title, const QString& pageHeader,
                                  const QString& pageFooter, Dataset& dataSet, int paperSize,
                                  bool landscape, int titleAlign, int headerAlign);

    // ---- hot keys and pending rows (data only) ------------------------------------------------
    // Opens the hot keys of a bill range ("RKD", "XSD_POS") on the caller's query.
    static void OpenHotKeys(const QString& range, Dataset& query);
    // The action number of a virtual-key code with the shift state, 0 when none; the query's
    // current row moves to the row found.
    static int FindHotKey(int key, Qt::KeyboardModifiers shift, Dataset& query);
    // True when the batch-edited query holds rows not yet written (a row being edited counts).
    static bool HasPendingChanges(Dataset& query);

    // Shows the hot-key dialog for the range, then reopens the caller's hot-key query (when
    // given) so the new keys take effect at once. Defined with the windows.
    static void EditHotKeys(const QString& range, Dataset* query);

    // ---- title-click sorting and one-line input (defined with the windows, in shell/ui) -----
    // Sorts the fetched rows of the open query by the field of the grid's column (the statement
    // is not run again): descending when the column's marker shows ascending, else ascending;
    // the marker follows and the other columns lose theirs. A closed query, or a column whose
    // field the query did not read (calculated, look-up), changes nothing.
    static void SortQueryByColumn(Dataset& query, DBGrid* grid, int column);
    // The one-line input window prefilled with value; mode 0 plain, 1 shown as "*", 2 without
    // a cancel button. True on OK, with the typed text in value.
    static bool InputQuery(const QString& caption, const QString& prompt, int mode,
                           QString& value);

    // ---- pick-lists of master data (defined in shell/ui; the windows register there) ---------
    // Each shows its window modally and is true on OK with the choice copied out; false at
    // once while no window is registered.
    // The account of class classTab ("1".."5") with the first-level account named
    // preselectName selected: its own code (the last element of its path) and full name.
    static bool ChooseAccount(const QString& classTab, const QString& preselectName,
                              QString& accountCode, QString& fullName);
    // The chosen account's path split at its commas, its full name and auxiliary kind.
    static bool ChooseAccountPath(const QString& classTab, QStringList& idPath,
                                  QString& fullName, QString& auxKind);
    // The auxiliary item of kind "BM", "YG" or "DW", the code box prefilled with initialCode.
    static bool ChooseAuxAccounting(QString& code, QString& name, const QString& kind,
                                    const QString& initialCode);
    static bool ChoosePartner(QString& code, QString& name, const QString& kind);
    static bool ChooseEmployee(QString& code, QString& name, const QString& caption,
                               const QString& deptCode, const QString& filter);
    static bool ChooseDepartment(QString& code, QString& name);

    // ---- grid, field and numeric-input services (DMFieldServices.cpp; grid ones in shell/ui) --
    using SetTextHandler =
        std::function<void(Dataset& dataSet, const QString& field, const QString& text)>;
    // Attribute captions of SX01..SX06 and the account set's decimal formats of number fields.
    static void ApplyFieldFormats(Dataset& dataSet);
    // Decimals, the operator's layout and frozen columns, and cost hiding for the grid.
    static void ApplyGridLayout(DBGrid* grid, const QString& reportName,
                                const QString& extraHidden);
    static void EditGridLayout(DBGrid* grid, const QString& reportName,
                               const QString& extraHidden);
    static void SetColumnsReadOnly(DBGrid* grid, const QString& fieldList, bool readOnly,
                                   const QColor& titleColor);
    static void SetBlueColumnsReadOnly(DBGrid* grid, bool readOnly);
    static void ShowPriceColumns(DBGrid* grid, const QString& visibleList);
    static void ShowPriceFields(Dataset& dataSet, const QString& visibleList);
    // The handler becomes the typed-text event of every BCD field whose tag is below 2.
    static void HookBCDSetText(Dataset& query, const SetTextHandler& handler);
    static void SetGridFooter(DBGrid* grid, const QString& countField, const QString& sumFields);
    // Field type codes: 1 text, 3 integer, 8 BCD(16,4), 9 date, 11 date-time.
    static void AddField(Dataset& dataSet, const QString& fieldName, const QString& displayLabel,
                         int fieldType, int size, int displayWidth, bool visible);
    static void AddCustomFields(DBGrid* grid, const QString& readOnlyFlag);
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

    // ---- look-up lists, periods and code queries (DMLookups.cpp; widget forms in shell/ui) ----
    // Look-up lists opened on the caller's dataset: MC indented by 4 blanks per level CC, and
    // with mode "ALL" a first row BM "%" / MC "全部". The rows are a local copy: never apply them.
    static void OpenDeptList(Dataset& dataSet, bool noSections, bool onlyAllowed,
                             const QString& mode);
    static void OpenEmployeeList(Dataset& query, const QString& deptCode, const QString& mode);
    static void IndentLookup(Dataset& query, const QString& mode);
    // The fifteen period choices, "时段选择" first.
    static QStringList PeriodChoices();
    static void FillPeriodCombo(QComboBox* combo);
    // Sets from and to for the period, relative to ServerDate; other texts leave both.
    static void ApplyPeriod(const QString& period, QDate& from, QDate& to);
    static void ApplyPeriod(const QString& period, QDateEdit* from, QDateEdit* to);
    // Distinct non-empty values of "select distinct " + expression (composed by the program).
    static QStringList DistinctValues(const QString& expression);
    static void FillDistinctCombo(const QString& expression, QComboBox* combo);
    // " where " + condition without its leading "and"; '' for an empty condition.
    static QString MakeWhere(const QString& condition);
    // MC of the row with that BM; '' when none, for a null code and on any database error.
    static QString LookupName(const QString& table, const QVariant& code);
    // Table and field names come from the program (checked as plain identifiers).
    static QString SelectValue(const QString& table, const QString& field,
                               const QString& keyField, const QVariant& keyValue);
    // value is bound, never written into the statement.
    static bool RowExists(const QString& table, const QString& field, const QVariant& value);
    // True, after "该编码已存在!", when a row with BM = code exists.
    static bool CodeExists(QWidget* handle, const QString& table, const QString& code);
    // Moves to the row whose BM is code (any letter case), for codes of at most two characters.
    static bool LocateShortCode(const QString& code, Dataset& query);
    // Copies only when target does not exist; file errors throw std::runtime_error.
    static bool CopyFileIfMissing(const QString& source, const QString& target);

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
};

extern TFormDM* FormDM;
extern IniFile* IniDefault;
extern IniFile* IniPrintFormat;

// Opens Default.ini and PrintFormat.ini in the program folder (step 3 of start-up).
void OpenIniFiles();
void CloseIniFiles();

// Binds the USB port library; true when it cannot be loaded.
bool LoadPortApi();
void UnloadPortApi();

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
