// An opening-stock bill of OPTICAL_BENCH_OPENING_LINES lines (10,000 when unset) imported from a
// workbook, saved and audited into a store that holds none of its products yet, beside the bare
// SQL of the same inserts and stock-row writes, on the embedded engine and (when
// OPTICAL_TEST_PG_PORT names a server, started durable) on PostgreSQL, in one run. The import
// alone (the workbook read, the lines appended and completed) is timed apart, so the save and
// audit can be read against the floor without it. The bare SQL writes what the model writes, in
// as few statements: the serial row locked, the header, the lines in multi-row statements, the
// audit of a bill not yet audited with the stock rows added to in as many rows per statement as
// the engine writes fastest, on the same connection.
#include "bench/BenchAccountSet.h"
#include "inventory/OpeningStockBill.h"
#include "masterdata/ImportMapping.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/SheetReader.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <xlsxwriter.h>

namespace {

const int kLines = benchSize("OPTICAL_BENCH_OPENING_LINES", 10000);
const int kProducts = std::max(benchProducts(), kLines);
constexpr int kRowsPerStatement = kBenchRowsPerStatement;

struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
    int stores = 0;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString lineProduct(int i) {
    return benchLineProduct(i, kLines, kProducts);
}
double lineQty(int i) {
    return 1 + i % 7;
}
double linePrice(int i) {
    return 10 + (i % 50) * 0.5;
}

// The workbook a shop fills: code, quantity, unit price and amount of every line.
QString workbook() {
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("opening.xlsx"));
        lxw_workbook* book = workbook_new(file.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        const char* titles[] = {"商品编码", "数量", "单价", "金额"};
        for (int c = 0; c < 4; ++c)
            worksheet_write_string(sheet, 0, lxw_col_t(c), titles[c], nullptr);
        for (int i = 0; i < kLines; ++i) {
            const auto row = lxw_row_t(i + 1);
            worksheet_write_string(sheet, row, 0, lineProduct(i).toUtf8().constData(), nullptr);
            worksheet_write_number(sheet, row, 1, lineQty(i), nullptr);
            worksheet_write_number(sheet, row, 2, linePrice(i), nullptr);
            worksheet_write_number(sheet, row, 3, lineQty(i) * linePrice(i), nullptr);
        }
        if (workbook_close(book) != LXW_NO_ERROR)
            throw DbError(QStringLiteral("workbook not written"));
        return file;
    }();
    return path;
}

// A formal account set with the products of the lines.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("inventory"));
    Connection& c = *s.db;
    TransactionScope t(c);
    for (int from = 0; from < kProducts; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kProducts - from);
        QVariantList binds;
        for (int i = from; i < from + rows; ++i)
            binds << benchProductCode(i) << QStringLiteral("镜片%1").arg(i);
        c.exec(QStringLiteral("insert into BM_SP(BM,MC,JLDW,QY_FLAG,LB) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,'片','T','01')")),
               binds);
    }
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

// A store new to every product, so each run makes its stock rows as an opening does.
QString newStore(Set& s) {
    const QString code = QStringLiteral("S%1").arg(++s.stores, 4, 10, QLatin1Char('0'));
    s.db->exec(QStringLiteral("insert into BM_BM(BM,MC,LX,QY_FLAG) values(?,?,'自营','T')"),
               {code, QStringLiteral("门店") + code});
    return code;
}

// The workbook's columns, in its order, as the saved import mapping gives them.
ImportMapping::ColumnMap columnMap() {
    ImportMapping::ColumnMap map;
    map.fields = {QStringLiteral("SPBM"), QStringLiteral("SL"), QStringLiteral("DJ"),
                  QStringLiteral("JE")};
    return map;
}

void startBill(OpeningStockBill& bill, const QString& no, const QString& store) {
    bill.load(no);
    bill.startNew(no);
    bill.SQL_ZB.setValue("RQ", ServerDate);
    bill.SQL_ZB.setValue("BMBM", store);
}

// The window's import: the workbook read, its rows appended to the lines, the lines completed.
void importLines(OpeningStockBill& bill) {
    const Sheet sheet = readFirstSheet(workbook());
    ImportMapping::importRows(bill.SQL_MX, columnMap(), sheet, 0);
    bill.completeLines();
    bill.calcTotals();
}

