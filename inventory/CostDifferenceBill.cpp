#include "inventory/CostDifferenceBill.h"

#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/StockPosting.h"

namespace {

// TODO(stock-move): the value-only form of PostStockLine once the stock rule offers it. Until
// then the row is locked and created exactly as PostStockLine does, and only KCJE moves.
void postStockValue(Connection& conn, const QString& store, const QString& product, double amount,
                    bool in) {
    TransactionScope scope(conn);
    const QVariantList key = {store, product};
    const QString create = QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                          "values(?,?,0,0,0) on conflict do nothing");
    if (!conn.holdsWriteLock() &&
        conn.run(QStringLiteral("update KC_KCDTB set KCSL=KCSL where BMBM=? and SPBM=?"), key) <= 0)
        conn.run(create, key);
    QVariant value;
    auto read = [&] {
        conn.query(QStringLiteral("select KCJE from KC_KCDTB where BMBM=? and SPBM=?") +
                       conn.dialect().forUpdate(),
                   key, [&value](QSqlQuery& q) {
                       if (q.next())
                           value = q.value(0);
                   });
    };
    read();
    if (!value.isValid()) {
        conn.run(create, key);
        read();
    }
    if (!value.isValid())
        throw DbError(QStringLiteral("库存记录[%1/%2]无法建立").arg(store, product));
    const double moved =
        DecimalRounding::roundHalfAway(value.toDouble() + (in ? amount : -amount), 4);
    conn.run(QStringLiteral("update KC_KCDTB set KCJE=? where BMBM=? and SPBM=?"),
             {moved, store, product});
    scope.commit();
}

} // namespace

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
        sum += v("KCJE").toDouble();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    SQL_ZB.setValue(QStringLiteral("ZJE"), TFormDM::RoundAmount(QStringLiteral("总金额"), sum));
    return rows.isEmpty() ? QString() : rows.valueAt(0, QStringLiteral("MC")).toString();
}

void CostDifferenceBill::applyEffects(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        const QString product = ctx.lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (product.isEmpty())
            continue;
        postStockValue(ctx.conn, store, product,
                       ctx.lines.valueAt(r, QStringLiteral("JE")).toDouble(), !ctx.audit);
    }
}
