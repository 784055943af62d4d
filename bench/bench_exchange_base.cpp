// A base data file of OPTICAL_BENCH_PRODUCTS products (200,000 unless set), a tenth as many
// partners and a quarter as many stock rows, received into a store on the embedded engine and
// (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL, beside the bare SQL replace of the
// same rows (delete, then multi-row inserts of the same columns, one transaction per table) in
// the same run. The goal: within 2 times that floor.
#include "bench/BenchAccountSet.h"
#include "maintenance/ExchangeExport.h"
#include "maintenance/ExchangeReceive.h"
#include "maintenance/ExchangeRows.h"
#include "maintenance/ExchangeTable.h"
#include "platform/db/TransactionScope.h"

#include <QElapsedTimer>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// rows in run() is filled in this order and read by the same index, so the two lists must stay
// parallel.
const QStringList kTables = {QStringLiteral("BM_SP"), QStringLiteral("BM_WLDW"),
                             QStringLiteral("KC_KCDTB")};

// Fills all three tables in one transaction. The shares are integer divisions: 200,000 products
// give 20,000 partners and 50,000 stock rows, while 9 products give no partner and 2 stock rows.
void fill(Connection& c, int products) {
    TransactionScope t(c);
    for (int from = 0; from < products; from += kBenchRowsPerStatement) {
        const int n = std::min(kBenchRowsPerStatement, products - from);
        QVariantList binds;
        for (int i = from; i < from + n; ++i)
            binds << benchProductCode(i) << QStringLiteral("镜片%1").arg(i) << QStringLiteral("片")
                  << 100 + i % 50 << QStringLiteral("T");
        c.run(QStringLiteral("insert into BM_SP(BM,MC,JLDW,LSJ,QY_FLAG) values ") +
                  benchTuples(n, QStringLiteral("(?,?,?,?,?)")),
              binds);
    }
    for (int from = 0; from < products / 10; from += kBenchRowsPerStatement) {
        const int n = std::min(kBenchRowsPerStatement, products / 10 - from);
        QVariantList binds;
        for (int i = from; i < from + n; ++i)
            binds << QStringLiteral("W%1").arg(i, 6, 10, QLatin1Char('0'))
                  << QStringLiteral("单位%1").arg(i) << 1 << 0 << 0;
        c.run(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,YINSYE,YINFYE) values ") +
                  benchTuples(n, QStringLiteral("(?,?,?,?,?)")),
              binds);
    }
    for (int from = 0; from < products / 4; from += kBenchRowsPerStatement) {
        const int n = std::min(kBenchRowsPerStatement, products / 4 - from);
        QVariantList binds;
        // Stock takes the first quarter of the product codes, so each row refers to a product
        // inserted above. KCJE 50 is KCSL 5 times CBJJ 10.
        for (int i = from; i < from + n; ++i)
            binds << QStringLiteral("01") << benchProductCode(i) << 5 << 50 << 10;
        c.run(QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE,CBJJ) values ") +
                  benchTuples(n, QStringLiteral("(?,?,?,?,?)")),
              binds);
    }
    t.commit();
}

} // namespace

// Builds one embedded office set, exports it once, then times both ways of writing that data into
// a new store for each engine. The export and the reading of the rows stay outside the timers.
int run() {
    const int products = benchSize("OPTICAL_BENCH_PRODUCTS", 200000);
    QTemporaryDir folder;
    FormDM = new TFormDM;
    benchAdministratorLogin();
    Connection office;
    const QString officeDb = benchCreateAccountSet(office, 0, folder.path(), QStringLiteral("ho"));
    fill(office, products);
    // The ticks must be set before tickedBase() is asked for the office's tables in the export
    // below.
    office.run(QStringLiteral("update GG_TB_ZB set IsExecute='T' where TableName in "
                              "('BM_SP','BM_WLDW','KC_KCDTB')"));
    const QString path = folder.filePath(QStringLiteral("BaseData.mdb"));
    ExchangeExport::baseData(office, path, ExchangeTables::tickedBase(office), false,
                             QDate::currentDate(), {});
    // The rows as the bare replace writes them: those of the set the file came from.
    QList<ExchangeRows> rows;
    // Reading with select * makes the floor write every column of the table, not just those fill()
    // sets.
    for (const QString& t : kTables)
        rows << ExchangeRows::read(office, QStringLiteral("select * from %1").arg(t));
    for (int dbType : benchEngines()) {
        Connection store;
        const QString storeDb = benchCreateAccountSet(store, dbType, folder.path(),
                                                      QStringLiteral("store%1").arg(dbType));
        // The store has ticks of its own, and the receive below asks tickedBase() for them, so
        // ticking the office is not enough.
        store.run(QStringLiteral("update GG_TB_ZB set IsExecute='T' where TableName in "
                                 "('BM_SP','BM_WLDW','KC_KCDTB')"));
        QElapsedTimer timer;
        timer.start();
        for (int i = 0; i < kTables.size(); ++i) {
            const ExchangeRows& r = rows.at(i);
            TransactionScope t(store);
            store.run(QStringLiteral("delete from %1").arg(kTables.at(i)));
            // Has no step of its own: from moves on by n at the end of the body, and n is at least
            // 1 there. An empty table never enters the loop, so the division by the column count
            // is not reached for it.
            for (qsizetype from = 0; from < r.rows.size();) {
                // The embedded engine gets one row per statement. PostgreSQL gets as many rows as
                // fit in 800 bound values: 20 columns give 40 rows, and a table of more than 800
                // columns still gets 1.
                const int per = dbType == 0 ? 1 : std::max<int>(1, 800 / int(r.columns.size()));
                const qsizetype n = std::min<qsizetype>(per, r.rows.size() - from);
                QVariantList binds;
                for (qsizetype k = 0; k < n; ++k)
                    binds += r.rows.at(from + k);
                const QString sql =
                    QStringLiteral("insert into %1(%2) values ")
                        .arg(kTables.at(i), r.columns.join(QLatin1Char(','))) +
                    benchTuples(int(n), QLatin1Char('(') +
                                            QStringList(r.columns.size(), QStringLiteral("?"))
                                                .join(QLatin1Char(',')) +
                                            QLatin1Char(')'));
                // Also taken on PostgreSQL when the remainder of a table is a single row.
                if (n == 1)
                    store.write(sql, binds);
                else
                    store.run(sql, binds);
                from += n;
            }
            t.commit();
        }
        const qint64 floorMs = timer.elapsed();
        // The receive runs on the same store after the bare replace, so it starts with tables that
        // already hold these rows. Swapping the two measurements would change what each has to
        // delete.
        timer.start();
        ExchangeReceive::receiveBaseData(store, path, ExchangeTables::tickedBase(store), false, {},
                                         nullptr);
        const qint64 receiveMs = timer.elapsed();
        // The lower bound of 1 keeps a floor under a millisecond from dividing by zero. The ratio
        // is only printed and does not affect the exit code.
        std::printf("store %-8s %d products: bare replace %6lld ms | receive %6lld ms (%.1fx)\n",
                    dbType == 0 ? "Sqlite" : "Postgres", products, floorMs, receiveMs,
                    double(receiveMs) / std::max<qint64>(1, floorMs));
        // Closed first, because PostgreSQL does not drop a database that has a session open.
        store.close();
        if (!storeDb.isEmpty())
            benchServerDropDatabase(storeDb);
    }
    (void)officeDb;
    return 0;
}

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}