// Then the save's checks, the save and the audit.
void saveAndAudit(OpeningStockBill& bill) {
    bill.normaliseLines();
    if (bill.firstUnknownProduct() != 0)
        throw DbError(QStringLiteral("unknown product"));
    bill.SQL_MX.first();
    bill.SQL_ZB.setValue("ZY", OpeningStockBill::summaryFor(bill.SQL_MX.asString("SPMC")));
    bill.save();
    bill.audit();
}

void openingImport(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpeningStockBill bill(*s.db);
        startBill(bill, QStringLiteral("I%1").arg(n++), QStringLiteral("01"));
        state.ResumeTiming();
        importLines(bill);
    }
}

void openingSaveAudit(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpeningStockBill bill(*s.db);
        startBill(bill, QStringLiteral("Q%1").arg(n++), newStore(s));
        importLines(bill);
        state.ResumeTiming();
        saveAndAudit(bill);
    }
}

void openingImportSaveAudit(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        OpeningStockBill bill(*s.db);
        startBill(bill, QStringLiteral("W%1").arg(n++), newStore(s));
        state.ResumeTiming();
        importLines(bill);
        saveAndAudit(bill);
    }
}

// The same rows written out: header and lines, then the audit with each line's stock row.
void openingBareSql(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    static int n = 0;
    double total = 0, qty = 0;
    for (int i = 0; i < kLines; ++i) {
        qty += lineQty(i);
        total += lineQty(i) * linePrice(i);
    }
    for (auto _ : state) {
        state.PauseTiming();
        const QString store = newStore(s);
        state.ResumeTiming();
        const QString no = QStringLiteral("B%1").arg(n++);
        {
            TransactionScope t(c);
            c.run(
                QStringLiteral("update GG_LSH set LSH=LSH where YGBM=? and DJLX='QCKCD' and RQ=?"),
                {UserCode, ServerDate});
            c.run(QStringLiteral("insert into QCKCD_ZB(ID,RQ,BMBM,ZDR,SH,ZSL,ZJE,ZY) "
                                 "values(?,?,?,?,'F',?,?,?)"),
                  {no, ServerDate, store, OperatorName, qty, total,
                   QStringLiteral("期初库存[镜片0]")});
            c.run(QStringLiteral("delete from QCKCD_MX where ID=?"), {no});
            for (int from = 0; from < kLines; from += kRowsPerStatement) {
                const int rows = std::min(kRowsPerStatement, kLines - from);
                QVariantList binds;
                for (int i = from; i < from + rows; ++i)
                    binds << no << i + 1 << lineProduct(i) << QStringLiteral("镜片%1").arg(i)
                          << lineQty(i) << linePrice(i) << lineQty(i) * linePrice(i);
                c.run(QStringLiteral("insert into QCKCD_MX(ID,XH,SPBM,SPMC,JLDW,SL,DJ,JE) "
                                     "values ") +
                          benchTuples(rows, QStringLiteral("(?,?,?,?,'片',?,?,?)")),
                      binds);
            }
            t.commit();
        }
        TransactionScope t(c);
        if (c.run(QStringLiteral("update QCKCD_ZB set SH='T',SHR=? where ID=? and SH='F'"),
                  {OperatorName, no}) != 1)
            state.SkipWithError("audit refused");
        const int perWrite = std::min(kRowsPerStatement, c.dialect().rowsPerWrite());
        for (int to = kLines; to > 0; to -= perWrite) {
            const int rows = std::min(perWrite, to);
            QVariantList binds;
            for (int i = to - 1; i >= to - rows; --i)
                binds << store << lineProduct(i) << lineQty(i) << lineQty(i) * linePrice(i)
                      << linePrice(i);
            c.run(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values ") +
                      benchTuples(rows, QStringLiteral("(?,?,?,?,?)")) +
                      QStringLiteral(" on conflict(BMBM,SPBM) do update set "
                                     "KCSL=KC_KCDTB.KCSL+excluded.KCSL,"
                                     "KCJE=KC_KCDTB.KCJE+excluded.KCJE,CBJJ=excluded.CBJJ"),
                  binds);
        }
        t.commit();
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    workbook();
    for (int dbType : engines) {
        set(dbType);
        benchRegister({{"BM_OpeningImport/", openingImport},
                       {"BM_OpeningSaveAudit/", openingSaveAudit},
                       {"BM_OpeningImportSaveAudit/", openingImportSaveAudit},
                       {"BM_OpeningBareSql/", openingBareSql}},
                      dbType);
    }
    benchRunRegistered(argc, argv);
    if (engines.contains(1)) {
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
