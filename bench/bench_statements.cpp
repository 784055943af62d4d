// The income statement and the balance sheet over a year of vouchers written by bare SQL:
// OPTICAL_BENCH_VOUCHERS (default 200,000) audited two-line vouchers over 2025, each debiting
// cash (1001) or receivables (1131) and crediting one of the accounts the default rows list
// (revenue, other income, payables, capital), expenses debited against cash; a month-end "JZ"
// voucher per month. Each statement through its routine (default rows) and beside the bare
// statements it runs, read in the same run. On the embedded engine and (when
// OPTICAL_TEST_PG_PORT names a server) on PostgreSQL.
#include "bench/BenchAccountSet.h"
#include "ledger/books/BalanceSheet.h"
#include "ledger/books/IncomeStatement.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Dialect.h"
#include "platform/db/TransactionScope.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// set() adds 0 to 364 days to this date for the vouchers, and both builders of bare statements sum
// from it. The opening balance in set() has the year as text and must change with it.
const QDate kYearStart(2025, 1, 1);
const QDate kYearEnd(2025, 12, 31);
const QDate kJune(2025, 6, 1);
const QDate kJuneEnd(2025, 6, 30);

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The recursion starts at 0 and stops at n-1, so n=3 gives G.i = 0, 1, 2. The starting row is
// there whatever the limit, so callers must pass at least 1.
QString series(int n) {
    return QStringLiteral("(with recursive N(i) as (select 0 union all select i+1 from N where "
                          "i<%1) select i from N) G")
        .arg(n - 1);
}

struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

// Accounts of the default rows: code, direction.
const char* const kAccounts[][2] = {{"1001", "借"}, {"1002", "借"}, {"1131", "借"}, {"1141", "贷"},
                                    {"1243", "借"}, {"1501", "借"}, {"1502", "贷"}, {"2121", "贷"},
                                    {"2171", "贷"}, {"3101", "贷"}, {"3131", "贷"}, {"5101", "贷"},
                                    {"5102", "贷"}, {"5301", "贷"}, {"5401", "借"}, {"5402", "借"},
                                    {"5501", "借"}, {"5502", "借"}, {"5503", "借"}, {"5601", "借"}};
// The credit side of a voucher by its number: revenue, other income, payables, capital.
const char* const kCredits[] = {"5101", "5101", "5102", "5301", "2121", "3101", "1141", "1502"};
// The debit side of an expense voucher.
const char* const kExpenses[] = {"5401", "5402", "5501", "5502", "5503", "5601", "1243", "1501"};

