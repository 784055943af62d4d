// Paged product lists and the next free code over OPTICAL_BENCH_PRODUCTS products
// (BenchProducts.h): the first page, the next, a page in the middle, the last page, a search
// that finds nothing and GetNewCode, on the embedded engine and (when OPTICAL_TEST_PG_PORT names
// a server) on PostgreSQL. A middle page should take at most twice the first.
#include "bench/BenchProducts.h"
#include "bench/BenchServer.h"
#include "platform/db/Dataset.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kPageSize = 50;
const QString kWhere = QStringLiteral("QY_FLAG='T'");

struct Engine {
    std::unique_ptr<TFormDM> dm;
    bool ready = false;
};

Engine g_engines[2];

QString pgDatabase() {
    return QStringLiteral("bench_paging_%1").arg(QCoreApplication::applicationPid());
}

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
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
        benchServerCreateDatabase(pgDatabase());
        e.dm->MainConnection.open(benchServerParams(pgDatabase()));
    }
    benchFillProducts(e.dm->MainConnection, benchProducts(), 0);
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

int pages() {
    return (benchProducts() + kPageSize - 1) / kPageSize;
}

// Page pageNo of the enabled products (searched by short code when search is given), the count
// read once before as the list reads it before it pages on.
void openPage(benchmark::State& state, int pageNo, const QString& search = {}) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    QString where = kWhere;
    if (!search.isEmpty())
        where += QStringLiteral(" and (") +
                 ProductFilter(QStringLiteral("简拼"), search, QString(), false) + QLatin1Char(')');
    int pageCount = 0, recordCount = 0;
    CountPagedQuery(QStringLiteral("BM_SP"), where, kPageSize, pageCount, recordCount);
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        OpenPagedQuery(list, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                       where, kPageSize, pageNo, pageCount, recordCount, {}, false);
        benchmark::DoNotOptimize(list.recordCount());
        if (list.recordCount() != (search.isEmpty() ? kPageSize : 0))
            state.SkipWithError("wrong page");
    }
    // The first page leaves a count it has not read unknown (-1).
    if (recordCount != (search.isEmpty() ? benchProducts() : 0) &&
        !(pageNo == 1 && recordCount < 0))
        state.SkipWithError("wrong record count");
}

void BM_FirstPage(benchmark::State& state) {
    openPage(state, 1);
}

void BM_NextPage(benchmark::State& state) {
    openPage(state, 2);
}

// A page in the middle typed as its number.
void BM_MiddlePage(benchmark::State& state) {
    openPage(state, pages() / 2);
}

void BM_LastPage(benchmark::State& state) {
    openPage(state, pages());
}

void BM_SearchNone(benchmark::State& state) {
    openPage(state, 1, QStringLiteral("XYZ9"));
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
    if (code != QStringLiteral("05%1").arg(benchProducts() / 20 + 1, 6, 10, QLatin1Char('0')))
        state.SkipWithError("unexpected proposal");
}

// Arg 0: embedded engine, 1: PostgreSQL.
BENCHMARK(BM_FirstPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_NextPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MiddlePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_LastPage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SearchNone)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
            benchServerDropDatabase(pgDatabase());
        } catch (...) {
        }
    }
    return 0;
}
