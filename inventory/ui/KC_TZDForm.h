#pragma once

#include "inventory/CostDifferenceBill.h"
#include "inventory/ui/StockBillForm.h"

// "库存成本差额调整单": the cost-difference window, thin over CostDifferenceBill. The operator
// enters no lines: a new bill, and every department change of an open unaudited bill, proposes
// the residual values of the department's store; a loaded bill shows its saved lines.
class TFormKC_TZD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormKC_TZD(QWidget* owner = nullptr);
    ~TFormKC_TZD() override;

    CostDifferenceBill& costBill() { return static_cast<CostDifferenceBill&>(document()); }

    bool CheckLines() override;
    bool EnterProduct(const QString& code, ProductEntry how) override;
    void DBGridEh1Columns1EditButtonClick() override {}
    // The lines proposed for the store of the header's department.
    void GenerateLines();

protected:
    void declareLineColumns(DBGrid* grid) override;
    QSet<int> actionsLeftOut() const override { return {301, 361, 402, 801}; }
    void headerFieldChanged(const QString& field) override;
    void newBillShown() override;
    void billShown() override;

private:
    bool generating_ = false;
    // The department the lines shown belong to: the header taking the same value again (after
    // a save or an audit) proposes nothing.
    QString linesDept_;
};
