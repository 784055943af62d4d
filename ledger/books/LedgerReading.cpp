/*
 * Turns audited voucher lines and opening documents into a single-account ledger, a balance table
 * over all levels and a trial balance over the top level. Each report joins three slices: the
 * year's opening figures, the movement from 1 January to the day before the start date, and the
 * movement inside the range. The two tables load their accounts first, index them by code and then
 * add grouped voucher sums to the matching rows; the ledger reads one scope and accumulates line
 * by line. Opening figures come from the start date's year alone, so a caller must keep both dates
 * in one calendar year. Sums pass through Stored after each addition, while the tests for an empty
 * cell or balance use whole cents.
 */
#include "ledger/books/LedgerReading.h"

#include "ledger/vouchers/AccountPath.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QSqlQuery>

namespace LedgerReading {

namespace {

// The join and the audit condition shared by the voucher queries here. The text ends inside the
// where clause, so whatever follows must begin with " and" or " group by".
const QString kHeaderAndLines =
    QStringLiteral(" from JZPZ_ZB Z,JZPZ_MX M where Z.ID=M.ID and Z.SH='T'");
// Half-open, whereas kBetween includes its first day, so the start date is counted once. With a
// start of 10 March this range ends on 9 March and kBetween begins on the 10th.
const QString kBefore = QStringLiteral(" and Z.RQ>=? and Z.RQ<?");
const QString kBetween = QStringLiteral(" and Z.RQ between ? and ?");

// A sum over no rows comes back as null, which must count as 0 in the totals.
double number(const QVariant& v) {
    return v.isNull() ? 0.0 : Stored(v.toDouble());
}

// Gives the two values in the order of the placeholders in kBefore: the inclusive start, then the
// exclusive end.
QVariantList beforeBinds(const QDate& from, const QDate& before) {
    return {DateFormats::toText(from), DateFormats::toText(before)};
}

// " and M.KMnBM=?" and the item's column; the identifiers come from code only.
QString lineFilter(const Scope& scope, QVariantList& binds) {
    // The filter's placeholders come after the date placeholders in the SQL, so the caller must
    // have put the dates into binds before calling; this function only appends.
    QString sql =
        QStringLiteral(" and M.") + LevelColumn(scope.account.level) + QStringLiteral("=?");
    binds << scope.account.code;
    // The item is matched in its own column on top of the account's level column, so the result is
    // the part of the account that belongs to this item.
    if (scope.hasItem()) {
        sql += QStringLiteral(" and M.") + AccountPath::itemColumn(scope.account.auxKind) +
               QStringLiteral("=?");
        binds << scope.itemCode;
    }
    return sql;
}

// The balance written as a ledger line shows it: the direction and the amount, or "平".
void putBalance(LedgerLine& line, double balance, const QString& direction) {
    // A balance under half a cent, such as 0.004, is shown as level with no amount. A balance on
    // the opposite side keeps the account's direction and shows as a negative amount.
    if (IsZero(balance)) {
        line.direction = QStringLiteral("平");
        line.balance = QVariant();
    } else {
        line.direction = direction;
        line.balance = Stored(balance);
    }
}

// Grouped voucher sums by the three level columns of a date range.
struct LevelSums {
    QString km1, km2, km3;
    double debit, credit;
};
// One query serves all three levels: each group carries its full chain of codes, and
// ReadBalanceTable adds it to every account in that chain. A null level column arrives as an empty
// string.
QList<LevelSums> levelSums(Connection& conn, const QString& range, const QVariantList& binds) {
    QList<LevelSums> sums;
    conn.query(QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,sum(M.JFJE),sum(M.DFJE)") +
                   kHeaderAndLines + range + QStringLiteral(" group by M.KM1BM,M.KM2BM,M.KM3BM"),
               binds, [&](QSqlQuery& q) {
                   while (q.next())
                       sums.append({q.value(0).toString(), q.value(1).toString(),
                                    q.value(2).toString(), number(q.value(3)), number(q.value(4))});
               });
    return sums;
}

// Level-1 sums of a date range.
QHash<QString, Sides> levelOneSums(Connection& conn, const QString& range,
                                   const QVariantList& binds) {
    QHash<QString, Sides> sums;
    conn.query(QStringLiteral("select M.KM1BM,sum(M.JFJE),sum(M.DFJE)") + kHeaderAndLines + range +
                   QStringLiteral(" group by M.KM1BM"),
               binds, [&](QSqlQuery& q) {
                   while (q.next())
                       sums.insert(q.value(0).toString(), {number(q.value(1)), number(q.value(2))});
               });
    return sums;
}

} // namespace

void OpenAccounts(Dataset& accounts, const QString& where, const QString& mode, int year) {
    // The constant zero columns give the dataset fields that the opening balances are loaded into.
    // The where text is joined into the statement as it stands, so it has to be a complete
    // condition without placeholders.
    accounts.setSql(QStringLiteral("select BM,MC,ID,FX,CC,0 as NC_JF,0 as NC_DF,0 as LJ_JF,"
                                   "0 as LJ_DF,0 as NC,0 as YE from BM_KM where ") +
                    where + QStringLiteral(" order by BM"));
    TFormDM::LoadOpeningBalances(accounts, mode, year);
}

QString YearMessage() {
    return QStringLiteral("日期范围不能跨年度！");
}

bool SpansYears(const QDate& from, const QDate& to) {
    return from.year() != to.year();
}

QString LevelColumn(int level) {
    if (level <= 0)
        return QStringLiteral("KM1BM");
    if (level == 1)
        return QStringLiteral("KM2BM");
    return QStringLiteral("KM3BM");
}

double Stored(double v) {
    const double r = DecimalRounding::roundHalfAway(v, 4);
    // Rounding a tiny negative such as -0.00001 can give negative zero; the comparison replaces it
    // with plain 0.0 so that no minus sign reaches a cell.
    return r == 0 ? 0.0 : r;
}

bool IsZero(double v) {
    return DecimalRounding::money(v) == 0;
}

QVariant AmountCell(double v) {
    // The test is in cents but the value keeps four places: 0.004 gives an empty cell, while
    // 1.2345 is returned as 1.2345.
    return IsZero(v) ? QVariant() : QVariant(Stored(v));
}

bool IsDebit(const QString& direction) {
    return direction == QStringLiteral("借");
}

double BalanceOf(double debit, double credit, const QString& direction) {
    // Any direction other than "借" is treated as credit. Debit 30 and credit 50 give -20 for a
    // debit account and 20 for a credit account.
    return Stored(IsDebit(direction) ? debit - credit : credit - debit);
}

std::optional<Account> ReadAccount(Connection& conn, const QString& code) {
    Dataset row(&conn);
    row.open(QStringLiteral("select * from BM_KM where BM=?"), {code});
    // An unknown code is an ordinary result here, not an error, so the caller has to test the
    // optional before using it.
    if (row.isEmpty())
        return std::nullopt;
    Account a;
    a.code = code;
    a.id = row.asString(QStringLiteral("ID"));
    a.name = row.asString(QStringLiteral("MC"));
    a.fullName = row.asString(QStringLiteral("QC"));
    // Accounts without a stored full name fall back on the short name, so fullName is empty only
    // when both are.
    if (a.fullName.isEmpty())
        a.fullName = a.name;
    a.direction = row.asString(QStringLiteral("FX"));
    a.level = row.asInteger(QStringLiteral("CC"));
    a.auxKind = AuxKindOf(row);
    return a;
}

Opening OpeningOf(Connection& conn, int year, const QString& bookedCode) {
    Opening o;
    // Several opening documents of the year are added together. The match is on the exact booked
    // code, unlike the voucher filter, which works through the level columns.
    conn.query(QStringLiteral("select sum(M.NC_JF),sum(M.NC_DF),sum(M.LJ_JF),sum(M.LJ_DF) from "
                              "QCKMD_ZB Z,QCKMD_MX M where Z.ID=M.ID and ") +
                   conn.dialect().yearOf(QStringLiteral("Z.RQ")) +
                   QStringLiteral("=? and Z.SH='T' and M.KMBM=?"),
               {year, bookedCode}, [&](QSqlQuery& q) {
                   // An aggregate without grouping returns one row even when nothing matches; its
                   // nulls then become zeros through number.
                   if (q.next()) {
                       o.ncJf = number(q.value(0));
                       o.ncDf = number(q.value(1));
                       o.ljJf = number(q.value(2));
                       o.ljDf = number(q.value(3));
                   }
               });
    return o;
}

Sides MovementBefore(Connection& conn, const Scope& scope, const QDate& from, const QDate& before) {
    Sides s;
    // A start on 1 January leaves no days before the period, so the query is skipped and both
    // sides stay 0.
    if (before <= from)
        return s;
    QVariantList binds = beforeBinds(from, before);
    const QString filter = lineFilter(scope, binds);
    conn.query(QStringLiteral("select sum(M.JFJE),sum(M.DFJE)") + kHeaderAndLines + kBefore +
                   filter,
               binds, [&](QSqlQuery& q) {
                   if (q.next()) {
                       s.debit = number(q.value(0));
                       s.credit = number(q.value(1));
                   }
               });
    return s;
}

Ledger ReadLedger(Connection& conn, const Scope& scope, const QDate& from, const QDate& to,
                  LedgerKind kind) {
    const QString& direction = scope.account.direction;
    const QDate yearStart(from.year(), 1, 1);
    // The opening is looked up by booked code, which is account code plus item code when an item
    // is chosen, while the movement before the period is filtered by separate columns.
    const Opening o = OpeningOf(conn, from.year(), scope.bookedCode());
    const Sides before = MovementBefore(conn, scope, yearStart, from);

    Ledger ledger;
    LedgerLine opening;
    opening.summary = QStringLiteral("期初余额");
    // The opening line carries both sides in full rather than a net figure. With 100 at year
    // start, 20 in the opening document's year sums and 30 moved since January, its debit is 150.
    const double openDebit = Stored(o.ncJf + o.ljJf + before.debit);
    const double openCredit = Stored(o.ncDf + o.ljDf + before.credit);
    opening.debit = openDebit;
    opening.credit = openCredit;
    ledger.lines.append(opening);

    // With a start after the end only the opening line goes through the running loop below, and
    // the two summary lines are still added.
    if (from <= to) {
        QVariantList binds = DateFormats::dayRangeBinds(from, to);
        const QString filter = lineFilter(scope, binds);
        if (kind == LedgerKind::General) {
            // Grouping by the day as text merges all vouchers of one date whatever time is stored
            // with them. The text must start with yyyy-MM-dd, both for the sort on column 1 and
            // for the parsing below.
            const QString day = conn.dialect().dateText(QStringLiteral("Z.RQ"));
            conn.query(QStringLiteral("select ") + day +
                           QStringLiteral(",sum(M.JFJE),sum(M.DFJE)") + kHeaderAndLines + kBetween +
                           filter + QStringLiteral(" group by ") + day +
                           QStringLiteral(" order by 1"),
                       binds, [&](QSqlQuery& q) {
                           while (q.next()) {
                               LedgerLine l;
                               l.date = QDate::fromString(q.value(0).toString().left(10),
                                                          QStringLiteral("yyyy-MM-dd"));
                               l.summary = QStringLiteral("汇总");
                               l.debit = number(q.value(1));
                               l.credit = number(q.value(2));
                               ledger.lines.append(l);
                           }
                       });
        } else {
            // Sorting by date, voucher and line number keeps the lines of a voucher together and
            // gives the running balance a fixed sequence.
            conn.query(QStringLiteral("select Z.ID,Z.RQ,Z.DJMC,Z.DJID,M.ZY,M.JFJE,M.DFJE") +
                           kHeaderAndLines + kBetween + filter +
                           QStringLiteral(" order by Z.RQ,Z.ID,M.XH"),
                       binds, [&](QSqlQuery& q) {
                           while (q.next()) {
                               LedgerLine l;
                               l.voucher = q.value(0).toString();
                               l.date = DateFormats::fromDbValue(q.value(1)).date();
                               l.docKind = q.value(2).toString();
                               l.docNo = q.value(3).toString();
                               l.summary = q.value(4).toString();
                               l.debit = number(q.value(5));
                               l.credit = number(q.value(6));
                               ledger.lines.append(l);
                           }
                       });
        }
    }

    double cj = 0, cd = 0;
    // The loop must run before the two summary lines are appended, otherwise they would be added
    // into the totals they report.
    for (int i = 0; i < ledger.lines.size(); ++i) {
        LedgerLine& l = ledger.lines[i];
        const double d = number(l.debit), c = number(l.credit);
        cj = Stored(cj + d);
        cd = Stored(cd + c);
        if (i > 0) {
            ledger.period.debit = Stored(ledger.period.debit + d);
            ledger.period.credit = Stored(ledger.period.credit + c);
        }
        putBalance(l, BalanceOf(cj, cd, direction), direction);
        // Cells are blanked only after their values have been added, so an amount of 0.004 shows
        // as empty yet still counts in the running sums.
        l.debit = AmountCell(d);
        l.credit = AmountCell(c);
    }
    ledger.cumulative = {cj, cd};
    ledger.closing = BalanceOf(cj, cd, direction);

    LedgerLine period;
    period.summary = QStringLiteral("本期发生额及本期余额");
    period.debit = AmountCell(ledger.period.debit);
    period.credit = AmountCell(ledger.period.credit);
    // This balance is the net of the period's movement alone; the balance that includes the
    // opening stands on the closing line.
    putBalance(period, BalanceOf(ledger.period.debit, ledger.period.credit, direction), direction);
    ledger.lines.append(period);

    LedgerLine closing;
    closing.summary = QStringLiteral("累计发生额及期未余额");
    closing.debit = AmountCell(cj);
    closing.credit = AmountCell(cd);
    putBalance(closing, ledger.closing, direction);
    ledger.lines.append(closing);
    return ledger;
}

QList<BalanceRow> ReadBalanceTable(Connection& conn, const QDate& from, const QDate& to) {
    Dataset accounts(&conn);
    // Only enabled accounts get a row. Voucher sums on other codes find no entry in the index and
    // are passed over.
    OpenAccounts(accounts, QStringLiteral("FL<>'*' and QY_FLAG='T'"), QStringLiteral("fc"),
                 from.year());
    QList<BalanceRow> rows;
    QHash<QString, int> index;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        BalanceRow r;
        r.code = accounts.asString(QStringLiteral("BM"));
        r.name = accounts.asString(QStringLiteral("MC"));
        r.direction = accounts.asString(QStringLiteral("FX"));
        r.level = accounts.asInteger(QStringLiteral("CC"));
        r.ncJf = Stored(accounts.asFloat(QStringLiteral("NC_JF")));
        r.ncDf = Stored(accounts.asFloat(QStringLiteral("NC_DF")));
        r.qcfsJf = Stored(accounts.asFloat(QStringLiteral("LJ_JF")));
        r.qcfsDf = Stored(accounts.asFloat(QStringLiteral("LJ_DF")));
        // The index holds positions in rows, so rows must keep its order and only grow until the
        // voucher sums have been added.
        index.insert(r.code, int(rows.size()));
        rows.append(r);
    }
    accounts.close();

