#pragma once

#include "platform/db/Connection.h"
#include "shell/datamodule/DMForm.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/StockMove.h"

#include <QList>
#include <QString>

// The stock posting rule: one line of a bill moves quantity and value into (In) or out of (Out)
// a store's stock row KC_KCDTB (BMBM, SPBM), inside the caller's open transaction.
//
//   P1  the row is read under a row lock (a missing row is created empty first, so two
//       workstations posting a product new to the store meet on the same row);
//   P3  the quantity before the posting is kept for the message;
//   P4  In: KCSL += quantity, KCJE += amount; Out: both subtracted;
//   P5  while KCSL > 0 afterwards, CBJJ := KCJE / KCSL rounded to PriceDecimals (half away from
//       zero); otherwise CBJJ keeps its value. A cost too long to store refuses the posting;
//   P6  unless AllowNegativeStock, a KCSL below 0 refuses with action + "后，" + the move's
//       subject ("当前行商品") + "的库存数量(" + the quantity before + ")将为负数！"
//       (AcceptNegative: the kind accepts it, as pieces coming out of a pack do);
//   P7  the kind's own row columns (rowValues) are set and the row written.
// A ValueOnly move changes KCJE alone: KCSL and CBJJ are written back as read, P5 and P6 do
// not apply.
//
// checkCost, when given, sees the row's cost price read under the lock before anything else is
// checked, and refuses the posting by throwing.
//
// A refusal throws StockRefusal with its text; the caller's transaction then rolls back as a
// whole. Callers post their lines last to first.

// Thrown by a refused move: its text, and the move's place in the list posted.
class StockRefusal : public DbError {
public:
    StockRefusal(const QString& text, int move) : DbError(text), move_(move) {}
    int move() const { return move_; }

private:
    int move_;
};

// Inside an audit: ctx's connection, action word and options.
void PostStockLine(BusinessDocument::PostContext& ctx, const StockMove& move);
// The same rule on conn with the given action word ("审核通过") and options (PriceDecimals,
// AllowNegativeStock), for postings outside a bill's audit.
void PostStockLine(Connection& conn, const StockMove& move, const QString& actionWord,
                   const LoginOptions& options);

// The rule for many moves, one after another in the order given, with a few statements per
// few hundred rows instead of three per move: the rows are locked (made when missing) and read
// in key order, the moves applied to them in memory exactly as one PostStockLine after another
// would, and the changed rows written back. What is stored, and the first refusal, are those of
// the single postings.
void PostStockLines(BusinessDocument::PostContext& ctx, const QList<StockMove>& moves);
void PostStockLines(Connection& conn, const QList<StockMove>& moves, const QString& actionWord,
                    const LoginOptions& options);

// The moves of a bill's lines, posted together: a refused move throws LineRefusal with the
// number of its line. Lines add their moves in posting order (last line first).
class LineMoves {
public:
    explicit LineMoves(const Dataset& lines) : lines_(lines) {}
    void add(int row, const StockMove& move) {
        moves_ << move;
        rows_ << row;
    }
    void post(BusinessDocument::PostContext& ctx) const;
    void post(Connection& conn, const QString& actionWord, const LoginOptions& options) const;

private:
    const Dataset& lines_;
    QList<StockMove> moves_;
    QList<int> rows_;
};
