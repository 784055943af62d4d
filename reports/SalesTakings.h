#pragma once

#include "reports/ReportSummary.h"

#include <QByteArray>

class Connection;
class Dialect;

// A shop's takings: one day's audited sales net of returns by business hour (XS108), and the
// money taken in a period per person or department by settlement method (XS109) from the
// settlement lines of sales bills (+), sales returns (-), member top-ups (+) and receipts (+).
namespace SalesTakings {

// XS108: SDBM the hour (hidden), YYSD its text, the sales, returns and net columns, cost,
// margin, rate, rank and Sort.
QList<ReportSummary::Field> HourlyFields();
// The hour of Z.RQ, 0 to 23: a document stamped with its date alone counts under hour 0.
QString HourOf(const Dialect& dialect);
// "9 点" for 0 to 9, "14点" for 10 to 23: the hour filled out to two characters.
QString HourText(int hour);
// The hours of filter.from with sales or returns (filter.to is taken as the same day), then
// the total row "合计" in YYSD. Throws DbError.
ReportSummary::Table Hourly(Connection& conn, const ReportSummary::Filter& filter);

// The settlement methods that get a column: enabled, kind below 9, in code order, read once
// when the window is created; the names keep the columns' field names alive.
struct Methods {
    QStringList codes;
    QStringList names;
    QList<QByteArray> fields, labels;
};
Methods ReadMethods(Connection& conn);

// XS109: MC, HJ, one column "J" + code per method, then QT "其它" for the amounts of any
// other method (disabled, of kind 9, or unknown), so HJ is always the sum of the lines read.
QList<ReportSummary::Field> ReceiptsFields(const Methods& methods);
// The name column a grouping reads: "经办人", "制单人", "审核人" or "部门".
QString ReceiptsNameColumn(const QString& grouping);
// The rows by the grouping's whole name, then the total row "合计" in MC. Throws DbError.
ReportSummary::Table Receipts(Connection& conn, const ReportSummary::Filter& filter,
                              const QString& grouping, const Methods& methods);

} // namespace SalesTakings
