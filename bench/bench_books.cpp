// The ledgers over a chain's year of vouchers written by bare SQL: about 370,000 audited vouchers
// of two or three lines (1,000,000 lines) over 2025, a three-level chart of 310 accounts (10
// level-1 accounts of 5 and 25 children), lines on the leaves and on the partner sub-accounts of
// the auxiliary accounts; every voucher debits a leaf of 1001, the busiest account. The trial
// balance of the year and of the second quarter, the balance table of the second quarter at level
// 3 and the general ledger of 1001 over the year, each through the window's routine and beside
// the bare grouped statements it runs (read in the same run). On the embedded engine and (when
// OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. OPTICAL_BENCH_VOUCHERS sets the vouchers.
#include "bench/BenchAccountSet.h"
#include "ledger/books/LedgerReading.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Dialect.h"
#include "platform/db/TransactionScope.h"

#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

// The fill in set() dates its vouchers from this day over 365 days, which is exactly 2025; a leap
// year would leave its last day without vouchers.
const QDate kYearStart(2025, 1, 1);
const QDate kYearEnd(2025, 12, 31);
// A period that starts after the year start makes the statement lists below read two ranges: the
// movements before it and those within it.
const QDate kQ2Start(2025, 4, 1);
const QDate kQ2End(2025, 6, 30);

int vouchers() {
    return benchSize("OPTICAL_BENCH_VOUCHERS", 370000);
}

// Made on first use and removed with its files at process exit, so main closes the embedded set,
// which lies in it, before returning.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// The rows i = 0 to n-1 as a from item named G: n = 3 stops the recursion at i<2 and gives 0, 1,
// 2. The first row comes without a test, so n below 1 would still give one row; callers must pass
// at least 1.
QString series(int n) {
    return QStringLiteral("(with recursive N(i) as (select 0 union all select i+1 from N where "
                          "i<%1) select i from N) G")
        .arg(n - 1);
}

// One engine's filled account set. pgDatabase stays empty for the embedded engine, which tells
// main that there is no database to drop.
struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

// Level-1 codes 1001..1010: 1001..1005 debit, 1006..1010 credit; children L1+"0j" and
// L1+"0j"+"0k"; the first child of 1002..1010 keeps partners (its sub-accounts are L2+"K"+n).
void writeChart(Connection& c) {
    // An ID is the comma-joined path of codes from level 1 down, and the parent column holds the
    // path without its last code. For a=2, j=1, k=3 the codes are 1002, 100201 and 10020103, the
    // ID is "1002,100201,10020103" and the parent "1002,100201". Levels are stored from 0 to 2.
    for (int a = 1; a <= 10; ++a) {
        const QString l1 = QString::number(1000 + a);
        const QString fx = a <= 5 ? QStringLiteral("借") : QStringLiteral("贷");
        auto put = [&](const QString& id, const QString& code, int level, const QString& parent,
                       bool partners) {
            c.exec(
                QStringLiteral("insert into BM_KM(ID,BM,MC,QC,CC,FL,FX,QY_FLAG,FZ_DW,FZ_CK,FZ_BM,"
                               "FZ_YG) values(?,?,?,?,?,?,?,'T',?,'F','F','F')"),
                {id, code, code, code, level, parent, fx, partners ? "T" : "F"});
        };
        put(l1, l1, 0, QStringLiteral("1"), false);
        for (int j = 1; j <= 5; ++j) {
            const QString l2 = l1 + QStringLiteral("0%1").arg(j);
            // 1001 keeps no partners because the first line of every voucher goes to one of its
            // plain leaves.
            put(l1 + QLatin1Char(',') + l2, l2, 1, l1, j == 1 && a > 1);
            for (int k = 1; k <= 5; ++k) {
                const QString l3 = l2 + QStringLiteral("0%1").arg(k);
                put(l1 + QLatin1Char(',') + l2 + QLatin1Char(',') + l3, l3, 2,
                    l1 + QLatin1Char(',') + l2, false);
            }
        }
    }
}

