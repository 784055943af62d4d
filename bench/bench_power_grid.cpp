// A power grid of 1,695 lens rows (sphere -20.00..+8.00, cylinder 0..-3.50, both by 0.25) built
// by the product window's rules (codes, copied values, summaries, short codes) and saved in one
// transaction, against a plain multi-row insert of the same rows, in the same run, on the
// embedded engine and (when OPTICAL_TEST_PG_PORT names a server) on PostgreSQL. The save should
// stay under one second. A timed driver: it prints the median of several runs and the ratio.
#include "bench/BenchServer.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/ProductRules.h"
#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QSqlError>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

namespace {

constexpr int kRuns = 5;
// At 17 columns a full statement binds 1,700 values; a larger number has to stay within the
// engine's limit on bound parameters.
constexpr int kRowsPerStatement = 100;
// savedRows selects in this order and plainRun binds by position in the same order, so both must
// keep using this one list.
const char* const kColumns[] = {"BM",      "MC",      "SX03",    "QGD", "SGD",     "ZSL",
                                "JLDW",    "LSJ",     "JJ",      "GZJ", "ZP_FLAG", "DZ_FLAG",
                                "YD_FLAG", "JF_FLAG", "QY_FLAG", "JP",  "LB"};

// The primary key makes a save fail if the rules give two rows the same code. The table must not
// exist yet, which holds because each engine gets a fresh database.
void createTable(Connection& c) {
    c.exec(
        QStringLiteral("create table BM_SP(BM varchar(30) not null primary key, MC varchar(50), "
                       "SX03 varchar(50), QGD varchar(10), SGD varchar(10), ZSL numeric(16,4), "
                       "JLDW varchar(4), LSJ numeric(16,4), JJ numeric(16,4), GZJ numeric(16,4), "
                       "ZP_FLAG varchar(1), DZ_FLAG varchar(1), YD_FLAG varchar(1), "
                       "JF_FLAG varchar(1), QY_FLAG varchar(1), JP varchar(100), LB varchar(10))"));
}

struct Timing {
    double build = 0, save = 0, plain = 0;
    int rows = 0;
};

// Takes a copy because it sorts. With 5 runs it returns index 2, the third smallest, so one slow
// run does not shift the result. The vector must not be empty.
double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// The grid through the product rules: the typed row, then both sign patterns of the range.
Timing gridRun(Connection& c) {
    // Removes the rows the previous run's plain insert left, so the dataset opens empty and their
    // codes cannot collide with the new ones. This stays outside the timing.
    c.exec(QStringLiteral("delete from BM_SP"));
    Dataset rows(&c);
    rows.open(QStringLiteral("select * from BM_SP where LB='0201'"));
    MasterEditor editor(rows);
    ProductRules::configure(editor);
    editor.selectedKey = QStringLiteral("0201");
    Timing t;
    QElapsedTimer clock;
    clock.start();
    // The typed row supplies the name, index and prices for the grid, so it has to be posted
    // before buildPowerGrid runs.
    editor.insertRow(nullptr);
    rows.setValue(QStringLiteral("MC"), QStringLiteral("树脂镜片非球面"));
    rows.setValue(QStringLiteral("ZSL"), 1.56);
    rows.setValue(QStringLiteral("LSJ"), 80.0);
    rows.setValue(QStringLiteral("JJ"), 20.0);
    rows.setValue(QStringLiteral("JLDW"), QStringLiteral("片"));
    rows.post();
    ProductRules::PowerRange minus;
    minus.sphereTo = 20;
    minus.cylinderTo = 3.5;
    minus.signs = QStringLiteral("-/-");
    // Spheres 0 to -20 are 81 steps and cylinders 0 to -3.50 are 15, which makes 1,215 rows.
    t.rows = ProductRules::buildPowerGrid(editor, minus);
    editor.insertRow(nullptr);
    rows.setValue(QStringLiteral("MC"), QStringLiteral("树脂镜片非球面"));
    rows.setValue(QStringLiteral("ZSL"), 1.56);
    rows.setValue(QStringLiteral("LSJ"), 80.0);
    rows.setValue(QStringLiteral("JJ"), 20.0);
    rows.post();
    ProductRules::PowerRange plus = minus;
    // Starts one step above zero because the minus half already holds sphere 0. The 32 spheres up
    // to +8 times 15 cylinders add 480 rows, 1,695 in all.
    plus.sphereFrom = 0.25;
    plus.sphereTo = 8;
    plus.signs = QStringLiteral("+/-");
    t.rows += ProductRules::buildPowerGrid(editor, plus);
    t.build = double(clock.nsecsElapsed()) / 1e6;
    clock.restart();
    // Opened after the clock restarts, so the save time includes beginning and committing the
    // transaction.
    TransactionScope transaction(c);
    rows.applyUpdates();
    transaction.commit();
    t.save = double(clock.nsecsElapsed()) / 1e6;
    return t;
}

// The same rows as plain multi-row inserts, each statement shape prepared once.
double plainRun(Connection& c, const QList<QVariantList>& values) {
    c.exec(QStringLiteral("delete from BM_SP"));
    const int columns = int(std::size(kColumns));
    QStringList names;
    for (const char* n : kColumns)
        names << QLatin1String(n);
    // One row's placeholder group, "(?,?,...,?)" with 17 marks; statement(n) repeats it n times.
    const QString one =
        QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(',') + QLatin1Char(')');
    const auto statement = [&](int n) {
        return QStringLiteral("insert into BM_SP(") + names.join(',') +
               QStringLiteral(") values ") + QStringList(n, one).join(',');
    };
    QElapsedTimer clock;
    clock.start();
    TransactionScope transaction(c);
    QSqlQuery full(c.database());
    // Preparing is part of the measured time, but the full shape is prepared once and then reused.
    full.prepare(statement(kRowsPerStatement));
    for (qsizetype start = 0; start < values.size(); start += kRowsPerStatement) {
        const qsizetype n = std::min<qsizetype>(kRowsPerStatement, values.size() - start);
        QSqlQuery rest(c.database());
        // Only the last chunk can be short. 1,695 rows take 16 full statements and one of 95,
        // which needs its own text.
        QSqlQuery& q = n == kRowsPerStatement ? full : rest;
        if (n != kRowsPerStatement)
            q.prepare(statement(int(n)));
        // Binding is positional, row after row. Each exec restarts the count, so the reused query
        // overwrites its earlier values.
        for (qsizetype r = start; r < start + n; ++r)
            for (const QVariant& v : values.at(r))
                q.addBindValue(v);
        // Qt reports a failed exec by its return value; throwing leaves before the commit.
        if (!q.exec())
            throw DbError(q.lastError().text());
    }
    transaction.commit();
    return double(clock.nsecsElapsed()) / 1e6;
}

// Reads back what the rules saved, in code order, so the plain insert writes identical values.
QList<QVariantList> savedRows(Connection& c) {
    QList<QVariantList> out;
    QStringList names;
    for (const char* n : kColumns)
        names << QLatin1String(n);
    QSqlQuery q = c.exec(QStringLiteral("select ") + names.join(',') +
                         QStringLiteral(" from BM_SP order by BM"));
    while (q.next()) {
        QVariantList row;
        for (int i = 0; i < names.size(); ++i)
            row << q.value(i);
        out << row;
    }
    return out;
}

void run(const char* engine, Connection& c) {
    createTable(c);
    std::vector<double> build, save, plain;
    int rows = 0;
    for (int i = 0; i < kRuns; ++i) {
        const Timing t = gridRun(c);
        rows = t.rows;
        build.push_back(t.build);
        save.push_back(t.save);
        // savedRows runs as the argument, before plainRun empties the table. Alternating both
        // kinds of save lets them share the same machine conditions.
        plain.push_back(plainRun(c, savedRows(c)));
    }
    // The ratio divides the two medians: 300 ms against 200 ms prints 1.50.
    const double s = median(save), p = median(plain);
    std::printf("%-10s rows %d  build %8.1f ms  save %8.1f ms  plain insert %8.1f ms  "
                "save/plain %.2f\n",
                engine, rows, median(build), s, p, s / p);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // Declared outside the block so the folder outlives the connection to the database file in it.
    QTemporaryDir folder;
    {
        TFormDM dm;
        FormDM = &dm;
        dm.MainConnection.open(ConnectionParams{0, folder.filePath(QStringLiteral("grid.db"))});
        run("SQLite", dm.MainConnection);
        dm.MainConnection.close();
        // Cleared before dm goes out of scope, so the global never points at a destroyed module.
        FormDM = nullptr;
    }
    if (!benchServerAvailable()) {
        std::printf("PostgreSQL: no server (OPTICAL_TEST_PG_PORT)\n");
        return 0;
    }
    // The process id keeps simultaneous runs from sharing a database.
    const QString name = QStringLiteral("bench_grid_%1").arg(QCoreApplication::applicationPid());
    benchServerCreateDatabase(name);
    {
        TFormDM dm;
        FormDM = &dm;
        DBType = 1;
        dm.MainConnection.open(benchServerParams(name));
        run("PostgreSQL", dm.MainConnection);
        // PostgreSQL refuses to drop a database that still has connections, so this comes before
        // the drop below.
        dm.MainConnection.close();
        FormDM = nullptr;
    }
    benchServerDropDatabase(name);
    return 0;
}
