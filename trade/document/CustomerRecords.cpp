/*
 * Gathers what a customer owes and has spent from audited bills and, where the tables exist, from
 * opening balances. One start day, taken from the opening balances, bounds both the overdue list
 * and the consumption history. Each bill table is read into rows of a common shape, which are then
 * sorted in memory; the history also gets a totals row and summary lines that add carried amounts
 * to the period's sums. The captions written into the rows also select the statement that reads a
 * bill's lines.
 */
#include "trade/document/CustomerRecords.h"

#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <algorithm>

namespace CustomerRecords {

namespace {

// The day as yyyy-MM-dd, so that comparing the texts orders them by date; a stored text such as
// "2024-03-05 10:20:00" is cut to its first ten characters.
QString dayText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd"));
    if (v.typeId() == QMetaType::QDate)
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
    return v.toString().left(10);
}

QString timeText(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    return v.toString();
}

// The rows come from select * on differing tables, so a column the table does not have gives an
// empty text instead of being asked for.
QString text(const Dataset& ds, int r, const char* field) {
    return ds.hasField(QLatin1String(field)) ? ds.valueAt(r, QLatin1String(field)).toString()
                                             : QString();
}

double number(const Dataset& ds, int r, const char* field) {
    return ds.hasField(QLatin1String(field)) ? ds.valueAt(r, QLatin1String(field)).toDouble() : 0;
}

// Both tables are required because the balances are read by joining header to lines.
bool haveOpeningBalances(Connection& conn) {
    return conn.tableExists(QStringLiteral("QCWLD_ZB")) &&
           conn.tableExists(QStringLiteral("QCWLD_MX"));
}

QString startText(Connection& conn) {
    return periodStart(conn).toString(QStringLiteral("yyyy-MM-dd"));
}

} // namespace

// With an audited opening bill in the login date's year the period starts on 1 January, so earlier
// bills are not counted beside the balances carried over. Otherwise the start lies so far back
// that the whole history is read.
QDate periodStart(Connection& conn) {
    if (haveOpeningBalances(conn) &&
        conn.scalar(conn.dialect().limit(QStringLiteral("select 1 from QCWLD_ZB where ") +
                                             conn.dialect().yearOf(QStringLiteral("RQ")) +
                                             QStringLiteral("=? and SH='T'"),
                                         1),
                    {ServerDate.year()})
            .isValid())
        return QDate(ServerDate.year(), 1, 1);
    return QDate(1899, 1, 1);
}

// An item is listed when it still has an unsettled amount WJS and its due day is today or earlier,
// so one falling due today is already in the list. Opening items carry SORT 0 and sales SORT 1,
// which keeps the opening items first.
QList<OverdueRow> overdueItems(Connection& conn, const QString& customerCode) {
    const Dialect& d = conn.dialect();
    const QString start = startText(conn);
    const QString today = ServerDate.toString(QStringLiteral("yyyy-MM-dd"));
    QList<OverdueRow> rows;
    if (haveOpeningBalances(conn)) {
        Dataset items(&conn);
        items.open(QStringLiteral("select M.*,Z.ID as ZB_ID,Z.RQ as ZB_RQ from QCWLD_MX M "
                                  "join QCWLD_ZB Z on Z.ID=M.ID where Z.SH='T' and M.DWBM=? and "
                                  "M.KXLX=? and ") +
                       d.dateText(QStringLiteral("Z.RQ")) + QStringLiteral(">=? and ") +
                       d.dateText(QStringLiteral("M.JSQZ")) +
                       QStringLiteral("<=? and M.WJS>0 order by Z.RQ,Z.ID"),
                   {customerCode, QStringLiteral("应收账款"), start, today});
        for (int r = 0; r < items.recordCount(); ++r)
            rows << OverdueRow{0,
                               dayText(items.valueAt(r, QStringLiteral("ZB_RQ"))),
                               QStringLiteral("期初往来余额单"),
                               text(items, r, "ZB_ID"),
                               text(items, r, "ZY"),
                               number(items, r, "YJS"),
                               number(items, r, "EJS"),
                               number(items, r, "WJS"),
                               dayText(items.valueAt(r, QStringLiteral("JSQZ"))),
                               text(items, r, "BMMC"),
                               text(items, r, "JBRMC"),
                               text(items, r, "BZ")};
    }
    Dataset sales(&conn);
    // Sales must be dated after the start: a date-only value on the start day is not.
    sales.open(QStringLiteral("select * from XSD_ZB where SH='T' and DWBM=? and ") +
                   d.dateTimeText(QStringLiteral("RQ")) + QStringLiteral(">? and ") +
                   d.dateText(QStringLiteral("SKQZ")) +
                   QStringLiteral("<=? and WJS>0 order by RQ,ID"),
               {customerCode, start + QStringLiteral(" 00:00:00"), today});
    for (int r = 0; r < sales.recordCount(); ++r)
        rows << OverdueRow{1,
                           dayText(sales.valueAt(r, QStringLiteral("RQ"))),
                           QStringLiteral("销售出库单"),
                           text(sales, r, "ID"),
                           text(sales, r, "ZY"),
                           number(sales, r, "YJS"),
                           number(sales, r, "EJS"),
                           number(sales, r, "WJS"),
                           dayText(sales.valueAt(r, QStringLiteral("SKQZ"))),
                           text(sales, r, "BMMC"),
                           text(sales, r, "JBRMC"),
                           text(sales, r, "BZ")};
    // Sorted again because RQ now holds the day alone: of two sales on one day, the lower ID comes
    // first even if it was made later, whereas the query ordered them by time.
    std::stable_sort(rows.begin(), rows.end(), [](const OverdueRow& a, const OverdueRow& b) {
        return std::tie(a.SORT, a.RQ, a.ID) < std::tie(b.SORT, b.RQ, b.ID);
    });
    return rows;
}

