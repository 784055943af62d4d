// Paged product lists and the next free code over 200,000 products: the first page, the last
// page and GetNewCode, on the embedded engine and (when OPTICAL_TEST_PG_PORT names a server)
// on PostgreSQL. The first page should stay well under 100 ms.
#include "bench/BenchServer.h"
#include "platform/db/TransactionScope.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kProducts = 200000;
constexpr int kCategories = 20;
constexpr int kPageSize = 50;

struct Engine {
    std::unique_ptr<TFormDM> dm;
    QString pgDatabase;
    bool ready = false;
};

Engine g_engines[2];

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void fill(Connection& c) {
    c.exec(QStringLiteral("create table BM_SP(BM varchar(20) not null primary key, "
                          "MC varchar(60), TM varchar(20), LB varchar(10), LSJ numeric(16,4), "
                          "QY_FLAG varchar(1))"));
    TransactionScope t(c);
    QSqlQuery q(c.database());
    q.prepare(QStringLiteral("insert into BM_SP values(?,?,?,?,?,?)"));
    for (int i = 0; i < kProducts; ++i) {
        const QString lb = QStringLiteral("%1").arg(i % kCategories + 1, 2, 10, QLatin1Char('0'));
        q.addBindValue(lb + QStringLiteral("%1").arg(i / kCategories + 1, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("树脂镜片 1.56 非球面 %1").arg(i));
        q.addBindValue(QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
        q.addBindValue(lb);
        q.addBindValue(10.0 + i % 500);
        q.addBindValue(QStringLiteral("T"));
        if (!q.exec())
            throw DbError(QStringLiteral("insert failed"));
    }
    t.commit();
    c.exec(QStringLiteral("analyze"));
}

// The data module of one engine, its account set holding the products.
Engine& engine(int dbType) {
    Engine& e = g_engines[dbType];
    if (e.dm || (dbType == 1 && !benchServerAvailable()))
        return e;
    e.dm = std::make_unique<TFormDM>();
    FormDM = e.dm.get();
    if (dbType == 0) {
        e.dm->MainConnection.open(ConnectionParams{0, folder().filePath(QStringLiteral("p.db"))});
    } else {
        e.pgDatabase = QStringLiteral("bench_paging_%1").arg(QCoreApplication::applicationPid());
        benchServerCreateDatabase(e.pgDatabase);
        e.dm->MainConnection.open(benchServerParams(e.pgDatabase));
    }
    fill(e.dm->MainConnection);
    e.ready = true;
    return e;
}

TFormDM* use(benchmark::State& state) {
    Engine& e = engine(int(state.range(0)));
    if (!e.ready) {
        state.SkipWithError("no PostgreSQL server (OPTICAL_TEST_PG_PORT)");
        return nullptr;
    }
    FormDM = e.dm.get();
    DBType = int(state.range(0));
    return FormDM;
}

void openPage(benchmark::State& state, int pageNo) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    int pageCount = 0, recordCount = 0;
    const int page = pageNo > 0 ? pageNo : (kProducts + kPageSize - 1) / kPageSize;
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        OpenPagedQuery(list, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                       QStringLiteral("QY_FLAG='T'"), kPageSize, page, pageCount, recordCount);
        benchmark::DoNotOptimize(list.recordCount());
    }
    if (recordCount != kProducts)
        state.SkipWithError("wrong record count");
}

void BM_FirstPage(benchmark::State& state) {
    openPage(state, 1);
}

void BM_LastPage(benchmark::State& state) {
    openPage(state, 0);
}

void BM_GetNewCode(benchmark::State& state) {
    if (!use(state))
        return;
    QString code;
    for (auto _ : state) {
        code.clear();
        GetNewCode(code, QStringLiteral("05"), QStringLiteral("000001"), QStringLiteral("BM_SP"),
                   QStringLiteral("lb"));
    }
    if (code != QStringLiteral("05010001"))
        state.SkipWithError("unexpected proposal");
}

// Arg 0: embedded engine, 1: PostgreSQL.
BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_GetNewCode)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FormDM = nullptr;
    for (Engine& e : g_engines)
        e.dm.reset();
    if (benchServerAvailable()) {
        try {
            benchServerDropDatabase(
                QStringLiteral("bench_paging_%1").arg(QCoreApplication::applicationPid()));
        } catch (...) {
        }
    }
    return 0;
}
