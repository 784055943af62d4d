#include "trade/document/StockPosting.h"

#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QHash>
#include <QSet>
#include <algorithm>

namespace {

// KCSL and KCJE are stored with four places; keeping them so makes long runs of postings add
// up to exactly what the database holds on both engines.
constexpr int kStoredPlaces = 4;
// Rows per statement, and bound values per statement: well inside both engines' limits.
constexpr int kRowsPerStatement = 500;
constexpr int kValuesPerStatement = 16000;

double stored(double v) {
    return DecimalRounding::roundHalfAway(v, kStoredPlaces);
}

using Key = std::pair<QString, QString>; // store, product

struct Row {
    double quantity = 0;
    double value = 0;
    double cost = 0;
    QVariantMap columns; // the kinds' own row columns
    bool changed = false;
    bool fresh = false; // not stored yet: the write-back inserts it
};

QString tuples(qsizetype rows, const QString& tuple) {
    return QStringList(rows, tuple).join(QLatin1Char(','));
}

QString marks(qsizetype n) {
    return QStringList(n, QStringLiteral("?")).join(QLatin1Char(','));
}

// Runs of at most perRun keys of one store, in key order.
template <typename Fn> void forEachStoreRun(const QList<Key>& keys, qsizetype perRun, Fn fn) {
    qsizetype from = 0;
    while (from < keys.size()) {
        qsizetype to = from + 1;
        while (to < keys.size() && to - from < perRun && keys.at(to).first == keys.at(from).first)
            ++to;
        fn(keys.mid(from, to - from));
        from = to;
    }
}

// Locks and reads the stored rows of keys; a key without one gets an empty fresh row. The
// server locks each stored row; the embedded engine's first write takes the whole file's lock
// (unless the transaction holds it already) before anything is read, and nobody else writes
// while it is held.
void lockRows(Connection& conn, const QList<Key>& keys, QHash<Key, Row>& rows) {
    const bool server = conn.dbType() == Dialect::Server;
    if (!server && !conn.holdsWriteLock())
        conn.run(QStringLiteral("update KC_KCDTB set KCSL=KCSL where 1=0"));
    forEachStoreRun(keys, kRowsPerStatement, [&](const QList<Key>& run) {
        QVariantList binds = {run.first().first};
        for (const Key& k : run)
            binds << k.second;
        conn.query(QStringLiteral("select BMBM,SPBM,KCSL,KCJE,CBJJ from KC_KCDTB where BMBM=? and "
                                  "SPBM in (") +
                       marks(run.size()) + QStringLiteral(") order by SPBM") +
                       (server ? conn.dialect().forUpdate() : QString()),
                   binds, [&rows](QSqlQuery& q) {
                       while (q.next())
                           rows.insert({q.value(0).toString(), q.value(1).toString()},
                                       {q.value(2).toDouble(), q.value(3).toDouble(),
                                        q.value(4).toDouble()});
                   });
    });
    for (const Key& k : keys)
        if (!rows.contains(k)) {
            Row empty;
            empty.fresh = true;
            rows.insert(k, empty);
        }
}

// One move on its row in memory; throws the refusal the single posting gives.
void apply(Row& row, const StockMove& move, const QString& actionWord,
           const LoginOptions& options) {
    if (move.checkCost)
        move.checkCost(row.cost);
    if (move.checkQuantity)
        move.checkQuantity(row.quantity);
    const double sign = move.direction == StockMove::In ? 1.0 : -1.0;
    const double value = stored(row.value + sign * move.amount);
    // A value-only move leaves quantity and cost as they are stored.
    if (move.measure == StockMove::QuantityAndValue) {
        const double before = row.quantity;
        const double qty = stored(before + sign * move.quantity);
        double cost = row.cost;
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
        row.quantity = qty;
        row.cost = cost;
    }
    row.value = value;
    for (auto it = move.rowValues.begin(); it != move.rowValues.end(); ++it) {
        if (!isPlainIdentifier(it.key()))
            throw DbError(QStringLiteral("无效的字段名：") + it.key());
        row.columns.insert(it.key(), it.value());
    }
    row.changed = true;
}

// The changed rows of keys written back, in runs of rows that set the same columns: stored rows
// updated, fresh ones inserted. Returns the fresh rows another workstation stored first (the
// server's insert waited for it and left them): they are to be posted again on what it stored.
QList<Key> writeRows(Connection& conn, const QList<Key>& keys, const QHash<Key, Row>& rows) {
    const bool server = conn.dbType() == Dialect::Server;
    using Shape = std::pair<QStringList, bool>; // the kinds' columns, fresh
    QHash<Shape, QList<Key>> byShape;
    QList<Shape> shapes;
    for (const Key& k : keys) {
        const Row& row = rows[k];
        if (!row.changed)
            continue;
        const Shape shape{row.columns.keys(), row.fresh};
        if (!byShape.contains(shape))
            shapes << shape;
        byShape[shape] << k;
    }
    QList<Key> taken;
    for (const Shape& shape : std::as_const(shapes)) {
        const QStringList& extra = shape.first;
        const bool fresh = shape.second;
        QStringList columns = {QStringLiteral("KCSL"), QStringLiteral("KCJE"),
                               QStringLiteral("CBJJ")};
        columns += extra;
        const QString names = QStringLiteral("BMBM,SPBM,") + columns.join(QLatin1Char(','));
        const qsizetype width = 2 + columns.size();
        const QString tuple = QLatin1Char('(') + marks(width) + QLatin1Char(')');
        const QList<Key>& run = byShape[shape];
        const qsizetype perStatement =
            std::clamp<qsizetype>(kValuesPerStatement / width, 1, conn.dialect().rowsPerWrite());
        for (qsizetype from = 0; from < run.size(); from += perStatement) {
            const qsizetype n = std::min(perStatement, run.size() - from);
            QVariantList values; // per row: the columns in order
            for (qsizetype i = from; i < from + n; ++i) {
                const Row& row = rows[run.at(i)];
                QVariantList v = {row.quantity, row.value, row.cost};
                for (const QString& c : extra)
                    v << row.columns.value(c);
                if (n == 1 && !server) {
                    values = v;
                    break;
                }
                values << run.at(i).first << run.at(i).second << v;
            }
            if (!server) {
                // One row per statement under the file's lock: a plain update of a stored row,
                // a plain insert of a fresh one.
                const Key& k = run.at(from);
                if (fresh)
                    conn.run(QStringLiteral("insert into KC_KCDTB(") + names +
                                 QStringLiteral(") values ") + tuple,
                             QVariantList{k.first, k.second} + values);
                else
                    conn.run(QStringLiteral("update KC_KCDTB set ") +
                                 columns.join(QStringLiteral("=?,")) +
                                 QStringLiteral("=? where BMBM=? and SPBM=?"),
                             values + QVariantList{k.first, k.second});
                continue;
            }
            const QString insert = QStringLiteral("insert into KC_KCDTB(") + names +
                                   QStringLiteral(") values ") + tuples(n, tuple);
            if (!fresh) {
                QStringList sets;
                for (const QString& c : std::as_const(columns))
                    sets << c + QStringLiteral("=excluded.") + c;
                conn.run(insert + QStringLiteral(" on conflict(BMBM,SPBM) do update set ") +
                             sets.join(QLatin1Char(',')),
                         values);
                continue;
            }
            QSet<Key> stored;
            conn.query(insert + QStringLiteral(" on conflict do nothing returning BMBM,SPBM"),
                       values, [&stored](QSqlQuery& q) {
                           while (q.next())
                               stored.insert({q.value(0).toString(), q.value(1).toString()});
                       });
            for (qsizetype i = from; i < from + n; ++i)
                if (!stored.contains(run.at(i)))
                    taken << run.at(i);
        }
    }
    return taken;
}

} // namespace

