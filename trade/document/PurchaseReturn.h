#pragma once

#include "trade/document/PurchaseBill.h"

// The purchase return "采购退货单" (THD): goods sent from a store back to a supplier. Its audit
// takes every line out of the store's stock at the line's own amount JE and raises what the
// supplier owes, YINSYE, by WJS; un-audit puts them back.
class PurchaseReturn : public PurchaseBill {
public:
    explicit PurchaseReturn(Connection& conn);

    // Position (from 1) of the first line whose SL is not above 0, else 0.
    int firstLineWithoutQuantity() const;
    // A product without a purchase price goes back at its cost in the store (the look-up's
    // CBJJ), as DJ.
    EntryPrice entryPrice(const Dataset& product) const override;

protected:
    void applyEffects(PostContext& ctx) override;
};
