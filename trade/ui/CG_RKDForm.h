#pragma once

#include "trade/document/PurchaseReceipt.h"
#include "trade/ui/PurchaseBillForm.h"

#include <functional>

class QCheckBox;

// "采购入库单": the purchase receipt window. Beside the shared purchase window it has the
// products' sale prices on the lines (written to the products at audit, per department with
// "分部门填写售价"), the account set's own line fields, the copy from orders and receipts, and
// the import of lines ("导入[&I]") through the list-import window.
class TFormCG_RKD : public TPurchaseBillForm {
    Q_OBJECT
public:
    explicit TFormCG_RKD(QWidget* owner = nullptr);
    ~TFormCG_RKD() override;

    PurchaseReceipt& receipt() { return static_cast<PurchaseReceipt&>(document()); }

    // The list-import window: runs modally with the mapping key over the grid, adding rows to
    // its dataset; set at start-up.
    using ImportWindow = std::function<void(QWidget* owner, const QString& key, DBGrid* grid)>;
    static void setImportWindow(ImportWindow window);
    static ImportWindow importWindow();

    void tbImportClick();
    bool EnterProduct(const QString& code, ProductEntry how) override;
    void CheckBox_Price1Click() { CheckBox_PriceClick(); }
    void PopupMenu1_DHDClick() { PopupMenu1_First->trigger(); }
    // The sale prices of a product as a line shows them.
    void FillSalePrices(const QString& product, double pfj, double lsj, double hyj);

    QCheckBox* CheckBox_Price2 = nullptr; // "分部门填写售价"

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString termField() const override { return QStringLiteral("FKQX"); }
    QString dueDateField() const override { return QStringLiteral("FKQZ"); }
    QString paidNowCaption() const override { return QStringLiteral("本次现付："); }
    QString dueCaption() const override { return QStringLiteral("应付："); }
    Reference firstReference() const override;
    Reference secondReference() const override;
    void copyReference(int which, const QString& number) override;
    void afterPartnerEntered() override;
    void newBillShown() override;
    void billShown() override;
    void readSettings() override;
    void writeSettings() override;
    bool kindAuditChecks() override;
    void currentLineChanged() override {}
    void DBGridEh1Columns1EditButtonClick() override;

private:
    void supplierMissing();
    void lineEdited(const QString& field);
    void numberChanged();
};

// The import description of the receipt's lines ("RKD"): (line column, caption) in their order.
QList<QPair<QString, QString>> ReceiptImportColumns();
