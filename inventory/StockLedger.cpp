/*
 * Rebuilds one product's stock ledger from its bills and writes corrected figures back. Build
 * collects the movements of the sources, sorts them, runs the balances through Sums and appends a
 * totals row. UpdateStock takes the ledger Build filled, collects the same date range again under
 * locks and writes the resulting balance into the stock row. ReallocateCost stands apart from the
 * ledger: it gives one bill's lines of a product a new unit cost and carries the difference
 * through the lines, the header and the stock row. Both writers repeat their refusal checks inside
 * the transaction before changing anything.
 */
#include "inventory/StockLedger.h"

#include "inventory/MovementSources.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dialect.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/BusinessDocument.h"
#include "trade/document/StockPosting.h"

#include <algorithm>
#include <cmath>

namespace StockLedger {

namespace {

using MovementSources::Side;
using MovementSources::Source;

// Quantities and values are stored with four places; the running sums are kept so, which makes
// a balance that returns to nothing exactly 0.
double stored(double v) {
    return DecimalRounding::roundHalfAway(v, 4);
}

QVariant orNull(double v, bool keep) {
    return keep ? QVariant(v) : QVariant();
}

// value / quantity rounded to the price decimals; null when the quotient cannot be shown.
QVariant average(double value, double quantity, int priceDecimals) {
    const double q = value / quantity;
    if (!std::isfinite(q))
        return {};
    const double r = TFormDM::RoundTo(priceDecimals, QString(), q);
    // RoundTo gave 0 although plain rounding does not, so the result is unusable and comes back
    // null; a quotient that truly rounds to 0, such as 0.001 at two decimals, stays 0.
    if (r == 0 && DecimalRounding::roundHalfAway(q, priceDecimals) != 0)
        return {};
    return r;
}

QString dayText(const QDate& d) {
    return d.toString(QStringLiteral("yyyy-MM-dd"));
}

// The movement rows of every source for the product, unsorted, without balances.
QList<Row> collect(Connection& conn, const QString& from, const QString& to,
                   const QString& department, const QString& product,
                   const std::function<void(int)>& progress) {
    MovementSources::Conditions c;
    c.from = from;
    c.to = to;
    c.departments = MovementSources::Departments::forLogin(department);
    // Unconfirmed transfers have not reached the receiving row, whatever the departments.
    c.confirmedTransfersOnly = true;
    QList<Row> rows;
    int n = 0;
    for (const Source& s : MovementSources::All()) {
        const MovementSources::Statement st = MovementSources::ProductRows(s, c, product);
        conn.query(st.sql, st.binds, [&](QSqlQuery& q) {
            while (q.next()) {
                Row r;
                r.SORT = s.sort;
                r.ID = q.value(0).toString();
                r.RQ = DateFormats::fromDbValue(q.value(1));
                // Without its time the row sorts to the start of its day in Build, level with
                // other date-only rows, where SORT decides.
                if (s.dateOnly)
                    r.RQ = QDateTime(r.RQ.date(), QTime(0, 0));
                r.LX = s.caption;
                double sl = q.value(2).toDouble();
                const QVariant dj = q.value(3);
                double je = q.value(4).toDouble();
                bool in = s.side == Side::In;
                // The sign picks the side and the row then shows positive figures: SL -3 with JE
                // -12 becomes CKSL 3 and CKJE 12. A quantity of 0 lands on the out side.
                if (s.side == Side::BySign) {
                    in = sl > 0;
                    if (!in) { // 0 - x: a line of 0 stays 0, not -0
                        sl = 0.0 - sl;
                        je = 0.0 - je;
                    }
                }
                const bool valueOnly = s.measure == MovementSources::Measure::ValueOnly;
                QVariant& qty = in ? r.RKSL : r.CKSL;
                QVariant& unit = in ? r.RKDJ : r.CKDJ;
                QVariant& value = in ? r.RKJE : r.CKJE;
                // A value-only row leaves quantity and unit price empty, so it moves the balance's
                // value but not its quantity.
                if (!valueOnly) {
                    qty = sl;
                    unit = dj.isNull() ? QVariant() : QVariant(dj.toDouble());
                }
                value = je;
                r.JBRMC = q.value(6).toString();
                r.ZY = (q.value(7).toString() + s.memoBefore + q.value(5).toString() + s.memoAfter)
                           .left(50);
                rows << r;
            }
        });
        if (progress)
            progress(++n);
    }
    return rows;
}

struct Sums {
    double rkSL = 0, rkJE = 0, ckSL = 0, ckJE = 0;
    double quantity() const { return stored(rkSL - ckSL); }
    double value() const { return stored(rkJE - ckJE); }
    void add(const Row& r) {
        rkSL = stored(rkSL + r.RKSL.toDouble());
        rkJE = stored(rkJE + r.RKJE.toDouble());
        ckSL = stored(ckSL + r.CKSL.toDouble());
        ckJE = stored(ckJE + r.CKJE.toDouble());
    }
};

// A balance of 0 shows as an empty cell. The average needs a quantity above 0.0001, the smallest
// stored step: value 50 over quantity 4 gives 12.5, while zero or negative stock gives no cost.
void setBalance(Row& r, double q, double v, int priceDecimals) {
    r.JCJE = orNull(v, v != 0);
    r.JCSL = orNull(q, q != 0);
    r.CBJJ = q > 0.0001 ? average(v, q, priceDecimals) : QVariant();
}

Sums balanceOf(const QList<Row>& rows) {
    Sums s;
    for (const Row& r : rows)
        s.add(r);
    return s;
}

} // namespace

// Fills the ledger over the whole span from ledgerFrom, not only the requested days, because each
// balance depends on all the rows before it. On CrossesYears the ledger holds its dates and keys
// but no rows, and nothing has been collected.
Outcome Build(Connection& conn, const Request& request, int priceDecimals, Ledger& ledger,
              const std::function<void(int)>& progress) {
    ledger = Ledger();
    ledger.ledgerFrom =
        QStringLiteral("%1-01-01 00:00:00").arg(request.to.year(), 4, 10, QLatin1Char('0'));
    ledger.ledgerTo = dayText(request.to) + QStringLiteral(" 23:59:59");
    ledger.department = request.department;
    ledger.product = request.product;
    ledger.from = request.from;
    if (MovementSources::HasAuditedOpeningStock(conn, request.to.year())) {
        if (request.from.year() != request.to.year())
            return Outcome::CrossesYears;
    } else {
        ledger.ledgerFrom = QStringLiteral("1899-01-01 00:00:00");
    }
    QList<Row> rows = collect(conn, ledger.ledgerFrom, ledger.ledgerTo, ledger.department,
                              ledger.product, progress);
    // The balances below depend on this order. Lines equal in date, source and bill ID keep the
    // order in which they were read.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) {
        if (a.RQ != b.RQ)
            return a.RQ < b.RQ;
        if (a.SORT != b.SORT)
            return a.SORT < b.SORT;
        return a.ID < b.ID;
    });
    Sums sums;
    for (Row& r : rows) {
        sums.add(r);
        setBalance(r, sums.quantity(), sums.value(), priceDecimals);
        // Earlier rows stay in the list, marked as not shown, with their effect in the balances:
        // 10 in during January and 4 out in March give 6 on the March row of a ledger that starts
        // in March.
        r.shown = r.RQ.date() >= request.from;
    }
    ledger.balanceQty = sums.quantity();
    ledger.balanceAmount = sums.value();

    // The totals cover the hidden rows too, so they agree with the final balance. The row is
    // appended after sorting and running, so it neither moves nor adds to a sum.
    Row total;
    total.SORT = 99;
    total.RQ = DateFormats::fromDbValue(ledger.ledgerTo);
    total.LX = QStringLiteral("合  计");
    total.RKSL = orNull(sums.rkSL, sums.rkSL > 0);
    total.RKJE = orNull(sums.rkJE, sums.rkJE > 0);
    total.CKSL = orNull(sums.ckSL, sums.ckSL > 0);
    total.CKJE = orNull(sums.ckJE, sums.ckJE > 0);
    if (sums.rkSL > 0)
        total.RKDJ = average(sums.rkJE, sums.rkSL, priceDecimals);
    if (sums.ckSL > 0)
        total.CKDJ = average(sums.ckJE, sums.ckSL, priceDecimals);
    setBalance(total, sums.quantity(), sums.value(), priceDecimals);
    rows << total;
    ledger.rows = std::move(rows);
    return Outcome::Built;
}