// Builds and fills the engine's set on the first call and returns the same one afterwards. The
// test is on db, so a call after db has been reset would build the whole set again.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase = benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("books"));
    Connection& c = *s.db;
    // The chart, the opening balances and all vouchers go into one transaction, committed once
    // after the last day.
    TransactionScope t(c);
    // Five class rows sit above the accounts at level -1, which keeps them out of the opening
    // balances, chosen by CC=0. Every level-1 account hangs under class 1.
    for (int cls = 1; cls <= 5; ++cls)
        c.exec(QStringLiteral("insert into BM_KM(ID,BM,MC,FL,CC,QY_FLAG) values(?,?,'类','*',-1,"
                              "'T')"),
               {QString::number(cls), QString::number(cls)});
    writeChart(c);
    c.exec(QStringLiteral("insert into QCKMD_ZB(ID,RQ,SH) values('QC2025','2025-01-01','T')"));
    // Each level-1 account opens with 1000 on its own side. Five are debit and five credit, so the
    // opening totals agree at 5000 each.
    c.exec(QStringLiteral("insert into QCKMD_MX(ID,KMID,KMBM,FX,NC_JF,NC_DF) select 'QC2025',ID,BM,"
                          "FX,case when FX='借' then 1000 else 0 end,case when FX='借' then 0 else "
                          "1000 end from BM_KM where CC=0"));
    const int total = vouchers();
    // Rounded up so that 365 days hold every voucher: 370,000 gives 1014 a day and leaves 904 for
    // the last day. With fewer vouchers than days it is 1, and the loop ends once none remain.
    const int perDay = (total + 364) / 365;
    const Dialect& d = c.dialect();
    for (int day = 0; day < 365; ++day) {
        const int n = qMin(perDay, total - day * perDay);
        if (n <= 0)
            break;
        // An SQL expression, not a value: day 7 gives 'V007-'||G.i. The day in it keeps the
        // voucher numbers of different days apart, and the same expression ties the lines to their
        // header.
        const QString id = QStringLiteral("'V%1-'||G.i").arg(day, 3, 10, QLatin1Char('0'));
        c.exec(
            QStringLiteral("insert into JZPZ_ZB(ID,RQ,PZZ,ZDR,SH) select %1,%2,'记','管理员','T' "
                           "from %3")
                .arg(id, d.dateLiteral(kYearStart.addDays(day)), series(n)));
        // Line 1 debits a leaf of 1001; line 2 credits a leaf or a partner sub-account of
        // another account (60 of 100 when a third line credits the remaining 40).
        const QString other = QStringLiteral("(1002+(G.i+%1)%9)").arg(day);
        // Both expressions give 1002 to 1010, never 1001. The shift of 4 modulo 9 keeps the third
        // line off the second line's account: on day 0, i=6 gives 1008 and 1003.
        const QString third = QStringLiteral("(1002+(G.i+%1+4)%9)").arg(day);
        // The codes walk through the 25 leaves of 1001: i=7 gives 100103 at level 2 and 10010302
        // at level 3. The remainders survive arg because it fills the lowest-numbered markers,
        // here %1 and %2; a bare remainder by 1 or 2 in this text would be replaced too.
        c.exec(QStringLiteral(
                   "insert into JZPZ_MX(ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,JFJE,DFJE,DWBM) "
                   "select %1,1,'摘要','1001','10010'||(1+G.i%5),'10010'||(1+G.i%5)||'0'||"
                   "(1+(G.i/5)%5),'10010'||(1+G.i%5)||'0'||(1+(G.i/5)%5),100,null,null from %2")
                   .arg(id, series(n)));
        // Every fifth voucher credits a partner sub-account, the others a leaf under children 02
        // to 05. On day 0, i=15 gives account 1008, level-2 code 100801, level-3 code 100801K15
        // and partner K15, with 60 credited because 15%10 is below 7.
        c.exec(QStringLiteral("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,JFJE,DFJE,DWBM) "
                              "select %1,2,'摘要',''||%2,''||%2||'0'||(1+G.i%5),"
                              "case when G.i%5=0 then ''||%2||'01K'||(G.i%200) "
                              "else ''||%2||'0'||(1+G.i%5)||'0'||(1+(G.i/7)%5) end,"
                              "case when G.i%5=0 then ''||%2||'01K'||(G.i%200) "
                              "else ''||%2||'0'||(1+G.i%5)||'0'||(1+(G.i/7)%5) end,"
                              "null,case when G.i%10<7 then 60 else 100 end,"
                              "case when G.i%5=0 then 'K'||(G.i%200) else null end from %3")
                   .arg(id, other, series(n)));
        c.exec(QStringLiteral("insert into JZPZ_MX(ID,XH,ZY,KM1BM,KM2BM,KM3BM,KMBM,JFJE,DFJE,DWBM) "
                              "select %1,3,'摘要',''||%2,''||%2||'02',''||%2||'020'||(1+G.i%5),"
                              "''||%2||'020'||(1+G.i%5),null,40,null from %3 where G.i%10<7")
                   .arg(id, third, series(n)));
    }
    t.commit();
    // OPTICAL_BENCH_INDEXES: statements (";"-separated) tried before the plans are made.
    for (const QString& st :
         qEnvironmentVariable("OPTICAL_BENCH_INDEXES").split(QLatin1Char(';'), Qt::SkipEmptyParts))
        c.exec(st);
    // The programs never analyze an account set; OPTICAL_BENCH_NO_ANALYZE measures it so.
    if (!qEnvironmentVariableIsSet("OPTICAL_BENCH_NO_ANALYZE"))
        c.exec(QStringLiteral("analyze"));
    return s;
}

