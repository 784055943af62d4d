// The stock ledger of one product over a year of a busy shop: OPTICAL_BENCH_LEDGER_LINES
// stock-bill lines (100,000 when unset) of OPTICAL_BENCH_LEDGER_PRODUCTS products (5,000) in
// bills of ten lines spread over every kind of the fifteen sources, dated through 2025, beside
// the bare fifteen selects of the same rows read in the same run, on the embedded engine and
// (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. Each iteration takes the next
// product, so the rows are not the same ones every time.
#include "bench/BenchStockBills.h"
#include "inventory/StockLedger.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

// One engine's account set. db stays null until set() fills the slot, and that null is how set()
// knows there is still work to do.
struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

// The directory is made on the first call and removed with its contents at program exit.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// dbType indexes the two slots, so it must be 0 (embedded) or 1 (PostgreSQL). The first call for
// an engine creates and fills its database; later calls return the same open connection.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase = benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("ledger"));
    benchWriteStockBills(*s.db, 1);
    // Runs after the bulk load so the planner's statistics describe the filled tables for both
    // benchmarks.
    s.db->exec(QStringLiteral("analyze"));
    return s;
}

// Steps through the products 13 at a time and wraps: with 5,000 products, n=1 gives 13, n=384
// gives 4992 and n=385 gives 5. As 13 does not divide 5,000, every product comes up once before
// one repeats. Both benchmarks count n from 0, so they ask for the same sequence.
StockLedger::Request request(int n) {
    return {benchProductCode((n * 13) % kProducts), QStringLiteral("01"), kYearStart, kYearEnd};
}

void ledger(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int n = 0, rows = 0;
    for (auto _ : state) {
        StockLedger::Ledger l;
        if (StockLedger::Build(c, request(n++), 2, l) != StockLedger::Outcome::Built)
            state.SkipWithError("refused");
        rows += int(l.rows.size());
    }
    // The total is divided by the iterations, so 40 rows over 2 iterations show as 20.
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

// The same fifteen selects written out, their rows read, with the opening-stock probe.
void bareSql(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    struct Select {
        const char* kind;
        // Must hold exactly five expressions: with ID and RQ before them and ZY after, they make
        // the eight columns the read loop fetches.
        const char* columns;
        const char* dept;
        const char* extra;
        // True reads the product from the header table alone, without joining the lines.
        bool header;
    };
    // CLD and ASS appear twice, once for their lines and once for the product on their header. DBD
    // appears twice too, matched by DRBMBM with QR='T' and by DCBMBM without it.
    const Select selects[] = {
        {"QCKCD", "M.SL,M.DJ,M.JE,Z.BMMC,null", "BMBM", "", false},
        {"RKD", "M.SL,M.DJ,M.JE,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"CLD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"ASS", "Z.SL,Z.DJ,Z.JE,Z.BMMC,Z.JBRMC", "BMBM", "", true},
        {"XTD", "M.SL,M.CBJJ,M.XSCB,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"DBD", "M.SL,M.DJ,M.JE,Z.DCBMMC,Z.JBRMC", "DRBMBM", " and Z.QR='T'", false},
        {"BYD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"XSD", "M.SL,M.CBJJ,M.XSCB,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"THD", "M.SL,M.DJ,M.JE,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"PDD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"BSD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"CLD", "Z.SL,Z.DJ,Z.JE,Z.BMMC,Z.JBRMC", "BMBM", "", true},
        {"ASS", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"DBD", "M.SL,M.CBJJ,M.DBCB,Z.DRBMMC,Z.JBRMC", "DCBMBM", "", false},
        {"TZD", "0,0,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
    };
    // Built ahead of the timed loop, so joining the strings costs the measurement nothing.
    QStringList texts;
    for (const Select& s : selects) {
        const QString k = QLatin1String(s.kind);
        // Both shapes place their parameters in the same order (two dates, store pattern,
        // product), so one bind list serves all the texts.
        texts << QStringLiteral("select Z.ID,Z.RQ,") + QLatin1String(s.columns) +
                     QStringLiteral(",Z.ZY from ") + k + "_ZB Z" +
                     (s.header ? "" : "," + k + "_MX M") + " where " +
                     (s.header ? "" : "Z.ID=M.ID and ") +
                     "Z.SH='T' and Z.RQ between ? and ? and Z." + QLatin1String(s.dept) +
                     " like ? escape '\\'" + QLatin1String(s.extra) + " and " +
                     (s.header ? "Z" : "M") + ".SPBM=?";
    }
    const QString probe = c.dialect().limit(
        QStringLiteral("select 1 from QCKCD_ZB where SH='T' and RQ between ? and ?"), 1);
    int n = 0, rows = 0;
    for (auto _ : state) {
        const StockLedger::Request r = request(n++);
        c.scalar(probe,
                 {QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("2025-12-31 23:59:59")});
        // The lower bound lies far before 2025, so no row is dropped for being early, while the
        // probe looks only within the year.
        const QVariantList binds = {QStringLiteral("1899-01-01 00:00:00"),
                                    QStringLiteral("2025-12-31 23:59:59"), QStringLiteral("01%"),
                                    r.product};
        for (const QString& sql : texts)
            c.query(sql, binds, [&rows](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    // Fetching each value makes the loop pay for reading the columns, and
                    // DoNotOptimize keeps the unused results from being discarded.
                    for (int i = 0; i < 8; ++i)
                        benchmark::DoNotOptimize(q.value(i));
                }
            });
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        benchmark::RegisterBenchmark(("BM_Ledger/" + engine).c_str(), ledger, dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LedgerBareSql/" + engine).c_str(), bareSql, dbType)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engines.contains(1)) {
        // Copied before the reset, because calling set(1) once db is null would build a new
        // account set. The connection closes first, since PostgreSQL refuses to drop a database
        // that still has sessions.
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
