#pragma once

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>

class Connection;

// The income statement over its stored rows (GG_LRB, in ID order). A row with an account and
// "+" adds the account's credit-minus-debit movement to the running totals; with another
// operator it subtracts the debit-minus-credit movement; a row without account shows the running
// totals when its operator is "=" and is a heading otherwise. The period reads the audited
// vouchers of the dates, the year those from 1 January with the year's opening lines (NC and the
// pre-live sums on the row's side); the month-end vouchers ("JZ") are left out of both. Nothing
// computed is ever written back.
namespace IncomeStatement {

struct Row {
    int id = 0;
    QString item;    // XM
    QVariant line;   // HC, null when empty or 0
    QString account; // KMBM
    QString op;      // YSF
    QVariant period; // BQ, null when zero
    QVariant year;   // LJ, null when zero
};

// The three operators the editor offers.
const QStringList& Operators();

// The stored rows in ID order, amounts empty.
QList<Row> ReadDefinition(Connection& conn);

// The rows computed for from..to (one calendar year: the caller refuses a range across years).
QList<Row> Compute(Connection& conn, const QDate& from, const QDate& to);

// Writes item text, line number, account and operator of each row (by ID) in one transaction.
// Throws DbError, and then nothing is written.
void SaveDefinition(Connection& conn, const QList<Row>& rows);

} // namespace IncomeStatement
