#pragma once

#include "inventory/OpeningStockBill.h"
#include "inventory/ui/StockBillForm.h"

#include <QDate>

class QComboBox;

// "期初商品库存单": the opening-stock window, thin over OpeningStockBill. Its number box is a
// combo of every opening bill's number; departments without sections; no handler, print,
// voucher or prior and next bill; lines picked, typed, scanned or imported from a workbook
// ("导入[&I]"), with an unknown code offering a new product. A new bill keeps the date shown.
class TFormQC_KCD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormQC_KCD(QWidget* owner = nullptr);
    ~TFormQC_KCD() override;

    OpeningStockBill& openingBill() { return static_cast<OpeningStockBill&>(document()); }

    void FormCreate() override;
    void FormActivate() override;
    int FormKeyDown(QKeyEvent* event) override;
    bool CheckLines() override;
    // The number combo's text changed (typed or picked): the shown bill closes.
    Q_INVOKABLE void ComboBox1Change();
    // Leaving the number combo: the bill of its number is loaded or started.
    Q_INVOKABLE void ComboBox1Exit();
    void tbImportClick();

    QComboBox* ComboBox1 = nullptr;

protected:
    void declareLineColumns(DBGrid* grid) override;
    bool offersNewProduct() const override { return true; }
    QSet<int> actionsLeftOut() const override { return {161, 421, 513, 701, 702}; }
    void newBillShown() override;
    void afterSave() override;

private:
    void fillNumbers();
    bool syncing_ = false;
    QDate keptDate_;
};
