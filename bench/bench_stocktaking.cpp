// Stock-taking of OPTICAL_BENCH_STOCKTAKING_LINES lines (10,000 when unset) on the embedded
// engine and (when OPTICAL_TEST_PG_PORT names a server, started durable) on PostgreSQL, each
// beside the bare SQL of the same reads and writes in the same run:
//   (a) a terminal workbook of that many rows (barcodes as number cells) read, looked up and
//       saved as a store's preparation sheet that already holds as many rows;
//   (b) a bill generated from a store's book stock of that many rows, every line selected and
//       counted one above its book, saved and audited with the book re-check.
// The bare SQL reads the products by barcode and the shelf codes in runs, rewrites the sheet in
// multi-row statements; for the bill it reads the stock rows, writes header and lines, reads the
// book quantities in runs and writes each stock row once, last to first.
#include "bench/BenchAccountSet.h"
#include "inventory/StocktakingBill.h"
#include "inventory/StocktakingSheet.h"
#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/SheetReader.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>
#include <xlsxwriter.h>

namespace {

// Both stores are filled with this many products, the workbook has one row for each, and the
// generated bill must come out with exactly this many lines.
const int kLines = benchSize("OPTICAL_BENCH_STOCKTAKING_LINES", 10000);
constexpr int kRowsPerStatement = kBenchRowsPerStatement;
// Two stores keep the workloads apart: the sheet runs rewrite PDD_FB for S001 only, the bill runs
// change the stock of S002 only.
const QString kSheetStore = QStringLiteral("S001");
const QString kBookStore = QStringLiteral("S002");

// One engine's account set. pgDatabase outlives db because the server database can only be dropped
// by name once the connection is gone.
struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

// Thirteen digits, "69" and the index padded to eleven: 42 gives 6900000000042. That is far below
// 2^53, so the code passes through a double, the form of a number cell, without losing a digit.
QString barcodeOf(int i) {
    return QStringLiteral("69%1").arg(qlonglong(i), 11, 10, QLatin1Char('0'));
}
// Cycles through 1 to 9, so no row has a count of zero: index 8 gives 9, index 9 gives 1 again.
double countOf(int i) {
    return 1 + i % 9;
}

// The terminal's workbook: a title row, then barcode (a number cell) and count per row.
QString workbook() {
    // The static initializer writes the workbook on the first call; later calls return only the
    // path, so the timed loops that call workbook() read the file but never write it.
    static const QString path = [] {
        const QString file = folder().filePath(QStringLiteral("terminal.xlsx"));
        lxw_workbook* book = workbook_new(file.toUtf8().constData());
        lxw_worksheet* sheet = workbook_add_worksheet(book, "Sheet1");
        worksheet_write_string(sheet, 0, 0, "条码", nullptr);
        worksheet_write_string(sheet, 0, 1, "数量", nullptr);
        for (int i = 0; i < kLines; ++i) {
            // Row 0 holds the titles, so item i goes to row i + 1.
            const auto row = lxw_row_t(i + 1);
            worksheet_write_number(sheet, row, 0, barcodeOf(i).toDouble(), nullptr);
            worksheet_write_number(sheet, row, 1, countOf(i), nullptr);
        }
        // libxlsxwriter puts the file together and releases the book here, so a failed write shows
        // up only in this result. A throw leaves the static path uninitialized.
        if (workbook_close(book) != LXW_NO_ERROR)
            throw DbError(QStringLiteral("workbook not written"));
        return file;
    }();
    return path;
}

// A formal account set with the products, a sheet store whose sheet holds a row per product
// and a book store holding every product.
Set& set(int dbType) {
    // Indexed by dbType, 0 for the embedded engine and 1 for PostgreSQL. A set is built once and
    // shared by all four benchmarks, so each starts from the rows that earlier iterations left.
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("stocktaking"));
    Connection& c = *s.db;
    TransactionScope t(c);
    for (const QString& store : {kSheetStore, kBookStore})
        c.exec(QStringLiteral("insert into BM_BM(BM,MC,LX,QY_FLAG) values(?,?,'自营','T')"),
               {store, QStringLiteral("门店") + store});
    // Every statement takes kRowsPerStatement rows except the last, which takes what remains; the
    // tuple count passed to benchTuples must match the rows bound.
    for (int from = 0; from < kLines; from += kRowsPerStatement) {
        const int rows = std::min(kRowsPerStatement, kLines - from);
        QVariantList products, sheet, stock, shelves;
        for (int i = from; i < from + rows; ++i) {
            products << benchProductCode(i) << barcodeOf(i) << QStringLiteral("镜片%1").arg(i)
                     << QStringLiteral("H%1").arg(i % 50);
            // The sheet already lists every product with a count of 1, so the import meets a full
            // sheet and not an empty one.
            sheet << kSheetStore << i + 1 << benchProductCode(i) << 1;
            // Quantity 20, value 200 and cost 10 agree with each other (20 * 10 = 200), and a
            // quantity above zero lets each product pass the KCSL>0 condition of the bare bill.
            stock << kBookStore << benchProductCode(i) << 20 << 200 << 10;
            // Only every tenth product gets a shelf code of its own in the book store. The sheet
            // store gets none, so there the bare SQL falls back on the product's HWBH.
            if (i % 10 == 0)
                shelves << kBookStore << benchProductCode(i) << QStringLiteral("M%1").arg(i % 7);
        }
        c.exec(QStringLiteral("insert into BM_SP(BM,TM,MC,HWBH,JLDW,QY_FLAG,LB) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,?,?,'片','T','01')")),
               products);
        c.exec(QStringLiteral("insert into PDD_FB(BMBM,XH,SPBM,SPSL) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,?,?)")),
               sheet);
        c.exec(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values ") +
                   benchTuples(rows, QStringLiteral("(?,?,?,?,?)")),
               stock);
        // Shelf rows are fewer than the run's products, so their number comes from the list
        // itself, at three values a row.
        c.exec(QStringLiteral("insert into SP_HWBH(BMBM,SPBM,HWBH) values ") +
                   benchTuples(int(shelves.size() / 3), QStringLiteral("(?,?,?)")),
               shelves);
    }
    t.commit();
    // Refreshes the planner's statistics after the bulk load, so that queries are planned for the
    // filled tables and not for empty ones.
    c.exec(QStringLiteral("analyze"));
    return s;
}

