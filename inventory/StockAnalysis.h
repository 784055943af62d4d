#pragma once

#include "inventory/MovementSources.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <algorithm>
#include <functional>

class Connection;

// The stock in/out summary: per product the opening stock, the period's increase and decrease
// and the closing stock, quantity and value, recomputed from the audited bills; and, for a
// period ending today, the current stock rows set against the closing quantity.
namespace StockAnalysis {

inline const QString kCrossesYears = QStringLiteral("日期范围不能跨年度！");
inline const QString kNotInBills = QStringLiteral("该编码在业务单据中不存在！");
inline const QString kTotal = QStringLiteral("合  计");

// The texts of a computation over the stored dates: the base start (1 January of the "from"
// year, or 1899-01-01 when no audited opening-stock bill is dated in the "to" year), the day
// before the period, and the period itself, each "yyyy-mm-dd hh:nn:ss".
struct Period {
    QString baseStart, baseEnd, periodStart, periodEnd;
    int year = 0;                    // the "to" date's year
    bool openingStockInYear = false; // an audited opening-stock bill is dated in that year
    bool crossesYears = false;       // refused: such a bill and a range across two years
};
Period PeriodOf(Connection& conn, const QDate& from, const QDate& to);

// The products of a computation by code (case-insensitive), each row made on first use.
template <class R> class ProductTable {
public:
    R& row(const QString& code) {
        const QString key = code.toUpper();
        auto it = index_.constFind(key);
        if (it != index_.constEnd())
            return rows_[*it];
        index_.insert(key, int(rows_.size()));
        rows_.append(R());
        rows_.last().SPBM = code;
        return rows_.last();
    }
    R& row(const MovementSources::ProductSum& s) {
        R& r = row(s.BM);
        if (r.SPMC.isEmpty()) {
            r.SPMC = s.MC;
            r.SX01 = s.SX01;
            r.SX02 = s.SX02;
            r.SX03 = s.SX03;
            r.JLDW = s.JLDW;
        }
        return r;
    }
    bool contains(const QString& code) const { return index_.contains(code.toUpper()); }
    QList<R>& rows() { return rows_; }
    // The rows in code order.
    QList<R> sorted() const {
        QList<R> out = rows_;
        std::stable_sort(out.begin(), out.end(),
                         [](const R& a, const R& b) { return a.SPBM < b.SPBM; });
        return out;
    }

private:
    QHash<QString, int> index_;
    QList<R> rows_;
};

// A number cell: null is an empty cell and counts as 0.
void add(QVariant& cell, double amount);

struct Row {
    QString SPBM, SPMC, SX01, SX02, SX03, JLDW;
    QVariant QCSL, QCJE, RKSL, RKJE, CKSL, CKJE, JCSL, CBJJ, JCJE, KCSL, KCCY;
    QString BZ;
};

struct Request {
    QDate from, to;
    QString department = QStringLiteral("%"); // "%": every department the login may see
    QString category = QStringLiteral("%");
    QDate today; // the server's date: current stock only for a period ending on it
    int priceDecimals = 2;
    int qtyDecimals = 2;
};

struct Report {
    Period period;
    bool endsToday = false;
    QList<Row> rows; // the totals row first (no code), then the products in code order
};

enum class Outcome { Built, CrossesYears };

// The movements of every audited bill dated from .. to (stored-date texts) added into the
// increase and decrease cells: the fifteen sources less the opening stock, the receiving side
// of a transfer only once confirmed, a stock-taking loss and the cost adjustment (value only)
// as decreases.
void Calculate(Connection& conn, ProductTable<Row>& table, const QString& from, const QString& to,
               const MovementSources::Departments& departments, const QString& category);

// The whole computation. progress(n) runs as the sources are read (1..29). Throws DbError.
Outcome Compute(Connection& conn, const Request& request, Report& report,
                const std::function<void(int)>& progress = {});

// Display types: 0 every row, 1 JCSL <> 0 (the default), 2 KCCY <> 0.
bool Shown(const Row& row, int displayType);

} // namespace StockAnalysis
