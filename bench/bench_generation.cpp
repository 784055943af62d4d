// Voucher generation over a year of a busy shop: OPTICAL_BENCH_GEN_SALES sales bills (50,000
// when unset) with two settlement rows each, a twenty-fifth as many sales returns, 3,000 purchase
// receipts, 3,000 receipts and payments and 1,000 stock documents, dated through 2025 and booked
// in one run on the make date 2025-12-31; beside it the bare SQL of the same reads, write-backs
// and inserts in the same run, on the embedded engine and (when OPTICAL_TEST_PG_PORT names a
// server) on PostgreSQL. Every iteration starts from the documents unbooked.
#include "bench/BenchAccountSet.h"
#include "ledger/generation/VoucherGeneration.h"
#include "platform/db/TransactionScope.h"

#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>

namespace {

// The documents are dated within 2025, so with this make date all of them are due in a single run.
const QDate kMakeDate(2025, 12, 31);

// One account set per engine, built on first use by set(). A null db means not built yet, and
// documents is the count that a complete generation has to book.
struct Set {
    std::unique_ptr<Connection> db;
    QString pgDatabase;
    int documents = 0;
};

// Created on first call instead of at program start, and shared by both engines.
QTemporaryDir& folder() {
    static QTemporaryDir dir;
    return dir;
}

int sales() {
    return benchSize("OPTICAL_BENCH_GEN_SALES", 50000);
}

// Rows of one table written in multi-row statements with bound values.
void writeRows(Connection& c, const QString& table, const QStringList& columns,
               const QList<QVariantList>& rows) {
    // One placeholder per column, so each row must have exactly as many values as columns has
    // names.
    const QString tuple = QStringLiteral("(") +
                          QStringList(columns.size(), QStringLiteral("?")).join(',') +
                          QStringLiteral(")");
    for (int at = 0; at < rows.size(); at += kBenchRowsPerStatement) {
        const int n = std::min(kBenchRowsPerStatement, int(rows.size()) - at);
        QVariantList binds;
        for (int i = 0; i < n; ++i)
            binds += rows.at(at + i);
        c.run(QStringLiteral("insert into ") + table + "(" + columns.join(',') + ") values " +
                  benchTuples(n, tuple),
              binds);
    }
}

// The role accounts of the seeded roles in the chart.
void writeChart(Connection& c) {
    // Each pair is an account code and the comma-separated path of its ancestors, empty for a top
    // account. Parents are listed before their children.
    const QList<QStringList> accounts = {{"1131", ""},
                                         {"2121", ""},
                                         {"2131", ""},
                                         {"1151", ""},
                                         {"2181", ""},
                                         {"218101", "2181"},
                                         {"1243", ""},
                                         {"5101", ""},
                                         {"510101", "5101"},
                                         {"510102", "5101"},
                                         {"5401", ""},
                                         {"1911", ""},
                                         {"191101", "1911"},
                                         {"2171", ""},
                                         {"217101", "2171"},
                                         {"21710101", "2171,217101"},
                                         {"21710102", "2171,217101"},
                                         {"5503", ""},
                                         {"550301", "5503"}};
    QList<QVariantList> rows;
    for (const QStringList& a : accounts) {
        // The ID is the full path. For "21710101" under "2171,217101" it becomes
        // "2171,217101,21710101", and its two commas give CC 2. FL is the ancestor path, or for a
        // top account the first digit, so "1131" gets "1".
        const QString id = a[1].isEmpty() ? a[0] : a[1] + "," + a[0];
        rows.append(
            {id, a[0], a[0], a[0], a[1].isEmpty() ? a[0].left(1) : a[1], int(id.count(',')), "T"});
    }
    writeRows(c, "BM_KM", {"ID", "BM", "MC", "QC", "FL", "CC", "QY_FLAG"}, rows);
}

// Wraps after 365 days, the length of 2025, so no document leaves that year however many there
// are. With time, the hours run from 9 to 20: i = 400 gives 5 February, 13:40.
QVariant dayOf(int i, bool withTime) {
    const QDate d = QDate(2025, 1, 1).addDays(i % 365);
    if (withTime)
        return QDateTime(d, QTime(9 + i % 12, i % 60));
    return d;
}

// Writes all documents in one transaction and returns the number of headers, not of vouchers or
// settlement rows. generate() compares that number with what was booked, so a new kind of document
// must be added to docs here and to kKinds.
int writeDocuments(Connection& c) {
    TransactionScope scope(c);
    const QStringList party = {"ID", "RQ", "SH", "ZY", "DWBM", "DWMC", "BMBM", "BMMC"};
    const QStringList js = {"ID", "XH", "KM1BM", "KMBM", "KMQC", "JSJE"};
    int docs = 0;
    // Supplies the eight values of party in that order. Callers append the amounts, and the
    // columns they append to party must follow the same order. SH is "T" and PZH is not among the
    // columns, which matches the filter of bareSql().
    auto partyRow = [](const QString& id, const QVariant& rq) {
        return QVariantList{id, rq, "T", "摘要", "K0001", "客户", "01", "门店01"};
    };
    QList<QVariantList> head, rows;
    for (int i = 0; i < sales(); ++i) {
        const QString id = QStringLiteral("XS%1").arg(i, 8, 10, QChar('0'));
        // The amounts fit together: 100 plus 17 is 117, and the two settlement rows of 60 and 57
        // add up to the same 117.
        head.append(partyRow(id, dayOf(i, true)) + QVariantList{100, 17, 0, 117, 117, 50});
        rows.append({id, 1, "1001", "1001", "现金", 60});
        rows.append({id, 2, "1002", "1002", "银行存款", 57});
    }
    const QStringList sale = party + QStringList{"ZJE", "ZSE", "TJE", "YJS", "XJS", "ZCB"};
    writeRows(c, "XSD_ZB", sale, head);
    writeRows(c, "XSD_JS", js, rows);
    docs += head.size();
    head.clear();
    // With 50,000 sales this makes 2,000 returns, and integer division drops any remainder.
    for (int i = 0; i < sales() / 25; ++i)
        head.append(partyRow(QStringLiteral("XT%1").arg(i, 8, 10, QChar('0')), dayOf(i, true)) +
                    QVariantList{10, 1.7, 0, 11.7, 0, 5});
    writeRows(c, "XTD_ZB", sale, head);
    docs += head.size();
    head.clear();
    for (int i = 0; i < 3000; ++i)
        head.append(partyRow(QStringLiteral("RK%1").arg(i, 8, 10, QChar('0')), dayOf(i, false)) +
                    QVariantList{1000, 170, 0, 1170, 0});
    writeRows(c, "RKD_ZB", party + QStringList{"ZJE", "ZSE", "TJE", "YJS", "XJS"}, head);
    docs += head.size();
    for (const char* kind : {"SKD", "FKD"}) {
        head.clear();
        rows.clear();
        for (int i = 0; i < 1500; ++i) {
            const QString id = QLatin1String(kind) + QStringLiteral("%1").arg(i, 8, 10, QChar('0'));
            head.append(partyRow(id, dayOf(i, false)) + QVariantList{"F", 300, 0, 300, 0});
            rows.append({id, 1, "1002", "1002", "银行存款", 300});
        }
        const bool in = QLatin1String(kind) == QLatin1String("SKD");
        // The values stay the same for both kinds and the column names swap instead: the 300 lands
        // in YSE for SKD and in YFE for FKD, and the other column gets 0.
        writeRows(c, QLatin1String(kind) + QStringLiteral("_ZB"),
                  party + QStringList{"BJ", "ZJE", "TJE", in ? "YSE" : "YFE", in ? "YFE" : "YSE"},
                  head);
        writeRows(c, QLatin1String(kind) + QStringLiteral("_JS"), js, rows);
        docs += head.size();
    }
    for (const char* kind : {"BYD", "BSD"}) {
        head.clear();
        // These rows carry no DWBM or DWMC, which is why bareSql() selects nulls in their place
        // for the two kinds.
        for (int i = 0; i < 500; ++i)
            head.append({QLatin1String(kind) + QStringLiteral("%1").arg(i, 8, 10, QChar('0')),
                         dayOf(i, false), "T", "摘要", "01", "门店01", 12.5});
        writeRows(c, QLatin1String(kind) + QStringLiteral("_ZB"),
                  {"ID", "RQ", "SH", "ZY", "BMBM", "BMMC", "ZJE"}, head);
        docs += head.size();
    }
    scope.commit();
    // With 50,000 sales this is 59,000: 2,000 returns, 3,000 receipts, 3,000 in the two payment
    // kinds and 1,000 stock documents on top.
    return docs;
}

// Builds the set on the first call for an engine and hands out the same one afterwards, so both
// benchmarks of an engine work on the same documents. dbType is used as the array index and must
// be 0 or 1.
Set& set(int dbType) {
    static Set sets[2];
    Set& s = sets[dbType];
    if (s.db)
        return s;
    s.db = std::make_unique<Connection>();
    s.pgDatabase =
        benchCreateAccountSet(*s.db, dbType, folder().path(), QStringLiteral("generation"));
    writeChart(*s.db);
    s.documents = writeDocuments(*s.db);
    // Refreshes the planner's statistics after the bulk load, so that queries are not planned as
    // if the tables were empty.
    s.db->exec(QStringLiteral("analyze"));
    return s;
}

// unbook() derives its table names from these codes, so a kind missing here would stay booked
// between iterations.
const QList<GenerationKind> kKinds = {
    {"RKD", "采购入库单"}, {"XSD", "销售出库单"}, {"XTD", "销售退货单"}, {"BSD", "报损单"},
    {"BYD", "报溢单"},     {"SKD", "收款单"},     {"FKD", "付款单"}};

// Puts the set back to its state before booking, in one transaction. It empties the voucher tables
// completely, so nothing worth keeping may live there. The condition on PZH keeps documents that
// are not booked from being rewritten.
void unbook(Connection& c) {
    TransactionScope scope(c);
    for (const GenerationKind& k : kKinds)
        c.run(QStringLiteral("update ") + k.code +
              QStringLiteral("_ZB set PZH=null where PZH "
                             "is not null"));
    c.run(QStringLiteral("delete from JZPZ_MX"));
    c.run(QStringLiteral("delete from JZPZ_ZB"));
    scope.commit();
}

QHash<QString, QString> roles(Connection& c) {
    QHash<QString, QString> r;
    // When a KMMC occurs more than once, the row with the lowest ID wins, because later ones are
    // skipped. Without the order by, the choice would be left to the engine.
    c.query(QStringLiteral("select KMMC,KMBM from GG_KM order by ID"), {}, [&](QSqlQuery& q) {
        while (q.next())
            if (!r.contains(q.value(0).toString()))
                r.insert(q.value(0).toString(), q.value(1).toString());
    });
    return r;
}

void generate(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    // Read once before the loop, so the lookup is not part of the measured time.
    const auto r = roles(c);
    for (auto _ : state) {
        state.PauseTiming();
        unbook(c);
        state.ResumeTiming();
        VoucherGeneration g(c, {kMakeDate, QStringLiteral("000"), QStringLiteral("管理员"), r});
        const VoucherGeneration::Report report = g.run(kKinds);
        // A run that books too few documents would look fast, so a shortfall counts as an error
        // just like a reported failure.
        if (!report.failures.isEmpty() || report.booked != s.documents) {
            const std::string why = QStringLiteral("booked %1 of %2: %3")
                                        .arg(report.booked)
                                        .arg(s.documents)
                                        .arg(report.failures.join('\n'))
                                        .toStdString();
            state.SkipWithError(why.c_str());
            // SkipWithError does not leave a range-based loop by itself.
            break;
        }
    }
    // kIsRate divides by the measured time, and the paused unbooking is not in it: three
    // iterations of 59,000 documents in 30 s give 5,900 per second.
    state.counters["docs/s"] =
        benchmark::Counter(double(s.documents) * state.iterations(), benchmark::Counter::kIsRate);
}

// The same reads, write-backs and inserts written out: per kind the documents and their
// settlement rows, then PZH, the headers and the lines in the same statement shapes.
void bareSql(benchmark::State& state, int dbType) {
    Set& s = set(dbType);
    Connection& c = *s.db;
    struct Kind {
        QString code;
        // The amount columns to read. They follow five fixed columns in the select, so the first
        // of them is d[5].
        QString columns;
        bool settlement;
        QStringList vouchers; // per voucher: its lines, "JS" for one per settlement row
    };
    // Each name in vouchers except "JS" must also stand in columns, or indexOf returns -1 and the
    // line takes d[4], which is no amount. A sale gives two vouchers: the first has two settlement
    // lines plus ZJE and ZSE, the second has ZCB twice, six lines in all.
    const QList<Kind> kinds = {
        {"RKD", "ZJE,ZSE,YJS", false, {"ZJE,ZSE,YJS"}},
        {"XSD", "ZJE,ZSE,ZCB", true, {"JS,ZJE,ZSE", "ZCB,ZCB"}},
        {"XTD", "ZJE,ZSE,YJS,ZCB", false, {"ZJE,ZSE,YJS", "ZCB,ZCB"}},
        {"BSD", "ZJE", false, {"ZJE,ZJE"}},
        {"BYD", "ZJE", false, {"ZJE,ZJE"}},
        {"SKD", "ZJE,YSE", true, {"JS,YSE"}},
        {"FKD", "ZJE,YFE", true, {"YFE,JS"}},
    };
    // The batch size comes from the dialect and is used for the inserts as well as for the PZH
    // updates.
    const int per = c.dialect().rowsPerWrite();
    const QStringList headCols = {"ID",   "RQ",   "PZZ",  "FJS", "ZDR", "SHR",
                                  "DJLX", "DJMC", "DJID", "PZH", "SH"};
    const QStringList lineCols = {"ID",   "XH",   "ZY",   "KM1BM", "KM2BM", "KM3BM",
                                  "KMBM", "KMQC", "JFJE", "DFJE",  "DWBM",  "BMBM"};
    auto insert = [&](const QString& table, const QStringList& cols,
                      const QList<QVariantList>& rows) {
        const QString tuple = "(" + QStringList(cols.size(), "?").join(',') + ")";
        for (int at = 0; at < rows.size(); at += per) {
            const int n = std::min(per, int(rows.size()) - at);
            QVariantList binds;
            for (int i = 0; i < n; ++i)
                binds += rows.at(at + i);
            c.write("insert into " + table + "(" + cols.join(',') + ") values " +
                        benchTuples(n, tuple),
                    binds);
        }
    };
    for (auto _ : state) {
        state.PauseTiming();
        unbook(c);
        state.ResumeTiming();
        // Numbering can restart in every iteration because unbook() has deleted the earlier
        // vouchers. It runs on across the kinds, so numbers do not repeat within an iteration.
        int serial = 0;
        for (const Kind& k : kinds) {
            // One transaction per kind covers its reads, the marks and the inserts, so a kind is
            // booked entirely or not at all.
            TransactionScope scope(c);
            const QString where = " where RQ<? and PZH is null and SH='T'";
            // The day after the make date, compared with a plain less-than: a sale on 2025-12-31
            // at 19:30 is included, which a comparison with midnight of the 31st would miss.
            const QVariantList binds = {kMakeDate.addDays(1)};
            QList<QVariantList> docs;
            // The nulls keep the positions equal for all kinds, so d[3] and the amounts from d[5]
            // on mean the same everywhere.
            const QString party = k.code.startsWith('B') ? "null,null" : "DWBM,DWMC";
            c.query("select ID,ZY,BMBM," + party + "," + k.columns + " from " + k.code + "_ZB" +
                        where + " order by RQ,ID",
                    binds, [&](QSqlQuery& q) {
                        const int n = q.record().count();
                        while (q.next()) {
                            QVariantList r;
                            for (int i = 0; i < n; ++i)
                                r << q.value(i);
                            docs << r;
                        }
                    });
            QHash<QString, QList<QVariantList>> js;
            // Repeats the document filter with the same single bind. It has to run before the PZH
            // updates below, after which the inner select would find none of these documents.
            if (k.settlement)
                c.query("select ID,KM1BM,KM2BM,KM3BM,KMBM,KMQC,JSJE from " + k.code +
                            "_JS where ID in (select ID from " + k.code + "_ZB" + where +
                            ") and JSJE<>0 order by ID,XH",
                        binds, [&](QSqlQuery& q) {
                            // Rows arrive ordered by XH within a document, and appending keeps
                            // that order for the voucher lines. The stored list starts at KM1BM,
                            // so r[5] is JSJE.
                            while (q.next())
                                js[q.value(0).toString()].append({q.value(1), q.value(2),
                                                                  q.value(3), q.value(4),
                                                                  q.value(5), q.value(6)});
                        });
            QList<QVariantList> heads, lines;
            QList<std::pair<QString, QString>> marks;
            for (const QVariantList& d : docs) {
                const QString id = d[0].toString();
                const QString number =
                    QStringLiteral("2512310009%1").arg(++serial, 5, 10, QChar('0'));
                marks.append({id, number});
                for (int v = 0; v < k.vouchers.size(); ++v) {
                    // Where a document gives several vouchers, each ID gets a suffix, "-1" and
                    // "-2" for a sale, to stay unique. PZH in the headers and in the document
                    // keeps the bare number, which ties the vouchers together.
                    const QString vid =
                        number + (k.vouchers.size() > 1 ? QStringLiteral("-%1").arg(v + 1) : "");
                    heads.append({vid, kMakeDate, "记帐", 1, "管理员", "管理员", k.code, k.code, id,
                                  number, "T"});
                    int xh = 0;
                    const QStringList sources = k.vouchers[v].split(',');
                    for (int l = 0; l < sources.size(); ++l) {
                        // One source becomes as many lines as the document has settlement rows, or
                        // none if it has none. xh counts lines while l counts sources, so the two
                        // drift apart here.
                        if (sources[l] == "JS") {
                            for (const QVariantList& r : js.value(id))
                                lines.append({vid, ++xh, d[1], r[0], r[1], r[2], r[3], r[4], r[5],
                                              QVariant(), QVariant(), d[2]});
                            continue;
                        }
                        const QVariant amount = d[5 + k.columns.split(',').indexOf(sources[l])];
                        // The side follows the position of the source: even positions fill JFJE,
                        // odd ones DFJE, and the other is null. The account is the same fixed one
                        // for all of these lines.
                        lines.append({vid, ++xh, d[1], "1243", "124301", QVariant(), "124301",
                                      "库存商品 - 门店01(01)", l % 2 ? QVariant() : amount,
                                      l % 2 ? amount : QVariant(), d[3], d[2]});
                    }
                }
            }
            for (int at = 0; at < marks.size(); at += per) {
                const int n = std::min(per, int(marks.size()) - at);
                QVariantList b;
                // Covers a batch size of 1 and a remainder of one row. The binds are in reverse
                // order compared with the batch form: number first, then ID.
                if (n == 1) {
                    c.run("update " + k.code +
                              "_ZB set PZH=? where ID=? and PZH is null and "
                              "SH='T'",
                          {marks[at].second, marks[at].first});
                    continue;
                }
                QStringList values;
                for (int i = 0; i < n; ++i) {
                    // The casts in the first row give the VALUES columns their type, since bound
                    // parameters bring none of their own for PostgreSQL to use. An explicit cast
                    // there cuts anything over 20 characters, and an ID cut that way would match
                    // no document.
                    values << (i == 0 ? "(cast(? as varchar(20)),cast(? as varchar(20)))"
                                      : "(?,?)");
                    b << marks[at + i].first << marks[at + i].second;
                }
                const QString t = k.code + "_ZB";
                // Joins the batch to the documents by ID. The conditions on PZH and SH are
                // repeated so that a document already booked keeps its number.
                c.run("with v(I,P) as (values " + values.join(',') + ") update " + t +
                          " set PZH=v.P from v where " + t + ".ID=v.I and " + t +
                          ".PZH is null and " + t + ".SH='T'",
                      b);
            }
            insert("JZPZ_ZB", headCols, heads);
            insert("JZPZ_MX", lineCols, lines);
            scope.commit();
        }
    }
    // Uses the same document count as generate(), so the two rates can be compared directly.
    state.counters["docs/s"] =
        benchmark::Counter(double(s.documents) * state.iterations(), benchmark::Counter::kIsRate);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    benchAdministratorLogin();
    const QList<int> engines = benchEngines();
    for (int dbType : engines) {
        const std::string engine = dbType == 0 ? "Sqlite" : "Postgres";
        set(dbType);
        // The set has been built by now, so neither benchmark pays for filling it. Real time is
        // used because the server's work happens in another process and would not appear in this
        // one's CPU time.
        benchmark::RegisterBenchmark(("BM_Generation/" + engine).c_str(), generate, dbType)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
        benchmark::RegisterBenchmark(("BM_GenerationBareSql/" + engine).c_str(), bareSql, dbType)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3)
            ->UseRealTime();
    }
    benchRunRegistered(argc, argv);
    if (engines.contains(1)) {
        // Copied before the reset: once db is null, another call of set(1) would build a whole new
        // account set. The connection has to go first because PostgreSQL does not drop a database
        // in use.
        const QString name = set(1).pgDatabase;
        set(1).db.reset();
        benchServerDropDatabase(name);
    }
    return 0;
}