void PostStockLine(BusinessDocument::PostContext& ctx, const StockMove& move) {
    PostStockLines(ctx.conn, {move}, ctx.action, ctx.options);
}

void PostStockLine(Connection& conn, const StockMove& move, const QString& actionWord,
                   const LoginOptions& options) {
    PostStockLines(conn, {move}, actionWord, options);
}

void PostStockLines(BusinessDocument::PostContext& ctx, const QList<StockMove>& moves) {
    PostStockLines(ctx.conn, moves, ctx.action, ctx.options);
}

void PostStockLines(Connection& conn, const QList<StockMove>& moves, const QString& actionWord,
                    const LoginOptions& options) {
    if (moves.isEmpty())
        return;
    TransactionScope scope(conn); // joins the caller's audit
    QList<Key> keys;
    for (const StockMove& m : moves)
        keys.append({m.store, m.product});
    // Rows are locked in one order by every posting, so two audits sharing rows queue instead of
    // taking them crosswise.
    std::sort(keys.begin(), keys.end());
    keys.erase(std::unique(keys.begin(), keys.end()), keys.end());
    // Each row's result depends on its own moves alone: rows another workstation made while
    // this posting was about to make them are read again and their moves applied once more.
    constexpr int kAttempts = 3;
    for (int attempt = 0; !keys.isEmpty(); ++attempt) {
        if (attempt == kAttempts)
            throw DbError(QStringLiteral("库存记录[%1/%2]无法建立")
                              .arg(keys.first().first, keys.first().second));
        QHash<Key, Row> rows;
        lockRows(conn, keys, rows);
        for (qsizetype i = 0; i < moves.size(); ++i) {
            const StockMove& m = moves.at(i);
            const auto row = rows.find({m.store, m.product});
            if (row == rows.end())
                continue;
            try {
                apply(*row, m, actionWord, options);
            } catch (const StockRefusal&) {
                throw;
            } catch (const DbError& e) {
                throw StockRefusal(e.text(), int(i));
            }
        }
        keys = writeRows(conn, keys, rows);
    }
    scope.commit();
}

void LineMoves::post(BusinessDocument::PostContext& ctx) const {
    post(ctx.conn, ctx.action, ctx.options);
}

void LineMoves::post(Connection& conn, const QString& actionWord,
                     const LoginOptions& options) const {
    try {
        PostStockLines(conn, moves_, actionWord, options);
    } catch (const StockRefusal& e) {
        throw LineRefusal(e.text(), BusinessDocument::lineNumber(lines_, rows_.at(e.move())));
    }
}
