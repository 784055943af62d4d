#pragma once

#include "frontdesk/counter/CounterSale.h"
#include "frontdesk/counter/CustomerDisplay.h"
#include "frontdesk/counter/ui/CounterBillWindow.h"
#include "platform/core/IniFile.h"
#include "trade/ui/XS_XSDForm.h"

#include <QList>
#include <functional>
#include <memory>

class QDialog;

// "前台销售": the counter sale window, thin over CounterSale, on the sales bill window. A sale is
// rung up from the barcode box, settled through the split window in counter mode (with the
// customer display following it), then hung ("挂单", saved unaudited) or posted at once ("落单",
// saved, then audited). After either, a window titled "前台销售" starts the next sale and any
// other title closes. Rights, hot keys, the grid layout and the print format are those of
// "XSD_POS"; the bills are ordinary sales bills numbered as such.
class TFormXS_XSD_POS : public TCounterBillWindow<TFormXS_XSD> {
    Q_OBJECT
public:
    explicit TFormXS_XSD_POS(QWidget* owner = nullptr,
                             const QString& caption = QStringLiteral("前台销售"));
    ~TFormXS_XSD_POS() override;

    // The window as a modal dialog: opens that bill ("销售出库单"), or from a prescription with
    // its caption (a new sale when billNo is empty). A database error is shown, not thrown.
    static QDialog* CreateForBill(QWidget* owner, const QString& billNo);
    static QDialog* CreateFromPrescription(QWidget* owner, const QString& caption,
                                           const QString& prescriptionId, const QString& billNo);

    CounterSale& counter() { return static_cast<CounterSale&>(document()); }

    // ---- published handlers ----
    void FormCreate() override;
    void FormClose() override;
    int FormKeyDown(QKeyEvent* event) override;
    void NewBill();
    // Loads the prescription (YGD_ZB row) the sale is made for; the lens presets follow it.
    void LoadPrescription(const QString& prescriptionId);
    bool EnterProduct(const QString& code, int mode) override;
    void DBGridEh1Columns1EditButtonClick() override;
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    using TFormXS_XSD::CalcTotals;
    void CalcTotals() override;
    void CodebarEnter(const QString& text);
    bool SaveCounterBill(bool skipChecks);
    bool Settle();
    void PostBill();
    void btLDClick() { PostBill(); }
    void btGDClick();
    void btDYClick();
    void btJSClick();
    void btDZClick();
    void btCLClick();
    void btBHClick();
    void tbXFClick();
    void tbYGClick();
    void PrintBill();
    void InputMemberCard();
    void ShowOnCustomerDisplay(int mode, double amount);
    void frReport1GetValue(const QString& name, QString& value) override;
    // The items of the stock pick-list for the current line (store, price column, kind and the
    // lens preset of lines 1 and 2).
    QStringList stockChooserItems() const;

    // ---- state ----
    QString lensPresetRight, lensPresetLeft;
    QString chosenDept;
    bool autoNumber = true, autoDrawer = false, autoPrint = false, accumulate = false,
         salespersonRequired = false;
    bool canDeleteLine = true, canRepeatPrint = true, allowArrears = true;
    int allRows = 7, allCopies = 1;
    CustomerDisplay display;
    std::unique_ptr<IniFile> receiptLayout;

    // ---- controls ----
    QPushButton* btLD = nullptr;
    QPushButton* btGD = nullptr;
    QPushButton* btDY = nullptr;
    QPushButton* btJS = nullptr;
    QPushButton* btExit = nullptr;
    QPushButton* btDZ = nullptr;
    QPushButton* btCL = nullptr;
    QPushButton* btBH = nullptr;
    QPushButton* tbXF = nullptr;
    QPushButton* tbYG = nullptr;
    QLabel* Label_SPMC = nullptr;
    QLabel* Label_YUSYE = nullptr;
    QLabel* Label_YINSYE = nullptr;
    QLabel* Label_LJJF = nullptr;
    QLabel* Label_SYJF = nullptr;
    QCheckBox* CheckBox_Sound = nullptr;
    QList<QCheckBox*> CheckBox_FC; // one per re-check period, in CounterSale::recheckChoices order
    QComboBox* DBComboBox_KHXB = nullptr;
    QComboBox* DBComboBox_DWZY = nullptr;
    QComboBox* DBComboBox_HFZQ = nullptr;
    QLineEdit* DBEdit_KHNL = nullptr;
    QLineEdit* DBEdit_LXDH = nullptr;

protected:
    QString windowKind() const override { return QStringLiteral("XSD_POS"); }
    QString defaultPartner() const override;
    void readSettings() override;
    void writeSettings() override;
    void newBillShown() override;
    void billShown() override;
    bool kindHotKey(int action) override;
    void kindTotals() override;
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;
    void currentLineChanged() override;
    void settlementMethodChosen() override {}
    bool barcodeMethod(const QString&, QString&) override { return false; }
    bool kindCheckHeader() override { return true; }
    // The counter checks its own required fields; it has no settlement method box, the split
    // names the method.
    bool kindChecksRequiredFields() const override { return true; }
    // The counter's own checks ran before the save (SaveCounterBill).
    bool CheckLines() override { return true; }

private:
    bool counterHotKey(int action);
    void loadReceiptLayout();
    void openCustomerDisplay();
    void showRecheckPeriods(const QList<int>& periods);
    // The ticked re-check boxes into the sale.
    void takeRecheckPeriods();
    void showCustomerFields();
    void showBalances();
    void nextOrClose();
    bool postChecked();
    void takeCustomerExtras();
    QString prescriptionValue(const QString& table, const QString& field) const;
    Dataset prescription_;
    Dataset prescriptionLines_;
    Dataset options_;
    bool openingTotals_ = false;
};
