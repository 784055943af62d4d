#include "trade/document/StockPosting.h"

#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

namespace {

// KCSL and KCJE are stored with four places; keeping them so makes long runs of postings add
// up to exactly what the database holds on both engines.
constexpr int kStoredPlaces = 4;

double stored(double v) {
    return DecimalRounding::roundHalfAway(v, kStoredPlaces);
}

} // namespace

void PostStockLine(BusinessDocument::PostContext& ctx, const StockMove& move) {
    PostStockLine(ctx.conn, move, ctx.action, ctx.options);
}

void PostStockLine(Connection& conn, const StockMove& move, const QString& actionWord,
                   const LoginOptions& options) {
    TransactionScope scope(conn); // joins the caller's audit
    const QVariantList key = {move.store, move.product};
    // The write takes the row's lock (the whole file's on the embedded engine, unless the
    // transaction holds it already) before anything is read, as the bill-number routine does.
    const QString select =
        QStringLiteral("select KCSL,KCJE,CBJJ from KC_KCDTB where BMBM=? and SPBM=?") +
        conn.dialect().forUpdate();
    QVariantList row;
    auto read = [&] {
        conn.query(select, key, [&row](QSqlQuery& q) {
            if (q.next())
                row = {q.value(0), q.value(1), q.value(2)};
        });
    };
    const QString create = QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                          "values(?,?,0,0,0) on conflict do nothing");
    if (conn.holdsWriteLock()) {
        // Nobody else writes while the embedded engine's write lock is held: a row this
        // statement made holds nothing yet.
        read();
        if (row.isEmpty() && conn.run(create, key) == 1)
            row = {0, 0, 0};
    } else if (conn.dbType() == Dialect::Server) {
        // Made when missing, else locked by a no-op change, and read, in one statement: two
        // workstations posting a product new to the store meet on one row.
        conn.query(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                  "values(?,?,0,0,0) on conflict(BMBM,SPBM) do update set "
                                  "KCSL=KC_KCDTB.KCSL returning KCSL,KCJE,CBJJ"),
                   key, [&row](QSqlQuery& q) {
                       if (q.next())
                           row = {q.value(0), q.value(1), q.value(2)};
                   });
    } else if (conn.run(QStringLiteral("update KC_KCDTB set KCSL=KCSL where BMBM=? and SPBM=?"),
                        key) <= 0) {
        conn.run(create, key);
    }
    // The row is locked: it is read and written with plain statements, no change can come
    // between them.
    if (row.isEmpty())
        read();
    if (row.isEmpty()) {
        conn.run(create, key);
        read();
    }
    if (row.isEmpty())
        throw DbError(QStringLiteral("库存记录[%1/%2]无法建立").arg(move.store, move.product));
    if (move.checkCost)
        move.checkCost(row.at(2).toDouble());
    const double sign = move.direction == StockMove::In ? 1.0 : -1.0;
    const double value = stored(row.at(1).toDouble() + sign * move.amount);
    QString sets = QStringLiteral("KCJE=?");
    QVariantList binds = {value};
    // A value-only move leaves quantity and cost as they are stored.
    if (move.measure == StockMove::QuantityAndValue) {
        const double before = row.at(0).toDouble();
        const double qty = stored(before + sign * move.quantity);
        double cost = row.at(2).toDouble();
        if (qty > 0) {
            const double exact = DecimalRounding::roundHalfAway(value / qty, options.PriceDecimals);
            cost = TFormDM::RoundTo(options.PriceDecimals, QString(), value / qty);
            if (cost == 0 && exact != 0)
                throw DbError(QStringLiteral("[成本均价]的值[%1]超出允许范围！")
                                  .arg(DecimalRounding::decimalText(exact)));
        }
        if (!options.AllowNegativeStock && move.negative == StockMove::RefuseNegative && qty < 0)
            throw DbError(actionWord + QStringLiteral("后，") + move.subject +
                          QStringLiteral("的库存数量(") + DecimalRounding::decimalText(before) +
                          QStringLiteral(")将为负数！"));
        sets = QStringLiteral("KCSL=?,KCJE=?,CBJJ=?");
        binds = {qty, value, cost};
    }
    for (auto it = move.rowValues.begin(); it != move.rowValues.end(); ++it) {
        if (!isPlainIdentifier(it.key()))
            throw DbError(QStringLiteral("无效的字段名：") + it.key());
        sets += QLatin1Char(',') + it.key() + QStringLiteral("=?");
        binds << it.value();
    }
    conn.run(QStringLiteral("update KC_KCDTB set ") + sets +
                 QStringLiteral(" where BMBM=? and SPBM=?"),
             binds + key);
    scope.commit();
}