// ---- 更新库存 ------------------------------------------------------------------------------

QString UpdateStockRefusal(Connection& conn, const Ledger& ledger, const QDate& today) {
    if (ledger.department == QLatin1String("%") || ledger.department.isEmpty())
        return kChooseDepartment;
    // Writing the balance of departments below into this one's own row would corrupt it.
    const QString below = conn.dialect().limit(
        QStringLiteral("select 1 from BM_BM where ") + Dialect::like(QStringLiteral("BM")) +
            QStringLiteral(" and BM<>? and (LX is null or LX<>'科室')"),
        1);
    // The prefix also matches the department itself, hence the second bind, which excludes it.
    // Departments of type 科室 do not count as below.
    if (conn.scalar(below, {Dialect::likeValue(ledger.department, Dialect::Match::Prefix),
                            ledger.department})
            .isValid())
        return kHasSubDepartments;
    // A balance of an earlier day would overwrite the movements after it.
    if (ledger.ledgerTo != dayText(today) + QStringLiteral(" 23:59:59"))
        return kEndToday;
    return QString();
}

// Returns the quantity and value written. They come from a fresh reading of the bills, not from
// ledger.balanceQty and balanceAmount, which may be older than the lock; of the ledger only the
// date range, department and product are used. A throw anywhere leaves before the commit.
std::pair<double, double> UpdateStock(Connection& conn, const Ledger& ledger, const QDate& today,
                                      const LoginOptions& options) {
    TransactionScope scope(conn);
    const QString refusal = UpdateStockRefusal(conn, ledger, today);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    const QVariantList key = {ledger.department, ledger.product};
    // The lock order of postings: the product, then its stock row. Every posting to the row
    // waits for this one, and what it has posted is committed, so the bills read below are
    // exactly what the row holds.
    conn.lockRow(QStringLiteral("BM_SP"), QStringLiteral("BM"), ledger.product);
    const QString touch = QStringLiteral("update KC_KCDTB set KCSL=KCSL where BMBM=? and SPBM=?");
    // The update changes no value; it locks the row and tells by its count whether there is one. A
    // missing row is inserted with zeros, and when another transaction inserted it first, the
    // insert affects nothing and the second touch locks that row.
    if (conn.run(touch, key) <= 0 &&
        conn.run(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                "values(?,?,0,0,0) on conflict do nothing"),
                 key) <= 0)
        conn.run(touch, key);
    const Sums sums = balanceOf(
        collect(conn, ledger.ledgerFrom, ledger.ledgerTo, ledger.department, ledger.product, {}));
    const double q = sums.quantity(), v = sums.value();
    QString sql = QStringLiteral("update KC_KCDTB set KCSL=?,KCJE=?");
    QVariantList binds = {q, v};
    // At or below 0.0001 no average exists and the row keeps its former CBJJ.
    if (q > 0.0001) {
        const QVariant cost = average(v, q, options.PriceDecimals);
        if (cost.isNull())
            throw DbError(QStringLiteral("[成本均价]的值[%1]超出允许范围！")
                              .arg(DecimalRounding::decimalText(v / q)));
        sql += QStringLiteral(",CBJJ=?");
        binds << cost;
    }
    conn.run(sql + QStringLiteral(" where BMBM=? and SPBM=?"), binds + key);
    scope.commit();
    return {q, v};
}

