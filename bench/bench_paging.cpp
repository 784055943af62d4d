// Paged product lists and the next free code over OPTICAL_BENCH_PRODUCTS products
// (BenchProducts.h): the first page, the next, a page in the middle reached from the page before
// it and as a typed page number, the last page, a search that finds nothing and GetNewCode, on the
// embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. A middle page
// should take at most twice the first.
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

QString whereOf(const QString& search) {
    QString where = kWhere;
    if (!search.isEmpty())
        where += QStringLiteral(" and (") +
                 ProductFilter(QStringLiteral("简拼"), search, QString(), false) + QLatin1Char(')');
    return where;
}

// Page pageNo of the enabled products (searched by short code when search is given) from where
// a list starts it: its number for the first page and a typed one, the last code of the page
// before for the next page (key true), the rows before the end for the last page.
void openPage(benchmark::State& state, int pageNo, bool key, const QString& search = {}) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    Connection& db = dm->MainConnection;
    PageStart start;
    if (key && pageNo == pages())
        start = PageStart::last(benchProducts() - (pages() - 1) * kPageSize);
    else if (key && pageNo > 1)
        start = PageStart::after(
            db.scalar(db.dialect().limit(QStringLiteral("select BM from BM_SP where ") + kWhere +
                                             QStringLiteral(" order by BM"),
                                         1, kPageSize * (pageNo - 1) - 1))
                .toString());
    for (auto _ : state) {
        Dataset list(&db);
        OpenPageAt(list, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                   whereOf(search), kPageSize, pageNo, start);
        benchmark::DoNotOptimize(list.recordCount());
        if (list.recordCount() != (search.isEmpty() ? kPageSize : 0))
            state.SkipWithError("wrong page");
    }
}

void BM_FirstPage(benchmark::State& state) {
    openPage(state, 1, false);
}

void BM_NextPage(benchmark::State& state) {
    openPage(state, 2, true);
}

// The page in the middle reached from the page before it.
void BM_MiddlePage(benchmark::State& state) {
    openPage(state, pages() / 2, true);
}

// The page in the middle as a typed page number.
void BM_TypedMiddlePage(benchmark::State& state) {
    openPage(state, pages() / 2, false);
}

void BM_LastPage(benchmark::State& state) {
    openPage(state, pages(), true);
}

void BM_SearchNone(benchmark::State& state) {
    openPage(state, 1, false, QStringLiteral("XYZ9"));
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
BENCHMARK(BM_TypedMiddlePage)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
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
