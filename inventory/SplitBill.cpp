/*
 * Splits packs of one product, held in the header SQL_ZB, into piece lines in SQL_MX and shares
 * the cost among them. enterPack sets the header and loads the pieces, setPackQuantity changes the
 * number of packs, and both end in spreadCost, which computes every line and lets applyRemainder
 * bring the total to the header's JE. pieceChanged settles the total again after an edit.
 * applyEffects moves the header product and the pieces in opposite directions.
 */
#include "inventory/SplitBill.h"

#include "shell/datamodule/DMForm.h"
#include "trade/document/StockPosting.h"

namespace {

double round2(const QString& caption, double v) {
    return TFormDM::RoundTo(2, caption, v);
}

} // namespace

SplitBill::SplitBill(Connection& conn) : InventoryBill(QStringLiteral("CLD"), conn) {}

void SplitBill::findProducts(Dataset& rows, const QString& text, Match mode, const QString& store) {
    findStockedProducts(rows, text, mode, store);
}

// Returns an empty text on success, else the message to show. The old pieces are removed first, so
// a refusal leaves the bill without lines.
QString SplitBill::enterPack(const QString& code, const QString& store) {
    removeLines();
    Connection& c = connection();
    Dataset product;
    if (!enterHeaderProduct(code, product))
        return QStringLiteral("无符合条件的商品！");
    // When stock is needed, only a row with KCSL above 0 is found and its absence refuses the
    // pack. Otherwise a row with zero or negative stock still supplies the cost, and a missing row
    // is accepted.
    const bool needsStock = packNeedsStock();
    Dataset stock(&c);
    stock.open(QStringLiteral("select KCSL,CBJJ from KC_KCDTB where BMBM=? and SPBM=?") +
                   (needsStock ? QStringLiteral(" and KCSL>0") : QString()),
               {store, code});
    if (stock.isEmpty() && needsStock) {
        SQL_ZB.post();
        return QStringLiteral("该商品库存数量为零！");
    }
    double cost = stock.isEmpty() ? 0 : stock.asFloat(QStringLiteral("CBJJ"));
    // Without a stock row, or with a cost of 0, the product's JJ stands in, but only where
    // negative stock is allowed; otherwise the cost stays 0.
    if (cost == 0 && AllowNegativeStock)
        cost = product.asFloat(QStringLiteral("JJ"));
    // The bill starts with one pack, so the amount equals the unit cost.
    SQL_ZB.setValue(QStringLiteral("SL"), 1);
    SQL_ZB.setValue(QStringLiteral("DJ"), cost);
    SQL_ZB.setValue(QStringLiteral("JE"), cost);
    SQL_ZB.post();
    // One fixed order: the pieces by code, so the same piece takes the remainder every time.
    Dataset split(&c);
    split.open(QStringLiteral("select * from SP_SPLIT where SPBM=? order by SPLIT_SPBM"), {code});
    // The header is already posted here, so it keeps the product and its cost although no lines
    // follow.
    if (split.isEmpty())
        return QStringLiteral("该商品无拆零信息！");
    for (int r = 0; r < split.recordCount(); ++r) {
        SQL_MX.append();
        SQL_MX.setValue(QStringLiteral("ID"), billNo());
        SQL_MX.setValue(QStringLiteral("XH"), r + 1);
        SQL_MX.setValue(QStringLiteral("SPBM"), split.valueAt(r, QStringLiteral("SPLIT_SPBM")));
        for (const char* f : {"SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "CBBL", "SPLIT_NUM"})
            SQL_MX.setValue(QLatin1String(f), split.valueAt(r, QLatin1String(f)));
        SQL_MX.post();
    }
    spreadCost();
    return {};
}

// Zero and negative quantities are refused before anything changes. With DJ 12.5, 3 packs give JE
// 37.5, which is then spread over the pieces.
QString SplitBill::setPackQuantity(double packs) {
    if (packs <= 0)
        return QStringLiteral("拆零数量必须大于零！");
    SQL_ZB.setValue(QStringLiteral("SL"), packs);
    SQL_ZB.setValue(QStringLiteral("JE"), round2(QStringLiteral("拆零金额"),
                                                 packs * SQL_ZB.asFloat(QStringLiteral("DJ"))));
    SQL_ZB.post();
    spreadCost();
    return {};
}

// With 2 packs, JE 100 and a piece of SPLIT_NUM 6 and CBBL 33.33, the line gets SL 12 and JE
// 33.33, and DJ is 33.33 / 12 rounded to PriceDecimals. A line whose quantity rounds to 0 gets DJ
// 0 instead of a division by zero.
void SplitBill::spreadCost() {
    if (SQL_MX.isEmpty())
        return;
    const double packs = SQL_ZB.asFloat(QStringLiteral("SL"));
    const double amount = SQL_ZB.asFloat(QStringLiteral("JE"));
    for (int r = SQL_MX.recordCount() - 1; r >= 0; --r) {
        auto v = [&](const char* f) { return SQL_MX.valueAt(r, QLatin1String(f)).toDouble(); };
        const double qty =
            TFormDM::RoundTo(QtyDecimals, QStringLiteral("数量"), packs * v("SPLIT_NUM"));
        const double je = round2(QStringLiteral("金额"), v("CBBL") * amount / 100);
        SQL_MX.setValueAt(r, SQL_MX.fieldIndex(QStringLiteral("SL")), qty);
        SQL_MX.setValueAt(r, SQL_MX.fieldIndex(QStringLiteral("JE")), je);
        SQL_MX.setValueAt(r, SQL_MX.fieldIndex(QStringLiteral("DJ")),
                          qty ? TFormDM::RoundTo(PriceDecimals, QStringLiteral("单价"), je / qty)
                              : 0);
    }
    SQL_MX.post();
    // applyRemainder works on the current line, so this makes the first piece the one that absorbs
    // the rounding.
    SQL_MX.first();
    applyRemainder();
}

// A change of DJ recomputes the line's JE first. The remainder then goes to the current line, so
// the total stays that of the header.
void SplitBill::pieceChanged(const QString& field) {
    if (SQL_MX.isEmpty())
        return;
    if (field.compare(QLatin1String("DJ"), Qt::CaseInsensitive) == 0) {
        SQL_MX.setValue(QStringLiteral("JE"),
                        round2(QStringLiteral("金额"), SQL_MX.asFloat(QStringLiteral("DJ")) *
                                                           SQL_MX.asFloat(QStringLiteral("SL"))));
    }
    applyRemainder();
}

// Three lines of 33.33 against a header JE of 100 leave 0.01, and the current line becomes 33.34.
// Only JE is corrected, so DJ x SL may differ from it slightly.
void SplitBill::applyRemainder() {
    if (SQL_MX.isEmpty())
        return;
    double sum = 0;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        sum += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    // Rounding removes floating-point noise from the sum; without it the comparison with 0 could
    // fail on amounts that agree.
    const double missing = round2(QString(), SQL_ZB.asFloat(QStringLiteral("JE")) - sum);
    if (missing == 0)
        return;
    SQL_MX.edit();
    SQL_MX.setValue(QStringLiteral("JE"),
                    round2(QString(), SQL_MX.asFloat(QStringLiteral("JE")) + missing));
    SQL_MX.post();
}

BillRefusal SplitBill::check() {
    if (const BillRefusal refusal =
            headerProductRefusal(QStringLiteral("拆零商品"), QStringLiteral("拆零数量")))
        return refusal;
    TFormDM::SetSummaryFromBillName(QStringLiteral("CLD"), SQL_ZB,
                                    SQL_ZB.asString(QStringLiteral("SPMC")));
    // Lines without a product have to go before the emptiness test, or a blank line would count as
    // a piece.
    normaliseLines();
    if (SQL_MX.isEmpty())
        return BillRefusal::because(QStringLiteral("还没有填写拆零商品明细呢！"));
    return {};
}

// The direction of the header product is switched here by ctx.audit, while postLines is given In
// both times and only its rule on negative stock changes.
void SplitBill::applyEffects(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    // The split product goes out first; coming back in on un-audit it is never refused. The
    // refusal names it.
    PostStockLine(ctx,
                  {.store = store,
                   .product = ctx.header.asString(QStringLiteral("SPBM")),
                   .direction = ctx.audit ? StockMove::Out : StockMove::In,
                   .quantity = ctx.header.asFloat(QStringLiteral("SL")),
                   .amount = ctx.header.asFloat(QStringLiteral("JE")),
                   .subject = QStringLiteral("拆零商品"),
                   .negative = ctx.audit ? StockMove::RefuseNegative : StockMove::AcceptNegative});
    // Pieces come in on audit, never refused; going out on un-audit they are.
    postLines(ctx, StockMove::In, QStringLiteral("JE"),
              ctx.audit ? StockMove::AcceptNegative : StockMove::RefuseNegative);
}
