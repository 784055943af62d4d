// The receipts and payments summary and the purchase-receipt summary over the chain's year of
// BenchChainYear.h, each sales bill and return with one settlement line, beside 5 purchase receipts
// a day per store with 3 lines, a return for every tenth, and two documents a day per store of
// every other settlement kind with one settlement line each. JS101 by date over the year (its
// twelve statements and the merge) and CG101 by supplier, each beside the bare grouped selects it
// runs in the same run, so the ratio is the cost of the merge, the formulas and the total row. On
// the embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL.
// OPTICAL_BENCH_DAYS shortens the year, OPTICAL_BENCH_STORES and OPTICAL_BENCH_BILLS the chain.
#include "bench/BenchChainYear.h"
#include "reports/MoneyReports.h"
#include "reports/PurchaseReports.h"

#include <benchmark/benchmark.h>

namespace {

using namespace bench_chain;

// The settlement line of each of count documents of kind on day.
void settle(Connection& c, const QString& kind, int count, int day) {
    writeSettlements(c, kind, count, day, QStringLiteral("'0'||(G.i%3+1)"),
                     QStringLiteral("100+G.i%50"));
}

// count headers of kind on one day, with product lines when lines, and one settlement line
// each in cash, by card or on account.
void writeDocs(Connection& c, const QString& kind, int count, int day, const QString& when,
               bool lines) {
    const QString id = billId(kind, day);
    const bool partner = kind != QLatin1String("FSD");
    c.exec(QStringLiteral("insert into %1_ZB(ID,RQ,BMBM,BMMC,%2JBRBM,JBRMC,ZDR,SHR,SH) "
                          "select %3,%4,%5,'门店',%6'E1','经办','张三','李四','T' from %7")
               .arg(kind, partner ? QStringLiteral("DWBM,DWMC,") : QString(), id, when,
                    storeOf(QStringLiteral("G.i"), stores()),
                    partner ? QStringLiteral("case when G.i % 7=0 then 'G2' else 'G1' end,'单位',")
                            : QString(),
                    series(count)));
    if (lines)
        c.exec(QStringLiteral("insert into %1_MX(ID,XH,SPBM,SPMC,SL,JE,SE,HJ) "
                              "select %2,L.x,'P'||((G.i*3+L.x+%3) % 20000),'商品',1,100+L.x,17,"
                              "117+L.x from %4,(select 1 as x union all select 2 union all "
                              "select 3) L")
                   .arg(kind, id)
                   .arg(day * 7)
                   .arg(series(count)));
    settle(c, kind, count, day);
}

// The suppliers, and beside the year's sales (settled like the rest) each day's purchase
// receipts and returns with lines and two documents per store of every other settlement kind.
void addMoneyDocuments() {
    extras().masters = [](Connection& c) {
        c.exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG) values('G1','供货甲',1,"
                              "'T'),('G2','供货乙',1,'T')"));
    };
    extras().documents = [](Connection& c, int day, const QDateTime& at) {
        const QString when = c.dialect().dateTimeLiteral(at);
        for (const char* k : {"XSD", "XTD"})
            settle(c, QLatin1String(k), billsOf(k), day);
        writeDocs(c, QStringLiteral("RKD"), stores() * 5, day, when, true);
        writeDocs(c, QStringLiteral("THD"), qMax(1, stores() / 2), day, when, true);
        for (const char* k : {"XDD", "SKD", "SRD", "CZD", "DHD", "FKD", "ZCD", "FSD"})
            writeDocs(c, QLatin1String(k), stores() * 2, day, when, false);
    };
}

MoneyReports::MoneyFilter year() {
    MoneyReports::MoneyFilter f;
    f.from = kYearStart;
    f.to = kYearStart.addDays(days() - 1);
    return f;
}

// The grouped statements, read to the end.
void bare(benchmark::State& state, Connection& c, const QList<ReportSummary::Statement>& sts) {
    int rows = 0;
    for (auto _ : state)
        for (const ReportSummary::Statement& st : sts)
            c.query(st.sql, st.binds, [&rows](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    benchmark::DoNotOptimize(q.value(2));
                }
            });
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

QList<ReportSummary::Statement> moneyStatements(Connection& c) {
    const ReportSummary::Grouping g =
        ReportSummary::GroupingOf(c.dialect(), QStringLiteral("日期"));
    QList<ReportSummary::Statement> out;
    for (const MoneyReports::SettlementKind& k : MoneyReports::Kinds())
        out << MoneyReports::Build(c.dialect(), k, g.keys(), QStringLiteral(",sum(J.JSJE)"),
                                   year());
    return out;
}

QList<ReportSummary::Statement> receiptStatements(Connection& c) {
    const ReportSummary::Grouping g =
        ReportSummary::GroupingOf(c.dialect(), QStringLiteral("供货商"));
    QList<ReportSummary::Statement> out;
    for (const char* k : {"RKD", "THD"})
        out << ReportSummary::Build(
            c.dialect(),
            {g.keys(), QStringLiteral(",sum(M.JE),sum(M.SE),sum(M.HJ)"),
             QStringLiteral("%1_ZB Z,%1_MX M,BM_SP S").arg(QLatin1String(k)),
             QStringLiteral("Z.ID=M.ID and M.SPBM=S.BM")},
            year());
    return out;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    addMoneyDocuments();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        auto reg = [&](const char* name, auto fn) {
            benchmark::RegisterBenchmark((std::string(name) + engine).c_str(), fn)
                ->Unit(benchmark::kMillisecond);
        };
        reg("BM_JS101_Year_Date/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            const ReportSummary::Grouping g =
                ReportSummary::GroupingOf(c.dialect(), QStringLiteral("日期"));
            int rows = 0;
            for (auto _ : s)
                rows += int(MoneyReports::Summary(c, year(), g).rows().size());
            s.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
        });
        reg("BM_JS101_Year_Date_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            bare(s, c, moneyStatements(c));
        });
        reg("BM_CG101_Year_Supplier/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            const ReportSummary::Grouping g =
                ReportSummary::GroupingOf(c.dialect(), QStringLiteral("供货商"));
            int rows = 0;
            for (auto _ : s)
                rows += int(PurchaseReports::ReceiptSummary(c, year(), g).rows().size());
            s.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
        });
        reg("BM_CG101_Year_Supplier_BareSql/", [dbType](benchmark::State& s) {
            Connection& c = *set(dbType).db;
            bare(s, c, receiptStatements(c));
        });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeSets();
    return 0;
}
