#pragma once

#include "trade/document/SalesOrder.h"
#include "trade/ui/SalesBillForm.h"

class QComboBox;

// "销售订货单": the sales order window, thin over SalesOrder. Beside the common bill window it
// has the sales type, the advance received ("预收") with its one settlement line, the customer's
// sales record of the current product, the copy of another order ("参考[&K]") and, for an
// audited order, "生成补货单(&B)", which opens the replenishment bill made from it (generating
// it the first time).
class TFormXS_DHD : public TSalesBillForm {
    Q_OBJECT
public:
    explicit TFormXS_DHD(QWidget* owner = nullptr);
    ~TFormXS_DHD() override;

    SalesOrder& order() { return static_cast<SalesOrder&>(document()); }

    // ---- published handlers ----
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    bool EnterProduct(const QString& code, int mode) override;
    bool CheckLines() override { return TBillForm::CheckLines(); }
    void SQL_ZBLXChange();
    void DBEdit_SPBMChange();
    void tbCKClick();
    void btGenerateClick();

    QComboBox* DBComboBox_LX = nullptr;
    QLineEdit* DBEdit_YJS = nullptr;
    QPushButton* tbCK = nullptr;
    QPushButton* btGenerate = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    Dataset SQL_XSJL; // the customer's sales record of the current product

protected:
    void declareLineColumns(DBGrid* grid) override;
    QStringList lineNumberFields() const override;
    QString acceptedPayKinds() const override { return QStringLiteral("0,1"); }
    void settlementMethodChosen() override;
    QList<QPair<QString, QString>> partnerBalanceFields() const override;
    QString pickPriceColumn() const override {
        return static_cast<const SalesOrder&>(document()).priceColumn;
    }
    bool kindCheckHeader() override;
    bool saveBeforeAuditRight() const override { return true; }
    void newBillShown() override;
    void billShown() override;
    bool kindHotKey(int action) override;
    void readSettings() override;
    void writeSettings() override;
    QString printTitle() const override { return QStringLiteral("销售订货单"); }
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;
    void currentLineChanged() override { DBEdit_SPBMChange(); }
    bool settlementChecked() override { return true; }
    bool guardsLineDiscount() const override { return true; }

private:
    // The settlement line of the header's method, with the advance.
    void mirrorMethod();
    bool filling_ = false;
};
