#pragma once

#include "trade/document/PurchaseOrder.h"
#include "trade/ui/BillForm.h"

#include <functional>

class QAction;

// "采购订货单": the purchase order window. Beside the common bill window it has the delivery
// place and date, contact, contract number, the advance and the termination box, a side panel
// with the product's cheapest receipts, its stock and its recent sales, the supplier's last
// prices, the order suggestions ("智能订货") and the copy from other bills ("参考[&K]").
class TFormCG_DHD : public TBillForm {
    Q_OBJECT
public:
    explicit TFormCG_DHD(QWidget* owner = nullptr);
    ~TFormCG_DHD() override;

    PurchaseOrder& order() { return static_cast<PurchaseOrder&>(document()); }

    // An order-suggestion dialog, run modally for the order's store and supplier: true on OK
    // with rows of SPBM, SPMC, SX01..SX04, JLDW, PFJ, LSJ, HYJ, the quantity DHSL and price DHDJ.
    using SuggestionSource = std::function<bool(QWidget* owner, const QString& store,
                                                const QString& supplier, Dataset& rows)>;
    enum Suggestion { ByModel, BySales, ByStockLimits };
    static void setSuggestionSource(Suggestion which, SuggestionSource source);
    // The reference-bill picker: the number of the chosen bill of table (a header table), or "".
    using ReferencePicker =
        std::function<QString(QWidget* owner, const QString& store, const QString& partner,
                              const QString& table, const QString& title)>;
    static void setReferencePicker(ReferencePicker picker);

    void btOKClick() override;
    void btNotOKClick() override { btOKClick(); }
    void CheckBox_PriceClick();
    void DBEdit_SPBMChange();
    void MenuItem_ModelClick() { suggest(ByModel); }
    void MenuItem_SalesClick() { suggest(BySales); }
    void MenuItem_StocksClick() { suggest(ByStockLimits); }
    void PopupMenu1_DHDClick();
    void PopupMenu1_BHDClick();

    QLineEdit* DBEdit_YJS = nullptr;
    QCheckBox* DBCheckBox_ZZ = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QCheckBox* CheckBox_KCSL = nullptr;
    QLineEdit* Edit_Days = nullptr;
    QLabel* Label_KCSL = nullptr;
    QLabel* Label_XSSL = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    QAction* MenuItem_Model = nullptr;
    QAction* MenuItem_Sales = nullptr;
    QAction* MenuItem_Stocks = nullptr;
    QAction* PopupMenu1_DHD = nullptr;
    QAction* PopupMenu1_BHD = nullptr;
    Dataset SQL_LS; // the product's receipts of the side panel

protected:
    void declareLineColumns(DBGrid* grid) override;
    void settlementMethodChosen() override;
    void afterPartnerEntered() override;
    ProductLookup::Query productQuery(const QString& code, ProductEntry how) const override;
    bool kindCheckHeader() override;
    void kindTotals() override;
    void newBillShown() override;
    void billShown() override;
    void afterSave() override;
    void readSettings() override;
    void writeSettings() override;
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;
    void currentLineChanged() override { DBEdit_SPBMChange(); }

private:
    void suggest(Suggestion which);
    bool readyForCopy();
    // A line for a copied or suggested product: the current one while it holds none.
    void nextCopyLine();
    void repriceLines();
};