// ---- 重摊成本 ------------------------------------------------------------------------------

namespace {

// How a kind's lines and header take the new cost.
struct CostColumns {
    const char* kind;
    const char* cost;   // the line's unit cost column
    const char* value;  // the line's cost or value, which falls by d
    const char* margin; // the line's margin or difference, which rises by d; "" when none
    const char* headerValue;
    const char* headerMargin;
    const char* dept;
    bool tookOut; // the bill took stock out, so its stock row's value rises by D
};

// An empty margin name means the kind has none; the code that builds the SQL tests its first
// character. DBD names DCBMBM as its department column, the others BMBM.
const CostColumns kCostColumns[] = {
    {"XSD", "CBJJ", "XSCB", "XSML", "ZCB", "ZML", "BMBM", true},
    {"XTD", "CBJJ", "XSCB", "XSML", "ZCB", "ZML", "BMBM", false},
    {"DBD", "CBJJ", "DBCB", "DBCE", "ZCB", "ZCE", "DCBMBM", true},
    {"BSD", "DJ", "JE", "", "ZJE", "", "BMBM", true},
    {"BYD", "DJ", "JE", "", "ZJE", "", "BMBM", false},
    {"PDD", "DJ", "JE", "", "ZJE", "", "BMBM", false},
    {"QCKCD", "DJ", "JE", "", "ZJE", "", "BMBM", false},
};

const CostColumns* costColumns(const QString& kind) {
    for (const CostColumns& c : kCostColumns)
        if (kind == QLatin1String(c.kind))
            return &c;
    return nullptr;
}

// The amounts written to lines and header pass through this rounding, as does the running
// difference, so that all of them move by the same figure.
double R(double v) {
    return DecimalRounding::money(v);
}

} // namespace

