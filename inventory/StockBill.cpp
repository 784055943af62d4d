/*
 * Fills in what the loss and overflow bills do differently from the common inventory bill: the
 * kind fixed at construction selects the bill code, the product search, the unit value and the
 * direction of the stock posting.
 */
#include "inventory/StockBill.h"

#include "shell/datamodule/DMForm.h"

namespace {

QString kindCode(StockBill::Kind kind) {
    return kind == StockBill::Kind::Loss ? QStringLiteral("BSD") : QStringLiteral("BYD");
}

} // namespace

StockBill::StockBill(Kind kind, Connection& conn)
    : InventoryBill(kindCode(kind), conn), kind_(kind) {}

void StockBill::findProducts(Dataset& rows, const QString& text, Match mode, const QString& store) {
    if (kind_ == Kind::Overflow) {
        InventoryBill::findProducts(rows, text, mode, store);
        return;
    }
    findStockedProducts(rows, text, mode, store);
}

double StockBill::unitValue(const Dataset& product) const {
    if (kind_ == Kind::Overflow)
        return product.asFloat(QStringLiteral("JJ"));
    // Needs the KC_CBJJ column that the loss search adds to each row.
    return StockCostOrPurchasePrice(product.asFloat(QStringLiteral("KC_CBJJ")),
                                    product.asFloat(QStringLiteral("JJ")));
}

void StockBill::applyEffects(PostContext& ctx) {
    postLines(ctx, kind_ == Kind::Overflow ? StockMove::In : StockMove::Out, QStringLiteral("JE"));
}
