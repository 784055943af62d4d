/*
 * Finds a return line that still lacks a quantity and, on audit, sends the lines out of stock and
 * books the open amount on the supplier.
 */
#include "trade/document/PurchaseReturn.h"

#include "shell/datamodule/DecimalRounding.h"

PurchaseReturn::PurchaseReturn(Connection& conn) : PurchaseBill(QStringLiteral("THD"), conn) {}

// Rows without a product are skipped but still counted, so the result is a true row position.
int PurchaseReturn::firstLineWithoutQuantity() const {
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        if (!SQL_MX.valueAt(r, QStringLiteral("SPBM")).toString().isEmpty() &&
            !(SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble() > 0))
            return r + 1;
    return 0;
}

void PurchaseReturn::applyEffects(PostContext& ctx) {
    postLines(ctx, StockMove::Out, QStringLiteral("JE"));
    const double open =
        DecimalRounding::roundHalfAway(ctx.header.asFloat(QStringLiteral("WJS")), 2);
    if (open != 0)
        adjustPartner(ctx, QStringLiteral("YINSYE"), open);
}
