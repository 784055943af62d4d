#pragma once

#include "inventory/StocktakingBill.h"
#include "inventory/ui/StockBillForm.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;

// "盘点单": the stock-taking window, thin over StocktakingBill. Lines come from the store's
// preparation sheet (the differences only), from its book stock (to be counted here) or one by
// one; a typed count selects its line, and only selected lines count in the footers and reach
// the stock. Only the audit's save drops the unselected lines; "保存[&S]", print and export
// keep them.
class TFormKC_PDD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormKC_PDD(QWidget* owner = nullptr);
    ~TFormKC_PDD() override;

    StocktakingBill& countBill() { return static_cast<StocktakingBill&>(document()); }

    void FormCreate() override;
    int FormKeyDown(QKeyEvent* event) override;
    bool CheckLines() override;
    void CalcTotals() override;
    bool EnterProduct(const QString& code, ProductEntry how) override;
    void DBGridEh1Columns1EditButtonClick() override;
    // Audit and un-audit: a refused line becomes the current one.
    void btOKClick() override;

    // The checks before the sheet and before a generation (regenerating: asks before the lines
    // shown are replaced).
    bool CheckCanGenerate(bool regenerating);
    void btPdzbbClick();
    void btGenerate1Click();
    void btGenerate2Click();
    void BitBtn1Click();
    void BitBtn2Click();
    void sbLPSPClick();
    void DBGridEh1TitleClick(int column);

    QPushButton* btPdzbb = nullptr;
    QPushButton* btGenerate1 = nullptr;
    QPushButton* btGenerate2 = nullptr;
    QComboBox* cbLB = nullptr;
    QLineEdit* edHWBH = nullptr;
    QCheckBox* cbFKC = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QCheckBox* cbRecheck = nullptr;
    QPushButton* sbLPSP = nullptr;

protected:
    void declareLineColumns(DBGrid* grid) override;
    void recalcRow(const QString& field) override;
    QSet<int> actionsLeftOut() const override { return {301}; }
    void headerFieldChanged(const QString& field) override;
    bool kindCheckHeader() override;
    bool kindPrintChecks() override;
    void readSettings() override;
    void writeSettings() override;
    void newBillShown() override;
    void kindAuditStateChanged(bool audited) override;

private:
    void Choice(bool selected);
    bool auditing_ = false;
    // A new bill starts without lines: the first empty line the window would add is not made.
    bool startingBill_ = false;
};