// Shared by both sheet benchmarks so that they read the file in the same way; the sheet name must
// match the one workbook() writes.
const SheetReadMode kTerminal{.keepEmptyRows = true, .preferredSheet = QStringLiteral("Sheet1")};

// (a) the window's import and save.
void sheetImportSave(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    for (auto _ : state) {
        // Each iteration starts with a newly opened sheet, and opening it is not timed. Reading
        // the workbook is timed, here as in the bare SQL.
        state.PauseTiming();
        StocktakingSheet sheet(*s.db);
        sheet.open(kSheetStore);
        state.ResumeTiming();
        const QString unknown = sheet.importTerminal(readFirstSheet(workbook(), kTerminal));
        if (!unknown.isEmpty())
            state.SkipWithError("unknown barcode");
        sheet.save();
    }
}

// The same reads and writes as bare SQL.
void sheetBareSql(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    for (auto _ : state) {
        const Sheet rows = readFirstSheet(workbook(), kTerminal);
        QStringList barcodes;
        QList<double> counts;
        for (const QVariantList& r : rows.rows) {
            // The cell comes back as a double. Going through qlonglong restores all thirteen
            // digits, where QString::number on the double itself would give a rounded text such as
            // 6.9e+12.
            barcodes << QString::number(qlonglong(r.value(0).toDouble()));
            counts << r.value(1).toDouble();
        }
        // Keyed by barcode. The list keeps the select's column order, so at(0) is BM, at(7) JLDW
        // and at(8) HWBH; the insert below relies on these positions.
        QHash<QString, QVariantList> products;
        ForEachBoundRun(
            barcodes, kRowsPerStatement, [&](const QString& marks, const QVariantList& binds) {
                c.query(QStringLiteral("select BM,TM,MC,SX01,SX02,SX03,SX04,JLDW,HWBH from BM_SP "
                                       "where TM in (") +
                            marks + QStringLiteral(") order by BM"),
                        binds, [&](QSqlQuery& q) {
                            while (q.next())
                                products.insert(q.value(1).toString(),
                                                {q.value(0), q.value(1), q.value(2), q.value(3),
                                                 q.value(4), q.value(5), q.value(6), q.value(7),
                                                 q.value(8)});
                        });
            });
        // The hash yields the codes in no particular order, which does no harm because the shelf
        // codes are looked up by product code.
        QStringList codes;
        for (const QVariantList& p : std::as_const(products))
            codes << p.at(0).toString();
        QHash<QString, QString> shelves;
        ForEachBoundRun(
            codes, kRowsPerStatement, [&](const QString& marks, const QVariantList& binds) {
                // The store's placeholder stands before the IN list, so its value has to be bound
                // ahead of the run's codes.
                c.query(QStringLiteral("select SPBM,HWBH from SP_HWBH where BMBM=? and SPBM in (") +
                            marks + QLatin1Char(')'),
                        QVariantList{kSheetStore} + binds, [&](QSqlQuery& q) {
                            while (q.next())
                                shelves.insert(q.value(0).toString(), q.value(1).toString());
                        });
            });
        TransactionScope t(c);
        // Changes no value, but the write locks the store's row until the commit (on the embedded
        // engine, the database against other writers), so two savers of one store's sheet would
        // take turns.
        c.run(QStringLiteral("update BM_BM set BM=BM where BM=?"), {kSheetStore});
        int stored = 0;
        c.query(QStringLiteral("select SPBM,SPTM,SPMC,SX01,SX02,SX03,SX04,JLDW,SPSL,HWBH from "
                               "PDD_FB where BMBM=? order by XH"),
                {kSheetStore}, [&](QSqlQuery& q) {
                    while (q.next())
                        ++stored;
                });
        // The old rows go before the new ones are written, in the same transaction. The sheet
        // therefore stays at one row per workbook line however many iterations run, and no reader
        // sees it empty.
        c.run(QStringLiteral("delete from PDD_FB where BMBM=?"), {kSheetStore});
        for (int from = 0; from < barcodes.size(); from += kRowsPerStatement) {
            const int n = std::min(kRowsPerStatement, int(barcodes.size()) - from);
            QVariantList binds;
            for (int i = from; i < from + n; ++i) {
                // Every barcode must have been found above, since an unknown one would yield an
                // empty list with no at(0). set() guarantees it by storing the same barcodeOf()
                // values that the workbook holds.
                const QVariantList& p = products[barcodes.at(i)];
                // Twelve values in the order of the column list. The line number i + 1 runs on
                // across statements, and the shelf code is the store's own if there is one,
                // otherwise the product's.
                binds << kSheetStore << i + 1 << p.at(0) << p.at(1) << p.at(2) << p.at(3) << p.at(4)
                      << p.at(5) << p.at(6) << p.at(7) << counts.at(i)
                      << shelves.value(p.at(0).toString(), p.at(8).toString());
            }
            c.write(QStringLiteral("insert into PDD_FB(BMBM,XH,SPBM,SPTM,SPMC,SX01,SX02,SX03,"
                                   "SX04,JLDW,SPSL,HWBH) values ") +
                        benchTuples(n, QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?)")),
                    binds);
        }
        t.commit();
        // Uses the count, so the compiler cannot drop the counting of the rows read.
        benchmark::DoNotOptimize(stored);
    }
}

