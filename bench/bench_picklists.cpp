// The product and stock pick-lists over 200,000 products with stock rows in 10 departments:
// the first page, a search by short code and the next page, each beside the bare SQL of the same
// page, on the embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL.
// Every step should stay under 20 ms. The record counts, which the windows read once the page
// is shown, are measured on their own.
#include "bench/BenchServer.h"
#include "masterdata/PickLists.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr int kProducts = 200000;
constexpr int kCategories = 20;
constexpr int kDepartments = 10;
constexpr int kPageSize = 50;
const QString kShortCode = QStringLiteral("J123");

struct Engine {
    std::unique_ptr<TFormDM> dm;
    bool ready = false;
};

Engine g_engines[2];

QString pgDatabase() {
    return QStringLiteral("bench_picklists_%1").arg(QCoreApplication::applicationPid());
}

void fill(Connection& c) {
    c.exec(QStringLiteral(
        "create table BM_SP(BM varchar(30) not null primary key, TM varchar(50), HH varchar(30), "
        "MC varchar(50), "
        "SX01 varchar(50), SX02 varchar(50), SX03 varchar(50), SX04 varchar(50), SX05 varchar(50), "
        "SX06 varchar(50), QGD varchar(10), SGD varchar(10), ZSL numeric(16,3), JLDW varchar(4), "
        "JJ numeric(16,4), PFJ numeric(16,4), LSJ numeric(16,4), HYJ numeric(16,4), "
        "HWBH varchar(10), JP varchar(100), GHSBM varchar(15), LB varchar(10), QY_FLAG "
        "varchar(1))"));
    c.exec(QStringLiteral("create table KC_KCDTB(BMBM varchar(10) not null, SPBM varchar(30) not "
                          "null, KCSL numeric(16,4) default 0, constraint KC_KCDTB_INDEX primary "
                          "key(BMBM,SPBM))"));
    for (const QString& sql :
         AccountSetSchema::fixedIndexes() +
             AccountSetSchema::dictionaryIndexes(DataDictionary::defaultFolder(), c.dialect()))
        if (sql.contains(QLatin1String(" BM_SP(")) || sql.contains(QLatin1String(" ON BM_SP ")) ||
            sql.contains(QLatin1String(" KC_KCDTB(")))
            c.exec(sql);
    TransactionScope t(c);
    QSqlQuery q(c.database());
    q.prepare(
        QStringLiteral("insert into BM_SP(BM,TM,MC,SX01,SX02,SX03,JLDW,LSJ,PFJ,JP,LB,QY_FLAG) "
                       "values(?,?,?,?,?,?,?,?,?,?,?,?)"));
    for (int i = 0; i < kProducts; ++i) {
        const QString lb = QStringLiteral("%1").arg(i % kCategories + 1, 2, 10, QLatin1Char('0'));
        q.addBindValue(lb + QStringLiteral("%1").arg(i / kCategories + 1, 6, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0')));
        q.addBindValue(QStringLiteral("树脂镜片 1.56 非球面 %1").arg(i));
        q.addBindValue(QStringLiteral("品牌%1").arg(i % 40));
        q.addBindValue(QStringLiteral("膜层%1").arg(i % 7));
        q.addBindValue(QStringLiteral("-%1.00/-0.50/1.560").arg(i % 8));
        q.addBindValue(QStringLiteral("片"));
        q.addBindValue(10.0 + i % 500);
        q.addBindValue(8.0 + i % 400);
        q.addBindValue(QStringLiteral("SZJPFQM") + QStringLiteral("J%1").arg(i % 997));
        q.addBindValue(lb);
        q.addBindValue(QStringLiteral("T"));
        if (!q.exec())
            throw DbError(QStringLiteral("insert failed"));
    }
    QString departments;
    for (int d = 1; d <= kDepartments; ++d)
        departments += (d > 1 ? QStringLiteral(" union all ") : QString()) +
                       QStringLiteral("select 'D%1' as D").arg(d, 2, 10, QLatin1Char('0'));
    // Every product in every department; one in seven held at zero or below.
    c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL) select T.D,S.BM,"
                          "case when S.LSJ<80 then 0 else S.LSJ-10 end from BM_SP S,(") +
           departments + QStringLiteral(") T"));
    t.commit();
    c.exec(c.dialect().engineName() == QLatin1String("postgres") ? QStringLiteral("vacuum analyze")
                                                                 : QStringLiteral("analyze"));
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
    AllowNegativeStock = false;
    LimitItemsBySupplier = false;
    return FormDM;
}

QString productCondition(bool search) {
    return PickLists::productCondition(QStringLiteral("%"), QString(),
                                       search ? QStringLiteral("简拼") : QString(),
                                       search ? kShortCode : QString());
}

