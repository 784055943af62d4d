#pragma once

#include "trade/document/BusinessDocument.h"

// The unpacking bill "拆零单" (CLD): packs of one product in a store become their pieces, at the
// pack's cost shared out by the pieces' percentages (SP_SPLIT). Its audit takes the packs out
// of stock and puts the pieces in; un-audit reverses both and is refused when pieces were sold
// meanwhile. Pieces coming in are never refused for negative stock.
class UnpackingBill : public BusinessDocument {
public:
    explicit UnpackingBill(Connection& conn);

    // The store the bill posts to, and its name.
    QString storeCode, storeName;

    // Enters the pack product (an exact code): the pieces are filled from its split definition.
    // Returns the refusal ("该商品库存数量为零！", "该商品无拆零信息！", ...), or "".
    QString enterPack(const QString& code);
    // Changes the number of packs; the refusal, or "".
    QString setPackQuantity(double packs);
    // A piece's amount changed: the current piece line takes what the pieces' sum misses.
    void applyRemainder();
    // The checks of a save: the refusal (the empty pack field, or a message), or none.
    BillRefusal check();

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;

private:
    void spreadCost();
};
