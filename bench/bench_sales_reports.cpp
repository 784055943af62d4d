// The sales reports over the chain's year of BenchChainYear.h: 50 stores, 300 sales bills a
// day each with 3 lines, 2 % of them returned, 20,000 products in 20 categories. The summary
// by department and by date over the year, the detail by product for one store's year and for
// the chain's month, each beside the bare grouped selects it runs (read in the same run), so
// the ratio is the cost of the merge, the formulas and the total row; likewise the takings by
// settlement method and the commission over the chain's month and the hours of the busiest
// day (every bill has one settlement line, 1 cash or 2 card). On the embedded engine
// and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. OPTICAL_BENCH_DAYS shortens
// the year, OPTICAL_BENCH_STORES and OPTICAL_BENCH_BILLS the chain.
#include "bench/BenchChainYear.h"
#include "reports/Commission.h"
#include "reports/SalesReports.h"
#include "reports/SalesTakings.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench_chain;

// The commission's employee, the settlement methods, and one settlement line for every bill,
// a third of them in cash.
void addTakings() {
    // The hooks are only stored here, so main calls this before the first set().
    extras().masters = [](Connection& c) {
        // The three rates are the ones commissionStatements multiplies by: 1 per piece, 2 % of the
        // amount and 10 % of the margin. Its join on BM_YG yields rows only for employees present
        // in this table.
        c.exec(QStringLiteral("insert into BM_YG(BM,MC,BMBM,TCL_SL,TCL_JE,TCL_LR) values('E1',"
                              "'经办','01',1,2,10)"));
        // Clearing the table first leaves exactly the two methods that the settlement lines below
        // refer to.
        c.exec(QStringLiteral("delete from BM_JSFS"));
        c.exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('1','现金',0,'T'),"
                              "('2','银行卡',1,'T')"));
    };
    extras().documents = [](Connection& c, int day, const QDateTime&) {
        // Returns get settlement lines as well as sales. The case expression gives bills 3, 6, 9
        // and so on method 1 and the others method 2.
        for (const char* k : {"XSD", "XTD"})
            writeSettlements(c, QLatin1String(k), billsOf(k), day,
                             QStringLiteral("case when G.i % 3=0 then '1' else '2' end"),
                             QStringLiteral("357"));
    };
}

// The default "%" stands for all departments; detailStatements tests for that very text to leave
// out its store condition.
ReportSummary::Filter year(const QString& department = QStringLiteral("%")) {
    ReportSummary::Filter f;
    f.from = kYearStart;
    f.to = kYearStart.addDays(days() - 1);
    f.department = department;
    return f;
}

ReportSummary::Filter month() {
    ReportSummary::Filter f;
    // The last 31 days, both ends included: with 365 days the offsets run from 334 to 364. A year
    // shortened to 10 days would start at -21, so qMax holds the start at 0 and the month becomes
    // the whole period.
    f.from = kYearStart.addDays(qMax(0, days() - 31));
    f.to = kYearStart.addDays(days() - 1);
    return f;
}

// The grouped statements of the summary or the detail, read to the end.
void bare(benchmark::State& state, Connection& c, const QList<ReportSummary::Statement>& sts) {
    // Rows add up over all statements and iterations, and kAvgIterations divides them back to one
    // pass. A group found in both the sales and the returns counts twice here, so this figure can
    // exceed the row count of the merged report.
    int rows = 0;
    for (auto _ : state)
        for (const ReportSummary::Statement& st : sts)
            c.query(st.sql, st.binds, [&rows](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    // Reading one value per row and keeping it from being optimised away makes the
                    // loop fetch the data, not just step over it.
                    benchmark::DoNotOptimize(q.value(1));
                }
            });
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