// The join shared by all bare statements, limited to audited vouchers. It ends inside the where
// clause, so callers append further conditions with "and".
const QString kLines = QStringLiteral(" from JZPZ_ZB Z,JZPZ_MX M where Z.ID=M.ID and Z.SH='T'");

struct Statement {
    QString sql;
    QVariantList binds;
};

// Binds for the half-open range from the year start up to, but not including, from, in the order
// of the two placeholders.
QVariantList before(const QDate& from) {
    return {DateFormats::toText(kYearStart), DateFormats::toText(from)};
}

// The grouped statements of each routine, as it runs them.
QList<Statement> trialStatements(const QDate& from, const QDate& to) {
    // The year gives one statement, as nothing precedes it; the second quarter gives two, the
    // first summing January to March.
    QList<Statement> out;
    const QString select = QStringLiteral("select M.KM1BM,sum(M.JFJE),sum(M.DFJE)") + kLines;
    if (from > kYearStart)
        out << Statement{select + QStringLiteral(" and Z.RQ>=? and Z.RQ<? group by M.KM1BM"),
                         before(from)};
    out << Statement{select + QStringLiteral(" and Z.RQ between ? and ? group by M.KM1BM"),
                     DateFormats::dayRangeBinds(from, to)};
    return out;
}

QList<Statement> balanceStatements(const QDate& from, const QDate& to) {
    QList<Statement> out;
    const QString select =
        QStringLiteral("select M.KM1BM,M.KM2BM,M.KM3BM,sum(M.JFJE),sum(M.DFJE)") + kLines;
    // Grouping by all three codes returns one row for each leaf or partner sub-account that has
    // lines in the range.
    const QString group = QStringLiteral(" group by M.KM1BM,M.KM2BM,M.KM3BM");
    if (from > kYearStart)
        out << Statement{select + QStringLiteral(" and Z.RQ>=? and Z.RQ<?") + group, before(from)};
    out << Statement{select + QStringLiteral(" and Z.RQ between ? and ?") + group,
                     DateFormats::dayRangeBinds(from, to)};
    return out;
}

// The day statement of an account's general ledger over the year (its level column).
QList<Statement> ledgerStatements(const Dialect& d, const QString& column = QStringLiteral("KM1BM"),
                                  const QString& code = QStringLiteral("1001")) {
    // The same day expression is selected and grouped by, so each row sums one day. The binds
    // follow the placeholders: the two range ends, then the code. The column name is joined into
    // the text because an identifier cannot be bound.
    const QString day = d.dateText(QStringLiteral("Z.RQ"));
    QVariantList binds = DateFormats::dayRangeBinds(kYearStart, kYearEnd);
    binds << code;
    return {Statement{QStringLiteral("select ") + day + QStringLiteral(",sum(M.JFJE),sum(M.DFJE)") +
                          kLines + QStringLiteral(" and Z.RQ between ? and ? and M.") + column +
                          QStringLiteral("=? group by ") + day + QStringLiteral(" order by 1"),
                      binds}};
}

void generalLedger(benchmark::State& s, Connection& c, const QString& code) {
    // Read once outside the timed loop, so the figure covers ReadLedger alone. The code must be
    // one that the chart holds, since the result is dereferenced directly.
    const auto account = LedgerReading::ReadAccount(c, code);
    const LedgerReading::Scope scope{*account, {}};
    int lines = 0;
    for (auto _ : s)
        lines += int(LedgerReading::ReadLedger(c, scope, kYearStart, kYearEnd,
                                               LedgerReading::LedgerKind::General)
                         .lines.size());
    s.counters["rows"] = benchmark::Counter(lines, benchmark::Counter::kAvgIterations);
}

