/*
 * Fills, prices, checks and posts a bill that builds one product from its components. Entering a
 * product leads to quantityChanged, then fillAssemblyLines, then headerCost, and each step reads
 * header or line values the one before it wrote. Both the header and the lines therefore have to
 * be set in that order.
 */
#include "inventory/AssemblyBill.h"

#include "shell/datamodule/DMForm.h"
#include "trade/document/StockPosting.h"

AssemblyBill::AssemblyBill(Connection& conn) : InventoryBill(QStringLiteral("ASS"), conn) {}

void AssemblyBill::findProducts(Dataset& rows, const QString& text, Match mode,
                                const QString& store) {
    findStockedProducts(rows, text, mode, store);
}

// product needs the KC_CBJJ column, which findStockedProducts adds under that name.
double AssemblyBill::unitValue(const Dataset& product) {
    const double cost = product.asFloat(QStringLiteral("KC_CBJJ"));
    if (AllowNegativeStock && cost == 0)
        return product.asFloat(QStringLiteral("JJ"));
    return cost;
}

QString AssemblyBill::enterProduct(const QString& code, const QString& store) {
    Dataset product;
    // A code that is not found returns before the header is written, so the bill keeps its
    // product, quantity and lines.
    if (!enterHeaderProduct(code, product))
        return QStringLiteral("无符合条件的商品！");
    // ASS_FY and SL must both stand before quantityChanged multiplies them: a fee of 2.5 gives FY
    // 2.50 now, and 10.00 once SL becomes 4.
    SQL_ZB.setValue(QStringLiteral("ASS_FY"), product.asFloat(QStringLiteral("FY")));
    SQL_ZB.setValue(QStringLiteral("SL"), 1);
    return quantityChanged(store);
}

QString AssemblyBill::quantityChanged(const QString& store) {
    SQL_ZB.setValue(QStringLiteral("FY"),
                    TFormDM::RoundTo(2, QStringLiteral("组装费用"),
                                     SQL_ZB.asFloat(QStringLiteral("SL")) *
                                         SQL_ZB.asFloat(QStringLiteral("ASS_FY"))));
    SQL_ZB.post();
    return fillAssemblyLines(store);
}

QString AssemblyBill::fillAssemblyLines(const QString& store) {
    // The old lines go before the definition is read, so components of a previous product cannot
    // stay behind when the new one has none.
    removeLines();
    Connection& c = connection();
    // One fixed order: the components by code. Each at the store's cost whatever its quantity,
    // else at its purchase price.
    Dataset parts(&c);
    parts.open(QStringLiteral("select A.*,K.CBJJ as KC_CBJJ,P.JJ as SP_JJ from SP_ASS A "
                              "left join KC_KCDTB K on K.BMBM=? and K.SPBM=A.ASS_SPBM "
                              "left join BM_SP P on P.BM=A.ASS_SPBM "
                              "where A.SPBM=? order by A.ASS_SPBM"),
               {store, SQL_ZB.asString(QStringLiteral("SPBM"))});
    // With no lines the components' sum is 0, so headerCost bases JE on the fee alone.
    if (parts.isEmpty()) {
        headerCost();
        return QStringLiteral("该商品无组装信息！");
    }
    const double units = SQL_ZB.asFloat(QStringLiteral("SL"));
    {
        ControlsDisabled walk(SQL_MX);
        for (int r = 0; r < parts.recordCount(); ++r) {
            auto v = [&](const char* f) { return parts.valueAt(r, QLatin1String(f)); };
            // For 3 units and 2 pieces per unit, qty is 6; at a cost of 1.25 the line's JE is
            // 7.50.
            const double qty = units * v("ASS_NUM").toDouble();
            double cost = v("KC_CBJJ").toDouble();
            if (cost == 0)
                cost = v("SP_JJ").toDouble();
            SQL_MX.append();
            SQL_MX.setValue(QStringLiteral("ID"), billNo());
            SQL_MX.setValue(QStringLiteral("XH"), r + 1);
            SQL_MX.setValue(QStringLiteral("SPBM"), v("ASS_SPBM"));
            for (const char* f : {"SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW"})
                SQL_MX.setValue(QLatin1String(f), v(f));
            SQL_MX.setValue(QStringLiteral("SL"), qty);
            SQL_MX.setValue(QStringLiteral("DJ"), cost);
            SQL_MX.setValue(QStringLiteral("JE"),
                            TFormDM::RoundTo(2, QStringLiteral("金额"), cost * qty));
            SQL_MX.post();
        }
    }
    // The inner block has ended by now, so the ControlsDisabled guard is gone when the cursor goes
    // to the first line.
    SQL_MX.first();
    headerCost();
    return {};
}

double AssemblyBill::headerCost() {
    // A line still being edited is posted first so that its JE counts in the sum.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    double sum = 0;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        sum += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    // An audited bill keeps its stored JE and DJ; the caller still gets the sum.
    if (isAudited())
        return sum;
    // With FY 10 and lines of 7.50 and 12.50, JE is 30; for SL 4, DJ becomes 7.50.
    const double je = TFormDM::RoundAmount(QStringLiteral("组装商品成本(组装费用+组装金额)"),
                                           SQL_ZB.asFloat(QStringLiteral("FY")) + sum);
    setIfChanged(SQL_ZB, QStringLiteral("JE"), je);
    const double units = SQL_ZB.asFloat(QStringLiteral("SL"));
    // A quantity of 0 leaves DJ as it was instead of dividing by zero.
    if (units != 0)
        setIfChanged(SQL_ZB, QStringLiteral("DJ"),
                     TFormDM::RoundTo(PriceDecimals, QStringLiteral("组装单价"), je / units));
    return sum;
}

BillRefusal AssemblyBill::checkHeader() {
    return headerProductRefusal(QStringLiteral("组装商品"), QStringLiteral("组装数量"));
}

BillRefusal AssemblyBill::checkLines(int& badLine) {
    badLine = 0;
    // Lines are normalised before the loop so that r + 1 is the line's number as the user sees it.
    normaliseLines();
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        if (SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble() <= 0) {
            badLine = r + 1;
            return BillRefusal::because(QStringLiteral("当前行的[数量(必须大于零)]还没有填写呢！"));
        }
    if (SQL_MX.isEmpty())
        return BillRefusal::because(QStringLiteral("还没有填写组装商品明细呢！"));
    // Row 0 exists here because an empty bill was refused just above.
    TFormDM::SetSummaryFromBillName(QStringLiteral("ASS"), SQL_ZB,
                                    SQL_MX.valueAt(0, QStringLiteral("SPMC")).toString());
    return {};
}

void AssemblyBill::applyEffects(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    // The assembled product first; the refusal names it.
    PostStockLine(ctx, {.store = store,
                        .product = ctx.header.asString(QStringLiteral("SPBM")),
                        .direction = ctx.audit ? StockMove::In : StockMove::Out,
                        .quantity = ctx.header.asFloat(QStringLiteral("SL")),
                        .amount = ctx.header.asFloat(QStringLiteral("JE")),
                        .subject = QStringLiteral("组装商品")});
    // The components are passed as Out for audit and un-audit alike; turning the direction round
    // is left to postLines, unlike the product above.
    postLines(ctx, StockMove::Out, QStringLiteral("JE"));
}
