#pragma once

#include "inventory/TransferBill.h"
#include "inventory/ui/StockBillForm.h"

class QAction;
class QComboBox;
class QLabel;
class QPushButton;

// "调拨单": the transfer bill window, thin over TransferBill. The out department takes the
// bill window's department combo (its store is the window's store: look-ups, the stock
// pick-list, costs and pictures use it); the in department, the price kind, the bulk fills
// ("全部调拨(&V)" by category and the "参考[&K]" references) and the confirmation label are its
// own. Lines show their cost, transfer cost and difference to operators with the cost right.
class TFormKC_DBD : public TStockBillForm {
    Q_OBJECT
public:
    explicit TFormKC_DBD(QWidget* owner = nullptr);
    ~TFormKC_DBD() override;

    TransferBill& transfer() { return static_cast<TransferBill&>(document()); }
    const QString& OutStoreCode() const { return storeCode(); }
    QString InStoreCode;
    QString PriceKindName() const { return transfer_().priceKindName(); }
    QString PriceColumn() const { return transfer_().priceColumn(); }

    void FormCreate() override;
    void btNotOKClick() override;
    void CalcTotals() override;
    void frReport1GetValue(const QString& name, QString& value) override;
    // The price-kind combo chosen by the operator: every line valued afresh.
    void DBComboBox_JGClick();
    void DBLookupComboboxEh_DRBMKeyValueChanged();
    // "全部调拨(&V)": the out store's stock of the chosen category.
    void btALLClick();
    // "参考[&K]": a purchase receipt or transfer of the out store, a replenishment bill of the
    // in store.
    void PopupMenu1_RKDClick();
    void PopupMenu1_DBDClick();
    void PopupMenu1_BHDClick();
    // Hot key 410: the product's stock in every department.
    void ShowStores();

    QComboBox* DBComboBox_JG = nullptr;
    QComboBox* DBLookupComboboxEh_DRBM = nullptr;
    QComboBox* ComboBox_LB = nullptr;
    QPushButton* btALL = nullptr;
    QAction* PopupMenu1_RKD = nullptr;
    QAction* PopupMenu1_DBD = nullptr;
    QAction* PopupMenu1_BHD = nullptr;
    QLabel* lbMessage = nullptr;
    Dataset inDeptList;
    Dataset categoryList;

protected:
    void declareLineColumns(DBGrid* grid) override;
    bool kindCheckHeader() override;
    bool kindHotKey(int action) override;
    QSet<int> actionsLeftOut() const override { return {111}; }
    void newBillShown() override;
    void billShown() override;
    void readSettings() override;
    void writeSettings() override;
    bool kindPrintChecks() override;
    void kindAuditStateChanged(bool audited) override;
    QStringList stockPickList() override;
    QString pickedPriceColumns() const override;
    void fillEnteredLine(const Dataset& product) override;

private:
    const TransferBill& transfer_() const { return static_cast<const TransferBill&>(document()); }
    // The in department's combo, the price kind and the label from the open bill; nothing is
    // read, so it runs after a posting without a statement that could fail there.
    void showTransferHeader();
    // A bulk fill on an open unaudited bill with the out department (and the in department
    // when asked for); the totals follow.
    bool fillAllowed(bool needsInDepartment);
    void filled();
    QString pickReference(const QString& table, const QString& suffix, const QString& dept);

    bool mayChoosePriceKind_ = true;
};
