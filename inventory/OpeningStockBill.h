#pragma once

#include "inventory/InventoryBill.h"

#include <QStringList>

// The opening-stock bill "期初商品库存单" (QCKCD) brings a department's opening stock in: the
// audit adds each line's quantity and amount to the department's stock rows (a line of
// quantity 0 adds its amount only), un-audit takes them out again. It has no handler and no
// voucher; lines may hold quantity 0, and their amounts stay as imported until SL or DJ
// changes. A line whose product is not in BM_SP is never saved or posted.
class OpeningStockBill : public InventoryBill {
public:
    explicit OpeningStockBill(Connection& conn);

    // The numbers of every opening-stock bill, whoever made it, in ascending order.
    QStringList billNumbers();
    // Fills SPMC, SX01..SX04 and JLDW, where still empty, of every line whose product is known;
    // quantities, prices and amounts stay as they are. One read per 500 codes.
    void completeLines();
    // The position (from 1) of the first line whose product is not in BM_SP, else 0.
    int firstUnknownProduct();
    // "当前行的商品编码[code]不存在！"
    static QString unknownProductText(const QString& code);
    // The summary of a bill whose first line names that product: "期初库存[name]".
    static QString summaryFor(const QString& productName);

protected:
    void applyEffects(PostContext& ctx) override;
};
