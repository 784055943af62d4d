#pragma once

#include "masterdata/PaymentMethodRules.h"
#include "masterdata/ProductLookup.h"
#include "platform/db/Dataset.h"
#include "platform/print/ReportLayout.h"
#include "shell/ui/MdiChildForm.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/ProductEntry.h"

#include <QHash>
#include <QPointer>
#include <functional>
#include <memory>
#include <optional>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QMenu;
class QPushButton;
class QWidget;

// A hot key that moves the focus to a control of the window, where the control is shown and
// takes input. The jump counts (the key goes no further) only when the focus moved, or always
// with keepsKey.
struct FocusJump {
    int action;
    QWidget* control;
    bool keepsKey = false;
};

// What a kind of bill window declares rather than computes. The base starts it with a purchase
// bill's values; each constructor down the line (the sub-bases', then the kind's) changes what
// differs through editTraits(), and the base reads it from FormCreate on.
struct BillTraits {
    // The name of the window's own grid layout, hot-key range and print format when it keeps
    // its own ("XSD_POS"); empty: the kind's code.
    QString windowKind;

    // ---- the partner ----
    // A kind without partner (the replenishment bill) neither shows nor asks for partner and
    // settlement method.
    bool hasPartner = true;
    QString partnerCaption = QStringLiteral("供货商");
    // The partner chooser's kind ("GHS" suppliers, "KH" customers).
    QString partnerChooser = QStringLiteral("GHS");
    QString partnerNotFound = QStringLiteral("无符合条件的供货商！");
    // The partner kind (DWLX) the partner box takes; 0 for every kind.
    int partnerType = 0;
    // Balances shown beside the partner: (column, caption).
    QList<QPair<QString, QString>> partnerBalances = {
        {QStringLiteral("YUFYE"), QStringLiteral("预付余额")},
        {QStringLiteral("YINSYE"), QStringLiteral("应收余额")},
        {QStringLiteral("YINFYE"), QStringLiteral("应付余额")}};
    // The settlement-method kinds (BM_JSFS.LX) the method box offers.
    QList<int> payKinds = {PaymentMethodRules::Cash, PaymentMethodRules::Deposit};

    // ---- the department ----
    // The header's department column, its name column and its caption in messages (the
    // transfer bill's out department); the department combo and the store follow it.
    QString departmentField = QStringLiteral("BMBM");
    QString departmentNameField = QStringLiteral("BMMC");
    QString departmentCaption = QStringLiteral("部门");

    // ---- the lines ----
    // The line columns hidden with the costs from an operator without the cost right, beside
    // the cost columns themselves.
    QString hiddenWithCost = QStringLiteral("[YJ][YJ_HS][ZK][DJ][DJ_HS][JE][HJ]");
    // The number fields of the lines, typed through the decimal checks; the base starts it with
    // the fields of the row arithmetic.
    QStringList lineNumberFields;
    // Which side's row arithmetic the lines follow.
    bool purchaseSide = true;
    // The name the row arithmetic gets for a changed line field where it is not the field's
    // own (the order's quantity: "SL" is "SL_DH").
    QHash<QString, QString> arithmeticNames;
    // Product entry asks for the partner and the department first.
    bool productNeedsPartner = true;
    bool productNeedsDepartment = true;
    // The box "use the partner's last price": while ticked, an entered product takes the
    // partner's last price. None: never.
    QCheckBox* lastPriceBox = nullptr;
    // A new bill starts with one empty line (not where lines come from a definition).
    bool newBillLine = true;
    // The column the cursor stands in on a new bill's first line.
    QString firstLineField = QStringLiteral("SPBM");
    // The kind's focus jumps, run on an open unaudited bill before kindHotKey.
    QList<FocusJump> focusJumps;

    // ---- checks ----
    // The kind checks partner, department, handler and method itself, in its own order.
    bool checksRequiredFields = false;
    // The audit right is checked after the audit's silent save (the orders), not before it.
    bool auditRightAfterSave = false;