    // Adds each group to up to three rows, one per level code, so a parent's row contains its
    // children's movement. A group with codes A, B and no third level raises A and B by the same
    // debit and credit.
    auto addTo = [&](const QList<LevelSums>& sums, bool beforePeriod) {
        for (const LevelSums& s : sums)
            for (const QString& code : {s.km1, s.km2, s.km3}) {
                if (code.isEmpty())
                    continue;
                const auto it = index.constFind(code);
                if (it == index.cend())
                    continue;
                BalanceRow& r = rows[*it];
                // References pick the target columns once: sums before the period go on top of the
                // opening document's year sums already held there, sums of the period start from
                // 0.
                double& jf = beforePeriod ? r.qcfsJf : r.bqfsJf;
                double& df = beforePeriod ? r.qcfsDf : r.bqfsDf;
                jf = Stored(jf + s.debit);
                df = Stored(df + s.credit);
            }
    };
    const QDate yearStart(from.year(), 1, 1);
    if (yearStart < from)
        addTo(levelSums(conn, kBefore, beforeBinds(yearStart, from)), true);
    if (from <= to)
        addTo(levelSums(conn, kBetween, DateFormats::dayRangeBinds(from, to)), false);

    for (BalanceRow& r : rows) {
        // For a debit account with 100 at year start, 30 debit and 50 credit before the period,
        // the start is 80. A period credit of 100 then gives an end of -20, which stays in the
        // debit column.
        const double start = BalanceOf(r.ncJf + r.qcfsJf, r.ncDf + r.qcfsDf, r.direction);
        const double end = Stored(start + BalanceOf(r.bqfsJf, r.bqfsDf, r.direction));
        (IsDebit(r.direction) ? r.qcyeJf : r.qcyeDf) = start;
        (IsDebit(r.direction) ? r.qmyeJf : r.qmyeDf) = end;
        // The year to date joins the movement before and within the period and leaves out the
        // year-start balance.
        r.bnljJf = Stored(r.qcfsJf + r.bqfsJf);
        r.bnljDf = Stored(r.qcfsDf + r.bqfsDf);
    }
    return rows;
}

