#pragma once

#include "trade/document/BusinessDocument.h"

// The purchase order "采购订货单" (DHD): products, quantities and prices ordered from a supplier,
// the delivery place and date, a contact, a contract number and an advance YJS. It moves no
// stock. Its audit opens the advance (WJS := YJS) and adds it to the supplier's advance paid
// YUFYE; un-audit takes it back. Receipts later count what arrived into YDSL and WDSL.
// After audit only ZZ (整单终止) may change.
class PurchaseOrder : public BusinessDocument {
public:
    explicit PurchaseOrder(Connection& conn);

    QStringList editableAfterAudit() const override { return {QStringLiteral("ZZ")}; }

    // Header values remembered from the last saved order ([DHD] of Default.ini), preset on new
    // orders.
    QString deliveryPlace, contact, contactPhone;
    // Takes them from the header (after a successful save).
    void rememberHeaderDefaults();

    // True when the advance exceeds the order's total (YJS > ZHJ).
    bool advanceExceedsTotal() const;
    // A change of YJS follows into the settlement line, when there is one.
    void copyAdvanceToSettlement();

    // An ordered product is all still to come (WDSL 1) and shows its sale prices.
    void fillLineFromProduct(const Dataset& product) override;
    // The products a replenishment bill asks for, one row each with the quantities summed (SL),
    // their columns and prices (BM, MC, SX01..SX04, JLDW, PFJ, LSJ, HYJ, GZJ, JJ), in category
    // and code order.
    static void openReplenishedProducts(Dataset& rows, const QString& replenishmentNo);

protected:
    void newBillDefaults(Dataset& header) override;
    bool isSettled(const Dataset& header) const override;
    QString kindUnauditRefusal(const Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
};
