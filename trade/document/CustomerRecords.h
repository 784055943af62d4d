#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

// The read-only records a sales window shows about a customer: overdue receivables, the year's
// consumption and the optometry bills. Tables of kinds not in the account set count as empty.
namespace CustomerRecords {

// The year's opening-balance bill decides where the records begin: January 1 of the server
// date's year when an audited QCWLD_ZB of that year exists, else 1899-01-01 (all history).
QDate periodStart(Connection& conn);

struct OverdueRow {
    int SORT = 0; // 0 opening item, 1 sales bill
    QString RQ, LX, ID, ZY;
    double YJS = 0, EJS = 0, WJS = 0;
    QString JSQZ, BMMC, JBRMC, BZ;
};
// Open opening receivables and audited sales bills of the customer due by the end of today,
// ordered by SORT, RQ, ID. An opening item dated on the start day counts; a sale must be dated
// after the start.
QList<OverdueRow> overdueItems(Connection& conn, const QString& customerCode);

struct ConsumptionRow {
    int SORT = 0; // 1 top-up, 2 sale, 3 return, 4 points redemption; 0 the totals row
    QString RQ, LX, ID;
    QVariant ZSL, YJS, EJS, WJS, BCJF, DXJF, CZJE, CZXF;
    QString BMMC, JBRMC, BZ;
    // Drawn red: an open amount on a row with a kind.
    bool open() const { return SORT != 0 && WJS.toDouble() != 0; }
};
struct Consumption {
    QList<ConsumptionRow> rows;      // ordered by date, kind, number; the totals row last
    QString spending;                // the label above the grid
    QStringList points, storedValue; // three lines each
};
Consumption consumption(Connection& conn, const QString& customerCode);
// "label  sum  (上年结转 carry + 本年发生 year)" with each amount as "%10.2f".
QString summaryLine(const QString& label, double carry, double year);

// The lines of a sale or return row (by its kind caption), bound by number; other kinds none.
QString linesSql(const QString& kindCaption);

// The audited optometry bills of the customer, newest first; none until the kind exists.
bool hasOptometryBills(Connection& conn);
QString optometrySql();

} // namespace CustomerRecords
