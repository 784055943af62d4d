#pragma once

#include "trade/document/BusinessDocument.h"

#include <functional>

// The line walks the settlement bills share before a save or an audit.
namespace BillLines {

// The first of the header fields (column, caption) that is empty, as a refusal naming it.
BillRefusal requireFilled(const Dataset& header, const QList<std::pair<QString, QString>>& fields);

// Deletes every line, from the last.
void removeAll(Dataset& lines);
// Gives the line at row XH xh and the bill's number where they differ.
void number(Dataset& lines, int row, int xh, const QString& billNo);

// Walks the lines from the first: judge(row) returns a refusal text (the walk stops there, the
// row from 1 in *row) or "", setting *drop to remove the line; kept lines are numbered 1..n.
BillRefusal walk(Dataset& lines, const QString& billNo,
                 const std::function<QString(int row, bool* drop)>& judge, int* row);

// The walk of the bills whose lines name a ledger account: a line without KMBM goes, a line
// without amount refuses with noAmount, no line left refuses with noLines; the first line's
// KMQC gives the summary.
BillRefusal checkAccountLines(BusinessDocument& bill, const QString& amountColumn,
                              const QString& noAmount, const QString& noLines, int* row);

// The settlement method's row into the header (JSFSBM, JSFSMC) and the settlement line with
// amount, on an open unaudited bill.
void chooseMethod(BusinessDocument& bill, const Dataset& method, double amount);

} // namespace BillLines
