#pragma once

#include "inventory/InventoryBill.h"

// The split bill "拆零单" (CLD): a quantity of one product of a store (a box) becomes its pieces,
// defined in SP_SPLIT (read by piece code), at the product's cost shared out by the pieces'
// percentages CBBL. The split product, its quantity SL, unit cost DJ and cost JE stand in the
// header; the pieces are generated, never entered, and their JE always total the header's JE:
// after every change the current piece takes what the sum misses. The audit takes the split
// product out of the store first, then puts the pieces in, last to first; un-audit reverses
// both and is refused when pieces were sold meanwhile. What comes in (pieces on audit, the
// product on un-audit) is never refused for negative stock. The back office and the counter
// (UnpackingBill) share all of it.
class SplitBill : public InventoryBill {
public:
    explicit SplitBill(Connection& conn);

    // The products a split may start from: enabled, with the store's stock row (its quantity
    // as SL, its cost as KC_CBJJ); only those the store holds unless negative stock is allowed.
    void findProducts(Dataset& rows, const QString& text, Match mode,
                      const QString& store) override;

    // The split product with that exact code into the header, the pieces filled from its
    // definition (SL 1, DJ and JE the store's cost). Returns the refusal ("无符合条件的商品！",
    // "该商品库存数量为零！", "该商品无拆零信息！") or "": after the last two the header shows
    // the product without pieces.
    QString enterPack(const QString& code, const QString& store);
    // The split quantity: header JE := DJ x SL, every piece scaled; "拆零数量必须大于零！" for a
    // quantity not above 0, else "".
    QString setPackQuantity(double packs);
    // A piece's DJ or JE changed: a DJ sets JE := DJ x SL; then the remainder.
    void pieceChanged(const QString& field);
    // The current piece takes what the pieces' JE miss of the header's JE.
    void applyRemainder();
    // The checks of a save after department and handler: the split product (the empty field
    // "拆零商品"), its quantity, the summary, the pieces.
    BillRefusal check();

protected:
    // Whether the product must be held (KCSL above 0) to be split, also with negative stock
    // allowed.
    virtual bool packNeedsStock() const { return true; }
    void applyEffects(PostContext& ctx) override;

private:
    void spreadCost();
};
