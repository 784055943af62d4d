#pragma once

#include "inventory/InventoryBill.h"
#include "trade/ui/BillForm.h"

#include <QSet>

class QLineEdit;

// What the stock bill windows share over the bill window: no partner, no settlement method and
// no settlement history; the remark stays editable on an audited bill; lines of product,
// quantity SL, unit value DJ and amount JE (JE = SL x DJ, a typed JE kept until SL or DJ
// changes); the "合  计" footer; the barcode box ("+5" a quantity, "12.50" a unit value, else a
// product); product entry through the kind's look-up; print and export titled by the caption
// with the amount ZJE; the hot-key actions a kind does not offer left to nobody.
class TStockBillForm : public TBillForm {
    Q_OBJECT
public:
    TStockBillForm(std::unique_ptr<InventoryBill> document, const QString& caption, QWidget* owner);

    InventoryBill& bill() { return static_cast<InventoryBill&>(document()); }

    int FormKeyDown(QKeyEvent* event) override;
    // Audit and un-audit: whatever step fails, the message names the action and the reason.
    void btOKClick() override { postNamingTheAction(AuditStep::Audit); }
    void btNotOKClick() override { postNamingTheAction(AuditStep::Unaudit); }
    bool EnterProduct(const QString& code, ProductEntry how) override;
    void DBGridEh1Columns1EditButtonClick() override;
    // Enter in the barcode box: a quantity, a unit value or a product code.
    void Edit_CodebarKeyPress(const QString& text);

    QLineEdit* Edit_Codebar = nullptr;

protected:
    QString defaultPartner() const override { return {}; }
    void recalcRow(const QString& field) override;
    void kindTotals() override;
    bool kindHotKey(int action) override;
    void newBillShown() override;

    // ---- what a kind declares ----
    // No product found: the loss and overflow bills warn, the opening bill offers a new one.
    virtual bool offersNewProduct() const { return false; }
    // The unit value DJ a new line of the product gets.
    virtual double unitValueOf(const Dataset& product) const {
        return product.asFloat(QStringLiteral("JJ"));
    }
    // The parameters of the stock pick-list: the store.
    virtual QStringList stockPickList() { return {storeCode()}; }
    // The price columns shown when several products match.
    virtual QString pickedPriceColumns() const { return QStringLiteral("JJ"); }
    // The current line takes the entered product: its columns, DJ and JE.
    virtual void fillEnteredLine(const Dataset& product);
    // The hot-key actions the window does not offer.
    virtual QSet<int> actionsLeftOut() const { return {}; }

    void postNamingTheAction(AuditStep step);
    // The barcode box "商品条码" at that header cell.
    void addBarcodeBox(int row, int column);
    // The line grid's columns SL, DJ, JE after the product columns.
    void declareQuantityColumns(DBGrid* grid);
};