    // ---- print and export ----
    // The layout's title; empty: the window's.
    QString printTitle;
    // The header column whose amount the layout spells in words (DX, DXJE); empty: none.
    QString printAmountField = QStringLiteral("ZHJ");
    // The export's title ends with the partner's name.
    bool exportNamesPartner = true;

    // ---- sales-side windows ----
    // The typed line discount goes through the line's may-discount flag.
    bool guardsLineDiscount = false;
    // The product column's button offers the store's stock, not every product.
    bool picksFromStock = true;

    // A bill to a customer or member: its caption and message, the customers' chooser.
    void customerPartner(const QString& caption, const QString& notFound) {
        partnerCaption = caption;
        partnerChooser = QStringLiteral("KH");
        partnerNotFound = notFound;
    }
};

// The bill window every document kind runs: the number box, the header editors, the line grid,
// the tool row and the audit buttons, with the cycle of open, new, save, audit, un-audit,
// delete, print, export, prior and next, the hot keys and the close question. A kind derives
// from it, hands in its BusinessDocument and declares its columns, defaults, checks and extra
// controls through its BillTraits and the virtual hooks; it inherits the rest.
//
// Header editors carry ControlTag::HeaderEditor (disabled while audited), the number box none.
// A handler that reaches the database runs through guarded(), which shows the error (the base's
// do); so must a kind's own and a direct call of the window's work: nothing reaches the loop.
class TBillForm : public MdiChildForm {
    Q_OBJECT
public:
    TBillForm(std::unique_ptr<BusinessDocument> document, const QString& caption,
              QWidget* owner = nullptr);
    ~TBillForm() override;

    BusinessDocument& document() { return *doc_; }
    const BusinessDocument& document() const { return *doc_; }
    Dataset& SQL_ZB() { return doc_->SQL_ZB; }
    Dataset& SQL_MX() { return doc_->SQL_MX; }
    Dataset& SQL_JS() { return doc_->SQL_JS; }
    const QString& kind() const { return doc_->kind(); }
    const BillTraits& traits() const { return traits_; }
    // The name of the window's own grid layout, hot-key range and print format: the kind, or a
    // variant of it ("XSD_POS") for a window that keeps its own.
    QString windowKind() const {
        return traits_.windowKind.isEmpty() ? doc_->kind() : traits_.windowKind;
    }
    const QString& storeCode() const { return storeCode_; }

    // ---- published handlers ----
    void FormCreate() override;
    void FormActivate() override;
    bool FormCloseQuery() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;
    void Edit_IDChange();
    Q_INVOKABLE void Edit_IDExit();
    void tbADDClick();
    void tbSaveClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick();
    void tbHotKeyClick();
    void tbSZBLClick();
    virtual void btOKClick();
    virtual void btNotOKClick();
    // Settlement history and the voucher of a booked bill: their windows, set at start-up.
    using RecordWindow = std::function<void(TBillForm* bill)>;
    static inline RecordWindow settlementHistoryWindow, voucherWindow;
    void btJSLCClick() {
        if (settlementHistoryWindow)
            settlementHistoryWindow(this);
    }
    void btDYPZClick() {
        if (voucherWindow)
            voucherWindow(this);
    }
    void btTSClick();
    // The partner typed (typed) or entered by code (defaults, choosers, re-reads).
    virtual void SQL_ZBDWBMSetText(const QString& text, bool typed = true);
    void DBLookupComboboxEh_BMKeyValueChanged();
    void DBLookupComboboxEh_JBRKeyValueChanged();
    void DBLookupComboboxEh_JSFSKeyValueChanged();
    virtual void DBGridEh1Columns1EditButtonClick();
    void SQL_MXSPBMSetText(const QString& text);
    void DBGridEh1DblClick();
    // A layout variable the layout does not bind itself: value "empty" leaves it to the report.
    // A kind answers its own names and hands the rest to this base.
    virtual void frReport1GetValue(const QString& name, QString& value);
    // Runs one hot-key action; false when its condition does not hold.
    bool runHotKey(int action);
    // Runs fn; a database error is shown with the window as owner. Handlers run through it, and
    // so does whoever calls the window's work directly (a dialog opening a bill).
    template <class Fn> void guarded(Fn&& fn);