// The product pick-list's read of page pageNo as the window opens it (the count follows once
// it has painted), and the bare SQL of the same page.
void productPage(benchmark::State& state, int pageNo, bool search, bool bare) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    const QString where = productCondition(search);
    QString sql = QStringLiteral("select * from BM_SP where ") + where;
    if (bare && pageNo > 1) {
        Dataset first(&dm->MainConnection);
        first.open(
            dm->MainConnection.dialect().limit(sql + QStringLiteral(" order by BM"), kPageSize));
        first.last();
        sql +=
            QStringLiteral(" and BM>'") + first.asString(QStringLiteral("BM")) + QLatin1Char('\'');
    }
    sql = dm->MainConnection.dialect().limit(sql + QStringLiteral(" order by BM"), kPageSize);
    int pageCount = 0, recordCount = 0;
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        if (bare)
            list.open(sql);
        else
            OpenPagedQuery(list, QStringLiteral("BM_SP"), QStringLiteral("BM"), QStringLiteral("*"),
                           where, kPageSize, pageNo, pageCount, recordCount, {}, false);
        benchmark::DoNotOptimize(list.recordCount());
        if (list.recordCount() != kPageSize)
            state.SkipWithError("short page");
    }
}

// The stock list of one department, searched by short code or not.
PickLists::StockQuery stockQuery(bool search) {
    PickLists::StockQuery stock;
    stock.dept = QStringLiteral("D05");
    stock.search =
        search ? ProductFilter(QStringLiteral("简拼"), kShortCode, QStringLiteral("S"), false)
               : QString();
    return stock;
}

void stockPage(benchmark::State& state, int pageNo, bool search, bool bare) {
    TFormDM* dm = use(state);
    if (!dm)
        return;
    const PickLists::StockQuery stock = stockQuery(search);
    QString sql = stock.statement(nullptr, kPageSize);
    if (bare && pageNo > 1) {
        Dataset first(&dm->MainConnection);
        first.open(sql);
        first.last();
        const QString after = first.asString(QStringLiteral("BM"));
        sql = stock.statement(&after, kPageSize);
    }
    int pageCount = 0, recordCount = 0;
    if (!bare && pageNo > 1) {
        // The list was opened on its first page and counted before the user pages on.
        Dataset first(&dm->MainConnection);
        stock.openPage(first, kPageSize, 1, pageCount, recordCount);
    }
    for (auto _ : state) {
        Dataset list(&dm->MainConnection);
        if (bare)
            list.open(sql);
        else
            stock.openPage(list, kPageSize, pageNo, pageCount, recordCount, false);
        benchmark::DoNotOptimize(list.recordCount());
        if (list.recordCount() != kPageSize)
            state.SkipWithError("short page");
    }
}

// The counts the windows read once the first page is shown.
void listCount(benchmark::State& state, bool stockList, bool search) {
    if (!use(state))
        return;
    const PickLists::StockQuery stock = stockQuery(search);
    const QString where = productCondition(search);
    for (auto _ : state) {
        int pageCount = 0, recordCount = 0;
        if (stockList)
            stock.count(kPageSize, pageCount, recordCount);
        else
            CountPagedQuery(QStringLiteral("BM_SP"), where, kPageSize, pageCount, recordCount);
        benchmark::DoNotOptimize(recordCount);
    }
}

void BM_ProductCount(benchmark::State& s) {
    listCount(s, false, false);
}
void BM_ProductSearchCount(benchmark::State& s) {
    listCount(s, false, true);
}
void BM_StockCount(benchmark::State& s) {
    listCount(s, true, false);
}
void BM_StockSearchCount(benchmark::State& s) {
    listCount(s, true, true);
}

void BM_ProductFirstPage(benchmark::State& s) {
    productPage(s, 1, false, false);
}
void BM_ProductFirstPageBare(benchmark::State& s) {
    productPage(s, 1, false, true);
}
void BM_ProductSearch(benchmark::State& s) {
    productPage(s, 1, true, false);
}
void BM_ProductSearchBare(benchmark::State& s) {
    productPage(s, 1, true, true);
}
void BM_ProductNextPage(benchmark::State& s) {
    productPage(s, 2, false, false);
}
void BM_ProductNextPageBare(benchmark::State& s) {
    productPage(s, 2, false, true);
}
void BM_StockFirstPage(benchmark::State& s) {
    stockPage(s, 1, false, false);
}
void BM_StockFirstPageBare(benchmark::State& s) {
    stockPage(s, 1, false, true);
}
void BM_StockSearch(benchmark::State& s) {
    stockPage(s, 1, true, false);
}
void BM_StockSearchBare(benchmark::State& s) {
    stockPage(s, 1, true, true);
}
void BM_StockNextPage(benchmark::State& s) {
    stockPage(s, 2, false, false);
}
void BM_StockNextPageBare(benchmark::State& s) {
    stockPage(s, 2, false, true);
}

// Arg 0: embedded engine, 1: PostgreSQL.
#define PICK_BENCH(name) BENCHMARK(name)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)
PICK_BENCH(BM_ProductFirstPage);
PICK_BENCH(BM_ProductFirstPageBare);
PICK_BENCH(BM_ProductSearch);
PICK_BENCH(BM_ProductSearchBare);
PICK_BENCH(BM_ProductNextPage);
PICK_BENCH(BM_ProductNextPageBare);
PICK_BENCH(BM_StockFirstPage);
PICK_BENCH(BM_StockFirstPageBare);
PICK_BENCH(BM_StockSearch);
PICK_BENCH(BM_StockSearchBare);
PICK_BENCH(BM_StockNextPage);
PICK_BENCH(BM_StockNextPageBare);
PICK_BENCH(BM_ProductCount);
PICK_BENCH(BM_ProductSearchCount);
PICK_BENCH(BM_StockCount);
PICK_BENCH(BM_StockSearchCount);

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
