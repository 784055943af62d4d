#pragma once

#include "trade/document/BusinessDocument.h"

// The sales order "销售订货单" (XDD): what a customer orders from a store and the advance paid
// up front. It moves no stock. Its audit books the advance YJS as the customer's advance
// received YUSYE and leaves it open in WJS; un-audit takes it back. While a replenishment bill
// made from the order exists, the order can be neither un-audited nor deleted.
class SalesOrder : public BusinessDocument {
public:
    explicit SalesOrder(Connection& conn);

    QString storeCode;

    // The store's stock of a product as a line records it: null when the store has no row.
    QVariant storeStock(const QString& productCode);
    // Copies the lines of another order as they stand, KCSL the store's current stock (0 when
    // none); the first into the current line when it has no product.
    void copyFromOrder(const QString& orderNo);
    // ZSL, ZJE, ZSE, ZHJ from the lines.
    void calcTotals();
    // The settlement line follows the advance.
    void advanceChanged();
    // The advance above the total: "[预收]不能大于[总合计]！", else "".
    QString checkAdvance() const;

    // The first replenishment bill made from an order, or "".
    static QString replenishmentOf(Connection& conn, const QString& orderNo);

protected:
    void newBillDefaults(Dataset& header) override;
    bool isSettled(const Dataset& header) const override;
    QString kindUnauditRefusal(const Dataset& header) override;
    QString kindDeleteRefusal(const QString& billNo) override;
    void applyEffects(PostContext& ctx) override;
};

// The replenishment bill "销售补货单" (BHD): products, quantities and retail prices a store
// needs restocked. No stock, no money, no settlement lines; its audit only marks it.
class ReplenishmentBill : public BusinessDocument {
public:
    explicit ReplenishmentBill(Connection& conn);

    // The order's lines short of stock (SL above the recorded KCSL, an empty KCSL counting as
    // 0) appended as SL - KCSL at the order's retail price DJ_LSJ; ID_XDD := the order.
    void generateFromOrder(const QString& orderNo);
    // JE = DJ x SL of the current line.
    void lineChanged();
    void calcTotals();
};
