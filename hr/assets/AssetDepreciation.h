#pragma once

#include "platform/db/Connection.h"

#include <QDate>
#include <QString>

class Dataset;

// The month's depreciation of the cards in register: one FA_Depreciation row per card and
// period "yyyymm". The period is one unit: audit, un-audit, the voucher and the removal of the
// month act on all its rows. Audit carries only rows not yet audited into their cards and
// un-audit takes back only audited ones, so no row reaches its card twice; no month charges more
// than is left down to the residual value. Every write is one transaction; refusals and database
// errors are DbError.
namespace AssetDepreciation {

// "yyyymm": the year and the month as two digits.
QString periodOf(int year, int month);
// The first day of the period's month (invalid for a malformed period).
QDate firstDayOf(const QString& period);

bool hasRows(Connection& conn, const QString& period);

// Writes the month's rows: straight-line cards booked before the month, workload cards booked
// up to its last day, in register, while the periods (workload) since entry are below the life
// and something is left above the residual value. Refused with "本期折旧已经生成，不能再生成！"
// when the period has rows. Returns the number of rows written.
int generate(Connection& conn, const QString& period, const QDate& addDate);

// The month's straight-line charge of a card: PerValue, never more than is left above the
// residual value, and all of it in the last period of the life.
double straightLineCharge(double perValue, double left, bool lastPeriod);

// A workload row's CurWork changed: its month's values from LastWork, LastDepValue, PerValue,
// OrgValue and NetValue (the row in edit). The charge never exceeds what is left above the
// residual value.
void enterWork(Dataset& row);
// An audited row's workload is carried already: it cannot be changed.
bool workLocked(const Dataset& row);
// Writes the changed workload rows in one transaction; refused when an audited row changed.
void saveWork(Dataset& rows);

// The refusals asked before the questions ("" when the step may go on); the steps check them
// again inside their transaction.
QString auditRefusal(Connection& conn, const QString& period);
QString unauditRefusal(Connection& conn, const QString& period);
QString deleteAllRefusal(Connection& conn, const QString& period);
QString deleteRowRefusal(Connection& conn, const QString& period, const QString& faCode);
QString voucherRefusal(Connection& conn, const QString& period);

// Carries the period's rows not yet audited into their cards and marks them audited by auditor.
// Returns the number of rows carried.
int audit(Connection& conn, const QString& period, const QString& auditor);
// Takes the audited rows back out of their cards. Returns the number of rows.
int unaudit(Connection& conn, const QString& period);
void deleteAll(Connection& conn, const QString& period);
void deleteRow(Connection& conn, const QString& period, const QString& faCode);

// Writes the month's voucher (series 5, unaudited, dated date): per row a debit of the expense
// account, then per row a credit of the accumulated-depreciation account, each CurDepValue.
// Returns its number.
QString writeVoucher(Connection& conn, const QString& period, const QDate& date,
                     const QString& maker, const QString& userCode);
// After the voucher window closed: an audited voucher's number goes onto the period's rows;
// an unaudited one is removed. True when it was kept.
bool settleVoucher(Connection& conn, const QString& period, const QString& number);

} // namespace AssetDepreciation
