// The product and stock pick-lists over OPTICAL_BENCH_PRODUCTS products (BenchProducts.h) with
// stock rows in 5 departments, each step as the window takes it: the first page, searches by
// short code that find a product in a thousand, none (also with a text too short for the index)
// or a product in nine, the next page, a page in the middle reached from the page before it, the
// prior page from there, the middle page as a typed page number and the last page; beside them
// the bare SQL of the same page. On the embedded engine and (when OPTICAL_TEST_PG_PORT names a
// server) on PostgreSQL. Every step should stay under 20 ms. The record counts, which the
// windows read apart from the page, are measured on their own.
#include "bench/BenchProducts.h"
#include "bench/BenchServer.h"
#include "masterdata/PickLists.h"
#include "platform/db/Dataset.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kDepartments = 5;
constexpr int kPageSize = 50;
const QString kShortCode = QStringLiteral("J123");
const QString kNoShortCode = QStringLiteral("XYZ9");
// Found in one product of nine.
const QString kCommonShortCode = QStringLiteral("FQMJ1");
// Too short for trigrams, found nowhere.
const QString kShortNoShortCode = QStringLiteral("X9");

struct Engine {
    std::unique_ptr<TFormDM> dm;
    bool ready = false;
};

Engine g_engines[2];

QString pgDatabase() {
    return QStringLiteral("bench_picklists_%1").arg(QCoreApplication::applicationPid());
}

Engine& engine(int dbType) {
    Engine& e = g_engines[dbType];
    if (e.dm || (dbType == 1 && !benchServerAvailable()))
        return e;
    static QTemporaryDir folder;
    e.dm = std::make_unique<TFormDM>();
    FormDM = e.dm.get();
    if (dbType == 0) {
        e.dm->MainConnection.open(ConnectionParams{0, folder.filePath(QStringLiteral("p.db"))});
    } else {
        benchServerCreateDatabase(pgDatabase());
        e.dm->MainConnection.open(benchServerParams(pgDatabase()));
    }
    benchFillProducts(e.dm->MainConnection, benchProducts(), kDepartments);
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
    AllowNegativeStock = false;
    LimitItemsBySupplier = false;
    return FormDM;
}

// What a step reads: no search, a search that finds a product in a thousand, one that finds
// none and one that finds a product in nine.
enum Search { All, Found, None, Common, ShortNone };

QString searchText(Search s) {
    switch (s) {
    case Found:
        return kShortCode;
    case None:
        return kNoShortCode;
    case Common:
        return kCommonShortCode;
    case ShortNone:
        return kShortNoShortCode;
    default:
        return QString();
    }
}

QString productCondition(Search s) {
    return PickLists::productCondition(QStringLiteral("%"), QString(),
                                       s == All ? QString() : QStringLiteral("简拼"),
                                       searchText(s));
}

// The page in the middle of the unsearched list.
int middlePage() {
    return (benchProducts() / kPageSize) / 2;
}

// The page a step opens: the first; the next from the first; the middle one from the page
// before it; the prior one from the middle; the middle one as a typed page number; the last.
enum Step { First, Next, Middle, Prior, Typed, Last };

int pageOf(Step step) {
    switch (step) {
    case First:
        return 1;
    case Next:
        return 2;
    case Prior:
        return middlePage() - 1;
    case Last:
        return benchProducts() / kPageSize;
    default:
        return middlePage();
    }
}

void expectPage(benchmark::State& state, const Dataset& list, Search s) {
    // A rare search fills a page from 50,000 products on.
    if (s == None || s == ShortNone ? !list.isEmpty()
        : s == Found                ? list.isEmpty()
                                    : list.recordCount() != kPageSize)
        state.SkipWithError("wrong page");
}