// Builds the set of an engine on the first call (0 SQLite, 1 PostgreSQL) and returns the same one
// afterwards. The db pointer alone decides, so a call after db.reset() fills a new set.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("statements"));
    Connection& c = *s.db;
    TransactionScope t(c);
    for (int cls = 1; cls <= 5; ++cls)
        c.exec(QStringLiteral("insert into BM_KM(ID,BM,MC,FL,CC,QY_FLAG) values(?,?,'类','*',-1,"
                              "'T')"),
               {QString::number(cls), QString::number(cls)});
    for (const auto& a : kAccounts)
        c.exec(QStringLiteral("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG,FZ_DW,FZ_CK,FZ_BM,"
                              "FZ_YG) values(?,?,?,?,0,?,?,'T','F','F','F','F')"),
               {QLatin1String(a[0]), QLatin1String(a[0]), QLatin1String(a[0]), QLatin1String(a[0]),
                QString(QLatin1Char(a[0][0])), QString::fromUtf8(a[1])});
    c.exec(QStringLiteral("insert into QCKMD_ZB(ID,RQ,SH) values('QC2025','2025-01-01','T')"));
    // CC=0 leaves out the class rows, which carry -1. Codes compare as text, so BM<'5' keeps 1001
    // to 3131 and drops 5101 and the others beginning with 5. Each kept account opens with 1000 on
    // the side its FX names.
    c.exec(QStringLiteral("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF) select 'QC2025',ID,BM,"
                          "FX,case when FX='借' then 1000 else 0 end,case when FX='借' then 0 else "
                          "1000 end from BM_KM where CC=0 and BM<'5'"));
    const int total = benchSize("OPTICAL_BENCH_VOUCHERS", 200000);
    // Rounded up so that 365 days hold the total: 200,000 gives 548 a day, and the last day takes
    // the remaining 528.
    const int perDay = (total + 364) / 365;
    const Dialect& d = c.dialect();
    // Writes a case over G.i%8, so a list needs eight entries: with kCredits, voucher 10 has
    // remainder 2 and gets 5102. Only the "when" pieces pass through arg(), which leaves the %8
    // alone.
    auto pick = [](const char* const* list) {
        QString sql = QStringLiteral("case G.i%8");
        for (int k = 0; k < 8; ++k)
            sql += QStringLiteral(" when %1 then '%2'").arg(k).arg(QLatin1String(list[k]));
        return sql + QStringLiteral(" end");
    };
    for (int day = 0; day < 365; ++day) {
        // A small total runs out before the year does: 400 vouchers go two a day, day 200 is left
        // with 0 and the loop stops.
        const int n = qMin(perDay, total - day * perDay);
        if (n <= 0)
            break;
        const QDate date = kYearStart.addDays(day);
        // An SQL expression, not a value: voucher 12 of day 7 becomes V007-12. G.i starts again at
        // 0 each day, so the day number keeps ids apart. The three inserts share it so that lines
        // meet their voucher.
        const QString id = QStringLiteral("'V%1-'||G.i").arg(day, 3, 10, QLatin1Char('0'));
        // Every fifth voucher of a month's last day is its month-end voucher.
        const bool monthEnd = date.addDays(1).day() == 1;
        // Four arguments fill %1 to %4, and the %5 of G.i%5 stays as the SQL remainder; a fifth
        // argument would overwrite it.
        c.exec(
            QStringLiteral("insert into JZPZ_ZB(ID,RQ,PZZ,ZDR,SH,DJLX) select %1,%2,'记','管理员',"
                           "'T',case when %3 and G.i%5=0 then 'JZ' else 'SG' end from %4")
                .arg(id, d.dateLiteral(date),
                     monthEnd ? QStringLiteral("1=1") : QStringLiteral("1=0"), series(n)));
        // Even vouchers: cash or receivables debited, a listed account credited; odd ones: an
        // expense or an asset debited against cash.
        const QString debit = QStringLiteral("case when G.i%2=0 then (case when G.i%4=0 then "
                                             "'1001' else '1131' end) else ") +
                              pick(kExpenses) + QStringLiteral(" end");
        // Voucher 10 debits 1131 and credits 5102; voucher 3 debits 5502 and credits 1001.
        const QString credit = QStringLiteral("case when G.i%2=0 then ") + pick(kCredits) +
                               QStringLiteral(" else '1001' end");
        // The debit text holds %2, %4 and %8 as SQL remainders. One arg() call with all arguments
        // does not look into inserted text; chained calls would replace some of those remainders.
        c.exec(QStringLiteral("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KMBM,JFJE,DFJE) select %1,1,"
                              "'摘要',%2,%2,100,null from %3")
                   .arg(id, debit, series(n)));
        c.exec(QStringLiteral("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KMBM,JFJE,DFJE) select %1,2,"
                              "'摘要',%2,%2,null,100 from %3")
                   .arg(id, credit, series(n)));
    }
    t.commit();
    // Setting the variable, even to nothing, skips the planner statistics, so plans without them
    // can be timed too.
    if (!qEnvironmentVariableIsSet("OPTICAL_BENCH_NO_ANALYZE"))
        c.exec(QStringLiteral("analyze"));
    return s;
}

struct Statement {
    QString sql;
    QVariantList binds;
};