// Fetches every row, so the time includes reading the result as well as running the statements.
// The rows of all statements are added up and averaged over the iterations.
void bare(benchmark::State& state, Connection& c, const QList<Statement>& statements) {
    int rows = 0;
    for (auto _ : state)
        for (const Statement& st : statements)
            c.query(st.sql, st.binds, [&rows](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    benchmark::DoNotOptimize(q.value(1));
                }
            });
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

// OPTICAL_BENCH_PLANS=1: each bare statement's plan on the embedded engine, to choose indexes.
void printPlans(Connection& c) {
    QList<Statement> all =
        trialStatements(kQ2Start, kQ2End) + balanceStatements(kQ2Start, kQ2End) +
        ledgerStatements(c.dialect()) +
        ledgerStatements(c.dialect(), QStringLiteral("KM3BM"), QStringLiteral("10100303"));
    for (const Statement& st : all) {
        std::printf("%s\n", qPrintable(st.sql));
        // Column 3 of SQLite's query plan output is the readable detail text.
        c.query(QStringLiteral("explain query plan ") + st.sql, st.binds, [](QSqlQuery& q) {
            while (q.next())
                std::printf("   %s\n", qPrintable(q.value(3).toString()));
        });
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    for (int dbType : benchEngines()) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        // Building the set here, while registering, keeps the fill out of every measured time. The
        // lambdas below hold a reference to this connection, so it must stay open until the
        // benchmarks have run.
        Connection& c = *set(dbType).db;
        if (dbType == 0 && qEnvironmentVariableIsSet("OPTICAL_BENCH_PLANS"))
            printPlans(c);
        // Adds the engine to the stem, as in "BM_TrialBalanceQ2/Sqlite". Each routine is
        // registered beside its bare statements, so the difference between the two shows what the
        // routine adds.
        auto reg = [&](const char* name, auto fn) {
            benchmark::RegisterBenchmark((std::string(name) + engine).c_str(), fn)
                ->Unit(benchmark::kMillisecond);
        };
        reg("BM_TrialBalanceYear/", [&c](benchmark::State& s) {
            for (auto _ : s)
                benchmark::DoNotOptimize(LedgerReading::ReadTrialBalance(c, kYearStart, kYearEnd));
        });
        reg("BM_TrialBalanceYearBareSql/",
            [&c](benchmark::State& s) { bare(s, c, trialStatements(kYearStart, kYearEnd)); });
        reg("BM_TrialBalanceQ2/", [&c](benchmark::State& s) {
            for (auto _ : s)
                benchmark::DoNotOptimize(LedgerReading::ReadTrialBalance(c, kQ2Start, kQ2End));
        });
        reg("BM_TrialBalanceQ2BareSql/",
            [&c](benchmark::State& s) { bare(s, c, trialStatements(kQ2Start, kQ2End)); });
        reg("BM_BalanceTableQ2/", [&c](benchmark::State& s) {
            for (auto _ : s)
                benchmark::DoNotOptimize(LedgerReading::ReadBalanceTable(c, kQ2Start, kQ2End));
        });
        reg("BM_BalanceTableQ2BareSql/",
            [&c](benchmark::State& s) { bare(s, c, balanceStatements(kQ2Start, kQ2End)); });
        reg("BM_GeneralLedgerYear/",
            [&c](benchmark::State& s) { generalLedger(s, c, QStringLiteral("1001")); });
        reg("BM_GeneralLedgerYearBareSql/",
            [&c](benchmark::State& s) { bare(s, c, ledgerStatements(c.dialect())); });
        // A quiet level-3 account (about 1 line in 400).
        reg("BM_GeneralLedgerQuietYear/",
            [&c](benchmark::State& s) { generalLedger(s, c, QStringLiteral("10100303")); });
        // This account is a level-3 code, so the statement filters on KM3BM instead of the default
        // KM1BM.
        reg("BM_GeneralLedgerQuietYearBareSql/", [&c](benchmark::State& s) {
            bare(
                s, c,
                ledgerStatements(c.dialect(), QStringLiteral("KM3BM"), QStringLiteral("10100303")));
        });
    }
    benchRunRegistered(argc, argv);
    // The connections close while the application still exists.
    for (int dbType : benchEngines()) {
        // The name is copied before the reset, because set() would build a new set afterwards. The
        // connection closes before the drop, as PostgreSQL refuses a plain drop of a database that
        // still has sessions.
        const QString database = set(dbType).pgDatabase;
        set(dbType).db.reset();
        if (!database.isEmpty())
            benchServerDropDatabase(database);
    }
    return 0;
}
