#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QString>
#include <QStringList>

struct LoginOptions;

// The year-end carry-over of an account set: the closing position of year Y becomes opening
// documents dated 1 January of Y + 1 and the period moves to that January (CarryOver); the
// year's business documents are then cleared (Clear). Each is one transaction: a fault or a
// killed program leaves nothing of it, and a second run is refused or finds nothing to do.
namespace YearEndCarryOver {

// A refusal of the rules (the step was not run), as against a failure of the database.
class Refusal : public DbError {
public:
    using DbError::DbError;
};

// The summary every document of the carry-over starts with.
QString SummaryPrefix();
// "年初结转-应收应付", "年初结转-累计消费", "年初结转-会员充值", "年初结转-会员积分".
QString ItemsSummary();

// The numbers of what CarryOver wrote.
struct Written {
    QStringList stockBills;  // QCKCD, one per department holding stock, in list order
    QString accountBill;     // QCKMD, empty when every balance and sum is 0
    QString itemsBill;       // QCWLD open items, empty when none is open
    QStringList memberBills; // QCWLD spending, stored value, points (those with lines)
};

// True when year has been carried over: the period lies beyond it, or opening documents of the
// carry-over are dated 1 January of the next year.
bool CarriedOver(Connection& conn, int year);

// Step 2. Writes the opening stock per department of the operator's departments (sections left
// out), the opening account balances, the open partner items and the three member documents of
// year, numbered inside the transaction, and moves GG_XTBL to January of year + 1; after the
// commit the options follow. Throws Refusal when the year was carried over already or audited
// business documents of the next year exist; DbError on a failure (nothing written).
Written CarryOver(Connection& conn, int year, LoginOptions& options);

// Step 3. Deletes the business documents dated before 1 January of year + 1 (their lines and
// settlement lines by number), except deferred expenses with an amount still to amortise, then
// the opening documents dated before that day. Throws Refusal until year was carried over.
// Returns the rows deleted.
int Clear(Connection& conn, int year);

} // namespace YearEndCarryOver
