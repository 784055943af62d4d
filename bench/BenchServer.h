#pragma once

#include "platform/db/Connection.h"

#include <QElapsedTimer>
#include <QList>
#include <QString>
#include <QStringList>
#include <algorithm>
#include <cstdio>
#include <functional>

// The PostgreSQL server the benchmarks use when OPTICAL_TEST_PG_PORT names one (as after
// `eval "$(tools/pg-start --production)"`: a benchmark compares against floors on a server that
// syncs its log and keeps its buffers in memory as a chain's does).
inline bool benchServerAvailable() {
    return !qEnvironmentVariable("OPTICAL_TEST_PG_PORT").isEmpty();
}

inline ConnectionParams benchServerParams(const QString& database) {
    ConnectionParams p;
    p.dbType = 1;
    p.host = qEnvironmentVariable("OPTICAL_TEST_PG_HOST", QStringLiteral("127.0.0.1"));
    p.port = qEnvironmentVariable("OPTICAL_TEST_PG_PORT").toInt();
    p.user = qEnvironmentVariable("OPTICAL_TEST_PG_USER", QStringLiteral("postgres"));
    p.password = qEnvironmentVariable("OPTICAL_TEST_PG_PASSWORD");
    p.database = database;
    return p;
}

// An empty database of that name on the server; one a run before left behind is dropped first.
// Says once whether the server syncs its commits and how much it buffers: figures of a server
// that does not sync are no measure of a shop's.
inline void benchServerCreateDatabase(const QString& database) {
    Connection admin;
    admin.open(benchServerParams(QStringLiteral("postgres")));
    static bool told = false;
    if (!told) {
        told = true;
        const QString fsync = admin.scalar(QStringLiteral("show fsync")).toString();
        const QString commit = admin.scalar(QStringLiteral("show synchronous_commit")).toString();
        const QString buffers = admin.scalar(QStringLiteral("show shared_buffers")).toString();
        std::fprintf(stderr, "PostgreSQL: fsync=%s synchronous_commit=%s shared_buffers=%s%s\n",
                     qPrintable(fsync), qPrintable(commit), qPrintable(buffers),
                     fsync == QLatin1String("on") && commit == QLatin1String("on")
                         ? ""
                         : " (not durable: start it with tools/pg-start --production)");
    }
    admin.exec(admin.dialect().dropDatabase(database));
    admin.exec(admin.dialect().createDatabase(database));
}

inline void benchServerDropDatabase(const QString& database) {
    Connection admin;
    admin.open(benchServerParams(QStringLiteral("postgres")));
    admin.exec(admin.dialect().dropDatabase(database));
}

// Sizes of a run: OPTICAL_BENCH_PRODUCTS products (20,000, 200,000 or 2,000,000) and
// OPTICAL_BENCH_LINES lines per bill (10, 100 or 1,000); the small sizes when unset.
inline int benchSize(const char* variable, int fallback) {
    bool ok = false;
    const int n = qEnvironmentVariable(variable).toInt(&ok);
    return ok && n > 0 ? n : fallback;
}
inline int benchProducts() {
    return benchSize("OPTICAL_BENCH_PRODUCTS", 20000);
}
inline int benchLines() {
    return benchSize("OPTICAL_BENCH_LINES", 10);
}

// The median of OPTICAL_BENCH_REPEAT runs (3) of fn, in seconds.
inline double benchMedianSeconds(const std::function<void()>& fn) {
    QList<double> runs;
    for (int i = 0; i < benchSize("OPTICAL_BENCH_REPEAT", 3); ++i) {
        QElapsedTimer clock;
        clock.start();
        fn();
        runs << clock.nsecsElapsed() / 1e9;
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

// Rows of one multi-row statement, as the datasets bound them.
constexpr int kBenchRowsPerStatement = 500;

// "t,t,...,t": the tuples of a multi-row statement.
inline QString benchTuples(int rows, const QString& tuple) {
    return QStringList(rows, tuple).join(QLatin1Char(','));
}

// Product codes of a run, and the product of line i of a bill of lines lines: spread over the
// whole range, so a bill reaches products all over the tables.
inline QString benchProductCode(int i) {
    return QStringLiteral("P%1").arg(i, 7, 10, QLatin1Char('0'));
}
inline QString benchLineProduct(int i, int lines, int products) {
    return benchProductCode(int(qint64(i) * products / lines));
}