// The key a step starts from, read once as the page before it was shown: the last code of the
// page before (next, middle), the first code of the page after (prior).
PageStart startOf(Connection& db, Step step, const QString& keysSql) {
    const Dialect& d = db.dialect();
    switch (step) {
    case Next:
    case Middle:
        return PageStart::after(
            db.scalar(d.limit(keysSql, 1, kPageSize * (pageOf(step) - 1) - 1)).toString());
    case Prior:
        return PageStart::before(
            db.scalar(d.limit(keysSql, 1, kPageSize * pageOf(step))).toString());
    case Last:
        return PageStart::last(kPageSize);
    default:
        return PageStart::number();
    }
}

// The product pick-list's step as the window takes it: its condition (with the search's probe
// of the index of contained text) and the page from the key of the page shown.
void productPage(benchmark::State& state, Step step, Search s) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    const PageStart start = startOf(dm->MainConnection, step,
                                    QStringLiteral("select BM from BM_SP where ") +
                                        productCondition(s) + QStringLiteral(" order by BM"));
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        OpenPageAt(list, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                   productCondition(s), kPageSize, pageOf(step), start);
        benchmark::DoNotOptimize(list.recordCount());
        expectPage(state, list, s);
    }
}

// The bare SQL of the same page: the rows after the last code of the page before.
void productPageBare(benchmark::State& state, Step step, Search s) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    const Dialect& d = dm->MainConnection.dialect();
    const QString where = QStringLiteral("select * from BM_SP where ") + productCondition(s);
    QString sql = where;
    if (pageOf(step) > 1) {
        // The last code of the page before, read once.
        const QString before =
            dm->MainConnection
                .scalar(d.limit(QStringLiteral("select BM from BM_SP where ") +
                                    productCondition(s) + QStringLiteral(" order by BM"),
                                1, kPageSize * (pageOf(step) - 1) - 1))
                .toString();
        sql += QStringLiteral(" and BM>'") + before + QLatin1Char('\'');
    }
    sql = d.limit(sql + QStringLiteral(" order by BM"), kPageSize);
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        list.open(sql);
        benchmark::DoNotOptimize(list.recordCount());
        expectPage(state, list, s);
    }
}

// The stock list of one department, searched by short code or not.
PickLists::StockQuery stockQuery(Search s) {
    PickLists::StockQuery stock;
    stock.dept = QStringLiteral("D03");
    stock.search =
        s == All ? QString()
                 : ProductFilter(QStringLiteral("简拼"), searchText(s), QStringLiteral("S"), false);
    return stock;
}

void stockPage(benchmark::State& state, Step step, Search s) {
    if (!use(state))
        return;
    const PageStart start =
        startOf(FormDM->MainConnection, step,
                QStringLiteral("select BM from (") + stockQuery(s).statement(nullptr, 0) +
                    QStringLiteral(") T order by BM"));
    for (auto _ : state) {
        Dataset list(&FormDM->MainConnection);
        stockQuery(s).openPageAt(list, kPageSize, pageOf(step), start);
        benchmark::DoNotOptimize(list.recordCount());
        expectPage(state, list, s);
    }
}

void stockPageBare(benchmark::State& state, Step step, Search s) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    const PickLists::StockQuery stock = stockQuery(s);
    QString sql = stock.statement(nullptr, kPageSize);
    if (pageOf(step) > 1) {
        const QString before =
            dm->MainConnection
                .scalar(dm->MainConnection.dialect().limit(QStringLiteral("select BM from (") +
                                                               stock.statement(nullptr, 0) +
                                                               QStringLiteral(") T order by BM"),
                                                           1, kPageSize * (pageOf(step) - 1) - 1))
                .toString();
        sql = stock.statement(&before, kPageSize);
    }
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        list.open(sql);
        benchmark::DoNotOptimize(list.recordCount());
        expectPage(state, list, s);
    }
}

// The counts, which the windows read on a thread of their own while the page is shown.
void listCount(benchmark::State& state, bool stockList, Search s) {
    if (!use(state))
        return;
    const QString sql = stockList
                            ? stockQuery(s).countStatement()
                            : PagedCountStatement(QStringLiteral("BM_SP"), productCondition(s));
    for (auto _ : state)
        benchmark::DoNotOptimize(FormDM->MainConnection.scalar(sql).toInt());
}

