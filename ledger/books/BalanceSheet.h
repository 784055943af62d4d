#pragma once

#include "platform/db/DbError.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <array>

class Connection;

// The balance sheet over its stored rows (GG_ZCFZB, in ID order): each row a line of the assets
// side (1) and one of the liabilities-and-equity side (2). Accounts whose code begins with "1"
// or "4" feed side 1, "2" or "3" side 2, the others no line. A line sums the accounts of its
// code list (whole codes, split at ","), the year's movements to the date (month-end vouchers
// included) landing on the first row listing their level-1, else level-2, else level-3 code, the
// opening lines on the first row listing the account's own code; or it carries a formula of
// "H" + line number terms joined by "+" and "-" over the lines of rows above it. Nothing
// computed is ever written back.
namespace BalanceSheet {

struct Line {
    QString codes;   // KMBMn as stored
    QString item;    // KMMCn
    QVariant line;   // HCn, null when empty or 0
    QString formula; // GSn
    QString direction;
    QVariant nc, jf, df, ye; // null when zero
};

struct Row {
    int id = 0;
    std::array<Line, 2> side;
};

// "第n行[计算公式]不正确！"
QString FormulaRefusal(int rowNumber);
// "H" + line number terms joined by "+" and "-", blanks around them, "h" as "H"; an empty text
// is no formula.
bool FormulaValid(const QString& formula);
// The terms of a valid formula: line number and sign (+1 or -1).
QList<std::pair<int, int>> FormulaTerms(const QString& formula);
// True when code is one of the whole codes of a list ("1001,1002").
bool Lists(const QString& codes, const QString& code);

// The side an account code feeds: 0 (assets), 1 (liabilities and equity) or -1 (none).
int SideOf(const QString& code);

// A stored formula that is not one: nothing was computed.
class BadFormula : public DbError {
public:
    BadFormula(int rowNumber, int side);
    int rowNumber() const { return row_; }
    int side() const { return side_; }

private:
    int row_, side_;
};

// The stored rows in ID order, amounts empty.
QList<Row> ReadDefinition(Connection& conn);

// The rows computed as of date; throws BadFormula (row number from 1) before reading anything
// when a stored formula is not one.
QList<Row> Compute(Connection& conn, const QDate& date);

// The editor's check of one row (number from 1): the refusal text and the side at fault
// (0 or 1), or an empty text. Line numbers below 0 are refused as the formula texts are.
QString CheckRow(const Row& row, int rowNumber, int* side = nullptr, bool* lineAtFault = nullptr);

// Writes codes, item texts, line numbers and formulas of each row (by ID) in one transaction.
// Throws DbError, and then nothing is written.
void SaveDefinition(Connection& conn, const QList<Row>& rows);

} // namespace BalanceSheet
