/*
 * Builds the stock summary of a period by replaying bill movements over an opening balance.
 * Compute fixes the dates with PeriodOf, reads the opening-stock bills, rolls the movements before
 * the period into the opening cells and then reads the period's own movements. Both movement
 * passes go through Calculate into one shared product table, so the increase and decrease cells
 * must be emptied between them. Closing figures, average cost, the difference from current stock
 * and the totals row come last, once the sources are in the table.
 */
#include "inventory/StockAnalysis.h"

#include "inventory/StockRounding.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"

#include <cmath>

namespace StockAnalysis {

namespace {

using StockRounding::stored;

using MovementSources::Departments;
using MovementSources::ProductSum;
using MovementSources::Side;
using MovementSources::Source;

QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The year is padded to four digits because Compute compares such texts as strings, which matches
// date order only at a fixed width.
QString yearStart(int year) {
    return QStringLiteral("%1-01-01 00:00:00").arg(year, 4, 10, QLatin1Char('0'));
}

QString yearEnd(int year) {
    return QStringLiteral("%1-12-31 23:59:59").arg(year, 4, 10, QLatin1Char('0'));
}

double n(const QVariant& v) {
    return v.toDouble();
}

void sums(Connection& conn, const Source& s, const MovementSources::Conditions& c,
          const QString& category, MovementSources::Lines lines,
          const std::function<void(const ProductSum&)>& sink) {
    MovementSources::ReadSums(conn, MovementSources::ProductSums(s, c, category, lines), sink);
}

} // namespace

void add(QVariant& cell, double amount) {
    cell = stored(cell.toDouble() + amount);
}

// For 2024-03-10 to 2024-03-31 with an opening-stock bill in 2024, the base runs from 2024-01-01
// 00:00:00 to 2024-03-09 23:59:59. For a start on 1 January the base would end before it begins,
// and Compute skips it.
Period PeriodOf(Connection& conn, const QDate& from, const QDate& to) {
    Period p;
    p.year = to.year();
    p.baseStart = yearStart(from.year());
    p.baseEnd = dayText(from.addDays(-1)) + QStringLiteral(" 23:59:59");
    p.periodStart = dayText(from) + QStringLiteral(" 00:00:00");
    p.periodEnd = dayText(to) + QStringLiteral(" 23:59:59");
    p.openingStockInYear = MovementSources::HasAuditedOpeningStock(conn, p.year);
    // Without such a bill the whole history is the base, so a range over two years is accepted and
    // crossesYears stays false.
    if (!p.openingStockInYear)
        p.baseStart = QStringLiteral("1899-01-01 00:00:00");
    else
        p.crossesYears = from.year() != to.year();
    return p;
}

void Calculate(Connection& conn, ProductTable<Row>& table, const QString& from, const QString& to,
               const Departments& departments, const QString& category) {
    MovementSources::Conditions c;
    c.from = from;
    c.to = to;
    c.departments = departments;
    c.confirmedTransfersOnly = true;
    using MovementSources::Lines;
    for (const Source& s : MovementSources::All()) {
        if (s.kind == QLatin1String("QCKCD"))
            continue; // the opening stock is read apart
        // A signed source is read twice so that gains and losses of one product do not cancel out;
        // the loss sums are negative and are negated, so -3 adds 3 to CKSL.
        if (s.side == Side::BySign) {
            sums(conn, s, c, category, Lines::Gains, [&table](const ProductSum& p) {
                Row& r = table.row(p);
                add(r.RKSL, p.SL);
                add(r.RKJE, p.JE);
            });
            sums(conn, s, c, category, Lines::Losses, [&table](const ProductSum& p) {
                Row& r = table.row(p);
                add(r.CKSL, -p.SL);
                add(r.CKJE, -p.JE);
            });
            continue;
        }
        const bool in = s.side == Side::In;
        const bool valueOnly = s.measure == MovementSources::Measure::ValueOnly;
        sums(conn, s, c, category, Lines::All, [&](const ProductSum& p) {
            Row& r = table.row(p);
            // A value-only source changes the value and leaves the quantity cell as it was.
            if (!valueOnly)
                add(in ? r.RKSL : r.CKSL, p.SL);
            add(in ? r.RKJE : r.CKJE, p.JE);
        });
    }
}

Outcome Compute(Connection& conn, const Request& request, Report& report,
                const std::function<void(int)>& progress) {
    report = Report();
    report.period = PeriodOf(conn, request.from, request.to);
    const Period& p = report.period;
    if (p.crossesYears)
        return Outcome::CrossesYears;
    auto step = [&progress](int n) {
        if (progress)
            progress(n);
    };
    const Departments departments = Departments::forLogin(request.department);
    ProductTable<Row> table;

    // Opening bills of the whole year count, also those dated inside or after the period; without
    // one in the year, those up to the end of the previous year do.
    MovementSources::Conditions opening;
    opening.departments = departments;
    if (p.openingStockInYear) {
        opening.from = yearStart(p.year);
        opening.to = yearEnd(p.year);
    } else {
        opening.from = QStringLiteral("1899-01-01 00:00:00");
        opening.to = yearEnd(p.year - 1);
    }
    sums(conn, *MovementSources::BySort(1), opening, request.category, MovementSources::Lines::All,
         [&table](const ProductSum& s) {
             Row& r = table.row(s);
             add(r.QCSL, s.SL);
             add(r.QCJE, s.JE);
         });
    step(1);

    if (p.periodStart > p.baseStart) {
        Calculate(conn, table, p.baseStart, p.baseEnd, departments, request.category);
        // With an opening of 100, 20 in and 30 out before the period, QCSL becomes 90. The
        // movement cells go back to empty so that the next Calculate does not count them again.
        for (Row& r : table.rows()) {
            r.QCSL = stored(n(r.QCSL) + n(r.RKSL) - n(r.CKSL));
            r.QCJE = stored(n(r.QCJE) + n(r.RKJE) - n(r.CKJE));
            r.RKSL = r.RKJE = r.CKSL = r.CKJE = QVariant();
        }
    }
    step(14);
    Calculate(conn, table, p.periodStart, p.periodEnd, departments, request.category);
    step(28);

    report.endsToday = request.to == request.today;
    if (report.endsToday) {
        QVariantList binds;
        QString sql =
            QStringLiteral("select K.SPBM,sum(K.KCSL) from KC_KCDTB K,BM_SP S where K.SPBM=S.BM");
        sql += departments.condition(QStringLiteral("K.BMBM"), binds);
        if (!request.category.isEmpty() && request.category != QLatin1String("%")) {
            sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
            binds << Dialect::likeValue(request.category, Dialect::Match::Prefix);
        }
        sql += QStringLiteral(" group by K.SPBM having sum(K.KCSL)<>0");
        conn.query(sql, binds, [&table](QSqlQuery& q) {
            while (q.next()) {
                const QString code = q.value(0).toString();
                // Asked before row(), which would create the missing product and make the answer
                // true every time.
                const bool known = table.contains(code);
                Row& r = table.row(code);
                r.KCSL = stored(q.value(1).toDouble());
                if (!known)
                    r.BZ = kNotInBills;
            }
        });
    }

    Row total;
    total.SPMC = kTotal;
    double t[10] = {};
    for (Row& r : table.rows()) {
        r.JCSL = stored(n(r.QCSL) + n(r.RKSL) - n(r.CKSL));
        r.JCJE = stored(n(r.QCJE) + n(r.RKJE) - n(r.CKJE));
        if (n(r.JCSL) > 0) {
            const double cost = StockRounding::round(n(r.JCJE) / n(r.JCSL), request.priceDecimals);
            if (std::isfinite(cost))
                r.CBJJ = cost;
        }
        if (report.endsToday) {
            // Stock 12 against a closing 10 gives 2; a difference that rounds to 0 at qtyDecimals
            // leaves the cell empty. A product without a current stock sum counts as 0 here.
            const double d = StockRounding::round(n(r.KCSL) - n(r.JCSL), request.qtyDecimals);
            if (d != 0)
                r.KCCY = d;
        }
        // This list and the one for the totals name the cells in the same order; the index alone
        // ties a sum to its totals cell.
        const QVariant* cells[10] = {&r.QCSL, &r.QCJE, &r.RKSL, &r.RKJE, &r.CKSL,
                                     &r.CKJE, &r.JCSL, &r.JCJE, &r.KCSL, &r.KCCY};
        for (int i = 0; i < 10; ++i)
            t[i] = stored(t[i] + n(*cells[i]));
    }
    QVariant* totals[10] = {&total.QCSL, &total.QCJE, &total.RKSL, &total.RKJE, &total.CKSL,
                            &total.CKJE, &total.JCSL, &total.JCJE, &total.KCSL, &total.KCCY};
    for (int i = 0; i < 10; ++i)
        if (t[i] != 0)
            *totals[i] = t[i];
    report.rows = table.sorted();
    report.rows.prepend(total);
    step(29);
    return Outcome::Built;
}

bool Shown(const Row& row, int displayType) {
    if (displayType == 1)
        return n(row.JCSL) != 0;
    if (displayType == 2)
        return n(row.KCCY) != 0;
    return true;
}

} // namespace StockAnalysis
