#pragma once

#include "platform/db/Connection.h"
#include "platform/db/DbError.h"

#include <QDate>
#include <QString>
#include <QStringList>

struct LoginOptions;

// The month-end carry-forward of profit and loss and its undo. Each runs as one transaction
// that first locks the GG_XTBL row and checks that the stored period is still the one the
// caller shows, so two workstations can never carry one month twice. The in-memory period of
// the options follows only after the commit.
namespace MonthEndCarryForward {

// The stored period moved since the caller read it (another workstation carried forward or
// undid meanwhile): nothing was written.
class PeriodChanged : public DbError {
public:
    PeriodChanged();
};

struct Period {
    int year = 0;
    int month = 0;
    QDate first() const { return QDate(year, month, 1); }
    QDate last() const { return first().addMonths(1).addDays(-1); }
    // SSNY of the period's month-end vouchers: the year and the month as numbers ("20245").
    QString ssny() const { return QString::number(year) + QString::number(month); }
    Period next() const { return month == 12 ? Period{year + 1, 1} : Period{year, month + 1}; }
    Period previous() const { return month == 1 ? Period{year - 1, 12} : Period{year, month - 1}; }
    bool operator==(const Period&) const = default;
};

// The current period of the options.
Period CurrentPeriod(const LoginOptions& options);

// The seven profit-and-loss types in their carry-forward order.
const QStringList& ProfitAndLossTypes();

// "[本年利润]没有设置对应的会计科目，不能结转损益！" when code names no account of the chart.
QString ProfitAccountRefusal(Connection& conn, const QString& code);
// "当前会计期间是帐套启用期间，不能取消结转！" for the first period of a year whose books start
// after January; "" otherwise.
QString UndoRefusal(const LoginOptions& options);

// Vouchers dated in the period that are not audited.
int UnauditedVouchers(Connection& conn, const Period& period);
// The question before the carry-forward, naming the unaudited vouchers when there are any.
QString CarryForwardQuestion(int unaudited);

struct Request {
    Period period;         // the period the caller shows
    QString word;          // PZZ
    QString summary;       // the lines' summary before "-" + type
    QString operatorName;  // ZDR and SHR
    QString userCode;      // the numbers' operator part
    QString profitAccount; // code of the role "本年利润"
};

struct Result {
    QStringList vouchers; // the numbers written, in order
    Period period;        // the new current period
};

// Writes one "JZ" voucher per type with movements (series 8, dated the period's last day) and
// moves GG_XTBL one month on; afterwards the options take the stored period. Throws DbError
// (PeriodChanged when the stored period moved).
Result CarryForward(Connection& conn, const Request& request, LoginOptions& options);

// Deletes the month-end vouchers of the previous period and steps GG_XTBL one month back
// (QYYF stays); afterwards the options take the stored period. Throws DbError.
Result Undo(Connection& conn, const Period& shown, LoginOptions& options);

} // namespace MonthEndCarryForward
