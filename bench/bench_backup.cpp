// Backup and restore of a chain's year (BenchChainYear.h): on the embedded engine beside a plain
// file copy of the same set, on PostgreSQL (when OPTICAL_TEST_PG_PORT names a server) beside the
// dump and restore tools run by hand on the same database, in the same run. Prints the median
// of OPTICAL_BENCH_REPEAT runs (3) of each and the ratios; the goals are 2 and 1.2.
#include "bench/BenchChainYear.h"
#include "maintenance/AccountSetBackup.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

using namespace bench_chain;

// A program run to its end; its failure ends the benchmark.
void run(const QString& program, const QStringList& args) {
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const ConnectionParams s = benchServerParams({});
    if (!s.password.isEmpty())
        env.insert(QStringLiteral("PGPASSWORD"), s.password);
    p.setProcessEnvironment(env);
    p.start(program, args);
    if (!p.waitForFinished(-1) || p.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program),
                     p.readAllStandardError().constData());
        std::exit(1);
    }
}

void report(const char* engine, const char* what, double ours, const char* baseName, double base,
            double goal) {
    std::printf("%-8s %-8s %8.3f s   %-14s %8.3f s   ratio %.2f (goal %.1f)\n", engine, what, ours,
                baseName, base, ours / base, goal);
}

void embedded() {
    Connection& c = *set(0).db;
    const QString live = c.params().fileName;
    const QString target = folder().filePath(QStringLiteral("set.bak"));
    const QString copy = folder().filePath(QStringLiteral("copy.bak"));
    c.exec(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    std::printf("embedded set: %.1f MB\n", QFileInfo(live).size() / 1e6);
    auto backup = AccountSetBackup::create(c);
    const double ours = benchMedianSeconds([&] { backup->backup(target); });
    // The copy runs in a process of its own: a plain open and close of the set's file here would
    // drop the engine's locks on it.
    const double plain = benchMedianSeconds([&] {
        QFile::remove(copy);
        run(QStringLiteral("cp"), {live, copy});
        run(QStringLiteral("sync"), {copy});
    });
    report("Sqlite", "backup", ours, "file copy", plain, 2);
    // The share of the check every backup and restore makes of its file.
    const double check = benchMedianSeconds([&] { backup->checkRestoreFile(target); });
    std::printf("Sqlite   check of a backup file alone: %.3f s\n", check);
    const double restore = benchMedianSeconds([&] { backup->restore(target); });
    const double back = benchMedianSeconds([&] {
        run(QStringLiteral("cp"), {copy, copy + QStringLiteral(".back")});
        run(QStringLiteral("sync"), {copy + QStringLiteral(".back")});
    });
    report("Sqlite", "restore", restore, "file copy", back, 2);
}

void server() {
    Connection& c = *set(1).db;
    const ConnectionParams p = c.params();
    const QString target = folder().filePath(QStringLiteral("server.bak"));
    const QString bare = folder().filePath(QStringLiteral("bare.bak"));
    const QStringList login{QStringLiteral("-h"), p.host,
                            QStringLiteral("-p"), QString::number(p.port),
                            QStringLiteral("-U"), p.user};
    auto backup = AccountSetBackup::create(c);
    const double ours = benchMedianSeconds([&] { backup->backup(target); });
    const double tool = benchMedianSeconds([&] {
        run(QStringLiteral("pg_dump"),
            login + QStringList{QStringLiteral("-Fc"), QStringLiteral("-d"), p.database,
                                QStringLiteral("-f"), bare});
    });
    report("Postgres", "backup", ours, "pg_dump", tool, 1.2);
    const double restore = benchMedianSeconds([&] { backup->restore(target); });
    const QString scratch = p.database + QStringLiteral("_bare");
    const double byHand = benchMedianSeconds([&] {
        benchServerCreateDatabase(scratch);
        run(QStringLiteral("pg_restore"),
            login + QStringList{QStringLiteral("--no-owner"), QStringLiteral("--no-privileges"),
                                QStringLiteral("--exit-on-error"),
                                QStringLiteral("--single-transaction"), QStringLiteral("-d"),
                                scratch, bare});
    });
    benchServerDropDatabase(scratch);
    report("Postgres", "restore", restore, "pg_restore", byHand, 1.2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    const QList<int> engines = benchEngines();
    if (engines.contains(0))
        embedded();
    if (engines.contains(1))
        server();
    closeSets();
    return 0;
}
