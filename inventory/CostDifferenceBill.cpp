/*
 * Turns a store's leftover stock value into bill lines and later moves that value out of stock or
 * back. generate reads the stock rows as they are at that moment, while applyEffects works from
 * the bill's lines alone and does not read the amounts again. The total in the header is summed
 * while the lines are built.
 */
#include "inventory/CostDifferenceBill.h"

#include "shell/datamodule/DMForm.h"
#include "trade/document/StockPosting.h"

CostDifferenceBill::CostDifferenceBill(Connection& conn)
    : InventoryBill(QStringLiteral("TZD"), conn) {}

QString CostDifferenceBill::generate(const QString& store) {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    Dataset rows(&connection());
    rows.open(QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,K.KCJE "
                             "from KC_KCDTB K inner join BM_SP S on S.BM=K.SPBM "
                             "where K.BMBM=? and K.KCSL=0 and K.KCJE<>0 order by S.LB,S.BM"),
              {store});
    ControlsDisabled walk(SQL_MX);
    // Going from the last line to the first, a removal does not change the numbers of those still
    // to go. The old lines go even when the query found nothing, which leaves an empty bill with
    // ZJE 0.
    for (int r = SQL_MX.recordCount(); r >= 1; --r) {
        SQL_MX.setRecNo(r);
        SQL_MX.remove();
    }
    const QString id = billNo();
    double sum = 0;
    for (int r = 0; r < rows.recordCount(); ++r) {
        auto v = [&](const char* f) { return rows.valueAt(r, QLatin1String(f)); };
        SQL_MX.append();
        SQL_MX.setValue(QStringLiteral("ID"), id);
        SQL_MX.setValue(QStringLiteral("XH"), r + 1);
        SQL_MX.setValue(QStringLiteral("SPBM"), v("BM"));
        SQL_MX.setValue(QStringLiteral("SPMC"), v("MC"));
        for (const char* f : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
            SQL_MX.setValue(QLatin1String(f), v(f));
        SQL_MX.setValue(QStringLiteral("JE"), v("KCJE"));
        SQL_MX.post();
        // Residuals may be negative, so they net out: 0.03 and -0.01 give 0.02.
        sum += v("KCJE").toDouble();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    SQL_ZB.setValue(QStringLiteral("ZJE"), TFormDM::RoundAmount(QStringLiteral("总金额"), sum));
    return rows.isEmpty() ? QString() : rows.valueAt(0, QStringLiteral("MC")).toString();
}

void CostDifferenceBill::applyEffects(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    LineMoves moves(ctx.lines);
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        // A line without a product has no stock row to adjust and is passed over.
        const QString product = ctx.lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (product.isEmpty())
            continue;
        // Only the value moves: the residual comes out at audit and goes back at un-audit.
        moves.add(r, {.store = store,
                      .product = product,
                      .direction = ctx.audit ? StockMove::Out : StockMove::In,
                      .amount = ctx.lines.valueAt(r, QStringLiteral("JE")).toDouble(),
                      .measure = StockMove::ValueOnly});
    }
    // The loop only collects the moves, last line first; they are posted together here.
    moves.post(ctx);
}
