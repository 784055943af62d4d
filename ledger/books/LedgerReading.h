#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

class Connection;
class Dataset;

// How every ledger window reads the books: audited vouchers only, the audited opening
// documents of the calendar year of the start date, a parent's figures summed over the lines
// that carry its code in its level column (KM1BM..KM3BM), so a parent holds every descendant
// and every auxiliary item. A year-start balance counts both of its sides in every window.
// Amounts are summed as read (four places) and compared with zero in cents.
namespace LedgerReading {

// "日期范围不能跨年度！": the refusal of a date range across two calendar years.
QString YearMessage();
bool SpansYears(const QDate& from, const QDate& to);

// The voucher line column of an account level CC: KM1BM for 0, KM2BM for 1, KM3BM otherwise.
QString LevelColumn(int level);

// Sums kept at the four places an amount is stored with.
double Stored(double v);
// Zero once rounded to cents: summing noise is never a balance.
bool IsZero(double v);
bool IsDebit(const QString& direction);
// An amount as a result cell shows it: empty when it is zero in cents.
QVariant AmountCell(double v);
// The balance of debit and credit sums in the account's direction.
double BalanceOf(double debit, double credit, const QString& direction);

// The accounts of BM_KM matching where (code order) with the year's audited opening lines in
// NC_JF, NC_DF, LJ_JF, LJ_DF, NC and YE (TFormDM::LoadOpeningBalances with mode); the opening
// columns start at 0, so what an account row stores never enters a ledger.
void OpenAccounts(Dataset& accounts, const QString& where, const QString& mode, int year);

// The BM_KM row of an account code.
struct Account {
    QString code, id, name, fullName, direction;
    int level = 0;
    // "DW", "BM", "YG" or "" (a warehouse flag alone gives no item to choose).
    QString auxKind;
};
std::optional<Account> ReadAccount(Connection& conn, const QString& code);

// What a ledger covers: an account, optionally narrowed to one auxiliary item.
struct Scope {
    Account account;
    QString itemCode;
    bool hasItem() const { return !account.auxKind.isEmpty() && !itemCode.isEmpty(); }
    // The opening document's line code: the account code, or the sub-account.
    QString bookedCode() const { return hasItem() ? account.code + itemCode : account.code; }
};

// The audited opening document lines of a year for one booked code, summed.
struct Opening {
    double ncJf = 0, ncDf = 0, ljJf = 0, ljDf = 0;
};
Opening OpeningOf(Connection& conn, int year, const QString& bookedCode);

// Debit and credit sums of the audited voucher lines of a scope dated from..before (exclusive).
struct Sides {
    double debit = 0, credit = 0;
};
Sides MovementBefore(Connection& conn, const Scope& scope, const QDate& from, const QDate& before);

// A line of the general or detail ledger; empty amounts and balances are null.
struct LedgerLine {
    QVariant date; // QDate, null on the opening and closing lines
    QString voucher, summary, docKind, docNo;
    QVariant debit, credit;
    QString direction; // the account's direction, or "平"
    QVariant balance;
};
enum class LedgerKind { General, Detail };
struct Ledger {
    QList<LedgerLine> lines; // opening line, period lines, "本期发生额…", "累计发生额…"
    Sides period, cumulative;
    double closing = 0;
};
// One line per day (general) or per voucher line (detail), in date order, with the running
// balance; the opening is the year's opening document plus the vouchers from 1 January up to the
// day before from. A from after to gives no period lines.
Ledger ReadLedger(Connection& conn, const Scope& scope, const QDate& from, const QDate& to,
                  LedgerKind kind);

// A row of the account balance table; balances lie in the column of the account's direction
// and are negative when they lie on the other side.
struct BalanceRow {
    QString code, name, direction;
    int level = 0;
    double ncJf = 0, ncDf = 0;     // year start, both sides as stored
    double qcfsJf = 0, qcfsDf = 0; // before the period (with the opening document's year sums)
    double qcyeJf = 0, qcyeDf = 0; // balance at the period's start
    double bqfsJf = 0, bqfsDf = 0; // the period
    double qmyeJf = 0, qmyeDf = 0; // balance at its end
    double bnljJf = 0, bnljDf = 0; // the year to date
};
// Every enabled account of every level (names indented two blanks per level), in code order.
QList<BalanceRow> ReadBalanceTable(Connection& conn, const QDate& from, const QDate& to);

// A row of the trial balance (level-1 accounts).
struct TrialRow {
    QString code, name, direction;
    double qcJf = 0, qcDf = 0, bqJf = 0, bqDf = 0, qmJf = 0, qmDf = 0;
};
struct TrialBalance {
    QList<TrialRow> rows; // accounts with an opening or a voucher up to the end date
    TrialRow total;       // the six columns summed
};
TrialBalance ReadTrialBalance(Connection& conn, const QDate& from, const QDate& to);

} // namespace LedgerReading
