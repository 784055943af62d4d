/*
 * Computes an income statement with a period and a year-to-date amount for each row that names an
 * account. Compute() loads the definition, the account openings and levels, and the voucher sums
 * grouped by account, then goes through the rows in ID order while carrying two running totals.
 * Rows with an account change these totals and rows with "=" print them, so the order of the rows
 * is part of the calculation. SaveDefinition() writes back the definition and none of the amounts.
 */
#include "ledger/books/IncomeStatement.h"

#include "ledger/books/LedgerReading.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"

#include <QHash>
#include <QSqlQuery>

namespace IncomeStatement {

namespace {

using LedgerReading::AmountCell;
using LedgerReading::Stored;

QVariant lineCell(const QVariant& v) {
    return v.isNull() || v.toInt() == 0 ? QVariant() : QVariant(v.toInt());
}

// The voucher line column that holds a row's code (0..3 for KM1BM..KM3BM, KMBM): its level
// column, or the line's own account column below the chart's three levels. A code without
// account reads level 0.
int columnOf(const QHash<QString, int>& levels, const QString& code) {
    // Level 1 gives column 1 (KM2BM), while level 3 or deeper gives column 3 (KMBM); a negative
    // level reads as 0.
    const int level = levels.value(code, 0);
    return level < 0 ? 0 : level < 3 ? level : 3;
}

// The audited voucher sums of a date range by the four account columns of the lines, the
// month-end vouchers left out (a voucher without origin is a manual one and counts): one grouped
// statement, whatever the number of rows.
struct Group {
    // The index must agree with columnOf(), whose result sums() uses to choose the column.
    QString columns[4]; // KM1BM, KM2BM, KM3BM, KMBM
    double debit, credit;
};
QList<Group> groupedSums(Connection& conn, const QDate& from, const QDate& to) {
    QList<Group> groups;
    // "JZ" is bound first because its placeholder comes before the two dates. The coalesce matters
    // as well: comparing a null DJLX with <> would not be true in SQL and would drop the voucher.
    QVariantList binds{QStringLiteral("JZ")};
    binds << DateFormats::dayRangeBinds(from, to);
    conn.query(QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,sum(M.JFJE),sum(M.DFJE) from "
                              "JZPZ_ZB Z,JZPZ_MX M where Z.ID=M.ID and coalesce(Z.DJLX,'')<>? and "
                              "Z.SH='T' and Z.RQ between ? and ? group by M.KM1BM,M.KM2BM,M.KM3BM,"
                              "M.KMBM"),
               binds, [&](QSqlQuery& q) {
                   while (q.next())
                       groups.append({{q.value(0).toString(), q.value(1).toString(),
                                       q.value(2).toString(), q.value(3).toString()},
                                      q.value(4).isNull() ? 0 : q.value(4).toDouble(),
                                      q.value(5).isNull() ? 0 : q.value(5).toDouble()});
               });
    return groups;
}

// The sums of the lines whose column holds code.
LedgerReading::Sides sums(const QList<Group>& groups, int column, const QString& code) {
    // Searches the groups in memory, so a further row costs no further query. A level-1 code is
    // compared with KM1BM and therefore also collects the lines of the accounts below it.
    LedgerReading::Sides s;
    for (const Group& g : groups)
        if (g.columns[column] == code) {
            s.debit += g.debit;
            s.credit += g.credit;
        }
    s.debit = Stored(s.debit);
    s.credit = Stored(s.credit);
    return s;
}

struct Opening {
    double nc = 0, ljJf = 0, ljDf = 0;
};

} // namespace

const QStringList& Operators() {
    static const QStringList ops{QStringLiteral("+"), QStringLiteral("-"), QStringLiteral("=")};
    return ops;
}

QList<Row> ReadDefinition(Connection& conn) {
    QList<Row> rows;
    conn.query(QStringLiteral("select ID,XM,HC,KMBM,YSF from GG_LRB order by ID"), {},
               [&](QSqlQuery& q) {
                   while (q.next()) {
                       Row r;
                       r.id = q.value(0).toInt();
                       r.item = q.value(1).toString();
                       r.line = lineCell(q.value(2));
                       r.account = q.value(3).toString().trimmed();
                       r.op = q.value(4).toString().trimmed();
                       rows.append(r);
                   }
               });
    return rows;
}

