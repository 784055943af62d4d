// The stock ledger of one product over a year of a busy shop: OPTICAL_BENCH_LEDGER_LINES
// stock-bill lines (100,000 when unset) of OPTICAL_BENCH_LEDGER_PRODUCTS products (5,000) in
// bills of ten lines spread over every kind of the fifteen sources, dated through 2025, beside
// the bare fifteen selects of the same rows read in the same run, on the embedded engine and
// (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. Each iteration takes the next
// product, so the rows are not the same ones every time.
#include "bench/BenchAccountSet.h"
#include "inventory/StockLedger.h"
#include "platform/db/TransactionScope.h"

#include <QDateTime>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <functional>
#include <memory>

namespace {

const int kLines = benchSize("OPTICAL_BENCH_LEDGER_LINES", 100000);
const int kProducts = benchSize("OPTICAL_BENCH_LEDGER_PRODUCTS", 5000);
constexpr int kLinesPerBill = 10;
const QDate kYearStart(2025, 1, 1);
const QDate kYearEnd(2025, 12, 31);

// The kinds the bills are spread over, in turn; split and assembly bills also move their
// header product.
const char* const kKinds[] = {"RKD", "XSD", "XTD", "THD", "BSD", "BYD", "PDD",
                              "DBD", "CLD", "ASS", "TZD", "XSD", "RKD"};

QStringList lineColumns(const QString& kind) {
    if (kind == "TZD")
        return {"ID", "XH", "SPBM", "JE"};
    QStringList c = {"ID", "XH", "SPBM", "SL", "DJ", "JE"};
    if (kind == "XSD" || kind == "XTD")
        c << "CBJJ"
          << "XSCB";
    if (kind == "DBD")
        c << "CBJJ"
          << "DBCB";
    return c;
}

QStringList headerColumns(const QString& kind) {
    QStringList c = {"ID", "RQ", "SH", "ZY"};
    if (kind == "DBD")
        return c << "DCBMBM"
                 << "DCBMMC"
                 << "DRBMBM"
                 << "DRBMMC"
                 << "QR"
                 << "JBRMC";
    c << "BMBM"
      << "BMMC"
      << "JBRMC";
    if (kind == "RKD" || kind == "XSD" || kind == "XTD" || kind == "THD")
        c << "DWMC";
    if (kind == "CLD" || kind == "ASS")
        c << "SPBM"
          << "SL"
          << "DJ"
          << "JE";
    return c;
}

QString billNo(int bill) {
    return QStringLiteral("B%1").arg(bill, 7, 10, QLatin1Char('0'));
}

// Every line of the run reaches a product: line l of the whole run moves product l mod n.
QString product(int line) {
    return benchProductCode(int((qint64(line) * 7919) % kProducts));
}

QVariant headerValue(const QString& column, int bill) {
    if (column == "ID")
        return billNo(bill);
    if (column == "RQ")
        return QDateTime(kYearStart.addDays(bill % 365), QTime(8, 0).addSecs((bill * 37) % 36000))
            .toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    if (column == "SH" || column == "QR")
        return QStringLiteral("T");
    if (column == "BMBM" || column == "DCBMBM")
        return QStringLiteral("01");
    if (column == "DRBMBM")
        return QStringLiteral("02");
    if (column == "SPBM")
        return product(bill * kLinesPerBill + 3);
    if (column == "SL")
        return 1;
    if (column == "DJ" || column == "JE")
        return 12.5;
    return QStringLiteral("门店01");
}

QVariant lineValue(const QString& column, int bill, int xh) {
    const int line = bill * kLinesPerBill + xh - 1;
    if (column == "ID")
        return billNo(bill);
    if (column == "XH")
        return xh;
    if (column == "SPBM")
        return product(line);
    const double sl = (bill % 7 == 6 && xh % 2 == 0) ? -(1 + line % 3) : 1 + line % 3;
    if (column == "SL")
        return sl;
    if (column == "DJ" || column == "CBJJ")
        return 10 + line % 20;
    return sl * (10 + line % 20);
}

struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
};

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void insertRows(Connection& c, const QString& table, const QStringList& columns, int count,
                const std::function<QVariant(const QString&, int)>& value) {
    const QString tuple = QLatin1Char('(') + QStringList(columns.size(), "?").join(',') + ')';
    for (int from = 0; from < count; from += kBenchRowsPerStatement) {
        const int rows = std::min(kBenchRowsPerStatement, count - from);
        QVariantList binds;
        for (int r = from; r < from + rows; ++r)
            for (const QString& col : columns)
                binds << value(col, r);
        c.run("insert into " + table + "(" + columns.join(',') + ") values " +
                  benchTuples(rows, tuple),
              binds);
    }
}

Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase = benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("ledger"));
    Connection& c = *s.db;
    TransactionScope t(c);
    c.run("insert into BM_BM(BM,MC,LX,QY_FLAG) values('01','门店01','自营','T'),"
          "('02','门店02','自营','T')");
    insertRows(c, "BM_SP", {"BM", "MC", "JLDW", "QY_FLAG", "LB"}, kProducts,
               [](const QString& col, int i) -> QVariant {
                   if (col == "BM")
                       return benchProductCode(i);
                   if (col == "MC")
                       return QStringLiteral("镜片%1").arg(i);
                   if (col == "JLDW")
                       return QStringLiteral("片");
                   return col == "LB" ? QStringLiteral("01") : QStringLiteral("T");
               });
    const int bills = kLines / kLinesPerBill;
    const int kinds = int(std::size(kKinds));
    for (int k = 0; k < kinds; ++k) {
        const QString kind = QLatin1String(kKinds[k]);
        // The bills of this kind: every kinds-th bill of the run.
        QList<int> mine;
        for (int b = k; b < bills; b += kinds)
            mine << b;
        insertRows(c, kind + "_ZB", headerColumns(kind), int(mine.size()),
                   [&mine](const QString& col, int r) { return headerValue(col, mine.at(r)); });
        insertRows(c, kind + "_MX", lineColumns(kind), int(mine.size()) * kLinesPerBill,
                   [&mine](const QString& col, int r) {
                       return lineValue(col, mine.at(r / kLinesPerBill), r % kLinesPerBill + 1);
                   });
    }
    t.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

