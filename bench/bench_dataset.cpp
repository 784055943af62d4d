// Reading rows into a Dataset and writing pending changes, against plain QSqlQuery on the same
// data in the same run. The figure to watch is the ratio of each pair.
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>

namespace {

constexpr int kRows = 100000;
constexpr int kChanges = 10000;

struct Fixture {
    QTemporaryDir dir;
    Connection conn;
    Fixture()
    {
        ConnectionParams p;
        p.fileName = dir.filePath(QStringLiteral("bench.db"));
        conn.open(p);
        conn.exec(QStringLiteral("create table BM_SP(BM varchar(20) not null primary key, "
                                 "MC varchar(60), JP varchar(30), LSJ numeric(16,4), QY_FLAG varchar(1))"));
        TransactionScope t(conn);
        QSqlQuery q(conn.database());
        q.prepare(QStringLiteral("insert into BM_SP values(?,?,?,?,?)"));
        for (int i = 0; i < kRows; ++i) {
            q.addBindValue(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
            q.addBindValue(QStringLiteral("树脂镜片 1.56 非球面 %1").arg(i));
            q.addBindValue(QStringLiteral("SZJP%1").arg(i));
            q.addBindValue(10.0 + i % 500);
            q.addBindValue(QStringLiteral("T"));
            q.exec();
        }
        t.commit();
    }
};

Fixture& fixture()
{
    static Fixture f;
    return f;
}

void BM_ReadDataset(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        Dataset ds(&f.conn);
        ds.open(QStringLiteral("select * from BM_SP"));
        benchmark::DoNotOptimize(ds.recordCount());
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_ReadPlainQuery(benchmark::State& state)
{
    Fixture& f = fixture();
    for (auto _ : state) {
        QSqlQuery q(f.conn.database());
        q.setForwardOnly(true);
        q.exec(QStringLiteral("select * from BM_SP"));
        int n = 0;
        QVector<QVariant> row(5);
        while (q.next()) {
            for (int i = 0; i < 5; ++i)
                row[i] = q.value(i);
            ++n;
        }
        benchmark::DoNotOptimize(n);
    }
    state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_WriteDatasetChanges(benchmark::State& state)
{
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        state.PauseTiming();
        Dataset ds(&f.conn);
        ds.open(QStringLiteral("select * from BM_SP where BM < ?"),
                {QStringLiteral("%1").arg(kChanges, 8, 10, QLatin1Char('0'))});
        ++round;
        state.ResumeTiming();
        for (ds.first(); !ds.eof(); ds.next())
            ds.setValue(QStringLiteral("LSJ"), 20.0 + round);
        ds.applyUpdates();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

void BM_WritePlainUpdates(benchmark::State& state)
{
    Fixture& f = fixture();
    int round = 0;
    for (auto _ : state) {
        ++round;
        TransactionScope t(f.conn);
        QSqlQuery q(f.conn.database());
        q.prepare(QStringLiteral("update BM_SP set LSJ=? where BM=?"));
        for (int i = 0; i < kChanges; ++i) {
            q.addBindValue(30.0 + round);
            q.addBindValue(QStringLiteral("%1").arg(i, 8, 10, QLatin1Char('0')));
            q.exec();
        }
        t.commit();
    }
    state.SetItemsProcessed(state.iterations() * kChanges);
}

} // namespace

BENCHMARK(BM_ReadDataset)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadPlainQuery)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WriteDatasetChanges)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_WritePlainUpdates)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
