#pragma once

#include "trade/document/BusinessDocument.h"
#include "trade/document/ProductEntry.h"

// The sales order "销售订货单" (XDD): what a customer orders from a store and the advance paid
// up front. It moves no stock. Its audit books the advance YJS as the customer's advance
// received YUSYE and leaves it open in WJS; un-audit takes it back. While a replenishment bill
// made from the order exists, the order can be neither un-audited nor deleted.
class SalesOrder : public BusinessDocument {
public:
    explicit SalesOrder(Connection& conn);

    QString storeCode;
    QString priceColumn = QStringLiteral("LSJ"); // the BM_SP column new prices come from
    QString salesType = QStringLiteral("零售");
    double discount = 100; // the member discount
    bool member = false;

    // A member's level discount (100 when 0) and price kind; PFJ or LSJ by the sales type for
    // anyone else.
    void applyPriceKind(const Dataset& partner);
    // Enabled products for a code: by code the exact code, typed the barcode or code equal to
    // it or pinyin initials holding it; with the store's stock KCSL for display.
    void findProducts(Dataset& rows, const QString& code, ProductEntry how);
    // Fills the current line (in edit) from a product row: flags, prices, the store's stock.
    void fillLineFromProduct(const Dataset& product) override;
    // Adjustment, store or product price into the sales price column; a re-price keeps ZK and
    // recomputes the row from the price.
    void priceCurrentLine(bool repricing);
    // The customer's last 10 sales lines of a product, newest first (closed when either is empty).
    static void openSalesRecord(Dataset& rows, const QString& customer, const QString& product);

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

    QString storeCode;
    QString priceColumn; // the chooser of several matches shows no prices

    // Enabled products for a code as the sales order finds them, without stock.
    void findProducts(Dataset& rows, const QString& code, ProductEntry how);
    // SPBM, SPMC, SX01..SX04, JLDW, SL 1 and DJ the retail price.
    void fillLineFromProduct(const Dataset& product) override;
    void priceCurrentLine(bool repricing) {
        Q_UNUSED(repricing);
        lineChanged();
    }

    // The order's lines short of stock (SL above the recorded KCSL, an empty KCSL counting as
    // 0) appended as SL - KCSL at the order's retail price DJ_LSJ; ID_XDD := the order.
    void generateFromOrder(const QString& orderNo);
    // JE = DJ x SL of the current line.
    void lineChanged();
    void calcTotals();
};
