#pragma once

#include "reports/ReportSummary.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;
class Dialect;

// The purchase and sales journals: every product line of the audited receipts and returns
// (purchase) or sales bills and returns (sales) of a date range, the return lines negated, in
// date order, so that the sums give the net movement.
namespace Journals {

enum Kind { Purchase, Sales };

struct Filter {
    QDate from, to;
    QString department = QStringLiteral("%"); // "%": those of the login, else with sub-departments
    QString partner;
    bool unsettled = false; // WJS>0
    bool settled = false;   // WJS=0 or empty
    QString condition;      // the condition dialog's text, already through conditionText()
};

QString caption(Kind kind);
// The report code and condition key: "LSZ_CG", "LSZ_XS".
QString reportKey(Kind kind);
// The condition dialog's text as both halves of the statement take it ("DJID like" names the
// header's number).
QString conditionText(const QString& dialogText);

// One statement of both halves, ordered by date, half, number and line.
ReportSummary::Statement statement(const Dialect& dialect, Kind kind, const Filter& filter);

QList<ReportSummary::Field> fields(Kind kind);
// The lines of the statement into table, opened anew with fields() (throws DbError).
void Load(Connection& conn, Kind kind, const Filter& filter, Dataset& table);
// The footer's sums (the count stands under DJID).
QStringList footerSums(Kind kind);
// Columns hidden from an operator without SEE_CB.
QStringList costColumns(Kind kind);

} // namespace Journals
