// The receipt's two heavy steps in a year of a busy shop: listing the open items of a customer
// with OPTICAL_BENCH_OPEN_BILLS open sales bills (2,000 when unset) among
// OPTICAL_BENCH_SALES sales headers (100,000 when unset), and auditing a receipt of
// OPTICAL_BENCH_RECEIPT_LINES lines (500 when unset) over as many of them, beside the bare SQL of
// the same reads and writes, on the embedded engine and (when OPTICAL_TEST_PG_PORT names a
// server, started durable) on PostgreSQL, in one run. The bare listing runs the model's queries
// (the start date, every source kind, both opening kinds) and reads every row; the bare audit
// locks and reads the receipt, reads its lines, locks, reads and writes each source, the
// partner and the header in one transaction. With OPTICAL_BENCH_PLANS set the run first prints
// the plans of the listing's and the audit's look-ups.
#include "bench/BenchAccountSet.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "settlement/OpenItems.h"
#include "settlement/SettlementBill.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <cstdio>
#include <memory>

namespace {

const int kSales = benchSize("OPTICAL_BENCH_SALES", 100000);
const int kOpen = std::min(benchSize("OPTICAL_BENCH_OPEN_BILLS", 2000), kSales / 4);
const int kReceiptLines = std::min(benchSize("OPTICAL_BENCH_RECEIPT_LINES", 500), kOpen);
constexpr int kCustomers = 1000;
constexpr int kOpeningItems = 20 * kCustomers;
constexpr int kRowsPerStatement = kBenchRowsPerStatement;
const QString kCustomer = QStringLiteral("K0000");
const QString kDept = QStringLiteral("01");

// The data module of one engine: the bills' summaries and numbers read its connection.
struct Set {
    std::unique_ptr<TFormDM> dm;
    Connection* db = nullptr;
    QString pgDatabase;
    int receipts = 0;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString customerCode(int i) {
    return QStringLiteral("K%1").arg(i, 4, 10, QLatin1Char('0'));
}

// Sale i: the first kOpen are the customer's open bills, the next kOpen its settled ones, the
// rest the other customers', every second of them open; dated over the year, in order.
struct Sale {
    QString customer;
    double open;
};
Sale sale(int i) {
    if (i < kOpen)
        return {kCustomer, 1e6};
    if (i < 2 * kOpen)
        return {kCustomer, 0};
    return {customerCode(1 + i % (kCustomers - 1)), i % 2 ? 300.0 : 0.0};
}

QDate saleDay(int i) {
    return QDate(ServerDate.year(), 1, 1).addDays(i % 365);
}

// A formal account set with a store, the customers, a cash method, the year's sales and the
// opening items.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    FormDM = s.dm.get();
    DBType = dbType;
    if (s.db)
        return s;
    s.dm = std::make_unique<TFormDM>();
    FormDM = s.dm.get();
    s.db = &s.dm->MainConnection;
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("settlement"));
    Connection& c = *s.db;
    c.exec(QStringLiteral("insert into BM_BM(BM,MC,LX,QY_FLAG) values(?,'总店','自营','T')"),
           {kDept});
    c.exec(QStringLiteral("delete from BM_JSFS where BM='B1'"));
    c.exec(QStringLiteral("insert into BM_JSFS(BM,MC,LX,QY_FLAG) values('B1','现金',0,'T')"));
    TransactionScope t(c);
    for (int from = 0; from < kCustomers; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kCustomers - from);
        QVariantList binds;
        for (int i = from; i < from + rows; ++i)
            binds << customerCode(i) << QStringLiteral("客户%1").arg(i);
        c.exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,QY_FLAG,LLBM,YINSYE,YUSYE,YINFYE,"
                              "YUFYE,WLYE) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,2,'T','01',0,0,0,0,0)")),
               binds);
    }
    for (int from = 0; from < kSales; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kSales - from);
        QVariantList binds;
        for (int i = from; i < from + rows; ++i) {
            const Sale x = sale(i);
            binds << QStringLiteral("S%1").arg(i, 7, 10, QLatin1Char('0'))
                  << QDateTime(saleDay(i), QTime(10, 0)) << x.customer << 2e6 << 2e6 - x.open
                  << x.open << QStringLiteral("销售[镜片%1]").arg(i);
        }
        c.exec(QStringLiteral("insert into XSD_ZB(ID,RQ,DWBM,BMBM,SH,YJS,EJS,WJS,ZY,JBRMC,ZDR,"
                              "SHR) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,?,'01','T',?,?,?,?,'管理员','管理员',"
                                                    "'管理员')")),
               binds);
    }
    // Last year's opening bill with items of every customer, the customer's own settled: the
    // listing reads them, the start date stays 1899.
    c.exec(QStringLiteral("insert into QCWLD_ZB(ID,RQ,ZDR,SH) values('Q0',?,'管理员','T')"),
           {QDate(ServerDate.year() - 1, 1, 1)});
    for (int from = 0; from < kOpeningItems; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kOpeningItems - from);
        QVariantList binds;
        for (int i = from; i < from + rows; ++i) {
            const QString customer = customerCode(i % kCustomers);
            binds << i + 1 << customer
                  << (i % 2 ? QStringLiteral("预付账款") : QStringLiteral("应收账款"))
                  << (customer == kCustomer ? 0.0 : 100.0);
        }
        c.exec(QStringLiteral("insert into QCWLD_MX(ID,XH,DJLX,DJID,DWBM,DWMC,KXLX,YJS,EJS,WJS,"
                              "BMBM,JBRMC) values ") +
                   benchTuples(rows, QStringLiteral("('Q0',?,'期初往来余额单','Q0',?,'客户',?,"
                                                    "100,0,?,'01','管理员')")),
               binds);
    }
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

