#pragma once

#include "inventory/AssemblyBill.h"
#include "inventory/ui/HeaderProductForm.h"

// "组装单": the assembly bill window, thin over AssemblyBill. The assembled product (typed, or
// picked from every product), its quantity and fee stand in the header with its unit cost and
// cost; the components come from its definition and can also be picked from the store's stock,
// typed, scanned and edited line by line.
class TFormKC_ZZD : public THeaderProductForm {
    Q_OBJECT
public:
    explicit TFormKC_ZZD(QWidget* owner = nullptr);
    ~TFormKC_ZZD() override;

    AssemblyBill& assemblyBill() { return static_cast<AssemblyBill&>(document()); }

    void FormCreate() override;
    int FormKeyDown(QKeyEvent* event) override;
    void SQL_ZBSPBMSetText(const QString& text, bool typed = true) override;
    // One product of the general pick-list.
    void btSPBMClick() override;
    void tbDefineClick() override;
    void CalcTotals() override;
    bool CheckLines() override;

    QLineEdit* DBEdit_SL = nullptr;
    QLineEdit* DBEdit_FY = nullptr;
    QLineEdit* DBEdit_DJ = nullptr;
    QLineEdit* DBEdit_JE = nullptr;

protected:
    void declareLineColumns(DBGrid* grid) override;
    double unitValueOf(const Dataset& product) const override {
        return AssemblyBill::unitValue(product);
    }
    QSet<int> actionsLeftOut() const override { return {801}; }
    bool kindCheckHeader() override;
    void headerFieldChanged(const QString& field) override;
    void showProduct() override;

private:
    void rememberQuantityAndFee();
    QVariant shownSL_, shownFY_;
};
