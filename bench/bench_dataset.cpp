// Reading rows into a Dataset and writing its pending changes, against plain QSqlQuery doing the
// same work on the same data in the same run, on the embedded engine and (when
// OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. The plain writes are what a careful hand
// would write for the same result: the multi-row statements the dataset sends, prepared once,
// with the same check that no row changed since it was read, in one transaction on the same
// connection (so with the same durability). Sizes: OPTICAL_BENCH_PRODUCTS rows read,
// OPTICAL_BENCH_LINES rows changed and added. The figures to watch are the ratios printed at the
// end: each Dataset benchmark over its plain counterpart on the same engine (the medians when
// run with --benchmark_repetitions=N, advisable on a busy machine).
#include "bench/BenchServer.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace {

const int kRows = benchProducts();
// Capped at the rows loaded, so the update benchmarks find a stored row for each of the codes 0 to
// kChanges-1.
const int kChanges = std::min(benchLines(), kRows);
constexpr int kRowsPerStatement = kBenchRowsPerStatement;

// Padding to eight digits makes text order equal number order. With kChanges = 200 the condition
// BM < '00000200' picks codes 00000000 to 00000199, exactly 200 rows; unpadded, '1000' would sort
// before '200'.
QString code(int i) {
    return QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0'));
}

// Joins one tuple of the first form and rows-1 of the other: 3 rows give "first,rest,rest". The
// first is separate because plainUpdate puts type casts in that one alone.
QString tuples(int rows, const QString& first, const QString& rest) {
    QStringList out{first};
    for (int i = 1; i < rows; ++i)
        out << rest;
    return out.join(QLatin1Char(','));
}

// A database filled with kRows products, in a file in a temporary folder or in a server database
// named after the process. The benchmarks of an engine share it, so price changes made by one are
// still there for the next.
struct Engine {
    QTemporaryDir dir;
    std::unique_ptr<Connection> conn;
    QString pgDatabase;

    explicit Engine(int dbType) {
        conn = std::make_unique<Connection>();
        if (dbType == 0) {
            ConnectionParams p;
            p.fileName = dir.filePath(QStringLiteral("bench.db"));
            conn->open(p);
        } else {
            pgDatabase = QStringLiteral("bench_dataset_%1").arg(QCoreApplication::applicationPid());
            benchServerCreateDatabase(pgDatabase);
            conn->open(benchServerParams(pgDatabase));
        }
        const QString columns =
            QStringLiteral("(BM varchar(20) not null primary key, MC varchar(60), "
                           "JP varchar(30), LSJ numeric(16,4), QY_FLAG varchar(1))");
        conn->exec(QStringLiteral("create table BM_SP") + columns);
        conn->exec(QStringLiteral("create table BM_SP_NEW") + columns);
        // One transaction spans all the batches, so loading costs one commit instead of one for
        // each statement.
        TransactionScope t(*conn);
        for (int from = 0; from < kRows; from += kRowsPerStatement) {
            // The last batch takes what is left: 1000 rows at 300 per statement would go as 300,
            // 300, 300 and 100. The statement text is built for that number, so placeholders and
            // bound values agree.
            const int rows = std::min(kRowsPerStatement, kRows - from);
            QSqlQuery q(conn->database());
            q.prepare(QStringLiteral("insert into BM_SP values ") +
                      tuples(rows, QStringLiteral("(?,?,?,?,?)"), QStringLiteral("(?,?,?,?,?)")));
            for (int i = from; i < from + rows; ++i) {
                q.addBindValue(code(i));
                q.addBindValue(QStringLiteral("树脂镜片 1.56 非球面 %1").arg(i));
                q.addBindValue(QStringLiteral("SZJP%1").arg(i));
                // Prices run from 10 to 509 and repeat every 500 rows; row 1234 gets 10 + 234 =
                // 244.
                q.addBindValue(10.0 + i % 500);
                q.addBindValue(QStringLiteral("T"));
            }
            if (!q.exec())
                throw DbError(QStringLiteral("insert failed"));
        }
        t.commit();
        // Refreshes the planner's statistics after the bulk load, before anything is measured.
        conn->exec(QStringLiteral("analyze"));
    }