// A carry of 100 and 25.5 for the year print as 125.50, followed by 100.00 and 25.50 in the
// brackets. Each number is padded to ten characters so that lines with labels of equal width
// align; a longer number is not cut.
QString summaryLine(const QString& label, double carry, double year) {
    auto f = [](double v) { return QString::asprintf("%10.2f", v); };
    return label + f(carry + year) + QStringLiteral("  (上年结转") + f(carry) +
           QStringLiteral(" + 本年发生") + f(year) + QLatin1Char(')');
}

// Reads the four kinds of bill into one list, orders it by time, sums it, and only then adds the
// totals row and the carried balances. The order matters: the sums must not include the totals
// row.
Consumption consumption(Connection& conn, const QString& customerCode) {
    const Dialect& d = conn.dialect();
    const QString start = startText(conn);
    // Compared by day, so a bill dated on the start day itself belongs to the period.
    const QString since = d.dateText(QStringLiteral("RQ")) + QStringLiteral(">=?");
    Consumption out;
    auto read = [&](const QString& table, int sort, const QString& caption, bool bill,
                    double sign) {
        // An installation without one of these tables simply contributes no rows of that kind.
        if (!conn.tableExists(table))
            return;
        Dataset ds(&conn);
        ds.open(QStringLiteral("select * from ") + table +
                    QStringLiteral(" where DWBM=? and SH='T' and ") + since,
                {customerCode, start});
        for (int r = 0; r < ds.recordCount(); ++r) {
            ConsumptionRow row;
            row.SORT = sort;
            row.RQ = timeText(ds.valueAt(r, QStringLiteral("RQ")));
            row.LX = caption;
            row.ID = text(ds, r, "ID");
            row.BMMC = text(ds, r, "BMMC");
            row.JBRMC = text(ds, r, "JBRMC");
            row.BZ = text(ds, r, "BZ");
            // Returns are read with sign -1, so a sale of 300 and a return of 50 total 250 without
            // special treatment in the sums below.
            auto n = [&](const char* f) { return QVariant(sign * number(ds, r, f)); };
            if (bill) {
                row.ZSL = n("ZSL");
                row.YJS = n("YJS");
                row.EJS = n("EJS");
                row.WJS = n("WJS");
                // The names cross here: a bill's CZJE is what it spent from the stored value and
                // goes to CZXF, while the row's own CZJE takes the top-up amount HJ of a recharge.
                row.CZXF = n("CZJE");
                row.BCJF = n("BCJF");
                row.DXJF = n("DXJF");
            } else if (sort == 1) {
                row.CZJE = n("HJ");
            } else {
                row.DXJF = n("DXJF");
            }
            out.rows << row;
        }
    };
    read(QStringLiteral("CZD_ZB"), 1, QStringLiteral("会员充值单"), false, 1);
    read(QStringLiteral("XSD_ZB"), 2, QStringLiteral("销售出库单"), true, 1);
    read(QStringLiteral("XTD_ZB"), 3, QStringLiteral("销售退货单"), true, -1);
    read(QStringLiteral("DFD_ZB"), 4, QStringLiteral("兑现积分单"), false, 1);
    // Time comes before kind here, unlike in the overdue list, so the bills of different kinds
    // interleave as they happened.
    std::stable_sort(out.rows.begin(), out.rows.end(),
                     [](const ConsumptionRow& a, const ConsumptionRow& b) {
                         return std::tie(a.RQ, a.SORT, a.ID) < std::tie(b.RQ, b.SORT, b.ID);
                     });
    double yjs = 0, ejs = 0, wjs = 0, bcjf = 0, dxjf = 0, czje = 0, czxf = 0;
    for (const ConsumptionRow& r : std::as_const(out.rows)) {
        yjs += r.YJS.toDouble();
        ejs += r.EJS.toDouble();
        wjs += r.WJS.toDouble();
        bcjf += r.BCJF.toDouble();
        dxjf += r.DXJF.toDouble();
        czje += r.CZJE.toDouble();
        czxf += r.CZXF.toDouble();
    }
    auto round = [](double v) { return DecimalRounding::roundHalfAway(v, 2); };
    ConsumptionRow totals;
    totals.LX = QStringLiteral("合  计");
    totals.YJS = round(yjs);
    totals.EJS = round(ejs);
    totals.WJS = round(wjs);
    totals.BCJF = round(bcjf);
    totals.DXJF = round(dxjf);
    totals.CZJE = round(czje);
    totals.CZXF = round(czxf);
    // Added after the sort: its empty RQ would otherwise move it to the top.
    out.rows << totals;

    struct Carry {
        double YJS = 0, EJS = 0, WJS = 0;
    };
    // The customer's carried amounts of one kind, from the first matching audited opening bill by
    // ID; further matches are not added. Without the tables or a match all three amounts stay 0,
    // and the summary shows the period's figures alone.
    auto carry = [&](const QString& kind) {
        Carry c;
        if (!haveOpeningBalances(conn))
            return c;
        Dataset ds(&conn);
        ds.open(d.limit(QStringLiteral("select M.YJS,M.EJS,M.WJS from QCWLD_ZB Z join QCWLD_MX M "
                                       "on M.ID=Z.ID where M.DWBM=? and Z.SH='T' and ") +
                            d.dateText(QStringLiteral("Z.RQ")) +
                            QStringLiteral(">=? and M.KXLX=? order by Z.ID"),
                        1),
                {customerCode, start, kind});
        if (!ds.isEmpty())
            c = {ds.asFloat(QStringLiteral("YJS")), ds.asFloat(QStringLiteral("EJS")),
                 ds.asFloat(QStringLiteral("WJS"))};
        return c;
    };
    const Carry spent = carry(QStringLiteral("累计消费"));
    out.spending = summaryLine(QStringLiteral("累计消费："), spent.WJS, yjs);
    const Carry points = carry(QStringLiteral("会员积分"));
    // Carried points of 500 earned, 200 redeemed and 300 left, with 80 earned and 30 redeemed
    // since, give 580, 230 and 350. The last line takes the carried remainder from WJS rather than
    // computing it from the other two.
    out.points = {summaryLine(QStringLiteral("累计积分："), points.YJS, bcjf),
                  summaryLine(QStringLiteral("兑现积分："), points.EJS, dxjf),
                  summaryLine(QStringLiteral("剩余积分："), points.WJS, bcjf - dxjf)};
    const Carry stored = carry(QStringLiteral("会员充值"));
    // Same pattern as the points: top-ups, spending, then the balance as carried WJS plus top-ups
    // less spending.
    out.storedValue = {summaryLine(QStringLiteral("累计充值："), stored.YJS, czje),
                       summaryLine(QStringLiteral("累计消费："), stored.EJS, czxf),
                       summaryLine(QStringLiteral("当前余额："), stored.WJS, czje - czxf)};
    return out;
}

// Compares with the exact captions that the rows above are given, so a caption must change in both
// places. Recharge, redemption and opening rows get an empty text, meaning there is no statement
// to run.
QString linesSql(const QString& kindCaption) {
    if (kindCaption == QStringLiteral("销售出库单"))
        return QStringLiteral("select * from XSD_MX where ID=? order by XH");
    if (kindCaption == QStringLiteral("销售退货单"))
        return QStringLiteral("select * from XTD_MX where ID=? order by XH");
    return {};
}

// The statement below names this table and can run only where it exists.
bool hasOptometryBills(Connection& conn) {
    return conn.tableExists(QStringLiteral("YGD_ZB"));
}

// Takes the customer code as its one parameter and, unlike the queries above, has no start day:
// all audited bills are returned, newest first, with the higher ID first on equal RQ.
QString optometrySql() {
    return QStringLiteral("select * from YGD_ZB where DWBM=? and SH='T' order by RQ DESC,ID DESC");
}

} // namespace CustomerRecords