TrialBalance ReadTrialBalance(Connection& conn, const QDate& from, const QDate& to) {
    Dataset accounts(&conn);
    OpenAccounts(accounts, QStringLiteral("CC=0"), QString(), from.year());
    // Working state beside the output row: the signed opening is kept apart until both voucher
    // passes are done, and shown decides whether the account is listed.
    struct Listed {
        TrialRow row;
        bool shown = false;
        double opening = 0;
    };
    QList<Listed> listed;
    QHash<QString, int> index;
    for (accounts.first(); !accounts.eof(); accounts.next()) {
        Listed l;
        l.row.code = accounts.asString(QStringLiteral("BM"));
        l.row.name = accounts.asString(QStringLiteral("MC"));
        l.row.direction = accounts.asString(QStringLiteral("FX"));
        l.opening = BalanceOf(
            accounts.asFloat(QStringLiteral("NC_JF")) + accounts.asFloat(QStringLiteral("LJ_JF")),
            accounts.asFloat(QStringLiteral("NC_DF")) + accounts.asFloat(QStringLiteral("LJ_DF")),
            l.row.direction);
        l.shown = !IsZero(l.opening);
        index.insert(l.row.code, int(listed.size()));
        listed.append(l);
    }
    accounts.close();

    const QDate yearStart(from.year(), 1, 1);
    if (yearStart < from) {
        const QHash<QString, Sides> before =
            levelOneSums(conn, kBefore, beforeBinds(yearStart, from));
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const auto at = index.constFind(it.key());
            if (at == index.cend())
                continue;
            Listed& l = listed[*at];
            l.opening = Stored(l.opening + BalanceOf(it->debit, it->credit, l.row.direction));
            // A voucher group makes the account visible even if its debit and credit cancel out,
            // so an account that moved but ended at zero still appears.
            l.shown = true;
        }
    }
    if (from <= to) {
        const QHash<QString, Sides> period =
            levelOneSums(conn, kBetween, DateFormats::dayRangeBinds(from, to));
        for (auto it = period.cbegin(); it != period.cend(); ++it) {
            const auto at = index.constFind(it.key());
            if (at == index.cend())
                continue;
            Listed& l = listed[*at];
            // Plain assignment is enough because levelOneSums returns a single entry per code.
            l.row.bqJf = it->debit;
            l.row.bqDf = it->credit;
            l.shown = true;
        }
    }

    TrialBalance t;
    t.total.code = QStringLiteral("99999");
    t.total.name = QStringLiteral("合 计");
    for (Listed& l : listed) {
        // Skipped accounts also stay out of the total row, so the totals match the rows that are
        // listed.
        if (!l.shown)
            continue;
        TrialRow& r = l.row;
        const double end = Stored(l.opening + BalanceOf(r.bqJf, r.bqDf, r.direction));
        // Opening and closing go into one column by direction and the other keeps 0. A credit
        // account with opening 200, period debit 50 and credit 80 shows 200 and 230 on the credit
        // side.
        if (IsDebit(r.direction)) {
            r.qcJf = l.opening;
            r.qmJf = end;
        } else {
            r.qcDf = l.opening;
            r.qmDf = end;
        }
        t.total.qcJf = Stored(t.total.qcJf + r.qcJf);
        t.total.qcDf = Stored(t.total.qcDf + r.qcDf);
        t.total.bqJf = Stored(t.total.bqJf + r.bqJf);
        t.total.bqDf = Stored(t.total.bqDf + r.bqDf);
        t.total.qmJf = Stored(t.total.qmJf + r.qmJf);
        t.total.qmDf = Stored(t.total.qmDf + r.qmDf);
        t.rows.append(r);
    }
    return t;
}

} // namespace LedgerReading