QList<ReportSummary::Statement> summaryStatements(Connection& c, const QString& name) {
    // The grouping supplies the keys together with the extra tables and joins those keys need;
    // both are appended to the fixed ones below, so the three parts must come from the same
    // grouping.
    const ReportSummary::Grouping g = ReportSummary::GroupingOf(c.dialect(), name);
    const QString sums = QStringLiteral(",sum(M.JE),sum(M.SE),sum(M.HJ),sum(M.XSCB),sum(M.XSML)");
    QList<ReportSummary::Statement> out;
    // The two selects differ only in the table prefix: XSD_ZB with XSD_MX, then XTD_ZB with
    // XTD_MX.
    for (const char* k : {"XSD", "XTD"})
        out << ReportSummary::Build(
            c.dialect(),
            {g.keys(), sums,
             QStringLiteral("%1_ZB Z,%1_MX M,BM_WLDW W,BM_SP S").arg(QLatin1String(k)) + g.tables,
             QStringLiteral("Z.ID=M.ID and Z.DWBM=W.BM and M.SPBM=S.BM") + g.joins},
            year());
    return out;
}

QList<ReportSummary::Statement> detailStatements(Connection& c, const ReportSummary::Filter& f) {
    QList<ReportSummary::Statement> out;
    for (const char* k : {"XSD", "XTD"})
        out << SalesReports::SalesDetailStatement(
            c.dialect(), k, QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML)"), f);
    // The detail has a third read besides sales and returns: the stock on hand by product, which
    // does not depend on the dates of the filter. Products whose quantities add up to zero are
    // dropped by the having clause.
    ReportSummary::Statement stock;
    stock.sql = QStringLiteral("select SPBM,sum(KCSL) from KC_KCDTB") +
                (f.department == QLatin1String("%") ? QString() : QStringLiteral(" where BMBM=?")) +
                QStringLiteral(" group by SPBM having sum(KCSL)<>0");
    // The same test as in the statement text, so the bind is present exactly when the text has its
    // question mark.
    if (f.department != QLatin1String("%"))
        stock.binds << f.department;
    out << stock;
    return out;
}

void summary(benchmark::State& state, int dbType, const QString& name) {
    Connection& c = *set(dbType).db;
    // Resolved before the loop, as is the connection, so the timing covers only the report call
    // and the counting of its rows.
    const ReportSummary::Grouping g = ReportSummary::GroupingOf(c.dialect(), name);
    int rows = 0;
    for (auto _ : state)
        rows += int(SalesReports::SalesSummary(c, year(), g).rows().size());
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void detail(benchmark::State& state, int dbType, const ReportSummary::Filter& f) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state)
        rows += int(SalesReports::SalesDetail(c, f).rows().size());
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

// The bare grouped selects of the takings, the commission and the hours.
QList<ReportSummary::Statement> takingsStatements(Connection& c, const ReportSummary::Filter& f) {
    QList<ReportSummary::Statement> out;
    // One select per document kind, grouped by JBRMC and settlement method. Only the first two
    // kinds get settlement lines from addTakings; the other two are still queried, and their cost
    // is part of the figure.
    for (const char* k : {"XSD", "XTD", "CZD", "SKD"})
        out << ReportSummary::Build(c.dialect(),
                                    {QStringLiteral("Z.JBRMC,J.BM"), QStringLiteral(",sum(J.JSJE)"),
                                     QStringLiteral("%1_ZB Z,%1_JS J").arg(QLatin1String(k)),
                                     QStringLiteral("Z.ID=J.ID")},
                                    f);
    return out;
}

QList<ReportSummary::Statement> commissionStatements(Connection& c,
                                                     const ReportSummary::Filter& f) {
    // Sums quantity, amount and margin per employee, then each weighted by the employee's rates.
    // With the rates of addTakings, 3 pieces, an amount of 300 and a margin of 100 give 3, 6 and
    // 10. Only lines with ZP='F' count.
    QList<ReportSummary::Statement> out;
    for (const char* k : {"XSD", "XTD"})
        out << ReportSummary::Build(
            c.dialect(),
            {QStringLiteral("Z.JBRBM,Z.JBRMC"),
             QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSML),sum(M.SL*Y.TCL_SL),"
                            "sum(M.JE*Y.TCL_JE/100),sum(M.XSML*Y.TCL_LR/100)"),
             QStringLiteral("%1_ZB Z,%1_MX M,BM_YG Y").arg(QLatin1String(k)),
             QStringLiteral("Z.ID=M.ID and Z.JBRBM=Y.BM and M.ZP='F'")},
            f);
    return out;
}