// Maps a bill caption to the kind that ReallocateCost takes; a caption outside this list gives an
// empty string.
QString ReallocatableKind(const QString& caption) {
    static const std::pair<const char*, const char*> kinds[] = {
        {"销售出库单", "XSD"}, {"销售退货单", "XTD"}, {"报损单", "BSD"},      {"报溢单", "BYD"},
        {"盘点单", "PDD"},     {"调拨单", "DBD"},     {"期初库存单", "QCKCD"}};
    for (const auto& [name, kind] : kinds)
        if (caption == QString::fromUtf8(name))
            return QLatin1String(kind);
    return QString();
}

namespace {

// The header's SH, PZH and department of the cost's stock row; the header must exist.
struct HeaderState {
    bool found = false;
    bool audited = false;
    bool booked = false;
    QString dept;
    double value = 0, margin = 0;
};

// The statement has five columns for every kind: null stands in for PZH on QCKCD, which therefore
// never counts as booked, and 0 for a missing margin.
HeaderState readHeader(Connection& conn, const CostColumns& c, const QString& billNo) {
    const bool hasVoucher = QLatin1String(c.kind) != QLatin1String("QCKCD");
    QString sql = QStringLiteral("select SH,") + (hasVoucher ? "PZH" : "null") + ',' +
                  QLatin1String(c.dept) + ',' + QLatin1String(c.headerValue) + ',' +
                  (*c.headerMargin ? QLatin1String(c.headerMargin) : QLatin1String("0")) +
                  QStringLiteral(" from ") + QLatin1String(c.kind) +
                  QStringLiteral("_ZB where ID=?");
    HeaderState h;
    conn.query(sql, {billNo}, [&h](QSqlQuery& q) {
        if (!q.next())
            return;
        h.found = true;
        h.audited = q.value(0).toString() == QLatin1String("T");
        h.booked = !q.value(1).toString().trimmed().isEmpty();
        h.dept = q.value(2).toString();
        h.value = q.value(3).toDouble();
        h.margin = q.value(4).toDouble();
    });
    return h;
}

// The order decides the message: a deleted bill first, then a booked one, which is reported as
// booked whatever SH says.
QString refusalOf(const HeaderState& h) {
    if (!h.found)
        return QStringLiteral("该单已被删除！");
    if (h.booked)
        return kBooked;
    if (!h.audited)
        return kNotAudited;
    return QString();
}

} // namespace

