#pragma once

#include "shell/datamodule/DMForm.h"
#include "trade/document/SalesBill.h"
#include "trade/ui/SalesBillForm.h"

#include <functional>

// The line columns of the sales-side bills; the sales bill adds the stock location.
void DeclareSalesLineColumns(DBGrid* grid, bool withLocation);

// "销售出库单": the sales bill window, thin over SalesBill. Beside the common bill window it has
// the sales type, payment term, invoice, reduction, amount received with the settlement split,
// the barcode box, the last-price option, the member card key (408), the whole-bill discount
// (409) and the store-manager sign-off (430).
class TFormXS_XSD : public TSalesBillForm {
    Q_OBJECT
public:
    explicit TFormXS_XSD(QWidget* owner = nullptr);
    ~TFormXS_XSD() override;

    SalesBill& bill() { return static_cast<SalesBill&>(document()); }

    // The overdue items of a customer (answer true to go on selling); continues when unset.
    using OverdueCheck =
        std::function<bool(QWidget* owner, const QString& name, const QString& code)>;
    static void setOverdueCheck(OverdueCheck check);

    // ---- published handlers ----
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    bool EnterProduct(const QString& code, int mode) override;
    void CalcTotals() override { CalcTotals(false); }
    void CalcTotals(bool totalsOnly);
    bool CheckSettlement();
    void btOKClick() override;
    void SQL_ZBLXChange();
    void CheckBox_PriceClick();
    bool SQL_ZBSKSetText(const QString& text);
    void btAssignJEClick();
    void ApplyPriceKind();
    void InputMemberCard();
    void WholeBillDiscount();
    void SignOff();
    // Copies the lines of a purchase receipt, sales order or sales bill (its header table).
    void PopupMenu1_DHDClick(const QString& headerTable);
    void tbCLClick();
    void tbBHClick();
    // Stock of the current product in every store (hot key 410).
    void ShowStores();
    // The sales bill's own variables ("AllRows", "CurrentXJ", "HYKH", "YGD_ZB."QJ1"",
    // "JSFS#01"); the rest go to the bill window's.
    void frReport1GetValue(const QString& name, QString& value) override;

    QComboBox* DBComboBox_LX = nullptr;
    QComboBox* ComboBox_PJLX = nullptr;
    QLineEdit* DBEdit_SKQX = nullptr;
    QLineEdit* DBEdit_PJHM = nullptr;
    QLineEdit* DBEdit_TJE = nullptr;
    QLineEdit* DBEdit_SK = nullptr;
    QLabel* Label_YJS = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QPushButton* btAssignJE = nullptr;
    QLabel* Label_Card = nullptr;
    QPushButton* tbXF = nullptr;
    QPushButton* tbYG = nullptr;
    QPushButton* tbCL = nullptr;
    QPushButton* tbBH = nullptr;

protected:
    // A window over a kind of sales bill of its own (the counter sale) under its caption.
    TFormXS_XSD(std::unique_ptr<SalesBill> sales, const QString& caption, QWidget* owner);
    void declareLineColumns(DBGrid* grid) override;
    QStringList lineNumberFields() const override;
    void settlementMethodChosen() override;
    QList<QPair<QString, QString>> partnerBalanceFields() const override;
    bool kindCheckHeader() override;
    bool kindAuditChecks() override;
    void newBillShown() override;
    void billShown() override;
    bool kindHotKey(int action) override;
    void readSettings() override;
    void writeSettings() override;
    QString printTitle() const override { return QStringLiteral("销售出库单"); }
    double printAmount() const override;
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;
    bool barcodeMethod(const QString& text, QString& code) override;
    bool settlementChecked() override;
    bool guardsLineDiscount() const override { return true; }
    QString pickPriceColumn() const override {
        return static_cast<const SalesBill&>(document()).priceColumn;
    }

private:
    void takeCustomer(const Dataset& partner);
    bool createWalkInCustomer(Dataset& rows);
    void repriceLines();
    void showSettlement();
    int methodKind(const QString& code);
    bool filling_ = false;
};