// The income statement's two grouped statements, as its routine runs them.
QList<Statement> incomeStatements(const QDate& from, const QDate& to) {
    QList<Statement> out;
    // June gives two ranges, from 1 January and from 1 June, both ending on 30 June. For the whole
    // year the two would be the same, so one statement is returned.
    QList<QDate> starts{kYearStart};
    if (from != kYearStart)
        starts << from;
    for (const QDate& start : starts) {
        // The JZ bind comes first because its question mark stands before the date range. In the
        // SQL, coalesce keeps vouchers with a null DJLX, which a plain <> would drop.
        QVariantList binds{QStringLiteral("JZ")};
        binds << DateFormats::dayRangeBinds(start, to);
        out << Statement{QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM,sum(M.JFJE),"
                                        "sum(M.DFJE) from JZPZ_ZB Z,JZPZ_MX M where Z.ID=M.ID and "
                                        "coalesce(Z.DJLX,'')<>? and Z.SH='T' and Z.RQ between ? "
                                        "and ? group by M.KM1BM,M.KM2BM,M.KM3BM,M.KMBM"),
                         binds};
    }
    return out;
}

// Unlike the income statement, this sum has no test of DJLX, so JZ vouchers count. It does not
// read the opening balances.
QList<Statement> balanceStatements(const QDate& date) {
    return {Statement{QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,sum(M.JFJE),sum(M.DFJE) from "
                                     "JZPZ_ZB Z,JZPZ_MX M where Z.ID=M.ID and Z.SH='T' and Z.RQ "
                                     "between ? and ? group by M.KM1BM,M.KM2BM,M.KM3BM"),
                      DateFormats::dayRangeBinds(kYearStart, date)}};
}

// The row count grows over all iterations and kAvgIterations divides it, so the counter shows the
// rows of one pass over the statements.
void bare(benchmark::State& state, Connection& c, const QList<Statement>& statements) {
    int rows = 0;
    for (auto _ : state)
        for (const Statement& st : statements)
            c.query(st.sql, st.binds, [&rows](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    benchmark::DoNotOptimize(q.value(0));
                }
            });
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    for (int dbType : benchEngines()) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        // Building the set here keeps the filling out of the timing. The registered lambdas refer
        // to this connection, so it must stay open until the runs end.
        Connection& c = *set(dbType).db;
        auto reg = [&](const char* name, auto fn) {
            benchmark::RegisterBenchmark((std::string(name) + engine).c_str(), fn)
                ->Unit(benchmark::kMillisecond);
        };
        reg("BM_IncomeStatementJune/", [&c](benchmark::State& s) {
            for (auto _ : s)
                benchmark::DoNotOptimize(IncomeStatement::Compute(c, kJune, kJuneEnd));
        });
        reg("BM_IncomeStatementJuneBareSql/",
            [&c](benchmark::State& s) { bare(s, c, incomeStatements(kJune, kJuneEnd)); });
        reg("BM_IncomeStatementYear/", [&c](benchmark::State& s) {
            for (auto _ : s)
                benchmark::DoNotOptimize(IncomeStatement::Compute(c, kYearStart, kYearEnd));
        });
        reg("BM_IncomeStatementYearBareSql/",
            [&c](benchmark::State& s) { bare(s, c, incomeStatements(kYearStart, kYearEnd)); });
        reg("BM_BalanceSheetYearEnd/", [&c](benchmark::State& s) {
            for (auto _ : s)
                benchmark::DoNotOptimize(BalanceSheet::Compute(c, kYearEnd));
        });
        reg("BM_BalanceSheetYearEndBareSql/",
            [&c](benchmark::State& s) { bare(s, c, balanceStatements(kYearEnd)); });
    }
    benchRunRegistered(argc, argv);
    // The connections close while the application still exists.
    for (int dbType : benchEngines()) {
        // The name is copied before the reset, since a later set() call would find db empty and
        // build the set again. The drop follows the reset because PostgreSQL refuses to drop a
        // database with open connections.
        const QString database = set(dbType).pgDatabase;
        set(dbType).db.reset();
        if (!database.isEmpty())
            benchServerDropDatabase(database);
    }
    return 0;
}