QList<Row> Compute(Connection& conn, const QDate& from, const QDate& to) {
    QList<Row> rows = ReadDefinition(conn);
    // The year column runs from 1 January of the year of from up to to, and the openings are read
    // for that same year.
    const QDate yearStart(from.year(), 1, 1);

    QHash<QString, Opening> openings;
    QHash<QString, int> levels;
    {
        Dataset accounts(&conn);
        LedgerReading::OpenAccounts(accounts, QStringLiteral("1=1"), QString(), from.year());
        for (accounts.first(); !accounts.eof(); accounts.next()) {
            const QString code = accounts.asString(QStringLiteral("BM"));
            // Openings and levels are kept by account code, so the rows below need no look-up of
            // their own in the database.
            openings.insert(code, {Stored(accounts.asFloat(QStringLiteral("NC"))),
                                   Stored(accounts.asFloat(QStringLiteral("LJ_JF"))),
                                   Stored(accounts.asFloat(QStringLiteral("LJ_DF")))});
            levels.insert(code, accounts.asInteger(QStringLiteral("CC")));
        }
        accounts.close();
    }

    const QList<Group> ofYear = groupedSums(conn, yearStart, to);
    // A period from 1 January is the year itself.
    const QList<Group> period = from == yearStart ? ofYear : groupedSums(conn, from, to);
    // Running totals of the period and the year. "=" does not reset them: rows of +1000, -600,
    // "=", -100, "=" show 400 at the first "=" and 300 at the second.
    double rb = 0, rl = 0;
    for (Row& r : rows) {
        r.period = QVariant();
        r.year = QVariant();
        // A row without an account shows amounts only for "="; with any other operator it stays
        // blank, as a heading does.
        if (r.account.isEmpty()) {
            if (r.op == QLatin1String("=")) {
                r.period = AmountCell(rb);
                r.year = AmountCell(rl);
            }
            continue;
        }
        // With an account, any operator other than "+" is handled as "-".
        const bool plus = r.op == QLatin1String("+");
        const int column = columnOf(levels, r.account);
        const LedgerReading::Sides p = sums(period, column, r.account);
        // A "+" row counts credit less debit: credit 1000 and debit 50 give 950, added to rb. A
        // "-" row counts debit less credit: debit 600 and credit 20 give 580, which takes rb from
        // 950 to 370.
        const double amount = Stored(plus ? p.credit - p.debit : p.debit - p.credit);
        rb = Stored(plus ? rb + amount : rb - amount);
        r.period = AmountCell(amount);

        // An account missing from the chart gets an opening of zeros.
        const Opening o = openings.value(r.account);
        const LedgerReading::Sides y = sums(ofYear, column, r.account);
        // Only the opening total of the row's own side is used, LJ_DF for "+" and LJ_JF for "-".
        // With NC 0, LJ_DF 200, credit 1000 and debit 50, a "+" row shows 1150.
        const double year =
            Stored(plus ? o.nc + o.ljDf + y.credit - y.debit : o.nc + o.ljJf + y.debit - y.credit);
        rl = Stored(plus ? rl + year : rl - year);
        r.year = AmountCell(year);
    }
    return rows;
}

void SaveDefinition(Connection& conn, const QList<Row>& rows) {
    // Rows are updated by ID and none are inserted. Empty values are stored as null, and a failing
    // update leaves the whole definition as it was.
    TransactionScope tx(conn);
    for (const Row& r : rows)
        conn.run(QStringLiteral("update GG_LRB set XM=?,HC=?,KMBM=?,YSF=? where ID=?"),
                 {r.item.isEmpty() ? QVariant() : QVariant(r.item),
                  r.line.isNull() ? QVariant() : QVariant(r.line.toInt()),
                  r.account.isEmpty() ? QVariant() : QVariant(r.account),
                  r.op.isEmpty() ? QVariant() : QVariant(r.op), r.id});
    tx.commit();
}

} // namespace IncomeStatement
