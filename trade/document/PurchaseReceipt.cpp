/*
 * Takes a goods receipt from entry to audit: it can create a missing supplier during the save,
 * offers sale prices for a line, and on audit turns the lines into product prices, stock moves and
 * order progress. writeBeforeBill does its work only after useFallbackSupplier has set the flag
 * the two share. Audit and un-audit both run applyEffects; ctx.audit selects the direction, and
 * updateProductPrices is called on audit alone. That method reads storeCode, storeName,
 * salePricesTyped and pricesPerDepartment, so they must be filled before the audit starts.
 */
#include "trade/document/PurchaseReceipt.h"

#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/StockPosting.h"

namespace {

const QString kSalePrices[] = {QStringLiteral("PFJ"), QStringLiteral("LSJ"), QStringLiteral("HYJ")};

// With no rule configured, the line's DJ is the price that GZJ and the markups start from.
QString priceColumn() {
    return PurchasePriceRule.isEmpty() ? QStringLiteral("DJ") : PurchasePriceRule;
}

} // namespace

PurchaseReceipt::PurchaseReceipt(Connection& conn) : PurchaseBill(QStringLiteral("RKD"), conn) {}

void PurchaseReceipt::useFallbackSupplier() {
    SQL_ZB.setValue(QStringLiteral("DWBM"), fallbackSupplierCode());
    SQL_ZB.setValue(QStringLiteral("DWMC"), fallbackSupplierName());
    createSupplier_ = true;
}

void PurchaseReceipt::writeBeforeBill(Connection& conn) {
    // If another supplier was chosen after useFallbackSupplier, the flag is still set but nothing
    // is inserted. The count below keeps an existing row with this code from being added twice.
    if (!createSupplier_ || SQL_ZB.asString(QStringLiteral("DWBM")) != fallbackSupplierCode())
        return;
    if (conn.scalar(QStringLiteral("select count(*) from BM_WLDW where BM=?"),
                    {fallbackSupplierCode()})
            .toInt() == 0)
        conn.exec(QStringLiteral("insert into BM_WLDW(BM,MC,JP,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,"
                                 "YUFYE,WLYE) values(?,?,'WDGHS',1,'T',0,0,0,0,0)"),
                  {fallbackSupplierCode(), fallbackSupplierName()});
    createSupplier_ = false;
}

// The results go into the arguments, so the caller has to pass the product's own prices in; both
// early returns leave them untouched.
void PurchaseReceipt::salePrices(const QString& product, double& pfj, double& lsj, double& hyj) {
    if (!pricesPerDepartment)
        return;
    Dataset row(&connection());
    row.open(QStringLiteral("select PFJ,LSJ,HYJ from SP_Price where BMBM=? and SPBM=?"),
             {storeCode, product});
    if (row.isEmpty())
        return;
    pfj = row.asFloat(QStringLiteral("PFJ"));
    lsj = row.asFloat(QStringLiteral("LSJ"));
    hyj = row.asFloat(QStringLiteral("HYJ"));
}

