#pragma once

#include "bench/BenchServer.h"
#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QDir>
#include <benchmark/benchmark.h>
#include <string>
#include <vector>

// A new formal account set opened on conn, from the registry of the program folder folder: the
// embedded file DATA/<name>.mdb (dbType 0) or, on the server, a fresh database named
// bench_<name>_<pid> (or database, dropped first when it exists), whose name is returned ("" for
// the embedded file).
inline QString benchCreateAccountSet(Connection& conn, int dbType, const QString& folder,
                                     const QString& name, QString database = {}) {
    ProgramFolder::setPath(folder);
    Connection zt;
    AccountSetRegistry::open(zt, QDir(folder).filePath(QStringLiteral("data/zt.mdb")));
    if (dbType == 0) {
        QDir().mkpath(QDir(folder).filePath(QStringLiteral("DATA")));
        conn.open(
            ConnectionParams{0, QDir(folder).filePath(QStringLiteral("DATA/%1.mdb").arg(name))});
    } else {
        if (database.isEmpty())
            database =
                QStringLiteral("bench_%1_%2").arg(name).arg(QCoreApplication::applicationPid());
        else
            benchServerDropDatabase(database);
        benchServerCreateDatabase(database);
        conn.open(benchServerParams(database));
    }
    AccountSetCreator creator(zt, conn);
    creator.setSilent(true);
    creator.setCmMax(0);
    if (!creator.CreateTable() || !creator.InputData(false))
        throw DbError(creator.lastError());
    return database;
}

// The administrator's login state the postings read: today, two price decimals, no negative
// stock.
inline void benchAdministratorLogin() {
    ServerDate = QDate::currentDate();
    UserCode = QStringLiteral("000");
    UserID = QStringLiteral("0");
    OperatorName = QStringLiteral("管理员");
    PriceDecimals = 2;
    AllowNegativeStock = false;
}

// The engines to measure: the embedded one (0), and the server (1) when one is set.
inline QList<int> benchEngines() {
    QList<int> engines = {0};
    if (benchServerAvailable())
        engines << 1;
    return engines;
}

// A benchmark measured on each engine: the stem of its name ("BM_OpeningImport/") and its body,
// given the engine.
struct BenchRun {
    const char* name;
    void (*fn)(benchmark::State&, int dbType);
};

// Registers the runs for one engine, named stem + "Sqlite" or "Postgres", in milliseconds.
inline void benchRegister(const std::vector<BenchRun>& runs, int dbType) {
    const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
    for (const BenchRun& r : runs)
        benchmark::RegisterBenchmark((r.name + engine).c_str(), r.fn, dbType)
            ->Unit(benchmark::kMillisecond);
}

// Runs the registered benchmarks the command line selects.
inline void benchRunRegistered(int& argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
}
