#pragma once

#include "trade/document/SalesOrder.h"
#include "trade/ui/SalesBillForm.h"

class BillDialog;

// "销售补货单": the replenishment bill window, a modal dialog thin over ReplenishmentBill. It has
// no partner and no settlement method; lines are products, quantities and retail prices, typed,
// picked, scanned in the barcode box or generated from a sales order's shortfall.
class TFormXS_BHD : public TSalesBillForm {
    Q_OBJECT
public:
    explicit TFormXS_BHD(QWidget* owner = nullptr);
    ~TFormXS_BHD() override;

    // The dialog on billNo (a stored bill, or a new one of that number), or, with billNo empty
    // and a sales order, a new bill generated from that order. The caller runs and frees it.
    static BillDialog* CreateWithOrder(QWidget* owner, const QString& billNo,
                                       const QString& orderNo);
    // The drill-down's dialog on a stored bill.
    static BillDialog* CreateForBill(QWidget* owner, const QString& billNo) {
        return CreateWithOrder(owner, billNo, QString());
    }

    ReplenishmentBill& bill() { return static_cast<ReplenishmentBill&>(document()); }
    // The number the number box held when it was last confirmed.
    const QString& lastNumber() const { return lastNumber_; }

    bool EnterProduct(const QString& code, int mode) override;
    bool CheckLines() override { return TBillForm::CheckLines(); }

protected:
    void declareLineColumns(DBGrid* grid) override;
    QStringList lineNumberFields() const override;
    QString defaultPartner() const override { return {}; }
    bool hasPartner() const override { return false; }
    QList<QPair<QString, QString>> partnerBalanceFields() const override { return {}; }
    bool productNeedsDepartment() const override { return false; }
    bool picksFromStock() const override { return false; }
    QString pickPriceColumn() const override { return {}; }
    void recalcRow(const QString& field) override;
    bool saveBeforeAuditRight() const override { return true; }
    void newBillShown() override;
    void billShown() override;
    void afterSave() override { lastNumber_ = bill().billNo(); }
    bool kindHotKey(int action) override;
    QString printTitle() const override { return QStringLiteral("销售补货单"); }
    double printAmount() const override;
    QString exportTitle() const override;
    bool settlementChecked() override { return true; }

private:
    void openNumber(const QString& number);
    QString orderNo_, orderDept_;
    QString lastNumber_;
};