// Takes no lock, so its answer can be outdated by the time of the change; ReallocateCost asks
// again under the header's lock.
QString ReallocationRefusal(Connection& conn, const QString& kind, const QString& billNo) {
    const CostColumns* c = costColumns(kind);
    if (!c)
        return kNotReallocatable;
    return refusalOf(readHeader(conn, *c, billNo));
}

// Sets the unit cost of the product's lines and returns the total by which their value fell.
// Example for an XSD line with SL 10, XSCB 80 and XSML 20 at a new cost of 7: d is 80 - 70 = 10,
// XSCB becomes 70, XSML 30, the header's ZCB falls and its ZML rises by 10, and the stock row's
// value rises by 10. A higher cost makes the result negative and every step runs the other way.
double ReallocateCost(Connection& conn, const QString& kind, const QString& billNo,
                      const QString& product, double cost, const LoginOptions& options) {
    const CostColumns* c = costColumns(kind);
    if (!c)
        throw DbError(kNotReallocatable);
    const QString zb = kind + QStringLiteral("_ZB");
    const QString mx = kind + QStringLiteral("_MX");
    TransactionScope scope(conn);
    // The header's lock orders this against the bill's un-audit, which reads the lines after it.
    conn.lockRow(zb, QStringLiteral("ID"), billNo);
    const HeaderState h = readHeader(conn, *c, billNo);
    const QString refusal = refusalOf(h);
    if (!refusal.isEmpty())
        throw DbError(refusal);
    conn.lockRow(QStringLiteral("BM_SP"), QStringLiteral("BM"), product);

    struct Line {
        QVariant xh;
        double sl, value, margin;
    };
    QList<Line> lines;
    const bool hasMargin = *c->margin != 0;
    conn.query(QStringLiteral("select XH,SL,") + QLatin1String(c->value) + ',' +
                   (hasMargin ? QLatin1String(c->margin) : QLatin1String("0")) +
                   QStringLiteral(" from ") + mx +
                   QStringLiteral(" where ID=? and SPBM=? order by XH"),
               {billNo, product}, [&lines](QSqlQuery& q) {
                   while (q.next())
                       lines.append({q.value(0), q.value(1).toDouble(), q.value(2).toDouble(),
                                     q.value(3).toDouble()});
               });
    QString set = QStringLiteral("update ") + mx + QStringLiteral(" set ") +
                  QLatin1String(c->cost) + QStringLiteral("=?,") + QLatin1String(c->value) +
                  QStringLiteral("=?");
    if (hasMargin)
        set += QLatin1Char(',') + QLatin1String(c->margin) + QStringLiteral("=?");
    set += QStringLiteral(" where ID=? and XH=?");
    // With no line of the product in the bill it stays 0 and the amounts below do not move.
    double D = 0;
    for (const Line& l : std::as_const(lines)) {
        const double d = R(l.value - l.sl * cost);
        QVariantList binds = {cost, R(l.value - d)};
        if (hasMargin)
            binds << R(l.margin + d);
        binds << billNo << l.xh;
        conn.run(set, binds);
        // Summed from the rounded line differences, so the header falls by exactly what its lines
        // lost.
        D = R(D + d);
    }
    QString header = QStringLiteral("update ") + zb + QStringLiteral(" set ") +
                     QLatin1String(c->headerValue) + QStringLiteral("=?");
    // The header moves by the difference, since its value also covers other products' lines, which
    // were not read.
    QVariantList binds = {R(h.value - D)};
    if (*c->headerMargin) {
        header += QLatin1Char(',') + QLatin1String(c->headerMargin) + QStringLiteral("=?");
        binds << R(h.margin + D);
    }
    conn.run(header + QStringLiteral(" where ID=?"), binds << billNo);
    // The row the bill posted to; its quantity stays, its cost follows the posting rule.
    PostStockLine(conn,
                  {.store = StoreOfDepartment(conn, h.dept),
                   .product = product,
                   .direction = c->tookOut ? StockMove::In : StockMove::Out,
                   .quantity = 0,
                   .amount = D,
                   .negative = StockMove::AcceptNegative},
                  QStringLiteral("重新分摊成本"), options);
    scope.commit();
    return D;
}

} // namespace StockLedger
