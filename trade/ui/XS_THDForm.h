#pragma once

#include "trade/document/SalesReturn.h"
#include "trade/ui/BillForm.h"

// "销售退货单": the sales return window, thin over SalesReturn. Beside the common bill window it
// has the payment term, the reduction and the amount paid back now, the barcode box, the copy of
// a sales bill ("参考[&K]") and the customer's consumption record ("消费[&X]").
class TFormXS_THD : public TBillForm {
    Q_OBJECT
public:
    explicit TFormXS_THD(QWidget* owner = nullptr);
    ~TFormXS_THD() override;

    SalesReturn& bill() { return static_cast<SalesReturn&>(document()); }

    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    bool EnterProduct(const QString& code, int mode) override;
    void CalcTotals() override;
    bool CheckLines() override;
    void Edit_CodebarKeyPress(const QString& text);
    // Copies the lines of an audited sales bill chosen in the reference picker.
    void tbCKClick();
    void copySale(const QString& saleNo);
    void tbXFClick();

    QLineEdit* DBEdit_FKQX = nullptr;
    QLineEdit* DBEdit_TJE = nullptr;
    QLineEdit* DBEdit_XJS = nullptr;
    QLineEdit* Edit_Codebar = nullptr;
    QPushButton* tbCK = nullptr;
    QPushButton* tbXF = nullptr;

protected:
    QString partnerCaption() const override { return QStringLiteral("客户"); }
    QString partnerKind() const override { return QStringLiteral("KH"); }
    QString partnerNotFound() const override { return QStringLiteral("无符合条件的客户！"); }
    QString defaultPartner() const override;
    void declareLineColumns(DBGrid* grid) override;
    QStringList lineNumberFields() const override;
    QString acceptedPayKinds() const override;
    void settlementMethodChosen() override;
    QList<QPair<QString, QString>> partnerBalanceFields() const override;
    bool purchaseSide() const override { return false; }
    bool kindCheckHeader() override;
    bool kindAuditChecks() override;
    void billShown() override;
    void newBillShown() override;
    QString printTitle() const override { return QStringLiteral("销售退货单"); }
    void headerFieldChanged(const QString& field) override;

private:
    void takePartner(const Dataset& rows);
    bool filling_ = false;
};