    // ---- operations ----
    bool SaveBill(bool silent);
    bool CheckHeader();
    virtual bool CheckLines();
    virtual void CalcTotals();
    void PostBill(AuditStep step);
    void UpdateAuditState();
    // The partner's balances as the window shows them (the base: one line of the captions).
    virtual void ShowPartnerBalances();
    // The product that code names into a line (the current one, or a new one where how says):
    // the look-up of productQuery, the pick among several, the line filled by the document and
    // priced; false when no product was entered.
    virtual bool EnterProduct(const QString& code, ProductEntry how);
    void LoadPrintFormat();
    // Prints the loaded layout once (or previews it) and marks the bill printed; false when the
    // print did not start. Throws DbError.
    bool printReport();
    double LastSupplierPrice();

    // ---- controls ----
    QLineEdit* Edit_ID = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QLineEdit* DBEdit_DWBM = nullptr;
    QLabel* DBText_DWMC = nullptr;
    QPushButton* btTS = nullptr;
    QComboBox* DBLookupComboboxEh_JBR = nullptr;
    QComboBox* DBLookupComboboxEh_JSFS = nullptr;
    QLineEdit* DBEdit_BZ = nullptr;
    QLabel* Label_Balance = nullptr;
    QLabel* Label_State = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btNotOK = nullptr;
    QPushButton* btJSLC = nullptr;
    QPushButton* btDYPZ = nullptr;
    QPushButton* tbReference = nullptr;

    // Lists of the window: departments, staff of the department, settlement methods, hot keys.
    Dataset deptList;
    Dataset staffList;
    Dataset methodList;
    Dataset hotKeys;
    Dataset partnerRow;

    // Guards the row arithmetic against re-entry; cleared by bulk fills.
    bool ready = true;
    bool previewFormat = true;
    // The layout of the resolved print format; false when the kind has none.
    bool printFormatLoaded = false;
    ReportLayout printLayout;

protected:
    // ---- what a kind declares ----
    BillTraits& editTraits() { return traits_; }
    virtual QString defaultPartner() const { return DefaultSupplierCode(); }
    // The line columns of the grid.
    virtual void declareLineColumns(DBGrid* grid) = 0;
    // The kind's settlement lines after a method was chosen.
    virtual void settlementMethodChosen() {}
    virtual void afterPartnerEntered() {}
    // The look-up of EnterProduct: the enabled products the code names, by the code alone or as
    // typed.
    virtual ProductLookup::Query productQuery(const QString& code, ProductEntry how) const;
    // No product for the code: the question whether to add one now (and the product added is
    // entered); true when a product was entered.
    virtual bool productNotFound(const QString& code, ProductEntry how);
    // The row arithmetic after a change of an arithmetic line field (upper case).
    virtual void recalcRow(const QString& field);
    virtual bool kindCheckHeader() { return true; }
    virtual bool kindAuditChecks() { return true; }
    virtual void kindTotals() {}
    virtual void newBillShown() {}
    virtual void billShown() {}
    virtual void afterSave() {}
    // After a successful audit (true) or un-audit and its message.
    virtual void afterPost(bool audit) { Q_UNUSED(audit); }
    virtual bool kindHotKey(int action) {
        Q_UNUSED(action);
        return false;
    }
    virtual void readSettings() {}
    virtual void writeSettings() {}
    virtual bool kindPrintChecks() { return true; }
    virtual void kindAuditStateChanged(bool audited) { Q_UNUSED(audited); }
    // A header column changed (typed, or set by the window's own code).
    virtual void headerFieldChanged(const QString& field) { Q_UNUSED(field); }
    // The current line moved or its product changed.
    virtual void currentLineChanged() {}

    QString printTitle() const;
    // The amount the layout spells in words (DX, DXJE).
    double printAmount() const;
    QString exportTitle() const;
    bool lastPriceBoxChecked() const;
    // After a refused product entry: the step back out of the code cell it was typed in.
    void leaveCodeCell(ProductEntry how);
    // A barcode box's text: a quantity ("+5") or unit price ("12.50", priceEditable) for the
    // current line, else a product into a new line; the line is posted. A settlement-method
    // code (methodCode) is left to the caller, which gets true back for it.
    bool enterBarcodeText(const QString& text, bool priceEditable, bool methodCode);

