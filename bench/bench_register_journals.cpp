// The document finder, the sales journal and the unsettled bills register over the chain's year
// of BenchChainYear.h (50 stores, 300 sales bills a day each with 3 lines, 2 % of them returned,
// 20,000 products) with 100,000 bills of the year still open. Each read runs beside
// the bare SQL of the same rows in the same run, so the ratio is the cost of the routine: the
// finder over the year's sales bills with a product filter, the sales journal for one store's
// month and for the chain's busiest day (the rows and their footer sums; the day also beside its
// bare rows with every column read once, as the journal reads them), the register of the
// open receivables. On the embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on
// PostgreSQL. OPTICAL_BENCH_DAYS shortens the year, OPTICAL_BENCH_STORES and
// OPTICAL_BENCH_BILLS the chain, OPTICAL_BENCH_OPEN the open bills.
#include "bench/BenchChainYear.h"
#include "platform/core/DateFormats.h"
#include "platform/db/Dataset.h"
#include "reports/BillRegister.h"
#include "reports/DocumentFinder.h"
#include "reports/Journals.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <benchmark/benchmark.h>

namespace {

using namespace bench_chain;

int openBills() {
    return benchSize("OPTICAL_BENCH_OPEN", 100000);
}

// Every header's totals; the first sales bills of each day keep their amount open, due a month
// later.
void addOpenAmounts() {
    extras().headerColumns = [](const Dialect& d, const QString& kind, const QDateTime& at) {
        const bool sales = kind == QLatin1String("XSD");
        const int open = sales ? qMin(billsOf("XSD"), (openBills() + days() - 1) / days()) : 0;
        return std::pair{sales ? QStringLiteral(",ZJE,YJS,EJS,WJS,SKQZ")
                               : QStringLiteral(",ZJE,YJS,EJS,WJS,FKQZ"),
                         QStringLiteral(",306,306,case when G.i<%1 then 0 else 306 end,case when "
                                        "G.i<%1 then 306 else 0 end,%2")
                             .arg(open)
                             .arg(d.dateTimeLiteral(at.addDays(30)))};
    };
}

QDate lastDay() {
    return kYearStart.addDays(days() - 1);
}

// Reads a statement to the end, as the window's grid gets it; with every column, each value
// once, when asked.
int readAll(Connection& c, const QString& sql, const QVariantList& binds,
            bool everyColumn = false) {
    int rows = 0;
    c.query(sql, binds, [&rows, everyColumn](QSqlQuery& q) {
        const int columns = everyColumn ? q.record().count() : 0;
        while (q.next()) {
            ++rows;
            benchmark::DoNotOptimize(q.value(1));
            for (int i = 2; i < columns; ++i)
                benchmark::DoNotOptimize(q.value(i));
        }
    });
    return rows;
}

void report(benchmark::State& state, int rows) {
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

DocumentFinder::Filter finderYear() {
    DocumentFinder::Filter f;
    f.from = kYearStart;
    f.to = lastDay();
    f.product = QStringLiteral("P123");
    return f;
}

void finder(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    const ReportSummary::Statement s =
        DocumentFinder::Search(*DocumentFinder::FindKind(QStringLiteral("XSD_ZB")), finderYear());
    int rows = 0;
    for (auto _ : state) {
        Dataset d(&c);
        d.open(s.sql, s.binds);
        rows += d.recordCount();
    }
    report(state, rows);
}

void finderBare(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    const DocumentFinder::Filter f = finderYear();
    const QVariantList binds = DateFormats::dayRangeBinds(f.from, f.to) << f.product;
    int rows = 0;
    for (auto _ : state)
        rows += readAll(c,
                        QStringLiteral("select Z.* from XSD_ZB Z where Z.RQ between ? and ? and "
                                       "Z.ID in (select ID from XSD_MX where SPBM=?) order by "
                                       "Z.RQ,Z.ID"),
                        binds);
    report(state, rows);
}

Journals::Filter storeMonth() {
    Journals::Filter f;
    f.from = kYearStart.addDays(qMax(0, days() - 31));
    f.to = lastDay();
    f.department = QStringLiteral("05");
    return f;
}

Journals::Filter busiestDay() {
    Journals::Filter f;
    f.from = f.to = lastDay();
    return f;
}

// The journal into its table, then the footer's sums over it.
void journal(benchmark::State& state, int dbType, const Journals::Filter& f) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state) {
        Dataset table(&c);
        Journals::Load(c, Journals::Sales, f, table);
        // As the grid's footer sums: each column found once.
        double sums[7] = {};
        QList<int> columns;
        for (const QString& name : Journals::footerSums(Journals::Sales))
            columns << table.fieldIndex(name);
        for (int r = 0; r < table.recordCount(); ++r)
            for (int i = 0; i < columns.size(); ++i)
                sums[i] += table.valueAt(r, columns[i]).toDouble();
        benchmark::DoNotOptimize(sums);
        rows += table.recordCount();
    }
    report(state, rows);
}

