// Clearing and table transfer beside the bare SQL of the same work, on the embedded engine and
// (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL, in one run:
// - the deletion of the unused disabled products among OPTICAL_BENCH_DELETE_PRODUCTS (200,000,
//   half disabled) with 40 tables that refer to products, beside the same statement typed out;
//   goal within 2 times;
// - the export and the import ("导入(替换)") of a table of OPTICAL_BENCH_TABLE_ROWS rows
//   (1,000,000) in each file kind, beside a bare select reading every value and a bare delete
//   and multi-row insert of the same rows in one transaction; goal for the row file within 3
//   times.
// Prints the median of OPTICAL_BENCH_REPEAT runs (3) of each and the ratios.
#include "bench/BenchAccountSet.h"
#include "maintenance/AccountSetClearing.h"
#include "maintenance/TableTransfer.h"
#include "platform/db/RowFile.h"
#include "platform/db/TransactionScope.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"

#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>

namespace {

const int kProducts = benchSize("OPTICAL_BENCH_DELETE_PRODUCTS", 200000);
const int kTableRows = benchSize("OPTICAL_BENCH_TABLE_ROWS", 1000000);
constexpr int kReferringTables = 40;
constexpr int kRowsPerStatement = kBenchRowsPerStatement;

QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

void report(const char* engine, const char* what, double ours, const char* baseName, double base,
            double goal) {
    std::printf("%-8s %-22s %8.3f s   %-14s %8.3f s   ratio %.2f", engine, what, ours, baseName,
                base, ours / base);
    if (goal > 0)
        std::printf(" (goal %.1f)", goal);
    std::printf("\n");
    std::fflush(stdout);
}

// A dictionary table from its file text (key lines, "---", then the column lines).
DictionaryTable dictionaryTable(const QString& name, const QString& id, const char* columns) {
    return DataDictionary::parseTable(
        QStringLiteral("ID=%1\nTableName=%2\nDisplayName=测试表\nIsType=9\n---\n"
                       "XH\tMC\tLX\tKD\tXSW\tAllowNull\tMR\tCaption\n")
            .arg(id, name) +
        QString::fromUtf8(columns));
}

QList<QVariantList> tableRows() {
    QList<QVariantList> rows;
    rows.reserve(kTableRows);
    const QDateTime at(QDate(2026, 1, 1), QTime(9, 30, 0));
    for (int i = 0; i < kTableRows; ++i)
        rows << QVariantList{QStringLiteral("R%1").arg(i, 9, 10, QLatin1Char('0')),
                             QStringLiteral("镜片%1号").arg(i % 977),
                             i % 1000 - 500,
                             (i % 100000) / 7.0 - 3000.1234,
                             Connection::toDbValue(at.addSecs(i)),
                             i % 3 ? QVariant() : QVariant(QStringLiteral("树脂 1.56 绿膜"))};
    return rows;
}

void insertAll(Connection& c, const QString& table, const QStringList& columns,
               const QList<QVariantList>& rows) {
    for (qsizetype from = 0; from < rows.size(); from += kRowsPerStatement)
        insertRows(c, table, columns, rows.mid(from, kRowsPerStatement));
}

struct Set {
    std::unique_ptr<TFormDM> dm;
    QString pgDatabase;
};

Set prepare(int dbType) {
    Set s;
    ProgramFolder::setPath(folder().path());
    s.dm = std::make_unique<TFormDM>();
    Connection& c = s.dm->MainConnection;
    s.pgDatabase = benchCreateAccountSet(c, dbType, folder().path(),
                                         dbType ? QStringLiteral("tableio") : QStringLiteral("io"));
    // Products, half of them disabled, and the tables that refer to them: the set's own and
    // added ones up to 40, each referring to every tenth disabled product.
    DataDictionary added;
    int referring = 0;
    c.query(QStringLiteral("select count(distinct TableName) from GG_TB_MX where MC='SPBM'"), {},
            [&](QSqlQuery& q) { referring = q.next() ? q.value(0).toInt() : 0; });
    for (int i = referring; i < kReferringTables; ++i)
        added.tables << dictionaryTable(QStringLiteral("BENCH_REF%1").arg(i),
                                        QStringLiteral("9%1").arg(i, 4, 10, QLatin1Char('0')),
                                        "10\tID\tint\t0\t0\tF\t\t\n"
                                        "20\tSPBM\tvarchar\t30\t0\tT\t\t\n");
    added.tables << dictionaryTable(QStringLiteral("BENCH_ROWS"), QStringLiteral("99999"),
                                    "10\tID\tvarchar\t16\t0\tF\t\t\n"
                                    "20\tMC\tvarchar\t40\t0\tT\t\t\n"
                                    "30\tSL\tint\t0\t0\tT\t\t\n"
                                    "40\tJE\tnumeric\t18\t4\tT\t\t\n"
                                    "50\tRQ\tdatetime\t0\t0\tT\t\t\n"
                                    "60\tBZ\tvarchar\t60\t0\tT\t\t\n");
    TransactionScope tx(c);
    for (const DictionaryTable& t : added.tables) {
        c.exec(AccountSetSchema::GetSQL(t, c.dialect()));
        if (t.TableName.startsWith(QLatin1String("BENCH_REF")))
            c.exec(QStringLiteral("create index INDEX_%1_SPBM on %1(SPBM)").arg(t.TableName));
    }
    added.writeTo(c, QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    QList<QVariantList> products;
    for (int i = 0; i < kProducts; ++i)
        products << QVariantList{benchProductCode(i), QStringLiteral("镜片"),
                                 i % 2 ? QStringLiteral("F") : QStringLiteral("T")};
    insertAll(c, QStringLiteral("BM_SP"), {"BM", "MC", "QY_FLAG"}, products);
    for (const DictionaryTable& t : added.tables) {
        if (!t.TableName.startsWith(QLatin1String("BENCH_REF")))
            continue;
        QList<QVariantList> refs;
        for (int i = 1, n = 0; i < kProducts; i += 20)
            refs << QVariantList{n++, benchProductCode(i)};
        insertAll(c, t.TableName, {"ID", "SPBM"}, refs);
    }
    insertAll(c, QStringLiteral("KC_KCDTB"), {"BMBM", "SPBM", "KCSL"}, [] {
        QList<QVariantList> stock;
        for (int i = 3; i < kProducts; i += 20)
            stock << QVariantList{QStringLiteral("01"), benchProductCode(i), 0};
        return stock;
    }());
    insertAll(c, QStringLiteral("BENCH_ROWS"), {"ID", "MC", "SL", "JE", "RQ", "BZ"}, tableRows());
    tx.commit();
    c.exec(QStringLiteral("analyze"));
    return s;
}

void deletion(const char* engine, Connection& c) {
    const QString statement = AccountSetClearing::UnusedProductsStatement(c);
    int deleted = 0;
    // Each run is undone, so every run deletes the same products.
    const double ours = benchMedianSeconds([&] {
        c.begin();
        deleted = AccountSetClearing::DeleteUnusedProducts(c);
        c.rollback();
    });
    const double bare = benchMedianSeconds([&] {
        c.begin();
        c.run(statement);
        c.rollback();
    });
    std::printf("%-8s %d products, %d deleted\n", engine, kProducts, deleted);
    report(engine, "product deletion", ours, "bare delete", bare, 2);
}

void transfer(const char* engine, Connection& c) {
    const QString table = QStringLiteral("BENCH_ROWS");
    const QStringList columns = {"ID", "MC", "SL", "JE", "RQ", "BZ"};
    ListedTable listed;
    listed.TableName = table;
    listed.IsExecute = true;
    const QList<ListedTable> rows{listed};
    // The bare export: every value of every row read.
    const double select = benchMedianSeconds([&] {
        qint64 chars = 0;
        c.query(QStringLiteral("select ID,MC,SL,JE,RQ,BZ from BENCH_ROWS order by ID"), {},
                [&](QSqlQuery& q) {
                    while (q.next())
                        for (int i = 0; i < 6; ++i)
                            chars += q.value(i).toString().size();
                });
        if (chars == 0)
            std::exit(1);
    });
    const QList<QVariantList> data = tableRows();
    const double insert = benchMedianSeconds([&] {
        TransactionScope tx(c);
        c.run(QStringLiteral("delete from BENCH_ROWS"));
        insertAll(c, table, columns, data);
        tx.commit();
    });
    std::printf("%-8s %d rows\n", engine, kTableRows);
    const struct {
        TableTransfer::Kind kind;
        const char* name;
        double goal;
    } kinds[] = {{TableTransfer::Kind::Dat, "Dat", 3},
                 {TableTransfer::Kind::Xls, "XLS", 0},
                 {TableTransfer::Kind::Dbf, "DBF", 0}};
    for (const auto& k : kinds) {
        const double out =
            benchMedianSeconds([&] { TableTransfer::Export(c, folder().path(), rows, k.kind); });
        report(engine, (std::string(k.name) + " export").c_str(), out, "bare select", select,
               k.goal);
        const double in = benchMedianSeconds(
            [&] { TableTransfer::Import(c, folder().path(), rows, k.kind, true); });
        report(engine, (std::string(k.name) + " import").c_str(), in, "bare insert", insert,
               k.goal);
    }
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    LoginName = QStringLiteral("admin");
    for (int dbType : benchEngines()) {
        const char* engine = dbType == 0 ? "Sqlite" : "Postgres";
        Set s = prepare(dbType);
        FormDM = s.dm.get();
        Connection& c = s.dm->MainConnection;
        deletion(engine, c);
        transfer(engine, c);
        c.close();
        s.dm.reset();
        if (!s.pgDatabase.isEmpty())
            benchServerDropDatabase(s.pgDatabase);
    }
    return 0;
}