// (b) the bill from book stock: generated and selected, counted (untimed), saved and audited.
void bookBillAudit(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    // Static because the library may call this function several times while it settles the
    // iteration count, and both engines share it; a number that restarted would repeat a bill
    // already saved. The bare SQL uses another prefix, so the two never collide.
    static int n = 0;
    for (auto _ : state) {
        state.PauseTiming();
        StocktakingBill bill(*s.db);
        bill.readPriceColumn();
        const QString no = QStringLiteral("PB%1").arg(n++);
        bill.load(no);
        bill.startNew(no);
        bill.SQL_ZB.setValue("RQ", ServerDate);
        bill.SQL_ZB.setValue("BMBM", kBookStore);
        bill.SQL_ZB.setValue("JBRBM", UserCode);
        state.ResumeTiming();
        // The empty second argument narrows nothing: every seeded product has stock, so any other
        // line count means the run would measure different work.
        if (bill.generateFromStock(kBookStore, {}) != kLines)
            state.SkipWithError("lines missing");
        bill.selectAll(true);
        // Typing the counts is the user's part, so the clock stands still while the loop fills
        // them in.
        state.PauseTiming();
        // The counts typed on the bill: one above the book each.
        Dataset& mx = bill.SQL_MX;
        // Record numbers start at 1. With a book quantity of 20 the line gets a count of 21, and
        // countChanged() is called while that record is still the current one.
        for (int r = 1; r <= mx.recordCount(); ++r) {
            mx.setRecNo(r);
            mx.setValue("SPSL", mx.asFloat("ZMSL") + 1);
            bill.countChanged();
        }
        mx.post();
        state.ResumeTiming();
        bill.sumIntoHeader();
        bill.keepSelectedLines();
        // The loop above walked to the last record; the summary text needs the product name of the
        // first line.
        mx.first();
        bill.SQL_ZB.setValue("ZY",
                             QStringLiteral("盘点[") + mx.asString("SPMC") + QLatin1Char(']'));
        bill.save();
        bill.audit();
    }
}