// Arg 0: embedded engine, 1: PostgreSQL.
#define PICK_BENCH(name, body)                                                                     \
    void name(benchmark::State& s) {                                                               \
        body;                                                                                      \
    }                                                                                              \
    BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)

PICK_BENCH(BM_ProductFirstPage, productPage(s, First, All));
PICK_BENCH(BM_ProductFirstPageBare, productPageBare(s, First, All));
PICK_BENCH(BM_ProductSearch, productPage(s, First, Found));
PICK_BENCH(BM_ProductSearchBare, productPageBare(s, First, Found));
PICK_BENCH(BM_ProductSearchNone, productPage(s, First, None));
PICK_BENCH(BM_ProductSearchNoneBare, productPageBare(s, First, None));
PICK_BENCH(BM_ProductSearchShortNone, productPage(s, First, ShortNone));
PICK_BENCH(BM_ProductSearchCommon, productPage(s, First, Common));
PICK_BENCH(BM_ProductSearchCommonBare, productPageBare(s, First, Common));
PICK_BENCH(BM_ProductNextPage, productPage(s, Next, All));
PICK_BENCH(BM_ProductNextPageBare, productPageBare(s, Next, All));
PICK_BENCH(BM_ProductMiddlePage, productPage(s, Middle, All));
PICK_BENCH(BM_ProductMiddlePageBare, productPageBare(s, Middle, All));
PICK_BENCH(BM_ProductPriorPage, productPage(s, Prior, All));
PICK_BENCH(BM_ProductTypedMiddlePage, productPage(s, Typed, All));
PICK_BENCH(BM_ProductLastPage, productPage(s, Last, All));
PICK_BENCH(BM_StockFirstPage, stockPage(s, First, All));
PICK_BENCH(BM_StockFirstPageBare, stockPageBare(s, First, All));
PICK_BENCH(BM_StockSearch, stockPage(s, First, Found));
PICK_BENCH(BM_StockSearchBare, stockPageBare(s, First, Found));
PICK_BENCH(BM_StockSearchNone, stockPage(s, First, None));
PICK_BENCH(BM_StockSearchNoneBare, stockPageBare(s, First, None));
PICK_BENCH(BM_StockSearchShortNone, stockPage(s, First, ShortNone));
PICK_BENCH(BM_StockSearchCommon, stockPage(s, First, Common));
PICK_BENCH(BM_StockSearchCommonBare, stockPageBare(s, First, Common));
PICK_BENCH(BM_StockNextPage, stockPage(s, Next, All));
PICK_BENCH(BM_StockNextPageBare, stockPageBare(s, Next, All));
PICK_BENCH(BM_StockMiddlePage, stockPage(s, Middle, All));
PICK_BENCH(BM_StockMiddlePageBare, stockPageBare(s, Middle, All));
PICK_BENCH(BM_StockPriorPage, stockPage(s, Prior, All));
PICK_BENCH(BM_StockTypedMiddlePage, stockPage(s, Typed, All));
PICK_BENCH(BM_StockLastPage, stockPage(s, Last, All));
PICK_BENCH(BM_ProductCount, listCount(s, false, All));
PICK_BENCH(BM_ProductSearchCount, listCount(s, false, Found));
PICK_BENCH(BM_ProductSearchNoneCount, listCount(s, false, None));
PICK_BENCH(BM_ProductSearchShortNoneCount, listCount(s, false, ShortNone));
PICK_BENCH(BM_StockCount, listCount(s, true, All));
PICK_BENCH(BM_StockSearchCount, listCount(s, true, Found));
PICK_BENCH(BM_StockSearchNoneCount, listCount(s, true, None));
PICK_BENCH(BM_StockSearchShortNoneCount, listCount(s, true, ShortNone));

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
