// A store's month sent to a PostgreSQL head office: 3,000 sales of 3 lines with a settlement
// line each, 300 returns, 100 top-ups, 20 stock counts of 200 lines, 300 new members and cards;
// from an embedded store and from a server store, by upload and by file export plus receive,
// beside the bare SQL of the same inserts and stock/partner updates into a fresh head office in
// the same run. The goal: within 3 times that floor and under 10 s. Needs OPTICAL_TEST_PG_PORT.
#include "bench/BenchAccountSet.h"
#include "maintenance/ExchangeExport.h"
#include "maintenance/ExchangeFile.h"
#include "maintenance/ExchangePosting.h"
#include "maintenance/ExchangeTable.h"
#include "platform/db/TransactionScope.h"

#include <QElapsedTimer>
#include <QHash>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// kCountLines equals kProducts, so one stock count touches each product exactly once. kMembers are
// the partners both sides know beforehand, while kNewMembers are created by the month itself.
constexpr int kSales = 3000, kReturns = 300, kTopUps = 100, kCounts = 20, kCountLines = 200,
              kMembers = 100, kNewMembers = 300, kProducts = 200;

QString product(int i) {
    return benchProductCode(i % kProducts);
}
// The index wraps at kMembers, so callers can pass a running bill number: member(105) gives
// "M0005".
QString member(int i) {
    return QStringLiteral("M%1").arg(i % kMembers, 4, 10, QLatin1Char('0'));
}

// Each entry of rows must hold one value per column, in the order of columns, because insertAll
// flattens the entries into one bind list without checking their length.
struct Rows {
    QString table;
    QStringList columns;
    QList<QVariantList> rows;
};

// Opens no transaction, so the caller decides what commits together. Table and column names are
// spliced into the text, while values are bound. Without rows it sends nothing.
void insertAll(Connection& c, const Rows& r) {
    for (qsizetype from = 0; from < r.rows.size(); from += 200) {
        // The last statement carries the remainder: 300 new members go out as 200 and then 100
        // rows.
        const qsizetype n = qMin<qsizetype>(200, r.rows.size() - from);
        QStringList marks(r.columns.size(), QStringLiteral("?"));
        QVariantList binds;
        for (qsizetype i = 0; i < n; ++i)
            binds += r.rows.at(from + i);
        c.run(QStringLiteral("insert into %1(%2) values ")
                      .arg(r.table, r.columns.join(QLatin1Char(','))) +
                  benchTuples(int(n),
                              QLatin1Char('(') + marks.join(QLatin1Char(',')) + QLatin1Char(')')),
              binds);
    }
}

// The month's documents as rows, and what they do to stock and partners.
struct Month {
    QList<Rows> tables; // in posting order, each header table with its lines
    // Summed over all documents, so a product occurs once as a key however many lines name it. The
    // upsert in bare() relies on that.
    QHash<QString, QPair<double, double>> stock; // product -> (quantity, amount) delta
    QHash<QString, double> receivable;           // member -> YINSYE delta
    Rows members, cards;
};