StockLedger::Request request(int n) {
    return {benchProductCode((n * 13) % kProducts), QStringLiteral("01"), kYearStart, kYearEnd};
}

void ledger(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    int n = 0, rows = 0;
    for (auto _ : state) {
        StockLedger::Ledger l;
        if (StockLedger::Build(c, request(n++), 2, l) != StockLedger::Outcome::Built)
            state.SkipWithError("refused");
        rows += int(l.rows.size());
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

// The same fifteen selects written out, their rows read, with the opening-stock probe.
void bareSql(benchmark::State& state, int dbType) {
    Connection& c = *set(dbType).db;
    struct Select {
        const char* kind;
        const char* columns;
        const char* dept;
        const char* extra;
        bool header;
    };
    const Select selects[] = {
        {"QCKCD", "M.SL,M.DJ,M.JE,Z.BMMC,null", "BMBM", "", false},
        {"RKD", "M.SL,M.DJ,M.JE,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"CLD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"ASS", "Z.SL,Z.DJ,Z.JE,Z.BMMC,Z.JBRMC", "BMBM", "", true},
        {"XTD", "M.SL,M.CBJJ,M.XSCB,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"DBD", "M.SL,M.DJ,M.JE,Z.DCBMMC,Z.JBRMC", "DRBMBM", " and Z.QR='T'", false},
        {"BYD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"XSD", "M.SL,M.CBJJ,M.XSCB,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"THD", "M.SL,M.DJ,M.JE,Z.DWMC,Z.JBRMC", "BMBM", "", false},
        {"PDD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"BSD", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"CLD", "Z.SL,Z.DJ,Z.JE,Z.BMMC,Z.JBRMC", "BMBM", "", true},
        {"ASS", "M.SL,M.DJ,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
        {"DBD", "M.SL,M.CBJJ,M.DBCB,Z.DRBMMC,Z.JBRMC", "DCBMBM", "", false},
        {"TZD", "0,0,M.JE,Z.BMMC,Z.JBRMC", "BMBM", "", false},
    };
    QStringList texts;
    for (const Select& s : selects) {
        const QString k = QLatin1String(s.kind);
        texts << QStringLiteral("select Z.ID,Z.RQ,") + QLatin1String(s.columns) +
                     QStringLiteral(",Z.ZY from ") + k + "_ZB Z" +
                     (s.header ? "" : "," + k + "_MX M") + " where " +
                     (s.header ? "" : "Z.ID=M.ID and ") +
                     "Z.SH='T' and Z.RQ between ? and ? and Z." + QLatin1String(s.dept) +
                     " like ? escape '\\'" + QLatin1String(s.extra) + " and " +
                     (s.header ? "Z" : "M") + ".SPBM=?";
    }
    const QString probe = c.dialect().limit(
        QStringLiteral("select 1 from QCKCD_ZB where SH='T' and RQ between ? and ?"), 1);
    int n = 0, rows = 0;
    for (auto _ : state) {
        const StockLedger::Request r = request(n++);
        c.scalar(probe,
                 {QStringLiteral("2025-01-01 00:00:00"), QStringLiteral("2025-12-31 23:59:59")});
        const QVariantList binds = {QStringLiteral("1899-01-01 00:00:00"),
                                    QStringLiteral("2025-12-31 23:59:59"), QStringLiteral("01%"),
                                    r.product};
        for (const QString& sql : texts)
            c.query(sql, binds, [&rows](QSqlQuery& q) {
                while (q.next()) {
                    ++rows;
                    for (int i = 0; i < 8; ++i)
                        benchmark::DoNotOptimize(q.value(i));
                }
            });
    }
    state.counters["rows"] = benchmark::Counter(rows, benchmark::Counter::kAvgIterations);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        benchmark::RegisterBenchmark(("BM_Ledger/" + engine).c_str(), ledger, dbType)
            ->Unit(benchmark::kMillisecond);
        benchmark::RegisterBenchmark(("BM_LedgerBareSql/" + engine).c_str(), bareSql, dbType)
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
