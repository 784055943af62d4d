#pragma once

#include "trade/document/PurchaseBill.h"

// The purchase receipt "采购入库单" (RKD): goods received from a supplier into a store. Its audit
// posts every line into the store's stock (with the line's DEF1..DEF5 onto the stock row),
// writes the product's purchase and sale prices, counts the quantities into the order it was
// copied from (ID_DHD: YDSL up, WDSL down) and raises the supplier's payable YINFYE by WJS.
// Un-audit reverses all of it except the prices.
class PurchaseReceipt : public PurchaseBill {
public:
    explicit PurchaseReceipt(Connection& conn);

    // The store of the bill's department and its name, for the per-department prices.
    QString storeCode, storeName;
    // Sale prices were typed into a line since the bill was opened.
    bool salePricesTyped = false;
    // "分部门填写售价": typed sale prices go to the store's SP_Price row.
    bool pricesPerDepartment = false;

    // The code and name of the supplier created with the bill when there is none at all.
    static QString fallbackSupplierCode() { return QStringLiteral("10001"); }
    static QString fallbackSupplierName() { return QStringLiteral("我的供货商"); }
    // Marks the bill's supplier as the fallback one, created by the next save when still
    // missing.
    void useFallbackSupplier();

    // The product's sale prices as a receipt line shows them: the store's SP_Price row when
    // prices are kept per department and one exists, else the given ones.
    void salePrices(const QString& product, double& pfj, double& lsj, double& hyj);
    // A received product shows its sale prices (those of storeCode's department, see
    // salePrices).
    void fillLineFromProduct(const Dataset& product) override;

    // Inside the audit transaction: the product's prices from a line received at price (the
    // PurchasePriceRule column) and DJ.
    void updateProductPrices(Connection& conn, const Dataset& lines, int row, double price);

protected:
    void writeBeforeBill(Connection& conn) override;
    void applyEffects(PostContext& ctx) override;

private:
    bool createSupplier_ = false;
};
