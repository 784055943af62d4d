// The slow-moving products list over the chain's year of the report benchmarks (BenchChainYear.h)
// grown to OPTICAL_BENCH_PRODUCTS products (200,000) with a stock row of every product in every
// store: the list of the chain's last month with the threshold "<=" 2 (every product the chain
// did not sell), beside its one statement read bare to the end in the same run, on the embedded
// engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL.
#include "bench/BenchChainYear.h"
#include "reports/SalesAnalyses.h"

#include <QSqlQuery>
#include <benchmark/benchmark.h>

namespace {

using namespace bench_chain;

int products() {
    return benchSize("OPTICAL_BENCH_PRODUCTS", 200000);
}

Set& slowSet(int dbType) {
    static bool grown[2] = {false, false};
    Set& s = set(dbType);
    if (grown[dbType])
        return s;
    grown[dbType] = true;
    Connection& c = *s.db;
    TransactionScope t(c);
    // The chain sells P0..P19999; the rest only lie in stock.
    const int more = products() - 20000;
    if (more > 0)
        c.exec(QStringLiteral("insert into BM_SP(BM,MC,JLDW,LB,QY_FLAG) select 'P'||(G.i+20000),"
                              "'商品','片','L'||(G.i%20+10),'T' from ") +
               series(more));
    // Store 01 has its rows of the sold products already.
    c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) select %1,'P'||G.i,"
                          "1+G.i%5,60*(1+G.i%5),60 from %2,%3 where not (H.i=0 and G.i<20000)")
               .arg(storeOf(QStringLiteral("H.i"), stores()), series(qMax(products(), 20000)),
                    series(stores())
                        .replace(QStringLiteral(") G"), QStringLiteral(") H"))
                        .replace(QStringLiteral("N(i)"), QStringLiteral("K(i)"))
                        .replace(QStringLiteral("from N"), QStringLiteral("from K"))));
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

ReportSummary::Filter lastMonth() {
    ReportSummary::Filter f;
    f.from = kYearStart.addDays(qMax(0, days() - 31));
    f.to = kYearStart.addDays(days() - 1);
    return f;
}

void slowMoving(benchmark::State& state, int dbType) {
    Connection& c = *slowSet(dbType).db;
    int rows = 0;
    for (auto _ : state)
        rows +=
            int(SalesAnalyses::SlowMoving(c, lastMonth(), SalesAnalyses::Compare::LessOrEqual, 2)
                    .rows()
                    .size());
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void slowMovingBare(benchmark::State& state, int dbType) {
    Connection& c = *slowSet(dbType).db;
    const ReportSummary::Statement s =
        SalesAnalyses::SlowMovingStatement(lastMonth(), SalesAnalyses::Compare::LessOrEqual, 2);
    int rows = 0;
    for (auto _ : state)
        c.query(s.sql, s.binds, [&rows](QSqlQuery& q) {
            while (q.next()) {
                ++rows;
                benchmark::DoNotOptimize(q.value(7));
            }
        });
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        slowSet(dbType);
        auto reg = [&](const char* name, auto fn) {
            benchmark::RegisterBenchmark((std::string(name) + engine).c_str(), fn)
                ->Unit(benchmark::kMillisecond);
        };
        reg("BM_XS105_ChainMonth/", [dbType](benchmark::State& s) { slowMoving(s, dbType); });
        reg("BM_XS105_ChainMonth_BareSql/",
            [dbType](benchmark::State& s) { slowMovingBare(s, dbType); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeSets();
    return 0;
}