    ~Engine() {
        // The connection must be gone before the server database is dropped. Errors from the drop
        // are swallowed because an exception leaving a destructor would end the program. With the
        // embedded engine the name is empty and only the folder has to go.
        conn.reset();
        if (!pgDatabase.isEmpty()) {
            try {
                benchServerDropDatabase(pgDatabase);
            } catch (...) {
            }
        }
    }
};

std::unique_ptr<Engine> g_engines[2];

// Gives the connection of the engine chosen by the benchmark's argument, or null after marking the
// run as skipped, in which case the caller must return. The engine is created and loaded on first
// use; callers do this ahead of their measured loop, so loading is not timed.
Connection* use(benchmark::State& state) {
    const int dbType = int(state.range(0));
    if (dbType == 1 && !benchServerAvailable()) {
        state.SkipWithError("no PostgreSQL server (OPTICAL_TEST_PG_PORT)");
        return nullptr;
    }
    if (!g_engines[dbType])
        g_engines[dbType] = std::make_unique<Engine>(dbType);
    return g_engines[dbType]->conn.get();
}

void BM_ReadDataset(benchmark::State& state) {
    Connection* conn = use(state);
    if (!conn)
        return;
    for (auto _ : state) {
        Dataset ds(conn);
        ds.open(QStringLiteral("select * from BM_SP"));
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadPlainQuery(benchmark::State& state) {
    Connection* conn = use(state);
    if (!conn)
        return;
    for (auto _ : state) {
        QSqlQuery q(conn->database());
        // Forward-only tells Qt that rows are visited once in order, so it need not keep earlier
        // ones for going back.
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from BM_SP"));
        int n = 0;
        QVector<QVariant> row(5);
        while (q.next()) {
            // Each value is fetched as a QVariant, so that the plain side also pays for reading
            // every column and not just for stepping through the rows.
            for (int i = 0; i < 5; ++i)
                row[i] = q.value(i);
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_WriteDatasetChanges(benchmark::State& state) {
    Connection* conn = use(state);
    if (!conn)
        return;
    // Static because the library may call this function several times while it settles the
    // iteration count, and the table keeps its changes. Each pass thus writes a price other than
    // the pass before: 21, then 22, and so on.
    static int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Dataset ds(conn);
        ds.open(QStringLiteral("select * from BM_SP where BM < ?"), {code(kChanges)});
        ++round;
        state.ResumeTiming();
        for (ds.first(); !ds.eof(); ds.next())
            ds.setValue(QStringLiteral("LSJ"), 20.0 + round);
        // The edits in the loop above and this write are both measured; reading the rows was done
        // while the timer was paused.
        ds.applyUpdates();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

// One statement text per run length, prepared once and kept, as the connection keeps them.
class PlainStatements {
public:
    PlainStatements(Connection* conn, std::function<QString(int rows)> text)
        : conn_(conn), text_(std::move(text)) {}
    // Finds the statement for this number of rows, preparing it on first request. A benchmark here
    // needs at most two lengths, the full batch and a shorter last one. The returned reference
    // stays valid when another length is added, since a std::map does not move its elements.
    QSqlQuery& of(int rows) {
        auto it = kept_.find(rows);
        if (it == kept_.end()) {
            QSqlQuery q(conn_->database());
            if (!q.prepare(text_(rows)))
                throw DbError(QStringLiteral("prepare failed"));
            it = kept_.emplace(rows, std::move(q)).first;
        }
        return it->second;
    }

private:
    // Not owned; it must outlive this object, whose kept queries run on it.
    Connection* conn_;
    std::function<QString(int)> text_;
    std::map<int, QSqlQuery> kept_;
};

// The new price by key, each row matched only while all its columns are as read.
QString plainUpdate(Connection* conn, int rows) {
    // PostgreSQL would take bare parameters in a VALUES list as text, and comparing or assigning
    // those to the numeric price fails. Casting the first tuple settles the type of each column
    // for the tuples after it. SQLite needs no casts.
    const bool server = conn->dbType() == Dialect::Server;
    const QString first = server ? QStringLiteral("(CAST(? AS numeric(16,4)),CAST(? AS "
                                                  "varchar(20)),CAST(? AS varchar(60)),CAST(? AS "
                                                  "varchar(30)),CAST(? AS numeric(16,4)),CAST(? "
                                                  "AS varchar(1)))")
                                 : QStringLiteral("(?,?,?,?,?,?)");
    // Each tuple holds the new price, then the five columns as read, and the binding loop must
    // keep that order. The comparisons use plain =, which never matches a null; they work here
    // because the load fills all five columns.
    return QStringLiteral("WITH v(n,bm,mc,jp,lsj,qy) AS (VALUES %1) UPDATE BM_SP SET LSJ=v.n "
                          "FROM v WHERE BM_SP.BM=v.bm AND BM_SP.MC=v.mc AND BM_SP.JP=v.jp AND "
                          "BM_SP.LSJ=v.lsj AND BM_SP.QY_FLAG=v.qy")
        .arg(tuples(rows, first, QStringLiteral("(?,?,?,?,?,?)")));
}

void BM_WritePlainUpdates(benchmark::State& state) {
    Connection* conn = use(state);
    if (!conn)
        return;
    static int round = 0;
    // Declared outside the loop so that statements prepared in one pass serve the following
    // passes.
    PlainStatements statements(conn, [conn](int rows) { return plainUpdate(conn, rows); });
    for (auto _ : state) {
        state.PauseTiming();
        // The rows as read, as the dataset holds them.
        QList<QVariantList> read;
        {
            QSqlQuery q(conn->database());
            // The columns are named in the order of v after its first column n, since the values
            // are later bound by position just as they were read.
            q.prepare(QStringLiteral("select BM,MC,JP,LSJ,QY_FLAG from BM_SP where BM < ?"));
            q.addBindValue(code(kChanges));
            q.exec();
            while (q.next())
                read << QVariantList{q.value(0), q.value(1), q.value(2), q.value(3), q.value(4)};
        }
        ++round;
        state.ResumeTiming();
        TransactionScope t(*conn);
        for (int from = 0; from < read.size(); from += kRowsPerStatement) {
            const int rows = std::min<int>(kRowsPerStatement, int(read.size()) - from);
            QSqlQuery& q = statements.of(rows);
            int b = 0;
            for (int i = from; i < from + rows; ++i) {
                // Positions run on across the tuples, six to a row: the third row of a batch has
                // its new price at position 12 and its old values at 13 to 17.
                q.bindValue(b++, 30.0 + round);
                for (const QVariant& v : read[i])
                    q.bindValue(b++, v);
            }
            // A row that no longer matches what was read is not an SQL error; it only lowers the
            // affected count. Comparing that count with the batch size is what detects it.
            if (!q.exec() || q.numRowsAffected() != rows)
                throw DbError(QStringLiteral("update failed"));
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_WriteDatasetInserts(benchmark::State& state) {
    Connection* conn = use(state);
    if (!conn)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        // Each pass inserts the same codes, and BM is the primary key, so the table must be
        // emptied first. This is done with the timer paused.
        conn->exec(QStringLiteral("delete from BM_SP_NEW"));
        Dataset ds(conn);
        ds.open(QStringLiteral("select * from BM_SP_NEW"));
        state.ResumeTiming();
        for (int i = 0; i < kChanges; ++i) {
            ds.append();
            ds.setValue(0, code(i));
            ds.setValue(1, QStringLiteral("树脂镜片 1.61 %1").arg(i));
            // Column 2, JP, is skipped and gets no value; the plain insert leaves it out of its
            // column list to match.
            ds.setValue(3, 12.5);
            ds.setValue(4, QStringLiteral("T"));
        }
        ds.applyUpdates();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_WritePlainInserts(benchmark::State& state) {
    Connection* conn = use(state);
    if (!conn)
        return;
    PlainStatements statements(conn, [](int rows) {
        return QStringLiteral("insert into BM_SP_NEW(BM,MC,LSJ,QY_FLAG) values ") +
               tuples(rows, QStringLiteral("(?,?,?,?)"), QStringLiteral("(?,?,?,?)"));
    });
    for (auto _ : state) {
        state.PauseTiming();
        conn->exec(QStringLiteral("delete from BM_SP_NEW"));
        state.ResumeTiming();
        TransactionScope t(*conn);
        for (int from = 0; from < kChanges; from += kRowsPerStatement) {
            const int rows = std::min(kRowsPerStatement, kChanges - from);
            QSqlQuery& q = statements.of(rows);
            // Four positions to a row here, so the second row of a batch starts at position 4.
            int b = 0;
            for (int i = from; i < from + rows; ++i) {
                q.bindValue(b++, code(i));
                q.bindValue(b++, QStringLiteral("树脂镜片 1.61 %1").arg(i));
                q.bindValue(b++, 12.5);
                q.bindValue(b++, QStringLiteral("T"));
            }
            if (!q.exec())
                throw DbError(QStringLiteral("insert failed"));
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

// The console report, then each Dataset figure over its plain counterpart.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        // With repetitions the median stands for the benchmark.
        for (const Run& r : runs) {
            if (r.error_occurred)
                continue;
            // The run name carries the argument but no aggregate suffix, as in "BM_ReadDataset/0",
            // so repetitions and their median share one key, the same one Finalize builds. Without
            // a median the last repetition's time stays.
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median")
                medians_[name] = r.GetAdjustedRealTime();
            else if (r.run_type == Run::RT_Iteration && r.iterations > 0)
                times_[name] = r.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        // Medians replace the single times only now, when all runs have been reported, so the
        // order in which they arrived does not matter.
        for (const auto& [name, t] : medians_)
            times_[name] = t;
        static const std::pair<const char*, const char*> pairs[] = {
            {"BM_ReadDataset", "BM_ReadPlainQuery"},
            {"BM_WriteDatasetChanges", "BM_WritePlainUpdates"},
            {"BM_WriteDatasetInserts", "BM_WritePlainInserts"}};
        std::printf("\nDataset over plain statements (same engine, same run):\n");
        for (const char* engine : {"/0", "/1"}) {
            for (const auto& p : pairs) {
                const auto a = times_.find(std::string(p.first) + engine);
                const auto b = times_.find(std::string(p.second) + engine);
                // A pair is left out when either side has no time, as when it was filtered out or
                // there is no server, or when the divisor is not positive.
                if (a == times_.end() || b == times_.end() || b->second <= 0)
                    continue;
                // Skips the "BM_" of the name. A Dataset time of 6 ms against 4 ms for the plain
                // one prints 1.50x.
                std::printf("  %-8s %-24s %5.2fx\n", engine[1] == '0' ? "SQLite" : "Postgres",
                            p.first + 3, a->second / b->second);
            }
        }
    }

private:
    std::map<std::string, double> times_;
    std::map<std::string, double> medians_;
};

} // namespace

// Argument 0: embedded SQLite, 1: PostgreSQL.
BENCHMARK(BM_ReadDataset)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
// Both sides of a pair must keep the same unit, because the reporter divides times already scaled
// to it.
BENCHMARK(BM_ReadPlainQuery)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDatasetChanges)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainUpdates)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDatasetInserts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainInserts)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The engines are globals and would otherwise be destroyed after main, when the
    // QCoreApplication is gone. Resetting them here closes the connections and drops the server
    // database while it still exists.
    g_engines[0].reset();
    g_engines[1].reset();
    benchmark::Shutdown();
    return 0;
}
