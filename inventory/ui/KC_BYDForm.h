#pragma once

#include "inventory/StockBill.h"
#include "inventory/ui/StockBillForm.h"

// "报溢单": the overflow bill window, thin over StockBill. Lines come from every enabled product
// at its purchase price; the department is asked only by the save.
class TFormKC_BYD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormKC_BYD(QWidget* owner = nullptr);
    ~TFormKC_BYD() override;

protected:
    void declareLineColumns(DBGrid* grid) override;
};