// A new receipt of the customer with its open items listed.
void startReceipt(SettlementBill& bill, const QString& no) {
    bill.startNew(no);
    Dataset& h = bill.SQL_ZB;
    h.setValue("RQ", ServerDate);
    h.setValue("DWBM", kCustomer);
    h.setValue("DWMC", QStringLiteral("客户0"));
    h.setValue("BMBM", kDept);
    h.setValue("JBRBM", "000");
    h.setValue("JBRMC", OperatorName);
    Dataset methods(&bill.connection());
    methods.open(QStringLiteral("select * from BM_JSFS where BM='B1'"));
    bill.chooseMethod(methods);
    bill.loadOpenItems(kDept, false, ServerDate);
}

// A saved receipt settling 1 on each of the first kReceiptLines open items.
void savedReceipt(SettlementBill& bill, const QString& no) {
    startReceipt(bill, no);
    if (bill.SQL_MX.recordCount() != kOpen)
        throw DbError(QStringLiteral("the open items are not listed"));
    const int xjs = bill.SQL_MX.fieldIndex(QStringLiteral("XJS"));
    for (int r = 0; r < kReceiptLines; ++r)
        bill.SQL_MX.setValueAt(r, xjs, 1.0);
    bill.SQL_MX.post();
    bill.calcTotals();
    if (bill.checkAmounts() || bill.checkLines() != 0)
        throw DbError(QStringLiteral("the receipt is refused"));
    bill.dropUnallocatedLines();
    bill.setSummary();
    bill.prepareSave();
    bill.save();
}

void listing(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    SettlementBill bill(OpenItems::SettlementSide::receipt(), *s.db);
    for (auto _ : state) {
        state.PauseTiming();
        bill.close();
        state.ResumeTiming();
        startReceipt(bill, QStringLiteral("L%1").arg(++s.receipts));
        if (bill.SQL_MX.recordCount() != kOpen)
            state.SkipWithError("the open items are not listed");
    }
}