QList<ReportSummary::Statement> hourStatements(Connection& c, const ReportSummary::Filter& f) {
    // The hour expression depends on the engine's dialect and serves as the only group key, so
    // each select returns at most one row per hour.
    const QString hour = SalesTakings::HourOf(c.dialect());
    QList<ReportSummary::Statement> out;
    for (const char* k : {"XSD", "XTD"})
        out << ReportSummary::Build(
            c.dialect(),
            {hour, QStringLiteral(",sum(M.SL),sum(M.JE),sum(M.XSCB),sum(M.XSML)"),
             QStringLiteral("%1_ZB Z,%1_MX M,BM_SP S").arg(QLatin1String(k)),
             QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM")},
            f);
    return out;
}

// Every day has as many bills: the last one is the busiest.
ReportSummary::Filter busiestDay() {
    ReportSummary::Filter f;
    f.from = f.to = kYearStart.addDays(days() - 1);
    return f;
}

// Times any callable that returns its row count. Whatever the caller prepares before calling run
// stays outside the measurement.
template <class F> void run(benchmark::State& state, F work) {
    int rows = 0;
    for (auto _ : state)
        rows += work();
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    // Comes before the loop below, whose set() call is the first use of the account sets.
    addTakings();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        // The engine name ends each benchmark's name, as in BM_XS101_Year_Date/Sqlite, so a filter
        // on the command line can pick one engine.
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        auto reg = [&](const char* name, auto fn) {
            benchmark::RegisterBenchmark((std::string(name) + engine).c_str(), fn)
                ->Unit(benchmark::kMillisecond);
        };
        for (const auto& [label, grouping] : {std::pair{"Department", QStringLiteral("部门")},
                                              std::pair{"Date", QStringLiteral("日期")}}) {
            // The lambdas run only after both loops have ended, so they hold the engine number and
            // the grouping name by value; a reference to either loop variable would dangle by
            // then.
            reg((std::string("BM_XS101_Year_") + label + "/").c_str(),
                [dbType, g = grouping](benchmark::State& s) { summary(s, dbType, g); });
            reg((std::string("BM_XS101_Year_") + label + "_BareSql/").c_str(),
                [dbType, g = grouping](benchmark::State& s) {
                    // The set is fetched again inside the lambda because all engines are
                    // registered before any benchmark runs. The statements are built before bare
                    // starts its loop, so only their execution is timed.
                    Connection& c = *set(dbType).db;
                    bare(s, c, summaryStatements(c, g));
                });
        }
        reg("BM_XS102_StoreYear/",
            [dbType](benchmark::State& s) { detail(s, dbType, year(QStringLiteral("01"))); });
        reg("BM_XS102_StoreYear_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            // Takes the same filter as the report it is paired with; the ratio of the two means
            // something only while both read the same store and period.
            bare(s, c, detailStatements(c, year(QStringLiteral("01"))));
        });
        reg("BM_XS102_ChainMonth/", [dbType](benchmark::State& s) { detail(s, dbType, month()); });
        reg("BM_XS102_ChainMonth_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            bare(s, c, detailStatements(c, month()));
        });
        reg("BM_XS109_ChainMonth/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            // The settlement methods are read once, ahead of the timed work, so the figure covers
            // the receipts report alone.
            const SalesTakings::Methods methods = SalesTakings::ReadMethods(c);
            run(s, [&] {
                return int(SalesTakings::Receipts(c, month(), QStringLiteral("经办人"), methods)
                               .rows()
                               .size());
            });
        });
        reg("BM_XS109_ChainMonth_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            bare(s, c, takingsStatements(c, month()));
        });
        reg("BM_XS107_ChainMonth/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            run(s, [&] {
                return int(
                    Commission::Summary(c, month(), Commission::Basis::Employee).rows().size());
            });
        });
        reg("BM_XS107_ChainMonth_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            bare(s, c, commissionStatements(c, month()));
        });
        reg("BM_XS108_BusiestDay/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            run(s, [&] { return int(SalesTakings::Hourly(c, busiestDay()).rows().size()); });
        });
        reg("BM_XS108_BusiestDay_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            bare(s, c, hourStatements(c, busiestDay()));
        });
    }
    // Takes the library's own flags out of argv, and must precede the run, which applies the name
    // filter given there.
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Only after the run, since every registered lambda works on a connection of these sets.
    closeSets();
    return 0;
}
