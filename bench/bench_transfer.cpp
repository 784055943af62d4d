// The transfer summary over a year of a chain's transfers: OPTICAL_BENCH_TRANSFER_BILLS audited
// bills (20,000 when unset) of five lines each between twenty stores, over
// OPTICAL_BENCH_TRANSFER_PRODUCTS products (5,000 when unset), summed for the whole year as the
// report window does it (the grouped statement, the in-memory table filled with the groups and
// the total row), beside the bare grouped statement with its rows read and nothing kept, on the
// embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL, in one run.
#include "bench/BenchAccountSet.h"
#include "inventory/TransferSummary.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

const int kBills = benchSize("OPTICAL_BENCH_TRANSFER_BILLS", 20000);
const int kProducts = benchSize("OPTICAL_BENCH_TRANSFER_PRODUCTS", 5000);
constexpr int kLinesPerBill = 5;
// Must stay above 7, the largest step between the two stores of a bill, or a bill could have the
// same store on both sides.
constexpr int kStores = 20;
constexpr int kRowsPerStatement = kBenchRowsPerStatement;
const QDate kYearStart(2025, 1, 1);

struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

QString store(int i) {
    return QStringLiteral("S%1").arg(i, 2, 10, QLatin1Char('0'));
}

// Rows in multi-row statements of the given tuple.
void insertRows(Connection& c, const QString& head, const QString& tuple, int count, int columns,
                const std::function<void(int, QVariantList&)>& row) {
    // Also limits the values bound in one statement to 16,000: ten columns allow at most 1,600
    // rows. The columns argument counts the placeholders in the tuple, not the table columns, and
    // row must append exactly that many values.
    const int perStatement = std::min(kRowsPerStatement, 16000 / columns);
    for (int from = 0; from < count; from += perStatement) {
        const int rows = std::min(perStatement, count - from);
        QVariantList binds;
        for (int i = from; i < from + rows; ++i)
            row(i, binds);
        c.exec(head + benchTuples(rows, tuple), binds);
    }
}

// Builds an engine's account set on the first call and returns the same one afterwards. The
// benchmarks only read its stored bills, so every iteration sums the same data.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("transfer"));
    Connection& c = *s.db;
    TransactionScope t(c);
    insertRows(c, QStringLiteral("insert into BM_BM(BM,MC,LX,QY_FLAG) values "),
               QStringLiteral("(?,?,'自营','T')"), kStores, 2,
               [](int i, QVariantList& b) { b << store(i) << QStringLiteral("门店") + store(i); });
    insertRows(c, QStringLiteral("insert into BM_SP(BM,MC,JLDW,QY_FLAG,LB,SX01) values "),
               QStringLiteral("(?,?,'片','T',?,?)"), kProducts, 4, [](int i, QVariantList& b) {
                   b << benchProductCode(i) << QStringLiteral("镜片%1").arg(i)
                     << QStringLiteral("0%1").arg(1 + i % 9) << QStringLiteral("1.%1").arg(i % 7);
               });
    insertRows(c,
               QStringLiteral("insert into DBD_ZB(ID,RQ,DCBMBM,DRBMBM,SH,QR,SYJG,ZDR,SHR) values "),
               QStringLiteral("(?,?,?,?,'T',?,'零售价','管理员','管理员')"), kBills, 5,
               [](int i, QVariantList& b) {
                   // Spreads the bills over the 365 days and over the hours 8 to 19. Bill 400
                   // falls on day 35 at 12:40, which is 5 February 2025.
                   const QDateTime when(kYearStart.addDays(i % 365), QTime(8 + i % 12, i % 60, 0));
                   // The receiving store lies 1 to 7 places after the sending one, wrapping at 20,
                   // so the two always differ: bill 19 goes from S19 to S05. Every third bill has
                   // QR 'F'.
                   b << QStringLiteral("D%1").arg(i, 6, 10, QLatin1Char('0')) << when
                     << store(i % kStores) << store((i + 1 + i % 7) % kStores)
                     << (i % 3 == 0 ? QStringLiteral("F") : QStringLiteral("T"));
               });
    insertRows(
        c, QStringLiteral("insert into DBD_MX(ID,XH,SPBM,SPMC,SL,DJ,JE,CBJJ,DBCB,DBCE) values "),
        QStringLiteral("(?,?,?,?,?,?,?,?,?,?)"), kBills * kLinesPerBill, 10,
        [](int n, QVariantList& b) {
            const int bill = n / kLinesPerBill;
            const int product = (n * 7919) % kProducts;
            const double qty = 1 + n % 4;
            const double cost = 8 + product % 20;
            const double price = cost * 1.5;
            b << QStringLiteral("D%1").arg(bill, 6, 10, QLatin1Char('0')) << n % kLinesPerBill + 1
              << benchProductCode(product) << QStringLiteral("镜片%1").arg(product) << qty << price
              << qty * price << cost << qty * cost << qty * (price - cost);
        });
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

// The end lies 364 days after the start, on the last day that the seeding uses. Both benchmarks
// take their filter from here, so they sum the same period.
TransferSummary::Filter yearFilter() {
    TransferSummary::Filter f;
    f.from = kYearStart;
    f.to = kYearStart.addDays(364);
    return f;
}

// What the window does on "汇总[&H]": the groups, then the table with its total row.
void summary(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    // Created once outside the loop; openTable() and fillTable() run on it again in every
    // iteration and are part of the time.
    Dataset table(&c);
    int groups = 0;
    for (auto _ : state) {
        const QList<TransferSummary::Row> rows = TransferSummary::compute(c, yearFilter());
        TransferSummary::openTable(c, table);
        TransferSummary::fillTable(table, rows);
        groups = table.recordCount();
    }
    // Counts the table's records after filling, whereas bareQuery counts the rows of the
    // statement, so the two counters need not agree.
    state.counters["rows"] = groups;
}

// The same grouped statement, its rows read and nothing kept.
void bareQuery(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    QVariantList binds;
    // Fills binds along with the text. Both are built once before the loop, so the bare time
    // covers only running the statement and reading its rows.
    const QString sql = TransferSummary::statement(yearFilter(), binds);
    int groups = 0;
    for (auto _ : state) {
        // Starts again in each iteration, so the counter reports one pass and not the sum of all.
        groups = 0;
        double sum = 0;
        c.query(sql, binds, [&](QSqlQuery& q) {
            while (q.next()) {
                // The first six columns are read as text and the next four as numbers; using the
                // results keeps the compiler from dropping the conversions.
                for (int i = 0; i < 6; ++i)
                    benchmark::DoNotOptimize(q.value(i).toString());
                for (int i = 6; i < 10; ++i)
                    sum += q.value(i).toDouble();
                ++groups;
            }
        });
        benchmark::DoNotOptimize(sum);
    }
    state.counters["rows"] = groups;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        benchmark::RegisterBenchmark(("BM_TransferSummary/" + engine).c_str(), summary, dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_TransferSummaryBareQuery/" + engine).c_str(), bareQuery,
                                     dbType)
            ->Unit(benchmark::kMillisecond);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    if (engines.contains(1)) {
        // The name is read before the reset because set(1) would build a new account set once db
        // is empty, and the connection must be closed before the server can drop its database.
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
