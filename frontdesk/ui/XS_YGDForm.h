#pragma once

#include "frontdesk/OptometryBill.h"
#include "frontdesk/ui/BillDialog.h"
#include "trade/ui/BillForm.h"

class QCheckBox;
class QComboBox;
class QGroupBox;
class QPushButton;

// "验光制镜单": one examination of one customer, the prescription of both eyes, the findings,
// the optometrist, the lens maker and the job states. A header-only bill run as a modal dialog;
// an audited bill is read-only. After a successful audit with the select-and-pay box ticked the
// dialog closes with OK so that the job list starts the counter sale.
class TFormXS_YGD : public TBillForm {
    Q_OBJECT
public:
    explicit TFormXS_YGD(QWidget* owner = nullptr);
    ~TFormXS_YGD() override;

    // The window without a number: a new bill when [POS] DH is on. The caller runs and frees it.
    static BillDialog* Create(QWidget* owner);
    // The window on a stored bill (or a new bill under that number).
    static BillDialog* CreateForBill(QWidget* owner, const QString& billNo);

    OptometryBill& bill() { return static_cast<OptometryBill&>(document()); }

    // What the opener reads after the dialog closed.
    bool modalOk() const { return modalOk_; }
    const QString& capturedId() const { return capturedId_; }
    const QString& capturedSaleId() const { return capturedSaleId_; }

    // ---- published handlers ----
    void FormCreate() override;
    bool FormCloseQuery() override;
    int FormKeyDown(QKeyEvent* event) override;
    void btOKClick() override;
    void btNotOKClick() override;
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    // Also on an audited bill: the staff lists follow the department.
    void DBLookupComboboxEh_BMKeyValueChanged();
    void DBLookupComboboxEh_YGSKeyValueChanged();
    void DBLookupComboboxEh_ZJSKeyValueChanged();
    void tbYGClick();
    void tbXFClick();
    void CheckBox1Click();
    void frReport1GetValue(const QString& name, QString& value) override;

    // ---- controls ----
    QComboBox* DBComboBox_KHXB = nullptr;
    QComboBox* DBComboBox_KHNL = nullptr;
    QLineEdit* DBEdit_LXDH = nullptr;
    QComboBox* DBComboBox_DWZY = nullptr;
    QComboBox* DBLookupComboboxEh_YGS = nullptr;
    QComboBox* DBLookupComboboxEh_ZJS = nullptr;
    QComboBox* DBComboBox_LX = nullptr;
    QCheckBox* DBCheckBox_SR = nullptr;
    QCheckBox* DBCheckBox_SM = nullptr;
    QGroupBox* Panel_Findings = nullptr;
    QCheckBox* CheckBox1 = nullptr; // show all findings
    QCheckBox* CheckBox2 = nullptr; // start selection and payment after the audit
    QPushButton* tbYG = nullptr;
    QPushButton* tbXF = nullptr;
    // The optical and finding boxes by header column ("QJ1", "YL" ...).
    QComboBox* box(const QString& field) const { return boxes_.value(field); }

protected:
    QString defaultPartner() const override;
    void declareLineColumns(DBGrid*) override {}
    bool kindCheckHeader() override;
    void newBillShown() override;
    void afterSave() override;
    bool kindHotKey(int action) override;
    void readSettings() override;
    void writeSettings() override;
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;

private:
    QComboBox* addBox(const QString& field, const QStringList& items, bool editable = true);
    void showBoxes();
    void showBox(const QString& field);
    void fillStaffBoxes();
    void applyFindings();

    QHash<QString, QComboBox*> boxes_;
    bool showingBoxes_ = false;
    bool modalOk_ = false;
    QString capturedId_, capturedSaleId_;
    QStringList glassesTypes_;
};

// The dialog the bill runs in: its result is OK only after an audit that starts the counter
// sale.
class TFormXS_YGDDialog : public BillDialog {
    Q_OBJECT
public:
    TFormXS_YGDDialog(QWidget* owner, TFormXS_YGD* form) : BillDialog(owner, form) {}
    TFormXS_YGD* bill() const { return static_cast<TFormXS_YGD*>(form()); }

protected:
    void done(int result) override;
};