    // Header editors: a line edit or check box bound to a header column. Edits reach the header
    // as typed; number columns pass the decimal checks under their caption.
    QLineEdit* addHeaderEdit(const QString& objectName, const QString& field,
                             const QString& caption, int row, int column, int span = 1);
    QLineEdit* addHeaderNumberEdit(const QString& objectName, const QString& field,
                                   const QString& caption, int row, int column);
    // A whole number (days), typed through the integer checks.
    QLineEdit* addHeaderIntegerEdit(const QString& objectName, const QString& field,
                                    const QString& caption, int row, int column);
    QCheckBox* addHeaderCheck(const QString& objectName, const QString& field,
                              const QString& caption, int row, int column, int tag);
    QGridLayout* headerLayout() const { return header_; }
    QHBoxLayout* toolRow() const { return tools_; }
    QHBoxLayout* sideRow() const { return side_; }
    // Shows every bound editor from the header.
    void showHeader();
    // Puts the focus on a header editor of that column, if there is one.
    void focusField(const QString& field);
    void setNumberBox(const QString& number);
    // The partner row of the header's partner (closed for kinds without one).
    void openPartnerRow();
    // Codes of a pick-list: the first fills the current line, each further one a new line.
    void enterChosenProducts(const QStringList& codes);
    bool isOpenUnaudited() const;
    // The store code and the handler list follow the department.
    void deptSelected(const QString& code);
    static QString DefaultSupplierCode();
    void changed() { dirty_ = true; }
    // The window's barcode box: it keeps Enter for itself and is locked and emptied while the
    // bill is audited.
    void setBarcodeBox(QLineEdit* box);
    // Focuses a control the window shows and accepts input in; false for any other.
    bool focusControl(QWidget* control);
    // The jump of traits().focusJumps for the action: whether it ran, or nothing for an action
    // that is no jump of the window.
    std::optional<bool> focusJump(int action);
    // Writes the cell being edited in the line grid; every keyed action runs it first.
    void postCellEdit();
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Binding {
        QPointer<QWidget> widget;
        QString field;
        QString caption;
        bool number = false;
        bool whole = false; // shown and typed without decimals
    };
    QLineEdit* addCheckedHeaderEdit(const QString& objectName, const QString& field,
                                    const QString& caption, int row, int column, bool whole);
    void lineFieldChanged(const QString& field);
    void fillStaffCombo();
    void clearFooters();
    void appendLine();
    void deleteCurrentLine();
    void stepBill(const QString& direction);
    QString comboCode(QComboBox* combo) const;
    void selectCombo(QComboBox* combo, const QString& code);
    // Opens the bill stored under number, or starts a new one; blank: a new one whatever is
    // stored.
    void openNumber(const QString& number, bool blank);

    std::unique_ptr<BusinessDocument> doc_;
    BillTraits traits_;
    QString storeCode_;
    QGridLayout* header_ = nullptr;
    QHBoxLayout* tools_ = nullptr;
    QHBoxLayout* side_ = nullptr;
    QList<Binding> bindings_;
    QPointer<QLineEdit> barcodeBox_;
    bool numberEdited_ = false;
    bool settingNumber_ = false;
    bool showing_ = false;
    bool dirty_ = false;
};

// Shows a failure of a handler's work, owned by the window.
void ShowBillError(QWidget* owner, const QString& text);

// The first line columns of a bill of goods: number, product code and name, the first
// attributes (SX01...) under the account set's captions, unit. Inside the caller's
// beginUpdate/endUpdate.
void DeclareProductColumns(DBGrid* grid, bool codeEditable, int attributes = 2);

template <class Fn> void TBillForm::guarded(Fn&& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        ShowBillError(this, e.text());
    } catch (const std::exception& e) {
        ShowBillError(this, QString::fromLocal8Bit(e.what()));
    }
}
