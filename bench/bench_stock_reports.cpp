// The stock reports over a year of a busy shop (the ledger benchmark's bills, in ten stores):
// the in/out summary and the movement report of March for every store, each beside the bare
// grouped selects they run, read in the same run; and the stock list over 50,000 stock rows
// (every product in every store) with its footers, beside its bare select and count. On the
// embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL.
#include "bench/BenchStockBills.h"
#include "inventory/StockAnalysis.h"
#include "inventory/StockList.h"
#include "inventory/StockMovement.h"
#include "platform/db/Dataset.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kDepartments = 10;
// groupedSelects writes the same month as text, so a change here needs the same change there, or
// the bare runs read another period.
const QDate kFrom(2025, 3, 1);
const QDate kTo(2025, 3, 31);

struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Index 0 is SQLite, 1 PostgreSQL. A call that finds db empty builds the whole set, also after a
// reset.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase = benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("stock"));
    Connection& c = *s.db;
    benchWriteStockBills(c, kDepartments);
    TransactionScope t(c);
    // Every product in every store; one in ten empty.
    insertRows(c, "KC_KCDTB", {"BMBM", "SPBM", "KCSL", "KCJE", "CBJJ"}, kProducts * kDepartments,
               [](const QString& col, int i) -> QVariant {
                   // The function is asked for one column of row i at a time, so each value is
                   // worked out from i alone. Row 57 is product 5 in store 7: quantity 1+57%7 = 2,
                   // price 12.5, amount 25.
                   const int product = i / kDepartments;
                   if (col == "BMBM")
                       return benchDepartment(i % kDepartments);
                   if (col == "SPBM")
                       return benchProductCode(product);
                   // With ten stores, i%10 is also the store index, so the zero rows all fall to
                   // store 0 and each product has stock in the other nine.
                   const double sl = i % 10 == 0 ? 0 : 1 + i % 7;
                   if (col == "KCSL")
                       return sl;
                   return col == "CBJJ" ? 12.5 : sl * 12.5;
               });
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

// The grouped selects of a computation, as the routines run them.
QList<MovementSources::Statement> groupedSelects(bool withCostAdjustment) {
    using namespace MovementSources;
    QList<Statement> out;
    const QString base = QStringLiteral("2025-01-01 00:00:00");
    // Movements are read for two ranges, the year up to the period and the period itself. They
    // meet without overlap: the first ends one second before March starts.
    for (const auto& [from, to] : {std::pair{base, QStringLiteral("2025-02-28 23:59:59")},
                                   std::pair{QStringLiteral("2025-03-01 00:00:00"),
                                             QStringLiteral("2025-03-31 23:59:59")}}) {
        Conditions c{from, to, Departments::every(), true};
        for (const Source& s : All()) {
            // Sort 1 is left out here since it is read once, below, with its own dates; sort 15 is
            // read just for the caller that asks for the cost adjustment.
            if (s.sort == 1 || (s.sort == 15 && !withCostAdjustment))
                continue;
            // A source whose side depends on the sign takes two selects, so that gains and losses
            // come as separate sums.
            if (s.side == Side::BySign) {
                out << ProductSums(s, c, QString(), Lines::Gains)
                    << ProductSums(s, c, QString(), Lines::Losses);
            } else {
                out << ProductSums(s, c, QString());
            }
        }
    }
    // The opening bills have a range of their own, from 1899 to the last second of the year
    // before.
    Conditions opening{QStringLiteral("1899-01-01 00:00:00"), QStringLiteral("2024-12-31 23:59:59"),
                       Departments::every(), true};
    // Put in front of the others, because movementBare changes the end date of the first select.
    out.prepend(ProductSums(*BySort(1), opening, QString()));
    return out;
}

// Adds to the caller's row count. Columns 0 to 7 are read whatever the select, so check this bound
// when the columns of ProductSums change.
void readAll(Connection& c, const QList<MovementSources::Statement>& statements, int& rows) {
    for (const MovementSources::Statement& st : statements)
        c.query(st.sql, st.binds, [&rows](QSqlQuery& q) {
            while (q.next()) {
                ++rows;
                for (int i = 0; i < 8; ++i)
                    benchmark::DoNotOptimize(q.value(i));
            }
        });
}

