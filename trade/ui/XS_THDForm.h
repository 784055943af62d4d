#pragma once

#include "trade/document/SalesReturn.h"
#include "trade/ui/SalesBillForm.h"

// "销售退货单": the sales return window, thin over SalesReturn. Beside the common bill window it
// has the payment term, the reduction and the amount paid back now, the barcode box, the copy of
// a sales bill ("参考[&K]") and the customer's consumption record ("消费[&X]").
class TFormXS_THD : public TSalesBillForm {
    Q_OBJECT
public:
    explicit TFormXS_THD(QWidget* owner = nullptr);
    ~TFormXS_THD() override;

    SalesReturn& bill() { return static_cast<SalesReturn&>(document()); }

    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    bool EnterProduct(const QString& code, int mode) override;
    void CalcTotals() override;
    // Copies the lines of an audited sales bill chosen in the reference picker.
    void tbCKClick();
    void copySale(const QString& saleNo);

    QLineEdit* DBEdit_FKQX = nullptr;
    QLineEdit* DBEdit_TJE = nullptr;
    QLineEdit* DBEdit_XJS = nullptr;
    QPushButton* tbCK = nullptr;
    QPushButton* tbXF = nullptr;

protected:
    // A window of its own over a return of another kind (the counter's).
    TFormXS_THD(std::unique_ptr<SalesReturn> document, const QString& caption, QWidget* owner);
    void declareLineColumns(DBGrid* grid) override;
    void settlementMethodChosen() override;
    QList<QPair<QString, QString>> partnerBalanceFields() const override;
    bool kindCheckHeader() override;
    bool kindAuditChecks() override;
    void billShown() override;
    void newBillShown() override;
    QString printTitle() const override { return QStringLiteral("销售退货单"); }
    void headerFieldChanged(const QString& field) override;
    bool kindHotKey(int action) override;
    bool settlementChecked() override;
    bool picksFromStock() const override { return false; }
    bool guardsLineDiscount() const override { return true; }
    QString pickPriceColumn() const override {
        return static_cast<const SalesReturn&>(document()).priceColumn;
    }

private:
    void takePartner(const Dataset& rows);
    bool filling_ = false;
};