// The listing's statements as the model sends them, every row read.
QStringList listingSql(Connection& c) {
    const QString since = c.dialect().dateLiteral(QDate(1899, 1, 1));
    QStringList out;
    for (const OpenItems::SourceKind& k : OpenItems::SettlementSide::receipt().sources) {
        if (!k.isOpening()) {
            out << QStringLiteral("select ID,RQ,ZY,") +
                       (k.dueFromTotal ? QStringLiteral("ZJE") : QStringLiteral("YJS")) +
                       QStringLiteral(" as YJS,EJS,WJS,JBRMC,ZDR,SHR,BZ from ") + k.table +
                       QStringLiteral(" where DWBM=? and BMBM=? and RQ>=") + since +
                       QStringLiteral(" and SH='T'") +
                       (k.advanceOnly ? QStringLiteral(" and BJ='T'") : QString()) +
                       QStringLiteral(" and WJS<>0 order by RQ,ID");
            continue;
        }
        out << QStringLiteral("select M.DJID,M.DJRQ,M.ZY,M.YJS,M.EJS,M.WJS,M.JBRMC,M.ZDR,M.SHR,"
                              "M.BZ from QCWLD_ZB Z join QCWLD_MX M on Z.ID=M.ID where M.DWBM=? "
                              "and M.BMBM=? and Z.RQ>=") +
                   since + QStringLiteral(" and M.WJS<>0 and M.KXLX='") + k.openingKind +
                   QStringLiteral("' and Z.SH='T' order by Z.ID,M.XH");
    }
    return out;
}

QString startDateSql(Connection& c) {
    return c.dialect().limit(QStringLiteral("select 1 from QCWLD_ZB where ") +
                                 c.dialect().yearOf(QStringLiteral("RQ")) +
                                 QStringLiteral("=? and SH='T'"),
                             1);
}

void listingBareSql(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    const QStringList sql = listingSql(c);
    const QString start = startDateSql(c);
    for (auto _ : state) {
        int rows = 0;
        double sum = 0;
        c.query(start, {ServerDate.year()}, [](QSqlQuery& q) { q.next(); });
        for (const QString& statement : sql)
            c.query(statement, {kCustomer, kDept}, [&](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    for (int f = 0; f < 10; ++f)
                        sum += q.value(f).toString().size();
                }
            });
        benchmark::DoNotOptimize(sum);
        if (rows != kOpen)
            state.SkipWithError("the open items are not listed");
    }
}

void audit(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    for (auto _ : state) {
        state.PauseTiming();
        SettlementBill bill(OpenItems::SettlementSide::receipt(), *s.db);
        savedReceipt(bill, QStringLiteral("A%1").arg(++s.receipts));
        state.ResumeTiming();
        bill.audit();
    }
}

// The receipt the bare audit posts, saved once; each run starts from it unaudited.
QString bareReceipt(Set& s) {
    static QString no[2];
    QString& n = no[s.db->dbType()];
    if (n.isEmpty()) {
        n = QStringLiteral("B%1").arg(++s.receipts);
        SettlementBill bill(OpenItems::SettlementSide::receipt(), *s.db);
        savedReceipt(bill, n);
    }
    return n;
}

