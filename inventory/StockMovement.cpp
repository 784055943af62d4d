/*
 * Computes the report by running the same collection twice over one product table. The first pass
 * covers the time before the period and is folded, together with the opening-stock bills, into
 * each product's opening figure; its movements are then cleared and the second pass fills them for
 * the period itself. Compute controls that order, Collect maps sources to columns, and fold
 * derives the closing figure from whatever the row holds at that moment. The result is built in a
 * local report and handed over once complete.
 */
#include "inventory/StockMovement.h"

#include "inventory/StockRounding.h"
#include "platform/db/Connection.h"

namespace StockMovement {

namespace {

using StockRounding::stored;

using MovementSources::Departments;
using MovementSources::Lines;
using MovementSources::ProductSum;
using MovementSources::Source;

// The column of each source's sort number (and of a stock-taking line's sign): -1 none.
int columnOf(int sort, Lines lines) {
    // The returned index carries the sign as well as the place: 0 to 6 are added by fold and 7 to
    // 13 subtracted. It must also match the order of ColumnNames.
    switch (sort) {
    case 2:
        return 0; // RK receipts
    case 5:
        return 1; // XT sales returns
    case 6:
        return 2; // DR transfers in
    case 7:
        return 3; // BY overflow
    case 10:
        return lines == Lines::Gains ? 4 : 11; // PY gains, PK losses
    case 3:
        return 5; // CR pieces of splits
    case 4:
        return 6; // ZR assembled products
    case 8:
        return 7; // XS sales
    case 9:
        return 8; // TH purchase returns
    case 14:
        return 9; // DC transfers out
    case 11:
        return 10; // BS losses
    case 12:
        return 12; // CC products split
    case 13:
        return 13; // ZC components
    default:
        return -1;
    }
}

// Null cells count as 0. An opening of 10 with 5 in RK and 3 in XS gives QM = 10 + 5 - 3 = 12.
void fold(Row& r) {
    double v = r.QC.toDouble();
    for (int i = 0; i < kColumns; ++i)
        v += (i < 7 ? 1 : -1) * r.moves[i].toDouble();
    r.QM = stored(v);
}

} // namespace

const QStringList& ColumnNames() {
    static const QStringList names = {"RK", "XT", "DR", "BY", "PY", "CR", "ZR",
                                      "XS", "TH", "DC", "BS", "PK", "CC", "ZC"};
    return names;
}

QString OpeningTitle(Mode mode) {
    return mode == Mode::Quantity ? QStringLiteral("期初数量") : QStringLiteral("期初金额");
}

QString ClosingTitle(Mode mode) {
    return mode == Mode::Quantity ? QStringLiteral("期末数量") : QStringLiteral("期末余额");
}

void Collect(Connection& conn, StockAnalysis::ProductTable<Row>& table, Mode mode,
             const QString& from, const QString& to, const Departments& departments,
             const QString& category) {
    MovementSources::Conditions c;
    c.from = from;
    c.to = to;
    c.departments = departments;
    c.confirmedTransfersOnly = true;
    const bool value = mode == Mode::Value;
    // A source split by sign is read twice, once for gains and once for losses; any other source
    // is read once with Lines::All and leaves the inner loop. Sources without a column, the
    // opening stock (sort 1) among them, are skipped at the first turn.
    for (const Source& s : MovementSources::All()) {
        const bool bySign = s.side == MovementSources::Side::BySign;
        for (Lines lines : {Lines::Gains, Lines::Losses}) {
            const int column = columnOf(s.sort, bySign ? lines : Lines::All);
            if (column < 0)
                break;
            MovementSources::ReadSums(
                conn, MovementSources::ProductSums(s, c, category, bySign ? lines : Lines::All),
                [&](const ProductSum& p) {
                    Row& r = table.row(p);
                    // A loss of 2 arrives as -2 and is stored as 2, because fold subtracts that
                    // column; left negative, it would raise the closing stock.
                    const double amount = value ? p.JE : p.SL;
                    // A stock-taking loss is read negative and shown as the amount lost.
                    StockAnalysis::add(r.moves[column],
                                       bySign && lines == Lines::Losses ? -amount : amount);
                });
            if (!bySign)
                break;
        }
    }
}

Outcome Compute(Connection& conn, const Request& request, Report& report,
                const std::function<void(int)>& progress) {
    if (request.mode == Mode::Value && request.hideCost)
        return Outcome::NoCostRight;
    Report out;
    out.mode = request.mode;
    out.period = StockAnalysis::PeriodOf(conn, request.from, request.to);
    const StockAnalysis::Period& p = out.period;
    // Here the caller's report receives the mode and the period, with no rows.
    if (p.crossesYears) {
        report = out;
        return Outcome::CrossesYears;
    }
    auto step = [&progress](int n) {
        if (progress)
            progress(n);
    };
    const bool value = request.mode == Mode::Value;
    const Departments departments = Departments::forLogin(request.department);
    StockAnalysis::ProductTable<Row> table;

    MovementSources::Conditions opening;
    opening.departments = departments;
    // An opening-stock bill counts wherever it is dated in the year: for 2024 the range runs from
    // 2024-01-01 to 2024-12-31, even when the report's period ends earlier.
    if (p.openingStockInYear) {
        opening.from = QStringLiteral("%1-01-01 00:00:00").arg(p.year, 4, 10, QLatin1Char('0'));
        opening.to = QStringLiteral("%1-12-31 23:59:59").arg(p.year, 4, 10, QLatin1Char('0'));
    } else {
        opening.from = p.baseStart;
        opening.to = p.baseEnd;
    }
    MovementSources::ReadSums(
        conn, MovementSources::ProductSums(*MovementSources::BySort(1), opening, request.category),
        [&](const ProductSum& s) { StockAnalysis::add(table.row(s).QC, value ? s.JE : s.SL); });
    step(1);

    // Must follow the opening read, since the fold below starts from the QC it left.
    Collect(conn, table, request.mode, p.baseStart, p.baseEnd, departments, request.category);
    for (Row& r : table.rows()) {
        fold(r);
        // What was the closing figure of the earlier time becomes the opening of the period. The
        // movements are emptied so that the second pass does not add to the earlier ones.
        r.QC = r.QM;
        r.QM = QVariant();
        for (QVariant& m : r.moves)
            m = QVariant();
    }
    step(14);
    Collect(conn, table, request.mode, p.periodStart, p.periodEnd, departments, request.category);
    step(27);

    Row total;
    total.SPMC = StockAnalysis::kTotal;
    double qc = 0, qm = 0, t[kColumns] = {};
    // This second fold also covers products that first appeared in the period; their null opening
    // counts as 0.
    for (Row& r : table.rows()) {
        fold(r);
        qc = stored(qc + r.QC.toDouble());
        qm = stored(qm + r.QM.toDouble());
        for (int i = 0; i < kColumns; ++i)
            t[i] = stored(t[i] + r.moves[i].toDouble());
    }
    // The sums were rounded at each step, so amounts that cancel out compare equal to 0 and leave
    // the cell empty.
    if (qc != 0)
        total.QC = qc;
    if (qm != 0)
        total.QM = qm;
    for (int i = 0; i < kColumns; ++i)
        if (t[i] != 0)
            total.moves[i] = t[i];
    // The totals row is put in after sorting, which keeps it first whatever the product codes are.
    out.rows = table.sorted();
    out.rows.prepend(total);
    report = std::move(out);
    step(28);
    return Outcome::Built;
}

} // namespace StockMovement
