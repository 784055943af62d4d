#pragma once

#include "trade/document/PurchaseReturn.h"
#include "trade/ui/PurchaseBillForm.h"

// "采购退货单": the purchase return window. Products come from the store's stock (only those it
// holds while negative stock is not allowed), lines need a quantity above zero, and the copy
// takes receipts or transfers out of the store.
class TFormCG_THD : public TPurchaseBillForm {
    Q_OBJECT
public:
    explicit TFormCG_THD(QWidget* owner = nullptr);
    ~TFormCG_THD() override;

    PurchaseReturn& purchaseReturn() { return static_cast<PurchaseReturn&>(document()); }

    void DBGridEh1Columns1EditButtonClick() override;
    void PopupMenu1_RKDClick() { PopupMenu1_First->trigger(); }

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString termField() const override { return QStringLiteral("SKQX"); }
    QString dueDateField() const override { return QStringLiteral("SKQZ"); }
    QString paidNowCaption() const override { return QStringLiteral("本次现收："); }
    QString dueCaption() const override { return QStringLiteral("应收："); }
    Reference firstReference() const override;
    Reference secondReference() const override;
    void copyReference(int which, const QString& number) override;
    void afterPartnerEntered() override;
    ProductLookup::Query productQuery(const QString& code, ProductEntry how) const override;
    bool productNotFound(const QString& code, ProductEntry how) override;
    bool kindCheckHeader() override;
    void currentLineChanged() override {}
};
