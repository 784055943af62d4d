#pragma once

#include "inventory/PriceAdjustmentBill.h"
#include "inventory/ui/StockBillForm.h"

class QComboBox;
class QDateEdit;
class QPushButton;

// "调价(促销)单": the price-adjustment window, thin over PriceAdjustmentBill. Lines of products
// picked, typed or scanned (no department needed), or extracted by category; their new prices
// typed or generated from the purchase price by a percentage; the validity pickers written at
// save. Audit and un-audit write the header alone; the operator without the audit right has
// still saved the bill.
class TFormKC_TJD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormKC_TJD(QWidget* owner = nullptr);
    ~TFormKC_TJD() override;

    PriceAdjustmentBill& priceBill() { return static_cast<PriceAdjustmentBill&>(document()); }

    void FormCreate() override;
    bool EnterProduct(const QString& code, ProductEntry how) override;
    void CalcTotals() override {}
    bool CheckLines() override;
    // "提取[&T]": every discountable product of the chosen category.
    void BitBtn1Click();
    // "执行[&R]": the chosen new price of every line from its purchase price.
    void BitBtn2Click();

    QDateEdit* DateTimePicker2 = nullptr; // validity from
    QDateEdit* DateTimePicker3 = nullptr; // validity to
    QComboBox* ComboBox_LB = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QComboBox* ComboBox_JG = nullptr;
    QLineEdit* Edit_FD = nullptr;
    QPushButton* BitBtn2 = nullptr;

protected:
    void declareLineColumns(DBGrid* grid) override;
    void recalcRow(const QString& field) override { Q_UNUSED(field); }
    bool kindCheckHeader() override;
    void billShown() override;

private:
    Dataset categories_;
};
