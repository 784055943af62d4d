#pragma once

#include "reports/ReportSummary.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <optional>

class Connection;
class Dataset;

// The audited documents up to a cut-off date that make up one of the partners' four balances
// and still carry an open amount, optionally only those past their settlement due date. The
// amounts are the documents' current ones; the cut-off date only selects the documents.
namespace BillRegister {

enum Balance { Receivable, Payable, AdvanceReceived, AdvancePaid };

struct Filter {
    Balance balance = Receivable;
    QDate cutOff;
    QString partner;                          // "" for every partner
    QString department = QStringLiteral("%"); // "%": those of the login, else with sub-departments
    // Only documents due before today (receivable and payable only).
    bool overdueOnly = false;
    QDate today;
};

struct Row {
    int sort = 0;
    QDateTime date; // null on the total row
    QString kind, id, summary;
    std::optional<double> due, settled, open; // YJS, EJS, WJS
    QString partnerName, handler, remark;
};

// The radio items of the balance, in order.
QString caption(Balance balance);

// The collectors: each appends the rows of its balance to rows, the opening items first.
void GetYSDJ(Connection& conn, const Filter& filter, QList<Row>& rows);
void GetYFDJ(Connection& conn, const Filter& filter, QList<Row>& rows);
void GetUSDJ(Connection& conn, const Filter& filter, QList<Row>& rows);
void GetUFDJ(Connection& conn, const Filter& filter, QList<Row>& rows);

// The collector of the filter's balance, the rows ordered by date, sort and number, the total
// row "合  计" (the open amounts summed) first.
QList<Row> collect(Connection& conn, const Filter& filter);

QList<ReportSummary::Field> fields();
void fill(Dataset& table, const QList<Row>& rows);

} // namespace BillRegister
