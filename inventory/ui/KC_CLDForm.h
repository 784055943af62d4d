#pragma once

#include "inventory/SplitBill.h"
#include "inventory/ui/HeaderProductForm.h"

// "拆零单": the split bill window, thin over SplitBill. The split product (typed, or picked from
// the store's stock) and its quantity stand in the header; the pieces come from its definition
// only, and only their unit cost and amount can be typed: the current piece keeps the pieces'
// total at the header's amount. No barcode box, no voucher.
class TFormKC_CLD : public THeaderProductForm {
    Q_OBJECT
public:
    explicit TFormKC_CLD(QWidget* owner = nullptr);
    ~TFormKC_CLD() override;

    SplitBill& splitBill() { return static_cast<SplitBill&>(document()); }

    void SQL_ZBSPBMSetText(const QString& text, bool typed = true) override;
    // Text typed into the split quantity box.
    void SQL_ZBSLSetText(const QString& text);
    // One product of the store's stock.
    void btSPBMClick() override;
    void tbDefineClick() override;
    void CalcTotals() override;
    bool CheckLines() override;
    // Hot key 402 picks the split product: pieces are never picked.
    void DBGridEh1Columns1EditButtonClick() override { btSPBMClick(); }
    bool EnterProduct(const QString& code, ProductEntry how) override;

    QLineEdit* DBEdit_SL = nullptr;

protected:
    void declareLineColumns(DBGrid* grid) override;
    QSet<int> actionsLeftOut() const override { return {301, 361, 801}; }
    bool kindCheckHeader() override;
    void recalcRow(const QString& field) override;
    void showProduct() override;
};