// Builds the rows and, in the same loops, the stock and receivable totals they cause, so that
// bare() can apply the net change without computing it inside the timed part. Whoever changes a
// quantity or an amount in a row must change the matching delta beside it.
Month month(const QDate& day) {
    Month m;
    const QDateTime at(day, QTime(10, 0));
    Rows xsd{QStringLiteral("XSD_ZB"),
             {"ID", "RQ", "BMBM", "DWBM", "YJS", "XJS", "EJS", "WJS", "BCJF", "DXJF", "CZJE", "SH"},
             {}};
    Rows xsdMx{QStringLiteral("XSD_MX"), {"ID", "XH", "SPBM", "SL", "JE", "XSCB"}, {}};
    Rows xsdJs{QStringLiteral("XSD_JS"), {"ID", "XH", "BM", "JSJE"}, {}};
    for (int i = 0; i < kSales; ++i) {
        const QString id = QStringLiteral("S%1").arg(i, 6, 10, QLatin1Char('0'));
        xsd.rows << QVariantList{id, at, "01", member(i), 300, 200, 200, 100, 3, 0, 0, "T"};
        for (int l = 1; l <= 3; ++l) {
            // The running number spreads the sales evenly: bill 0 takes products 1 to 3, bill 1
            // takes 4 to 6, and the 9,000 lines give each of the 200 products 45 lines.
            xsdMx.rows << QVariantList{id, l, product(i * 3 + l), 1, 100, 40};
            auto& s = m.stock[product(i * 3 + l)];
            s.first -= 1;
            // Stock falls by the XSCB value of the line (40), not by its JE (100). After all sales
            // a product stands at -45 pieces and -1,800.
            s.second -= 40;
        }
        xsdJs.rows << QVariantList{id, 1, "01", 200};
        // The 100 is the WJS of the header, what remains of YJS 300 after XJS 200. With 30 sales
        // for each member the total comes to 3,000.
        m.receivable[member(i)] += 100;
    }
    Rows xtd{QStringLiteral("XTD_ZB"),
             {"ID", "RQ", "BMBM", "DWBM", "YJS", "XJS", "BCJF", "DXJF", "CZJE", "SH"},
             {}};
    Rows xtdMx{QStringLiteral("XTD_MX"), {"ID", "XH", "SPBM", "SL", "JE", "XSCB"}, {}};
    for (int i = 0; i < kReturns; ++i) {
        const QString id = QStringLiteral("R%1").arg(i, 6, 10, QLatin1Char('0'));
        // YJS and XJS are equal here, so a return leaves the receivable alone and only puts stock
        // back.
        xtd.rows << QVariantList{id, at, "01", member(i), 100, 100, 0, 0, 0, "T"};
        for (int l = 1; l <= 3; ++l) {
            xtdMx.rows << QVariantList{id, l, product(i + l), 1, 100, 40};
            auto& s = m.stock[product(i + l)];
            s.first += 1;
            s.second += 40;
        }
    }
    Rows czd{QStringLiteral("CZD_ZB"), {"ID", "RQ", "BMBM", "DWBM", "JE", "SH"}, {}};
    // Top-ups enter neither the stock nor the receivable totals, so the floor only inserts their
    // rows.
    for (int i = 0; i < kTopUps; ++i)
        czd.rows << QVariantList{QStringLiteral("C%1").arg(i), at, "01", member(i), 50, "T"};
    Rows pdd{QStringLiteral("PDD_ZB"), {"ID", "RQ", "BMBM", "SH"}, {}};
    Rows pddMx{QStringLiteral("PDD_MX"), {"ID", "XH", "SPBM", "SL", "JE"}, {}};
    for (int i = 0; i < kCounts; ++i) {
        const QString id = QStringLiteral("P%1").arg(i);
        pdd.rows << QVariantList{id, at, "01", "T"};
        for (int l = 1; l <= kCountLines; ++l) {
            pddMx.rows << QVariantList{id, l, product(l), 1, 10};
            auto& s = m.stock[product(l)];
            s.first += 1;
            s.second += 10;
        }
    }
    // A header table comes before its line tables. New members and cards stay outside this list
    // because fill() and bare() insert them after it.
    m.tables = {xsd, xsdMx, xsdJs, xtd, xtdMx, pdd, pddMx, czd};
    m.members = Rows{QStringLiteral("BM_WLDW"), {"BM", "MC", "DWLX", "DJRQ"}, {}};
    m.cards = Rows{QStringLiteral("HY_CARD"), {"CARD", "KHBM", "FKRQ"}, {}};
    for (int i = 0; i < kNewMembers; ++i) {
        // The N prefix keeps the new codes apart from the M codes that known() writes. The card
        // below refers to its member by this code.
        const QString bm = QStringLiteral("N%1").arg(i, 4, 10, QLatin1Char('0'));
        m.members.rows << QVariantList{bm, QStringLiteral("新会员"), 3, day};
        m.cards.rows << QVariantList{QStringLiteral("K%1").arg(i), bm, day};
    }
    return m;
}

