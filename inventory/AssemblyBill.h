#pragma once

#include "inventory/InventoryBill.h"

// The assembly bill "组装单" (ASS, numbered under "ZZD" with the cash and bank transfer bill): a
// quantity of one product of a store is assembled from its components. The product, quantity
// SL, unit cost DJ, cost JE, fee FY (SL x the product's fee per unit ASS_FY) stand in the
// header; the components come from its definition SP_ASS (read by component code) at the
// store's cost, or the purchase price where the store has none, and can be entered and edited
// line by line. JE = FY + the components' JE, DJ = JE / SL. The audit puts the product into
// the store first, then takes the components out, last to first; un-audit reverses both and is
// refused when assembled units were sold meanwhile.
class AssemblyBill : public InventoryBill {
public:
    explicit AssemblyBill(Connection& conn);

    QString numberKind() const override { return QStringLiteral("ZZD"); }

    // Components by hand come from the store's stock, as on the loss bill: only what the store
    // holds unless negative stock is allowed; each row carries the store's quantity as SL and
    // cost as KC_CBJJ.
    void findProducts(Dataset& rows, const QString& text, Match mode,
                      const QString& store) override;
    // The unit value of a component entered by hand: the store's cost, or the purchase price JJ
    // when negative stock is allowed and the cost is 0. product is a row of findProducts.
    static double unitValue(const Dataset& product);

    // The product with that exact code into the header with its fee per unit, SL := 1, and the
    // components rebuilt (quantityChanged).
    QString enterProduct(const QString& code, const QString& store);
    // The header SL changed: FY := SL x ASS_FY, every component rebuilt from the definition
    // (also lines entered by hand, and a fee typed before). "该商品无组装信息！" or "".
    QString quantityChanged(const QString& store);
    // The components of the definition for the header's SL, replacing every line.
    QString fillAssemblyLines(const QString& store);
    // The header's JE (FY + the components) and DJ; returns the components' sum.
    double headerCost();

    // The header checks of a save after department and handler: the product (the empty field
    // "组装商品") and the quantity.
    BillRefusal checkHeader();
    // The line checks: lines without product dropped, the others numbered, each quantity above
    // 0 (badLine the first that is not, from 1), the summary from the first component.
    BillRefusal checkLines(int& badLine);

protected:
    void applyEffects(PostContext& ctx) override;
};
