// Scan-to-line at the counter: a barcode typed into the counter sale's barcode box until its line
// holds the product's price and the stock row's cost, over 200,000 products stocked in the store,
// beside the bare SQL look-up of the same product with its stock row, on the embedded engine and
// (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. A scan should stay under 50 ms.
#include "bench/BenchAccountSet.h"
#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"

#include <QApplication>
#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <random>

namespace {

constexpr int kProducts = 200000;
// A bill is started afresh after this many scans, as a till does after each sale.
constexpr int kLinesPerSale = 20;

struct Engine {
    std::unique_ptr<TFormDM> dm;
    std::unique_ptr<TFormXS_XSD_POS> till;
    QString pgDatabase;
};

Engine g_engines[2];

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString barcode(int i) {
    return QStringLiteral("69%1").arg(i, 11, 10, QLatin1Char('0'));
}

void fill(Connection& c) {
    c.exec(
        QStringLiteral("insert into BM_BM(BM,MC,LX,CC,QY_FLAG) values('01','总店','自营',1,'T')"));
    c.exec(QStringLiteral("insert into BM_YG(BM,MC,BMBM,QY_FLAG) values('000','收银员','01','T')"));
    c.exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) "
                          "values('K1','零散客户',4,'T',0,0,0,0,0)"));
    c.exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('01','现金',0,'T')"));
    TransactionScope t(c);
    QSqlQuery product(c.database());
    product.prepare(QStringLiteral("insert into BM_SP(BM,TM,MC,SX01,JLDW,JJ,LSJ,PFJ,HYJ,ZDJ,JP,LB,"
                                   "QY_FLAG,JF_FLAG,ZP_FLAG,DZ_FLAG,YD_FLAG) "
                                   "values(?,?,?,?,'片',?,?,?,?,0,?,?,'T','T','F','T','F')"));
    QSqlQuery stock(c.database());
    stock.prepare(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                 "values('01',?,10,?,?)"));
    for (int i = 0; i < kProducts; ++i) {
        const QString lb = QStringLiteral("%1").arg(i % 20 + 1, 2, 10, QLatin1Char('0'));
        const QString code = lb + QStringLiteral("%1").arg(i / 20 + 1, 6, 10, QLatin1Char('0'));
        const double price = 10.0 + i % 500;
        product.addBindValue(code);
        product.addBindValue(barcode(i));
        product.addBindValue(QStringLiteral("树脂镜片 1.56 非球面 %1").arg(i));
        product.addBindValue(QStringLiteral("品牌%1").arg(i % 40));
        product.addBindValue(price / 2);
        product.addBindValue(price);
        product.addBindValue(price * 0.8);
        product.addBindValue(price * 0.9);
        product.addBindValue(QStringLiteral("SZJPFQM%1").arg(i % 997));
        product.addBindValue(lb);
        stock.addBindValue(code);
        stock.addBindValue(price * 5);
        stock.addBindValue(price / 2);
        if (!product.exec() || !stock.exec())
            throw DbError(QStringLiteral("insert failed"));
    }
    t.commit();
}

Engine& engine(int dbType) {
    Engine& e = g_engines[dbType];
    if (e.dm)
        return e;
    ProgramFolder::setPath(folder().path());
    e.dm = std::make_unique<TFormDM>();
    FormDM = e.dm.get();
    Connection& c = e.dm->MainConnection;
    DBType = dbType;
    e.pgDatabase = benchCreateAccountSet(c, dbType, folder().path(), QStringLiteral("scan"));
    fill(c);
    // A server's own statistics come with its autovacuum soon after a load; the embedded engine
    // never gathers any, so its look-ups are measured without.
    if (dbType == 1)
        c.exec(QStringLiteral("analyze"));
    e.till = std::make_unique<TFormXS_XSD_POS>();
    e.till->FormCreate();
    e.till->NewBill();
    return e;
}

Engine* use(benchmark::State& state) {
    const int dbType = int(state.range(0));
    if (dbType == 1 && !benchServerAvailable()) {
        state.SkipWithError("no PostgreSQL server (OPTICAL_TEST_PG_PORT)");
        return nullptr;
    }
    Engine& e = engine(dbType);
    FormDM = e.dm.get();
    DBType = dbType;
    return &e;
}

// The barcode typed into the box and Enter, as the scanner sends it.
void scanToLine(benchmark::State& state) {
    Engine* e = use(state);
    if (!e)
        return;
    TFormXS_XSD_POS& till = *e->till;
    std::mt19937 random(7);
    int lines = 0;
    for (auto _ : state) {
        if (++lines > kLinesPerSale) {
            state.PauseTiming();
            till.NewBill();
            lines = 1;
            state.ResumeTiming();
        }
        till.CodebarEnter(barcode(int(random() % kProducts)));
        const Dataset& line = till.SQL_MX();
        if (line.asFloat(QStringLiteral("DJ")) <= 0 || line.asFloat(QStringLiteral("CBJJ")) <= 0) {
            state.SkipWithError("the scanned line holds no price or cost");
            return;
        }
    }
}

// The floor: the product of the barcode with its stock row, one statement through the
// connection as every look-up runs.
void bareLookup(benchmark::State& state) {
    Engine* e = use(state);
    if (!e)
        return;
    Connection& c = e->dm->MainConnection;
    const QString sql = QStringLiteral("select P.BM,P.MC,P.LSJ,K.KCSL,K.CBJJ from BM_SP P left "
                                       "join KC_KCDTB K on K.SPBM=P.BM and K.BMBM='01' where "
                                       "P.TM=?");
    std::mt19937 random(7);
    for (auto _ : state) {
        QSqlQuery q = c.exec(sql, {barcode(int(random() % kProducts))});
        if (!q.next()) {
            state.SkipWithError("bare look-up found nothing");
            return;
        }
        benchmark::DoNotOptimize(q.value(4));
    }
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    ServerDate = QDate::currentDate();
    LoginName = QStringLiteral("admin");
    UserCode = QStringLiteral("000");
    UserID = QStringLiteral("0");
    UserDept = QStringLiteral("01");
    OperatorName = QStringLiteral("收银员");
    DefaultCustomer = QStringLiteral("K1");
    DefaultSettlementMethod = QStringLiteral("01");
    SalePriceRule = QStringLiteral("DJ");
    StoreDiscountRate = 100;
    PriceDecimals = 2;
    AllowNegativeStock = false;
    for (int dbType : {0, 1}) {
        const std::string name = dbType == 0 ? "Sqlite" : "Postgres";
        benchmark::RegisterBenchmark(("BM_ScanToLine/" + name).c_str(), scanToLine)
            ->Arg(dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_ScanBareLookup/" + name).c_str(), bareLookup)
            ->Arg(dbType)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Windows and data modules go before the application does.
    for (Engine& e : g_engines) {
        e.till.reset();
        FormDM = e.dm.get();
        e.dm.reset();
        if (!e.pgDatabase.isEmpty())
            benchServerDropDatabase(e.pgDatabase);
    }
    FormDM = nullptr;
    return 0;
}