// Run on the store and on the head office template, so the partners the sales name exist on both
// sides. The balances are written as explicit zeros because bare() adds to them in SQL, and null
// plus a number stays null.
void known(Connection& c) {
    TransactionScope t(c);
    Rows partners{QStringLiteral("BM_WLDW"),
                  {"BM", "MC", "DWLX", "YINSYE", "YUSYE", "YINFYE", "YUFYE", "WLYE", "LJXF", "LJJF",
                   "DXJF", "SYJF", "CARD_CZ", "CARD_YE", "CARD_XF"},
                  {}};
    for (int i = 0; i < kMembers; ++i)
        partners.rows << QVariantList{member(i), "会员", 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    insertAll(c, partners);
    t.commit();
}

// Puts the month into the store as finished documents only. The totals in stock and receivable are
// not applied here. The known partners commit first, then everything else in one transaction.
void fill(Connection& store, const Month& m) {
    known(store);
    TransactionScope t(store);
    for (const Rows& r : m.tables)
        insertAll(store, r);
    insertAll(store, m.members);
    insertAll(store, m.cards);
    t.commit();
}

// The floor: the same rows inserted and the same stock and partner rows changed.
void bare(Connection& ho, const Month& m) {
    // One transaction per table, then one for stock and partners together and one each for members
    // and cards: 11 commits in all.
    for (int i = 0; i < m.tables.size(); ++i) {
        TransactionScope t(ho);
        insertAll(ho, m.tables.at(i));
        t.commit();
    }
    TransactionScope t(ho);
    // The hash is copied to a list so that it can be cut into batches by index.
    QList<QVariantList> stock;
    for (auto it = m.stock.begin(); it != m.stock.end(); ++it)
        stock << QVariantList{"01", it.key(), it.value().first, it.value().second};
    for (qsizetype from = 0; from < stock.size(); from += 200) {
        const qsizetype n = qMin<qsizetype>(200, stock.size() - from);
        QVariantList binds;
        for (qsizetype i = 0; i < n; ++i)
            binds += stock.at(from + i);
        // Adds to an existing stock row or creates it. The statement needs a unique key on
        // (BMBM,SPBM), and PostgreSQL refuses it when the same key occurs twice in one statement,
        // which the hash keys rule out.
        ho.run(
            QStringLiteral("insert into KC_KCDTB(BMBM,SPBM,KCSL,KCJE) values ") +
                benchTuples(int(n), QStringLiteral("(?,?,?,?)")) +
                QStringLiteral(" on conflict(BMBM,SPBM) do update set "
                               "KCSL=KC_KCDTB.KCSL+excluded.KCSL,KCJE=KC_KCDTB.KCJE+excluded.KCJE"),
            binds);
    }
    // One update per member, 100 in all. The rows must already be there, since an update that
    // finds no partner changes nothing.
    for (auto it = m.receivable.begin(); it != m.receivable.end(); ++it)
        ho.run(
            QStringLiteral("update BM_WLDW set YINSYE=YINSYE+?,WLYE=WLYE+?,LJXF=LJXF+? where BM=?"),
            {it.value(), it.value(), it.value(), it.key()});
    t.commit();
    TransactionScope p(ho);
    insertAll(ho, m.members);
    p.commit();
    TransactionScope c(ho);
    insertAll(ho, m.cards);
    c.commit();
}

// Sets the tick first because ticked() is asked for the ticked tables afterwards. Only header
// tables are named; the count of XSD_MX in run() checks that the lines travelled with them.
QList<ExchangeTable> tables(Connection& set) {
    set.run(QStringLiteral("update GG_TB_ZB set IsExecute='T' where TableName in "
                           "('XSD_ZB','XTD_ZB','PDD_ZB','CZD_ZB')"));
    return ExchangeTables::ticked(set, {},
                                  {QStringLiteral("XSD_ZB"), QStringLiteral("XTD_ZB"),
                                   QStringLiteral("PDD_ZB"), QStringLiteral("CZD_ZB")});
}

} // namespace

// Declared ahead so that main() can wrap the whole run in one handler, which turns a DbError into
// a message and exit code 1.
int run();

int main(int argc, char** argv) {
    // Qt's SQL drivers need the application object, so it is made before any connection.
    QCoreApplication app(argc, argv);
    try {
        return run();
    } catch (const DbError& e) {
        std::fprintf(stderr, "%s\n", qPrintable(e.text()));
        return 1;
    }
}

