#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class Dataset;
class QWidget;

// The shared business routines every window calls: message boxes, short input checks, small
// SQL fragments, the store of a department, price kinds and price look-ups, settlement-method
// and invoice kinds, the outside fingerprint program, running programs, resources and zip
// archives. Stateless; each look-up runs its own statement on the account-set connection.

// A message box with Windows-style flags (MB::...); returns the button pressed (ID::...).
int MsgBox(QWidget* handle, const QString& text, const QString& caption, int flags);
// As MsgBox with the text Text + "原因：" + Reason.
int MsgBoxWithReason(QWidget* handle, const QString& text, const QString& reason,
                     const QString& caption, int flags);
// True (and a warning) when value is empty; blanks count as filled.
bool CheckFilled(QWidget* handle, const QString& value, const QString& caption);
// True (and a warning) when value is 0.
bool CheckNotZero(QWidget* handle, const QString& caption, double value);
// Shows text when condition holds; returns condition.
bool WarnIf(QWidget* handle, bool condition, const QString& text);
// True and value set when text is an integer; a message only when caption is not empty.
bool CheckInteger(QWidget* handle, const QString& text, const QString& caption, int& value);
// As CheckInteger for a decimal number.
bool CheckFloat(QWidget* handle, const QString& text, const QString& caption, double& value);

QString IfThenStr(bool condition, const QString& a, const QString& b);
// " where " + condition, dropping a leading "and"; empty for an empty condition.
QString WhereClause(const QString& condition);
// The current-time function of the open account set's dialect.
QString DateFuncSQL();

// ---- stores and prices ------------------------------------------------------------------------

// The store that holds a department's stock: a section ("科室") gives its parent FL, any other
// department itself. With row (a BM_BM row, positioned) no query runs; an unknown code gives "".
void GetStoreCode(QString& deptCode, const Dataset* row = nullptr);

// A price kind: its caption and the column behind it (CBJJ is the stock row's cost, the others
// columns of BM_SP). The table is the only source of price column names that reach SQL.
struct PriceKind {
    QString caption;
    QString column;
};
const QList<PriceKind>& PriceKinds();
// True for PFJ, LSJ, HYJ, P1..P5 (the product's sale price columns).
bool IsProductPriceColumn(const QString& column);
// "批发价,零售价,...,售价五", with "成本价," in front when withCost.
QString PriceKindNames(bool withCost);
// The column of a kind caption; other captions give defaultField, or "LSJ" when that is empty.
QString PriceFieldOf(const QString& kindName, const QString& defaultField = QString());
// A numeric column of the product (0 when there is no product or no value). fieldName comes
// from code; anything but a plain column name is refused with DbError.
double GetProductFloat(const QString& fieldName, const QString& productCode);
// Copies YJ, YJ_HS, ZK, DJ, DJ_HS, RT of the supplier's latest receipt line of the product into
// the current line (in edit mode) and returns the price column PurchasePriceRule tracks; 0 and
// no change without an earlier receipt.
double FillLastPurchasePrice(const Dataset& header, Dataset& line);
// The same over the customer's sales bills, returning the SalePriceRule column.
double FillLastSalePrice(const Dataset& header, Dataset& line);
// The price column of the newest audited price-adjustment bill valid on date for the
// department, its sub-departments (by the department tree) or "%" (all); 0 when none applies.
double GetAdjustedPrice(const QString& deptCode, const QString& productCode,
                        const QString& priceField, const QDate& date);
// The department's own price (SP_PRICE); 0 when there is no row.
double GetDeptPrice(const QString& deptCode, const QString& productCode, const QString& priceField);

// ---- kinds ------------------------------------------------------------------------------------

// "收据,普通发票,增值税发票"; the position in the list is the kind.
QString InvoiceKinds();

// A settlement-method kind: column LX of BM_JSFS.
struct PayKind {
    int code;
    QString name;
};
const QList<PayKind>& PayKinds();
// "0,1,2,4,5,6,8,9".
QString PayKindCodes();
// The name of a code; "" for 3, 7, any other number and any text that is not a number.
QString PayKindName(const QString& code);

// ---- outside programs -------------------------------------------------------------------------

// The outcome of RunAndWait: whether the program started, whether it ended by itself within
// the time limit, and its exit code.
struct RunResult {
    enum Status { NotStarted, Finished, Crashed, TimedOut };
    Status status = NotStarted;
    int exitCode = 0;
    bool started() const { return status != NotStarted; }
    bool finishedOk() const { return status == Finished && exitCode == 0; }
};
// Runs program (a path, no shell) with its arguments in its own folder and waits at most
// timeoutMs (below 1: no limit); a program still running then is killed (TimedOut).
RunResult RunAndWait(const QString& program, const QStringList& arguments, int timeoutMs);

// The exchange with the outside fingerprint program "Fingerprint/Fingerprint.exe" through the
// text file "Fingerprint/Fingerprint.dat" of the program folder.
class FingerprintExchange {
public:
    static QString programPath();
    static QString exchangeFile();
    // Registration and checking may each take a while at the device.
    static constexpr int kTimeoutMs = 120000;
    // The capture dialog of the attendance windows ("设备(1)"); it returns the template, ""
    // when none. Installed by that subsystem; without it "设备(1)" captures nothing.
    static void setDialogCapture(std::function<QString()> capture);
    static QString captureByDialog();

private:
    static std::function<QString()>& dialogCapture();
};
// A captured template longer than 10 characters, else "" ([Public] Fingerprint chooses the way).
QString ReadFingerprint();
// True when the outside program confirms the finger for template.
bool VerifyFingerprint(const QString& fingerprintTemplate);

// Writes the program's own resource (":/<type>/<name>", else <resources>/<type>/<name>) to
// fileName. False on any error.
bool ExtractResourceToFile(const QString& resType, const QString& resName, const QString& fileName);
// Extracts every entry of zipFile into folder (sub-folders made, files overwritten, Unix
// permissions kept). An archive with an entry whose path leaves folder (absolute, "..", links)
// is refused as a whole. False on any error.
bool UnzipTo(const QString& zipFile, const QString& folder);