void auditBareSql(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    const QString no = bareReceipt(s);
    const QString forUpdate = c.dialect().forUpdate();
    for (auto _ : state) {
        state.PauseTiming();
        c.run(QStringLiteral("update SKD_ZB set SH='F' where ID=?"), {no});
        state.ResumeTiming();
        TransactionScope t(c);
        c.lockRow(QStringLiteral("SKD_ZB"), QStringLiteral("ID"), no);
        QString partner;
        c.query(QStringLiteral("select * from SKD_ZB where ID=?") + forUpdate, {no},
                [&](QSqlQuery& q) {
                    q.next();
                    partner = q.value(QStringLiteral("DWBM")).toString();
                });
        QList<QPair<QString, double>> lines;
        c.query(QStringLiteral("select * from SKD_MX where ID=? order by XH"), {no},
                [&](QSqlQuery& q) {
                    while (q.next())
                        lines << qMakePair(q.value(QStringLiteral("DJID")).toString(),
                                           q.value(QStringLiteral("XJS")).toDouble());
                });
        double due = 0;
        for (auto it = lines.crbegin(); it != lines.crend(); ++it) {
            double ejs = 0, wjs = 0;
            c.query(QStringLiteral("select EJS,WJS,SH from XSD_ZB where ID=?") + forUpdate,
                    {it->first}, [&](QSqlQuery& q) {
                        q.next();
                        ejs = q.value(0).toDouble();
                        wjs = q.value(1).toDouble();
                    });
            c.run(QStringLiteral("update XSD_ZB set EJS=?,WJS=? where ID=?"),
                  {ejs + it->second, wjs - it->second, it->first});
            due += it->second;
        }
        double receivable = 0, wlye = 0;
        c.query(QStringLiteral("select * from BM_WLDW where BM=?") + forUpdate, {partner},
                [&](QSqlQuery& q) {
                    q.next();
                    receivable = q.value(QStringLiteral("YINSYE")).toDouble();
                    wlye = q.value(QStringLiteral("WLYE")).toDouble();
                });
        c.run(QStringLiteral("update BM_WLDW set YINSYE=?,WLYE=? where BM=?"),
              {receivable - due, wlye - due, partner});
        c.run(QStringLiteral("update SKD_ZB set SH='T',SHR=? where ID=?"), {OperatorName, no});
        t.commit();
    }
}

// The plans of the listing's statements and of the audit's look-ups of one source.
void printPlans(Connection& c) {
    const QString explain =
        c.dbType() == 1 ? QStringLiteral("explain ") : QStringLiteral("explain query plan ");
    auto show = [&](const QString& sql, const QVariantList& binds) {
        std::printf("%s\n", qPrintable(sql));
        // The server plans no prepared explain: its values go in as literals.
        QString text = explain + sql;
        QVariantList values = binds;
        if (c.dbType() == 1) {
            for (const QVariant& v : binds)
                text.replace(text.indexOf(QLatin1Char('?')), 1,
                             v.typeId() == QMetaType::QString ? sqlQuote(v.toString())
                                                              : v.toString());
            values.clear();
        }
        c.query(text, values, [](QSqlQuery& q) {
            while (q.next())
                std::printf("    %s\n", qPrintable(q.value(q.record().count() - 1).toString()));
        });
        std::fflush(stdout);
    };
    show(startDateSql(c), {ServerDate.year()});
    for (const QString& sql : listingSql(c))
        show(sql, {kCustomer, kDept});
    show(QStringLiteral("select ID from XSD_ZB where ID in (?,?) order by ID") +
             c.dialect().forUpdate(),
         {QStringLiteral("S0000001"), QStringLiteral("S0000002")});
    show(QStringLiteral("select EJS,WJS,SH from XSD_ZB where ID=?") + c.dialect().forUpdate(),
         {QStringLiteral("S0000001")});
    show(c.dialect().limit(QStringLiteral("select ID,XH from QCWLD_MX where DJID=? and DWBM=? "
                                          "and KXLX in (?,?) order by ID desc"),
                           1),
         {QStringLiteral("Q0"), kCustomer, QStringLiteral("应收账款"), QStringLiteral("预付账款")});
    show(QStringLiteral("select * from BM_WLDW where BM=?"), {kCustomer});
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        set(dbType);
        if (!qEnvironmentVariable("OPTICAL_BENCH_PLANS").isEmpty())
            printPlans(*set(dbType).db);
        benchRegister({{"BM_OpenItemsListing/", listing},
                       {"BM_OpenItemsListingBareSql/", listingBareSql},
                       {"BM_ReceiptAudit/", audit},
                       {"BM_ReceiptAuditBareSql/", auditBareSql}},
                      dbType);
    }
    benchRunRegistered(argc, argv);
    if (engines.contains(1)) {
        const QString name = set(1).pgDatabase;
        set(1).db->close();
        benchServerDropDatabase(name);
    }
    return 0;
}
