// Creating a formal account set from the shipped dictionary and seed data: tables, fixed indexes
// and seeds, on the embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on the
// database server, side by side in one run.
#include "bench/BenchServer.h"
#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

// The folder is declared before the connection, so on destruction the connection goes first and
// the folder is deleted after it. The constructor sets the program folder before the registry is
// opened.
struct Registry {
    QTemporaryDir dir;
    Connection zt;
    Registry() {
        ProgramFolder::setPath(dir.path());
        AccountSetRegistry::open(zt, dir.filePath(QStringLiteral("data/zt.mdb")));
    }
};

// Built on the first call, which comes from a running benchmark and so after main has made the
// QCoreApplication. Later calls share the same registry connection and folder.
Registry& registry() {
    static Registry r;
    return r;
}

// The seed data goes in only if the tables were created, as the || stops at the first failure.
// Either failure reports the creator's last error as the benchmark's error.
void build(benchmark::State& state, Connection& target) {
    AccountSetCreator creator(registry().zt, target);
    creator.setSilent(true);
    creator.setCmMax(0);
    if (!creator.CreateTable() || !creator.InputData(false))
        state.SkipWithError(creator.lastError().toStdString().c_str());
}

void BM_CreateFormalSqlite(benchmark::State& state) {
    int n = 0;
    for (auto _ : state) {
        const QString file = registry().dir.filePath(QStringLiteral("DATA/bench%1.mdb").arg(n++));
        QDir().mkpath(QFileInfo(file).absolutePath());
        Connection target;
        target.open(ConnectionParams{0, file});
        build(state, target);
        // Closing counts towards the measured time, deleting the file does not. The file is closed
        // first so that nothing holds it when it is removed.
        target.close();
        state.PauseTiming();
        QFile::remove(file);
        state.ResumeTiming();
    }
}

void BM_CreateFormalPostgres(benchmark::State& state) {
    // PostgreSQL cannot drop the database a session is connected to, so creating and dropping run
    // on a separate connection to the postgres database.
    Connection admin;
    admin.open(benchServerParams(QStringLiteral("postgres")));
    int n = 0;
    for (auto _ : state) {
        const QString name =
            QStringLiteral("bench_create_%1_%2").arg(QCoreApplication::applicationPid()).arg(n++);
        admin.exec(admin.dialect().createDatabase(name));
        {
            // The inner block ends this connection before the drop below, which the server refuses
            // while another session is still using the database.
            Connection target;
            target.open(benchServerParams(name));
            build(state, target);
        }
        state.PauseTiming();
        admin.exec(admin.dialect().dropDatabase(name));
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_CreateFormalSqlite)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Registered at run time, so without a server the benchmark is simply absent from the run.
    if (benchServerAvailable())
        benchmark::RegisterBenchmark("BM_CreateFormalPostgres", BM_CreateFormalPostgres)
            ->Unit(benchmark::kMillisecond);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
