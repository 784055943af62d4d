// One counter sale of OPTICAL_BENCH_LINES lines among OPTICAL_BENCH_PRODUCTS stocked products,
// paid by card, coupon and cash, checked, saved and posted as the till's "落单" does, beside the
// bare SQL of the same rows in the same two transactions (the save, then the posting), on the
// embedded engine and (when OPTICAL_TEST_PG_PORT names a server, started durable) on PostgreSQL,
// in one run. The bare SQL writes as the sale does: lines and settlement lines in multi-row
// statements, the audit only of a bill not yet audited, on the same connection and so with the
// same durability (every commit synced). The goal: the sale within 3 times its bare SQL.
#include "bench/BenchAccountSet.h"
#include "frontdesk/counter/CounterSale.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"
#include "trade/document/SettlementSplit.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kProductCount = benchProducts();
const int kLines = std::min(benchLines(), kProductCount);
constexpr int kRowsPerStatement = kBenchRowsPerStatement;

QString lineProduct(int line) {
    return benchLineProduct(line, kLines, kProductCount);
}

struct Set {
    std::unique_ptr<TFormDM> dm;
    std::unique_ptr<Dataset> methods;
    QString pgDatabase;
    int coupons = 0;
};

Set g_sets[2];

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// A formal account set with a store, a member with a card balance, the settlement methods and
// three stocked products.
Set& set(int dbType) {
    Set& s = g_sets[dbType];
    if (s.dm)
        return s;
    ProgramFolder::setPath(folder().path());
    s.dm = std::make_unique<TFormDM>();
    Connection& c = s.dm->MainConnection;
    s.pgDatabase = benchCreateAccountSet(c, dbType, folder().path(), QStringLiteral("counter"));
    TransactionScope t(c);
    c.exec(QStringLiteral("insert into BM_BM(BM,MC,LX,QY_FLAG) values('01','总店','自营','T')"));
    c.exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,YINSYE,YUSYE,YINFYE,YUFYE,WLYE,SB_FLAG,LJXF,"
        "LJJF,DXJF,SYJF,CARD_XF,CARD_YE) "
        "values('H1','会员',3,'T',0,1e9,0,0,-1e9,'F',0,0,0,0,0,1e9)"));
    c.exec(QStringLiteral("insert into HY_CARD(CARD,KHBM,STATE) values('8001','H1',?)"),
           {QStringLiteral("在用")});
    const std::pair<const char*, int> methods[] = {{"01", 0}, {"02", 2}, {"04", 4}, {"09", 9}};
    for (const auto& [bm, lx] : methods)
        c.exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values(?,?,?,'T')"),
               {QLatin1String(bm), QStringLiteral("方式") + QLatin1String(bm), lx});
    c.exec(QStringLiteral("insert into DJQ_ZB(PH,MC,MZ,SL,QQ,ZQ) values('QB','券',30,0,?,?)"),
           {QDate(2000, 1, 1), QDate(2099, 12, 31)});
    for (int from = 0; from < kProductCount; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kProductCount - from);
        QVariantList products, stock;
        for (int i = from; i < from + rows; ++i) {
            const QString p = benchProductCode(i);
            products << p << QStringLiteral("镜片") + p << p;
            stock << p;
        }
        c.exec(QStringLiteral("insert into BM_SP(BM,MC,TM,JLDW,LSJ,HYJ,QY_FLAG,JP,LB) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,?,'片',120,100,'T','','01')")),
               products);
        c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values ") +
                   benchTuples(rows, QStringLiteral("('01',?,1e9,5e10,50)")),
               stock);
    }
    t.commit();
    c.exec(QStringLiteral("analyze"));
    s.methods = std::make_unique<Dataset>(&c);
    s.methods->open(QStringLiteral("select * from BM_JSFS where QY_FLAG='T' order by BM"));
    return s;
}

Set* use(benchmark::State& state) {
    const int dbType = int(state.range(0));
    if (dbType == 1 && !benchServerAvailable()) {
        state.SkipWithError("no PostgreSQL server (OPTICAL_TEST_PG_PORT)");
        return nullptr;
    }
    Set& s = set(dbType);
    FormDM = s.dm.get();
    DBType = dbType;
    TFormDM::GetServerDate();
    return &s;
}

// A fresh coupon for the next sale (the bare SQL uses one too).
QString newCoupon(Set& s) {
    const QString hm = QStringLiteral("Q%1").arg(++s.coupons);
    s.dm->MainConnection.exec(QStringLiteral("insert into DJQ_MX(PH,HM,ZT) values('QB',?,0)"),
                              {hm});
    return hm;
}

// The sale as the clerk leaves it before "落单": three lines entered through the barcode box and
// the split of card 100, a coupon and cash.
void ringUp(Set& s, CounterSale& bill) {
    Connection& c = s.dm->MainConnection;
    const QString no = TFormDM::NextBillNo(QStringLiteral("XSD"));
    bill.load(no);
    bill.startNew(no);
    bill.SQL_ZB.setValue(QStringLiteral("BMBM"), QStringLiteral("01"));
    bill.SQL_ZB.setValue(QStringLiteral("DWBM"), QStringLiteral("H1"));
    bill.SQL_ZB.setValue(QStringLiteral("JBRBM"), UserCode);
    bill.storeCode = QStringLiteral("01");
    Dataset partner(&c);
    partner.open(QStringLiteral("select * from BM_WLDW where BM='H1'"));
    bill.applyPriceKind(partner);
    for (int line = 0; line < kLines; ++line) {
        Dataset product(&c);
        bill.findProducts(product, lineProduct(line), ProductEntry::Typed);
        bill.SQL_MX.append();
        bill.fillLineFromProduct(product);
        bill.priceCurrentLine(false);
        bill.SQL_MX.post();
    }
    bill.calcTotals();
    SettlementSplit::CouponOptions coupons;
    coupons.DJQ_QY = true;
    coupons.DJQ_MZJE = 100;
    coupons.DJQ_DKJE = 20;
    SettlementSplit split(c, bill.SQL_ZB, bill.SQL_JS, *s.methods, &coupons);
    split.member = bill.member;
    split.show();
    split.enterReceived(split.lineOfKind(2), 100);
    bool ok = false;
    split.addCoupon(newCoupon(s), ok);
    split.enterReceived(split.lineOfKind(0), bill.SQL_ZB.asFloat(QStringLiteral("WJS")) + 20);
    split.confirm();
}