void PurchaseReceipt::updateProductPrices(Connection& conn, const Dataset& lines, int row,
                                          double price) {
    const QString code = lines.valueAt(row, QStringLiteral("SPBM")).toString();
    // Read under the row's lock: another audit of the product waits until this one ends, so the
    // write finds the row as read.
    conn.lockRow(QStringLiteral("BM_SP"), QStringLiteral("BM"), code);
    Dataset product(&conn);
    product.open(QStringLiteral("select * from BM_SP where BM=?"), {code});
    if (product.isEmpty())
        return;
    product.setReadUnderLock(true);
    product.edit();
    // A price of 0 keeps the previous GZJ and JJ, so goods received free do not wipe the purchase
    // price. The supplier columns below change either way.
    if (price > 0) {
        product.setValue(QStringLiteral("GZJ"), price);
        product.setValue(QStringLiteral("JJ"), lines.valueAt(row, QStringLiteral("DJ")));
    }
    product.setValue(QStringLiteral("GHSBM"), SQL_ZB.value(QStringLiteral("DWBM")));
    product.setValue(QStringLiteral("GHSMC"), SQL_ZB.value(QStringLiteral("DWMC")));
    // Automatic prices win over typed ones: with AutoSalePrices on, salePricesTyped is not looked
    // at.
    if (AutoSalePrices) {
        // A line without a price leaves the sale prices as they were.
        if (price > 0) {
            const std::pair<const char*, const char*> markups[] = {
                {"FD_PFJ", "PFJ"}, {"FD_LSJ", "LSJ"}, {"FD_HYJ", "HYJ"}, {"FD1", "P1"},
                {"FD2", "P2"},     {"FD3", "P3"},     {"FD4", "P4"},     {"FD5", "P5"}};
            for (const auto& [markup, column] : markups) {
                const double m = product.asFloat(QLatin1String(markup));
                // Markups are percentages on the received price: price 20 with FD_LSJ 25 gives LSJ
                // 20 * 1.25 = 25. A markup of 0 leaves its column as it was.
                if (m != 0)
                    product.setValue(
                        QLatin1String(column),
                        TFormDM::RoundTo(PriceDecimals, QString(), price * (1 + m / 100)));
            }
        }
    } else if (salePricesTyped) {
        if (pricesPerDepartment) {
            // This branch returns early, so the purchase price and supplier set above must be
            // written here. The product's own PFJ, LSJ and HYJ stay unchanged.
            product.applyUpdates();
            const QVariantList key = {storeCode, code};
            // The update below needs an existing row, so the first price of a product in this
            // store inserts one with just the key and the store name.
            if (conn.scalar(QStringLiteral("select count(*) from SP_Price where BMBM=? and SPBM=?"),
                            key)
                    .toInt() == 0)
                conn.exec(QStringLiteral("insert into SP_Price(BMBM,BMMC,SPBM) values(?,?,?)"),
                          {storeCode, storeName, code});
            conn.exec(
                QStringLiteral("update SP_Price set PFJ=?,LSJ=?,HYJ=? where BMBM=? and SPBM=?"),
                {lines.valueAt(row, kSalePrices[0]), lines.valueAt(row, kSalePrices[1]),
                 lines.valueAt(row, kSalePrices[2]), storeCode, code});
            return;
        }
        for (const QString& f : kSalePrices)
            product.setValue(f, lines.valueAt(row, f));
    }
    product.applyUpdates();
}

void PurchaseReceipt::applyEffects(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    const QString order = ctx.header.asString(QStringLiteral("ID_DHD"));
    // The order counts are reversed by sign: 5 received adds 5 to YDSL and takes 5 off WDSL, and
    // un-audit does the opposite.
    const double sign = ctx.audit ? 1.0 : -1.0;
    // Lines run from last to first, so with one product on two priced lines the upper line is
    // written last and its prices remain.
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        const QString product = ctx.lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (product.isEmpty())
            continue;
        const double qty = ctx.lines.valueAt(r, QStringLiteral("SL")).toDouble();
        if (ctx.audit)
            updateProductPrices(ctx.conn, ctx.lines, r,
                                ctx.lines.valueAt(r, priceColumn()).toDouble());
        QVariantMap custom;
        for (const char* f : {"DEF1", "DEF2", "DEF3", "DEF4", "DEF5"})
            custom.insert(QLatin1String(f), ctx.lines.valueAt(r, QLatin1String(f)));
        PostStockLine(ctx, {.store = store,
                            .product = product,
                            .direction = ctx.audit ? StockMove::In : StockMove::Out,
                            .quantity = qty,
                            .amount = ctx.lines.valueAt(r, QStringLiteral("JE")).toDouble(),
                            .rowValues = custom});
        if (order.isEmpty())
            continue;
        // When the order holds the product on several lines, the whole quantity goes to the one
        // with the lowest XH, and un-audit finds that line by the same query. A product that is
        // not in the order gives null and changes nothing there.
        const QVariant xh = ctx.conn.scalar(
            QStringLiteral("select min(XH) from DHD_MX where ID=? and SPBM=?"), {order, product});
        if (xh.isNull())
            continue;
        ctx.conn.exec(QStringLiteral("update DHD_MX set YDSL=coalesce(YDSL,0)+?, "
                                     "WDSL=coalesce(WDSL,0)-? where ID=? and XH=?"),
                      {sign * qty, sign * qty, order, xh});
    }
    const double open =
        DecimalRounding::roundHalfAway(ctx.header.asFloat(QStringLiteral("WJS")), 2);
    // The test uses the rounded amount, so a remainder such as 0.004 does not touch the supplier's
    // balance.
    if (open != 0)
        adjustPartner(ctx, QStringLiteral("YINFYE"), open);
}
