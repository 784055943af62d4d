#pragma once

#include "inventory/InventoryBill.h"

// The loss bill "报损单" (BSD) writes goods off a store's stock, each line with its loss reason
// BSYY; the overflow bill "报溢单" (BYD) books goods found in surplus into it. The audit posts
// every line to the stock row of the bill's store (the department, or a section's parent),
// out (loss) or in (overflow) with the line's JE; un-audit posts it back. A negative loss
// quantity is accepted and raises the stock.
class StockBill : public InventoryBill {
public:
    enum class Kind { Loss, Overflow };
    StockBill(Kind kind, Connection& conn);

    Kind stockKind() const { return kind_; }

    // The loss bill finds only products the store holds (KCSL > 0) unless negative stock is
    // allowed, then every enabled product with the store's quantity where it has a row; each
    // row carries the store's quantity as SL and cost as KC_CBJJ. The overflow bill finds the
    // enabled products alone.
    void findProducts(Dataset& rows, const QString& text, Match mode,
                      const QString& store) override;
    // The unit value a new line of the product gets: the store's average cost on the loss bill
    // (the purchase price JJ when negative stock is allowed and the cost is 0), the purchase
    // price JJ on the overflow bill. product is a row of findProducts.
    double unitValue(const Dataset& product) const;

protected:
    void applyEffects(PostContext& ctx) override;

private:
    Kind kind_;
};