void BM_CounterSalePost(benchmark::State& state) {
    Set* s = use(state);
    if (!s)
        return;
    for (auto _ : state) {
        state.PauseTiming();
        CounterSale bill(s->dm->MainConnection);
        ringUp(*s, bill);
        state.ResumeTiming();
        if (bill.checks(false))
            state.SkipWithError("refused");
        bill.save();
        if (bill.arrears(true) != CounterSale::Arrears::None ||
            !bill.checkMemberCard().refusal.isEmpty())
            state.SkipWithError("refused");
        bill.audit();
    }
}

// The rows the sale writes: serial, header, the lines and three settlement lines; then the
// stock rows, the member row, the coupon and the audit flag.
// Each statement is prepared once and kept on the connection, as the sale's are.
void BM_CounterSaleBareSql(benchmark::State& state) {
    Set* s = use(state);
    if (!s)
        return;
    Connection& c = s->dm->MainConnection;
    static int n = 0; // the function runs more than once per benchmark
    for (auto _ : state) {
        state.PauseTiming();
        const QString hm = newCoupon(*s);
        const QString no = QStringLiteral("B%1").arg(++n);
        state.ResumeTiming();
        {
            TransactionScope t(c);
            c.run(QStringLiteral("update GG_LSH set LSH=LSH+1 where YGBM=? and DJLX='XSD'"),
                  {UserCode});
            const double total = 100.0 * kLines;
            c.run(QStringLiteral(
                      "insert into XSD_ZB(ID,RQ,BMBM,DWBM,JBRBM,ZJE,ZHJ,YJS,SK,ZL,XJS,EJS,WJS,"
                      "CZJE,BCJF,SH,ZDR,LX) values(?,?,'01','H1',?,?,?,?,?,20,?,?,0,"
                      "100,?,'F',?,?)"),
                  {no, ServerDate, UserCode, total, total, total, total + 20, total, total,
                   total - 130, OperatorName, QStringLiteral("零售")});
            for (int from = 0; from < kLines; from += kRowsPerStatement) {
                const int rows = std::min(kRowsPerStatement, kLines - from);
                QVariantList binds;
                for (int i = from; i < from + rows; ++i)
                    binds << no << i + 1 << lineProduct(i) << lineProduct(i);
                c.run(QStringLiteral(
                          "insert into XSD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,HJ,XSCB,ZP,JF) values ") +
                          benchTuples(rows, QStringLiteral("(?,?,?,?,1,100,100,100,50,'F','T')")),
                      binds);
            }
            c.run(QStringLiteral("insert into XSD_JS(ID,XH,BM,LX,SK,JSJE,PH) values "
                                 "(?,1,'01',0,?,?,NULL),(?,2,'02',2,100,100,NULL),"
                                 "(?,3,'04',4,30,30,?)"),
                  {no, total - 110, total - 130, no, no, hm});
            t.commit();
        }
        TransactionScope t(c);
        for (int i = 0; i < kLines; ++i)
            c.run(QStringLiteral("update KC_KCDTB set KCSL=KCSL-1,KCJE=KCJE-50 "
                                 "where BMBM='01' and SPBM=?"),
                  {lineProduct(i)});
        c.run(QStringLiteral("update BM_WLDW set LJXF=LJXF+?,LJJF=LJJF+?,SYJF=SYJF+?,"
                             "CARD_XF=CARD_XF+100,CARD_YE=CARD_YE-100,YUSYE=YUSYE-100,"
                             "WLYE=WLYE+100,ZJXFRQ=? where BM='H1'"),
              {100.0 * kLines, 100.0 * kLines - 130, 100.0 * kLines - 130, ServerDate});
        c.run(QStringLiteral("update DJQ_MX set ZT=1,ID=? where HM=? and ZT=0"), {no, hm});
        if (c.run(QStringLiteral("update XSD_ZB set SH='T',SHR=? where ID=? and SH='F'"),
                  {OperatorName, no}) != 1)
            state.SkipWithError("audit refused");
        t.commit();
    }
}

// Arg 0: embedded engine, 1: PostgreSQL.
BENCHMARK(BM_CounterSalePost)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CounterSaleBareSql)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    UserCode = QStringLiteral("000");
    OperatorName = QStringLiteral("管理员");
    LoginName = QStringLiteral("admin");
    PriceDecimals = 2;
    PointsRate = 1;
    AllowNegativeStock = false;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    FormDM = nullptr;
    QString pg = g_sets[1].pgDatabase;
    for (Set& s : g_sets) {
        s.methods.reset();
        s.dm.reset();
    }
    if (!pg.isEmpty())
        benchServerDropDatabase(pg);
    return 0;
}