int run() {
    // The head office is on the server in both passes, so even the embedded store cannot be
    // measured without one.
    if (!benchServerAvailable()) {
        std::fprintf(stderr, "bench_exchange needs a PostgreSQL server (OPTICAL_TEST_PG_PORT)\n");
        return 1;
    }
    QTemporaryDir folder;
    FormDM = new TFormDM;
    benchAdministratorLogin();
    // Read once, so the documents and the date range given to the posting agree even when the run
    // passes midnight.
    const QDate day = QDate::currentDate();
    const Month m = month(day);
    // Head office's template: a new set with the known members; each run clones it.
    Connection tplConn;
    const QString tpl =
        benchCreateAccountSet(tplConn, 1, folder.path(), QStringLiteral("exchange_tpl"));
    known(tplConn);
    // PostgreSQL does not clone a template database that still has a session open, so this
    // connection must be closed before the first freshOffice().
    tplConn.close();
    // Works through the postgres database because a session cannot drop the database it is
    // connected to. CREATE DATABASE is refused inside a transaction block, so no TransactionScope
    // may be put around these statements.
    auto freshOffice = [&](Connection& ho, const QString& name) {
        Connection admin;
        admin.open(benchServerParams(QStringLiteral("postgres")));
        admin.exec(admin.dialect().dropDatabase(name));
        admin.exec(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2").arg(name, tpl));
        admin.close();
        ho.open(benchServerParams(name));
    };
    auto dropOffice = [&](Connection& ho, const QString& name) {
        // The drop would fail while this session is still connected.
        ho.close();
        benchServerDropDatabase(name);
    };
    for (int dbType : {0, 1}) {
        Connection store;
        const QString storeDb =
            benchCreateAccountSet(store, dbType, folder.path(), QStringLiteral("exchange_store"));
        fill(store, m);
        const QList<ExchangeTable> list = tables(store);
        const char* engine = dbType == 0 ? "Sqlite" : "Postgres";
        const QString office =
            QStringLiteral("bench_exchange_ho_%1").arg(QCoreApplication::applicationPid());
        QElapsedTimer timer;

        Connection ho;
        freshOffice(ho, office);
        // Started after the clone, so no measurement includes making the head office.
        timer.start();
        bare(ho, m);
        const qint64 floorMs = timer.elapsed();
        dropOffice(ho, office);

        freshOffice(ho, office);
        timer.start();
        // Here the source is the live store with a date range and no manifest. The receive further
        // down passes the opened file with its manifest and leaves the dates empty.
        ExchangePosting::post(
            ExchangePosting::Source{&store, nullptr, day, day}, ho, list, true, TFormDM::options,
            [&](const QString& l) {
                if (qEnvironmentVariableIsSet("OPTICAL_BENCH_STEPS") && !l.isEmpty())
                    std::fprintf(stderr, "%6lld ms %s\n", timer.elapsed(), qPrintable(l));
            });
        const qint64 uploadMs = timer.elapsed();
        const int posted = ho.scalar(QStringLiteral("select count(*) from XSD_MX")).toInt();
        // Expects 9,000 lines. A mismatch is only reported on stderr, and the times are still
        // printed, so read stderr before trusting a ratio.
        if (posted != kSales * 3)
            std::fprintf(stderr, "upload posted %d sales lines\n", posted);
        dropOffice(ho, office);

        freshOffice(ho, office);
        const QString path = folder.filePath(QStringLiteral("BusinessData01.mdb"));
        timer.start();
        ExchangeExport::storeData(store, path, list, day, day, true, 1, [&](const QString& l) {
            if (qEnvironmentVariableIsSet("OPTICAL_BENCH_STEPS") && !l.isEmpty())
                std::fprintf(stderr, "%6lld ms exported %s\n", timer.elapsed(), qPrintable(l));
        });
        const qint64 exportMs = timer.elapsed();
        {
            // The block ends this connection before the next pass exports to the same path.
            Connection file;
            // Restarted before the file is opened, so checking the file counts as part of
            // receiving it.
            timer.start();
            const ExchangeFile::Manifest manifest =
                ExchangeFile::openChecked(file, path, ExchangeFile::StoreData);
            if (qEnvironmentVariableIsSet("OPTICAL_BENCH_STEPS"))
                std::fprintf(stderr, "%6lld ms the file checked\n", timer.elapsed());
            ExchangePosting::post(ExchangePosting::Source{&file, &manifest, {}, {}}, ho, list, true,
                                  TFormDM::options, [&](const QString& l) {
                                      if (qEnvironmentVariableIsSet("OPTICAL_BENCH_STEPS") &&
                                          !l.isEmpty())
                                          std::fprintf(stderr, "%6lld ms received %s\n",
                                                       timer.elapsed(), qPrintable(l));
                                  });
        }
        const qint64 receiveMs = timer.elapsed();
        dropOffice(ho, office);

        // Export and receive are added before dividing, since together they replace one upload:
        // with a floor of 2,000 ms, 1,500 plus 2,500 ms prints 2.0x. The lower bound of 1 avoids
        // dividing by zero. The goal is not tested, so a slow run still returns 0.
        std::printf("store %-8s bare SQL %6lld ms | upload %6lld ms (%.1fx) | export %6lld ms + "
                    "receive %6lld ms (%.1fx)\n",
                    engine, floorMs, uploadMs, double(uploadMs) / qMax<qint64>(1, floorMs),
                    exportMs, receiveMs, double(exportMs + receiveMs) / qMax<qint64>(1, floorMs));
        store.close();
        // An empty name means the store has no server database to drop.
        if (!storeDb.isEmpty())
            benchServerDropDatabase(storeDb);
    }
    // Dropped last, because every freshOffice() in both passes clones it.
    benchServerDropDatabase(tpl);
    return 0;
}
