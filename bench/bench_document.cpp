// Saving and auditing a purchase order of OPTICAL_BENCH_LINES lines among OPTICAL_BENCH_PRODUCTS
// products, and posting as many stock lines through PostStockLine, beside the bare SQL of the
// same writes, on the embedded engine and (when OPTICAL_TEST_PG_PORT names a server, started
// durable) on PostgreSQL, in one run. The bare SQL writes as the model does: the serial row
// locked, the lines in multi-row statements, the audit only of a bill not yet audited, on the
// same connection (the same durability). Compare each pair's times: the ratio is what the
// document model and the posting rule cost over the writes themselves.
#include "bench/BenchAccountSet.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"
#include "trade/document/PurchaseOrder.h"
#include "trade/document/StockPosting.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kProducts = benchProducts();
const int kLines = std::min(benchLines(), kProducts);
constexpr int kRowsPerStatement = kBenchRowsPerStatement;

struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString lineProduct(int i) {
    return benchLineProduct(i, kLines, kProducts);
}

// A formal account set with a store, a supplier and the products of the lines.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("document"));
    Connection& c = *s.db;
    c.exec(QStringLiteral("insert into BM_BM(BM,MC,LX,QY_FLAG) values('01','总店','自营','T')"));
    c.exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE) "
                          "values('G1','供货商',1,'T',0,0,0,0,0)"));
    TransactionScope t(c);
    for (int from = 0; from < kProducts; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kProducts - from);
        QVariantList binds;
        for (int i = from; i < from + rows; ++i)
            binds << benchProductCode(i) << QStringLiteral("镜片%1").arg(i);
        c.exec(QStringLiteral("insert into BM_SP(BM,MC,QY_FLAG) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,'T')")),
               binds);
    }
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

void fillOrder(PurchaseOrder& order, const QString& no) {
    order.load(no);
    order.startNew(no);
    order.SQL_ZB.setValue("RQ", ServerDate);
    order.SQL_ZB.setValue("BMBM", "01");
    order.SQL_ZB.setValue("DWBM", "G1");
    order.SQL_ZB.setValue("JBRBM", "000");
    order.SQL_ZB.setValue("YJS", 100);
    order.SQL_ZB.setValue("ZHJ", kLines * 12.5);
    for (int i = 0; i < kLines; ++i) {
        order.SQL_MX.append();
        order.SQL_MX.setValue("ID", no);
        order.SQL_MX.setValue("XH", i + 1);
        order.SQL_MX.setValue("SPBM", lineProduct(i));
        order.SQL_MX.setValue("SPMC", QStringLiteral("镜片%1").arg(i));
        order.SQL_MX.setValue("SL", 1);
        order.SQL_MX.setValue("DJ", 12.5);
        order.SQL_MX.setValue("JE", 12.5);
        order.SQL_MX.setValue("HJ", 12.5);
        order.SQL_MX.setValue("WDSL", 1);
        order.SQL_MX.post();
    }
}

void orderSaveAudit(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    static int n = 0; // the function runs more than once per benchmark
    for (auto _ : state) {
        state.PauseTiming();
        PurchaseOrder order(c);
        fillOrder(order, QStringLiteral("M%1").arg(n++));
        state.ResumeTiming();
        order.save();
        order.audit();
    }
}

// The same writes as the model makes, written out: header and lines, then the audit; each
// statement prepared once and kept on the connection, as the model's are.
void orderBareSql(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    static int n = 0; // the function runs more than once per benchmark
    for (auto _ : state) {
        const QString no = QStringLiteral("S%1").arg(n++);
        {
            TransactionScope t(c);
            // The operator's serial row, locked as the numbering does.
            c.run(QStringLiteral("update GG_LSH set LSH=LSH where YGBM=? and DJLX='DHD' and RQ=?"),
                  {UserCode, ServerDate});
            c.run(QStringLiteral("insert into DHD_ZB(ID,RQ,BMBM,DWBM,JBRBM,YJS,ZHJ,SH,ZDR) "
                                 "values(?,?,'01','G1','000',100,?,'F',?)"),
                  {no, ServerDate, kLines * 12.5, OperatorName});
            c.run(QStringLiteral("delete from DHD_MX where ID=?"), {no});
            for (int from = 0; from < kLines; from += kRowsPerStatement) {
                const int rows = std::min(kRowsPerStatement, kLines - from);
                QVariantList binds;
                for (int i = from; i < from + rows; ++i)
                    binds << no << i + 1 << lineProduct(i) << QStringLiteral("镜片%1").arg(i);
                c.run(QStringLiteral("insert into DHD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ,WDSL) "
                                     "values ") +
                          benchTuples(rows, QStringLiteral("(?,?,?,?,1,12.5,12.5,12.5,1)")),
                      binds);
            }
            t.commit();
        }
        TransactionScope t(c);
        if (c.run(QStringLiteral("update DHD_ZB set SH='T',SHR=?,WJS=100 where ID=? and SH='F'"),
                  {OperatorName, no}) != 1)
            state.SkipWithError("audit refused");
        c.run(QStringLiteral("update BM_WLDW set YUFYE=YUFYE+100,WLYE=WLYE+100 where BM='G1'"));
        t.commit();
    }
}

void posting(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    for (auto _ : state) {
        TransactionScope t(c);
        for (int i = kLines - 1; i >= 0; --i)
            PostStockLine(c,
                          {.store = QStringLiteral("01"),
                           .product = lineProduct(i),
                           .direction = StockMove::In,
                           .quantity = 2,
                           .amount = 25},
                          QStringLiteral("审核通过"), TFormDM::options);
        t.commit();
    }
}

void postingBareSql(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    for (auto _ : state) {
        TransactionScope t(c);
        for (int i = kLines - 1; i >= 0; --i)
            c.run(QStringLiteral("update KC_KCDTB set KCSL=KCSL+2,KCJE=KCJE+25,CBJJ=12.5 "
                                 "where BMBM='02' and SPBM=?"),
                  {lineProduct(i)});
        t.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        // The bare posting updates rows of store 02 made once here.
        Connection& c = *set(dbType).db;
        for (int i = 0; i < kLines; ++i)
            c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) "
                                  "values('02',?,0,0,0)"),
                   {lineProduct(i)});
        benchmark::RegisterBenchmark(("BM_OrderSaveAudit/" + engine).c_str(), orderSaveAudit,
                                     dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_OrderBareSql/" + engine).c_str(), orderBareSql, dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PostStockLine/" + engine).c_str(), posting, dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_PostingBareSql/" + engine).c_str(), postingBareSql,
                                     dbType)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engines.contains(1)) {
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