void journalBare(benchmark::State& state, int dbType, const Journals::Filter& f,
                 bool everyColumn = false) {
    Connection& c = *set(dbType).db;
    const ReportSummary::Statement s = Journals::statement(c.dialect(), Journals::Sales, f);
    int rows = 0;
    for (auto _ : state)
        rows += readAll(c, s.sql, s.binds, everyColumn);
    report(state, rows);
}

BillRegister::Filter registerFilter() {
    BillRegister::Filter f;
    f.balance = BillRegister::Receivable;
    f.cutOff = lastDay();
    f.today = lastDay();
    return f;
}

void registerOpen(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state) {
        Dataset table(&c);
        ReportSummary::OpenTable(table, BillRegister::fields());
        BillRegister::fill(table, BillRegister::collect(c, registerFilter()));
        rows += table.recordCount();
    }
    report(state, rows);
}

void registerBare(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    const QVariantList dates = DateFormats::dayRangeBinds(QDate(1899, 1, 1), lastDay());
    int rows = 0;
    for (auto _ : state) {
        rows += readAll(c,
                        QStringLiteral("select * from QCWLD_MX where KXLX=? and WJS<>0 and ID in "
                                       "(select ID from QCWLD_ZB where SH='T' and RQ between ? "
                                       "and ?)"),
                        QVariantList{QStringLiteral("应收账款")} + dates);
        for (const char* t : {"XSD_ZB", "THD_ZB", "SRD_ZB"})
            rows += readAll(c,
                            QStringLiteral("select * from %1 where SH='T' and WJS<>0 and RQ "
                                           "between ? and ?")
                                .arg(QLatin1String(t)),
                            dates);
    }
    report(state, rows);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    addOpenAmounts();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        auto reg = [&](const char* name, auto fn) {
            benchmark::RegisterBenchmark((std::string(name) + engine).c_str(), fn)
                ->Unit(benchmark::kMillisecond);
        };
        reg("BM_FindDJ_YearProduct/", [dbType](benchmark::State& s) { finder(s, dbType); });
        reg("BM_FindDJ_YearProduct_BareSql/",
            [dbType](benchmark::State& s) { finderBare(s, dbType); });
        reg("BM_LSZ_XS_StoreMonth/",
            [dbType](benchmark::State& s) { journal(s, dbType, storeMonth()); });
        reg("BM_LSZ_XS_StoreMonth_BareSql/",
            [dbType](benchmark::State& s) { journalBare(s, dbType, storeMonth()); });
        reg("BM_LSZ_XS_BusiestDay/",
            [dbType](benchmark::State& s) { journal(s, dbType, busiestDay()); });
        reg("BM_LSZ_XS_BusiestDay_BareSql/",
            [dbType](benchmark::State& s) { journalBare(s, dbType, busiestDay()); });
        reg("BM_LSZ_XS_BusiestDay_BareSqlEveryColumn/",
            [dbType](benchmark::State& s) { journalBare(s, dbType, busiestDay(), true); });
        reg("BM_JS108_OpenReceivables/",
            [dbType](benchmark::State& s) { registerOpen(s, dbType); });
        reg("BM_JS108_OpenReceivables_BareSql/",
            [dbType](benchmark::State& s) { registerBare(s, dbType); });
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    closeSets();
    return 0;
}