void analysis(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state) {
        StockAnalysis::Report r;
        StockAnalysis::Request q;
        q.from = kFrom;
        q.to = kTo;
        q.today = kTo; // with the current stock
        if (StockAnalysis::Compute(c, q, r) != StockAnalysis::Outcome::Built)
            state.SkipWithError("refused");
        rows += int(r.rows.size());
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void analysisBare(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    // Built outside the loop, so the timing covers running these statements and not writing their
    // text.
    const QList<MovementSources::Statement> selects = groupedSelects(true);
    int rows = 0;
    for (auto _ : state) {
        MovementSources::HasAuditedOpeningStock(c, 2025);
        readAll(c, selects, rows);
        // Stock is summed over the stores per product. The join drops stock rows without a product
        // row, and "having" drops products whose total is zero.
        c.query(QStringLiteral("select K.SPBM,sum(K.KCSL) from KC_KCDTB K,BM_SP S where "
                               "K.SPBM=S.BM group by K.SPBM having sum(K.KCSL)<>0"),
                {}, [&rows](QSqlQuery& q) {
                    while (q.next()) {
                        ++rows;
                        benchmark::DoNotOptimize(q.value(1));
                    }
                });
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void movement(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state) {
        StockMovement::Report r;
        StockMovement::Request q{kFrom, kTo};
        if (StockMovement::Compute(c, q, r) != StockMovement::Outcome::Built)
            state.SkipWithError("refused");
        rows += int(r.rows.size());
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void movementBare(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    // Not const, because the opening select's end date is replaced below: its range then runs to
    // the end of February 2025, not of 2024. This needs that select to be first and its end date
    // to be bind 1.
    QList<MovementSources::Statement> selects = groupedSelects(false);
    // The movement report's opening reads the opening bills before the period.
    selects.first().binds[1] = QStringLiteral("2025-02-28 23:59:59");
    int rows = 0;
    for (auto _ : state) {
        MovementSources::HasAuditedOpeningStock(c, 2025);
        readAll(c, selects, rows);
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void stockList(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state) {
        // A new Dataset in each pass makes opening the list part of the time. Summarise takes the
        // opened list, so Open must come first.
        Dataset list(&c);
        const StockList::Request r{QStringLiteral("%"), QStringLiteral("%"), 0};
        StockList::Open(list, r);
        const StockList::Totals t = StockList::Summarise(c, list, r, 2);
        benchmark::DoNotOptimize(t.retail);
        rows += list.recordCount();
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

void stockListBare(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int rows = 0;
    for (auto _ : state) {
        // The columns come from StockList itself, so the bare select follows a change in the list.
        c.query(QStringLiteral("select ") + StockList::ListColumns() +
                    QStringLiteral(" from KC_KCDTB K,BM_SP S where K.SPBM=S.BM "
                                   "order by K.BMBM,S.LB,S.BM"),
                {}, [&rows](QSqlQuery& q) {
                    const int n = q.record().count();
                    while (q.next()) {
                        ++rows;
                        for (int i = 0; i < n; ++i)
                            benchmark::DoNotOptimize(q.value(i));
                    }
                });
        // Counts products with stock in at least one store; a product held in nine stores counts
        // once.
        benchmark::DoNotOptimize(
            c.scalar(QStringLiteral("select count(distinct K.SPBM) from KC_KCDTB K,BM_SP S "
                                    "where K.SPBM=S.BM and K.KCSL>0")));
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin"); // every store, no department restriction
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        // The set is filled just above, outside the timing. Each function gets dbType and looks up
        // its connection through set(), so no reference into this loop is kept.
        const std::pair<const char*, void (*)(benchmark::State&, int)> runs[] = {
            {"BM_StockAnalysis/", analysis}, {"BM_StockAnalysisBareSql/", analysisBare},
            {"BM_StockMovement/", movement}, {"BM_StockMovementBareSql/", movementBare},
            {"BM_StockList/", stockList},    {"BM_StockListBareSql/", stockListBare}};
        for (const auto& [name, fn] : runs)
            benchmark::RegisterBenchmark((name + engine).c_str(), fn, dbType)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Without this test, set(1) would try to build a PostgreSQL set when that engine was not among
    // the runs.
    if (engines.contains(1)) {
        // Copied before the reset, after which set(1) would build the set anew. The connection
        // must be closed before the drop, as PostgreSQL refuses to drop a database in use.
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
