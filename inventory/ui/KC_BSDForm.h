#pragma once

#include "inventory/StockBill.h"
#include "inventory/ui/StockBillForm.h"

// "报损单": the loss bill window, thin over StockBill. Lines come from the store's stock (the
// department first), each with a loss reason BSYY: picked from BM_BSYY, matched from typed text
// or typed freely; a new line takes the reason last set on any line.
class TFormKC_BSD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormKC_BSD(QWidget* owner = nullptr);
    ~TFormKC_BSD() override;

    StockBill& stockBill() { return static_cast<StockBill&>(document()); }

    void FormCreate() override;
    // Text typed into the reason cell: the reason it names, or the text itself.
    void SQL_MXBSYYSetText(const QString& text);
    // The reason cell's "...": the reason chooser.
    void BSYYEditButtonClick();

    // The reason last set on any line.
    QString LastLossReason;

protected:
    void declareLineColumns(DBGrid* grid) override;
    double unitValueOf(const Dataset& product) const override;
};
