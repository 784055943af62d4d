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

// The voucher line column that holds a row's code: its level column, or the line's own
// account column below the chart's three levels. A code without account reads level 0.
QString columnOf(Connection& conn, const QString& code) {
    int level = 0;
    conn.query(QStringLiteral("select CC from BM_KM where BM=?"), {code}, [&](QSqlQuery& q) {
        if (q.next())
            level = q.value(0).toInt();
    });
    return level < 3 ? LedgerReading::LevelColumn(level) : QStringLiteral("KMBM");
}

LedgerReading::Sides sums(Connection& conn, const QString& column, const QString& code,
                          const QDate& from, const QDate& to) {
    LedgerReading::Sides s;
    QVariantList binds{code, QStringLiteral("JZ")};
    binds << DateFormats::dayRangeBinds(from, to);
    // A voucher without origin is a manual one and counts.
    conn.query(QStringLiteral("select sum(M.JFJE),sum(M.DFJE) from JZPZ_ZB Z,JZPZ_MX M "
                              "where Z.ID=M.ID and M.") +
                   column +
                   QStringLiteral("=? and coalesce(Z.DJLX,'')<>? and Z.SH='T' and Z.RQ "
                                  "between ? and ?"),
               binds, [&](QSqlQuery& q) {
                   if (q.next()) {
                       s.debit = q.value(0).isNull() ? 0 : Stored(q.value(0).toDouble());
                       s.credit = q.value(1).isNull() ? 0 : Stored(q.value(1).toDouble());
                   }
               });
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
    const QDate yearStart(from.year(), 1, 1);

    QHash<QString, Opening> openings;
    {
        Dataset accounts(&conn);
        LedgerReading::OpenAccounts(accounts, QStringLiteral("1=1"), QString(), from.year());
        for (accounts.first(); !accounts.eof(); accounts.next())
            openings.insert(accounts.asString(QStringLiteral("BM")),
                            {Stored(accounts.asFloat(QStringLiteral("NC"))),
                             Stored(accounts.asFloat(QStringLiteral("LJ_JF"))),
                             Stored(accounts.asFloat(QStringLiteral("LJ_DF")))});
        accounts.close();
    }

    double rb = 0, rl = 0;
    for (Row& r : rows) {
        r.period = QVariant();
        r.year = QVariant();
        if (r.account.isEmpty()) {
            if (r.op == QLatin1String("=")) {
                r.period = AmountCell(rb);
                r.year = AmountCell(rl);
            }
            continue;
        }
        const bool plus = r.op == QLatin1String("+");
        const QString column = columnOf(conn, r.account);
        const LedgerReading::Sides p = sums(conn, column, r.account, from, to);
        const double amount = Stored(plus ? p.credit - p.debit : p.debit - p.credit);
        rb = Stored(plus ? rb + amount : rb - amount);
        r.period = AmountCell(amount);

        const Opening o = openings.value(r.account);
        const LedgerReading::Sides y = sums(conn, column, r.account, yearStart, to);
        const double year =
            Stored(plus ? o.nc + o.ljDf + y.credit - y.debit : o.nc + o.ljJf + y.debit - y.credit);
        rl = Stored(plus ? rl + year : rl - year);
        r.year = AmountCell(year);
    }
    return rows;
}

void SaveDefinition(Connection& conn, const QList<Row>& rows) {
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