// The same rows written out: the stock rows read, header and lines inserted, then the audit's
// book read and one write per stock row.
void bookBareSql(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    static int n = 0;
    for (auto _ : state) {
        const QString no = QStringLiteral("PS%1").arg(n++);
        // The first eight selected columns stay together as bind values; the three figures are
        // kept as numbers because the new stock is calculated from them.
        struct Row {
            QVariantList values;
            double qty, value, cost;
        };
        QList<Row> rows;
        // The left join keeps products without a shelf row in the store. The order by category and
        // code sets the line numbers and, read backwards, the order of the stock writes.
        c.query(QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,S.HWBH,"
                               "K.CBJJ,K.KCSL,K.KCJE,H.HWBH from KC_KCDTB K inner join BM_SP S "
                               "on S.BM=K.SPBM left join SP_HWBH H on H.BMBM=K.BMBM and "
                               "H.SPBM=K.SPBM where K.BMBM=? and K.KCSL>0 order by S.LB,S.BM"),
                {kBookStore}, [&](QSqlQuery& q) {
                    while (q.next()) {
                        Row r;
                        for (int i = 0; i < 8; ++i)
                            r.values << q.value(i);
                        r.cost = q.value(8).toDouble();
                        r.qty = q.value(9).toDouble();
                        r.value = q.value(10).toDouble();
                        rows << r;
                    }
                });
        {
            // The inner block ends the saving transaction before the audit opens its own, so
            // saving and auditing are two commits.
            TransactionScope t(c);
            // Assigns LSH to itself: no value changes, but any matching counter row stays locked
            // until the commit.
            c.run(QStringLiteral("update GG_LSH set LSH=LSH where YGBM=? and DJLX='PDD' and RQ=?"),
                  {UserCode, ServerDate});
            // The bill starts unaudited with SH='F', which the audit's update requires. Each line
            // differs from the book by 1, so the total ZSL equals the number of lines.
            c.run(QStringLiteral("insert into PDD_ZB(ID,RQ,BMBM,JBRBM,ZDR,SH,ZSL,ZJE,ZY) "
                                 "values(?,?,?,?,?,'F',?,?,?)"),
                  {no, ServerDate, kBookStore, UserCode, OperatorName, double(rows.size()), 0,
                   QStringLiteral("盘点[镜片0]")});
            c.run(QStringLiteral("delete from PDD_MX where ID=?"), {no});
            for (int from = 0; from < rows.size(); from += kRowsPerStatement) {
                const int m = std::min(kRowsPerStatement, int(rows.size()) - from);
                QVariantList binds;
                for (int i = from; i < from + m; ++i) {
                    const Row& r = rows.at(i);
                    // Sixteen values a line, with FLAG as a literal in the tuple. For a stock of
                    // 20 worth 200 at cost 10 the figures are ZMSL 20, SPSL 21, SL 1, DJ 10, JE 10
                    // and KCJE 200.
                    binds << no << i + 1;
                    binds << r.values.mid(0, 7);
                    binds << r.qty << r.qty + 1 << 1 << r.cost << r.cost << r.value
                          << r.values.at(7);
                }
                c.write(QStringLiteral("insert into PDD_MX(ID,XH,SPBM,SPMC,SX01,SX02,SX03,SX04,"
                                       "JLDW,ZMSL,SPSL,SL,DJ,JE,KCJE,HWBH,FLAG) values ") +
                            benchTuples(m, QStringLiteral("(?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,?,'T')")),
                        binds);
            }
            t.commit();
        }
        TransactionScope t(c);
        // The condition SH='F' lets a bill be audited only once: a second attempt would change no
        // row, and the result would not be 1.
        if (c.run(QStringLiteral("update PDD_ZB set SH='T',SHR=? where ID=? and SH='F'"),
                  {OperatorName, no}) != 1)
            state.SkipWithError("audit refused");
        QStringList codes;
        for (const Row& r : std::as_const(rows))
            codes << r.values.at(0).toString();
        int read = 0;
        ForEachBoundRun(
            codes, kRowsPerStatement, [&](const QString& marks, const QVariantList& binds) {
                // Reads the book quantities again inside the audit's transaction, with the
                // dialect's locking clause appended. Sorting by product code gives the locks a
                // fixed order.
                c.query(
                    QStringLiteral("select SPBM,KCSL from KC_KCDTB where BMBM=? and SPBM in (") +
                        marks + QStringLiteral(") order by SPBM") + c.dialect().forUpdate(),
                    QVariantList{kBookStore} + binds, [&](QSqlQuery& q) {
                        while (q.next())
                            ++read;
                    });
            });
        // The signed index lets the loop run down past 0, and an empty list starts at -1 and
        // writes nothing.
        for (int i = int(rows.size()) - 1; i >= 0; --i) {
            const Row& r = rows.at(i);
            // One more piece at cost: 20 worth 200 becomes 21 worth 210, so the cost stays 10. The
            // next iteration reads these new figures as its book stock.
            c.run(QStringLiteral("update KC_KCDTB set KCSL=?,KCJE=?,CBJJ=? where BMBM=? and "
                                 "SPBM=?"),
                  {r.qty + 1, r.value + r.cost, r.cost, kBookStore, r.values.at(0)});
        }
        t.commit();
        benchmark::DoNotOptimize(read);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    // Writes the workbook before anything is timed. It also constructs folder() ahead of the
    // static sets, so at exit the connections still held there are destroyed before the folder is
    // removed.
    workbook();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        const struct {
            const char* name;
            void (*fn)(benchmark::State&, int);
        } runs[] = {{"BM_SheetImportSave/", sheetImportSave},
                    {"BM_SheetBareSql/", sheetBareSql},
                    {"BM_BookBillAudit/", bookBillAudit},
                    {"BM_BookBillBareSql/", bookBareSql}};
        // dbType is passed on as the extra argument of each function. The set was built just
        // above, so the set() call inside a benchmark merely returns it.
        for (const auto& r : runs)
            benchmark::RegisterBenchmark((r.name + engine).c_str(), r.fn, dbType)
                ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engines.contains(1)) {
        // Take the name first: once db is reset, another set(1) would find it empty and build a
        // new account set. The reset must precede the drop, as PostgreSQL refuses to drop a
        // database that still has connections.
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
