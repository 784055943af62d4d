/*
 * Checks the SQL fragments that a Dialect builds by letting real databases evaluate them and
 * comparing the answers. The DialectTest cases run once on SQLite and once on PostgreSQL, each
 * with its own scratch database and connection, so one set of expectations holds both engines to
 * the same behaviour. Separate tests look at SQLite's commit settings, at the plan PostgreSQL uses
 * for a kept statement, and at the quoting helpers, which need no database.
 */
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/SqlQuote.h"
#include "tests/support/TestEnv.h"

#include <gtest/gtest.h>

namespace {

class DialectTest : public ::testing::TestWithParam<Engine> {
protected:
    // The server is required only for the Postgres parameter and before a database is made, so the
    // SQLite cases do not depend on it.
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        db = std::make_unique<ScratchDatabase>(GetParam());
        conn.open(db->params());
    }
    // Evaluates a fragment without a table, so what comes back depends on the expression alone.
    QString text(const QString& expr) {
        return conn.scalar(QStringLiteral("select ") + expr).toString();
    }
    int integer(const QString& expr) {
        return conn.scalar(QStringLiteral("select ") + expr).toInt();
    }

    // The connection is declared after the database and so is destroyed first, before the scratch
    // database it uses goes away.
    std::unique_ptr<ScratchDatabase> db;
    Connection conn;
};

TEST_P(DialectTest, QuotedLiteralsKeepBackslashesWhateverTheDatabaseDefault) {
    turnOffStandardStringsByDefault(conn);
    // This is a query for the engine's setting, or empty where there is nothing to ask. The answer
    // must be "on" for this connection although the database default was just turned off.
    const QString standard = conn.dialect().literalsAreStandard();
    if (!standard.isEmpty()) {
        EXPECT_EQ(conn.scalar(standard).toString(), QStringLiteral("on"));
    }
    // The first text holds a backslash before a quote. Doubling the quote gives \'' in the
    // literal; if backslash were an escape, the second quote would end the literal and the rest
    // would run as SQL. The others put backslashes at the end, doubled, and next to quotes.
    for (const char* t : {"zzz\\') OR 1=1 --", "a\\", "\\\\'", "'\\'", "\\n"}) {
        const QString text = QString::fromLatin1(t);
        EXPECT_EQ(conn.scalar(QStringLiteral("select ") + sqlQuote(text)).toString(), text);
    }
}

TEST_P(DialectTest, DateFunctionsAgreeOnBothEngines) {
    const Dialect& d = conn.dialect();
    const QString day = d.dateLiteral(QDate(2026, 2, 28));
    const QString moment = d.dateTimeLiteral(QDateTime(QDate(2026, 12, 21), QTime(13, 5, 9)));
    EXPECT_EQ(text(d.dateText(day)), QStringLiteral("2026-02-28"));
    EXPECT_EQ(text(d.dateTimeText(moment)), QStringLiteral("2026-12-21 13:05:09"));
    EXPECT_EQ(integer(d.yearOf(moment)), 2026);
    EXPECT_EQ(integer(d.monthOf(moment)), 12);
    EXPECT_EQ(integer(d.dayOf(moment)), 21);
    // February 28 is day 59 of 2026 and December 21 is day 355, so the difference is 296; the time
    // of day in the second value adds nothing.
    EXPECT_EQ(integer(d.daysBetween(day, moment)), 296);
    EXPECT_EQ(text(d.dateText(d.addDays(day, QStringLiteral("1")))), QStringLiteral("2026-03-01"));
    EXPECT_EQ(text(d.iif(QStringLiteral("1=1"), QStringLiteral("'a'"), QStringLiteral("'b'"))),
              QStringLiteral("a"));
    EXPECT_EQ(text(d.concat({QStringLiteral("'镜'"), d.toText(QStringLiteral("12"))})),
              QStringLiteral("镜12"));
    EXPECT_EQ(integer(d.toInteger(QStringLiteral("'42'"))), 42);
    EXPECT_EQ(text(d.isNull(QStringLiteral("NULL"), QStringLiteral("'x'"))), QStringLiteral("x"));
    EXPECT_EQ(integer(d.likeNoCase(QStringLiteral("'ABC'"), QStringLiteral("'ab%'")) +
                      QStringLiteral(" AND 1=1")) != 0,
              true);
}

TEST_P(DialectTest, DateTimeColumnTextIsTheSharedForm) {
    const Dialect& d = conn.dialect();
    conn.exec(QStringLiteral("create table T(RQ %1)").arg(d.dateTimeType()));
    for (const QDateTime& at : {QDateTime(QDate(2026, 12, 21), QTime(13, 5, 9)),
                                QDateTime(QDate(2025, 1, 1), QTime(0, 0)),
                                QDateTime(QDate(1899, 12, 30), QTime(23, 59, 59))})
        conn.run(QStringLiteral("insert into T(RQ) values(?)"), {at});
    // Rows are counted because the comparisons sit inside the loop: a query returning nothing
    // would otherwise pass unnoticed.
    int rows = 0;
    conn.query(QStringLiteral("select ") + d.dateTimeColumnText(QStringLiteral("RQ")) + "," +
                   d.dateTimeText(QStringLiteral("RQ")) + QStringLiteral(" from T where 1=?"),
               {1}, [&rows](QSqlQuery& q) {
                   while (q.next()) {
                       ++rows;
                       EXPECT_EQ(q.value(0).toString(), q.value(1).toString());
                       // yyyy-MM-dd hh:mm:ss has 10 + 1 + 8 = 19 characters, so the midnight row
                       // must keep its 00:00:00.
                       EXPECT_EQ(q.value(0).toString().size(), 19);
                   }
               });
    EXPECT_EQ(rows, 3);
}

TEST_P(DialectTest, ClockCanBePinned) {
    Dialect& d = conn.dialect();
    const QDateTime now = QDateTime::currentDateTime();
    const QDateTime db =
        QDateTime::fromString(text(d.dateTimeText(d.now())), QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    // The text carries no zone and is read as local time, so the database must answer in local
    // time too. Two minutes leave room for slow runs.
    EXPECT_LT(qAbs(db.secsTo(now)), 120);
    d.setFixedClock(QDateTime(QDate(2026, 1, 1), QTime(0, 0, 1)));
    EXPECT_EQ(text(d.dateTimeText(d.now())), QStringLiteral("2026-01-01 00:00:01"));
    // The pinned moment governs the date as well as the time.
    EXPECT_EQ(text(d.dateText(d.today())), QStringLiteral("2026-01-01"));
}

TEST_P(DialectTest, LimitAndQuotedLiterals) {
    conn.exec(QStringLiteral("create table T(A varchar(20))"));
    for (const char* v : {"a", "b'c", "d"})
        conn.exec(QStringLiteral("insert into T values(") + sqlQuote(QString::fromUtf8(v)) +
                  QLatin1Char(')'));
    const Dialect& d = conn.dialect();
    // In the order a, b'c, d, one row is skipped and one is taken.
    EXPECT_EQ(conn.scalar(d.limit(QStringLiteral("select A from T order by A"), 1, 1)).toString(),
              QStringLiteral("b'c"));
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from T where A=") +
                          sqlQuote(QStringLiteral("b'c")))
                  .toInt(),
              1);
}

// A searched text finds what it says on both engines, bound or quoted, and in a dataset's own
// filter: its %, _ and \ are no wildcards and no escapes.
TEST_P(DialectTest, SearchesFindTheirTextLiterally) {
    conn.exec(QStringLiteral("create table T(A varchar(20))"));
    // The values include near misses: 500 would match 50% if the percent sign were a wildcard, axb
    // would match a_b, and ab would match a\b if the backslash were swallowed.
    const QStringList values = {"50%",    "500",   "5",   "a_b",    "axb",   "a\\b", "ab",
                                "a\\\\b", "a\\'b", "a'b", "xa\\by", "x50%y", "%",    "_"};
    for (const QString& v : values)
        conn.exec(QStringLiteral("insert into T values(?)"), {v});
    Dataset all(&conn);
    all.open(QStringLiteral("select * from T"));
    using M = Dialect::Match;
    for (const QString& text : QStringList{"50%", "a_b", "a\\b", "a\\'b", "%", "_", "\\"}) {
        for (M m : {M::Prefix, M::Contains, M::Suffix}) {
            QStringList expected;
            // The expected rows come from plain string comparison, independent of any LIKE. For
            // 50%, prefix and suffix each give only 50%, while contains also gives x50%y.
            for (const QString& v : values)
                if (m == M::Prefix   ? v.startsWith(text)
                    : m == M::Suffix ? v.endsWith(text)
                                     : v.contains(text))
                    expected << v;
            // Both lists are sorted here, since the query has no order and a database may collate
            // differently from QString.
            expected.sort();
            const QString value = Dialect::likeValue(text, m);
            const std::string what = text.toStdString() + " / " + std::to_string(int(m));
            auto found = [this](const QString& where, const QVariantList& binds) {
                QStringList out;
                QSqlQuery q = conn.exec(QStringLiteral("select A from T where ") + where, binds);
                while (q.next())
                    out << q.value(0).toString();
                out.sort();
                return out;
            };
            EXPECT_EQ(found(Dialect::like(QStringLiteral("A")), {value}), expected) << what;
            // The values and the searched texts have no capitals, so ignoring case must not change
            // the result.
            EXPECT_EQ(found(conn.dialect().likeNoCase(QStringLiteral("A")), {value}), expected)
                << what;
            const QString literal = Dialect::like(QStringLiteral("A"), sqlQuote(value));
            EXPECT_EQ(found(literal, {}), expected) << what;
            // The same condition is now evaluated by the dataset over the rows it opened, which
            // has to agree with the engine.
            all.setFilter(literal);
            QStringList filtered;
            for (all.first(); !all.eof(); all.next())
                filtered << all.asString(QStringLiteral("A"));
            filtered.sort();
            EXPECT_EQ(filtered, expected) << what;
            all.setFilter(QString());
        }
    }
    // Letter case: ignored by likeNoCase on both engines.
    EXPECT_EQ(conn.scalar(QStringLiteral("select count(*) from T where ") +
                              conn.dialect().likeNoCase(QStringLiteral("A")),
                          {Dialect::likeValue(QStringLiteral("A\\B"), M::Contains)})
                  .toInt(),
              2);
}

// One test of many columns finds the rows the ORed likes find, NULL where they give NULL (so a
// negated search keeps the same rows too), whatever the text holds.
TEST_P(DialectTest, ContainsAnyFindsWhatTheOredLikesFind) {
    conn.exec(
        QStringLiteral("create table T(K integer,A varchar(20),B varchar(20),C varchar(20))"));
    const QList<QStringList> rows = {
        {"Abc", "", "x"},  {"", "xaBCy", ""},   {"张三ab", "", "李"}, {"50%", "a_b", "a\\b"},
        {"", "", ""},      {"1388", "139", ""}, {"ABC", "", ""},      {"zhang", "ZS", "张"},
        {"a'b", "%", "_"}, {"ab", "", ""}};
    int k = 0;
    for (const QStringList& r : rows) {
        QVariantList values{++k};
        // Empty cells become NULL in odd rows and '' in even ones. Row 5 is therefore all NULL,
        // the case where a negated search is most easily got wrong.
        for (const QString& v : r)
            values << (v.isEmpty() && k % 2 ? QVariant() : QVariant(v)); // some NULL, some ''
        conn.exec(QStringLiteral("insert into T values(?,?,?,?)"), values);
    }
    const QStringList columns{QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    const auto keys = [this](const QString& where, const QVariantList& binds) {
        QList<int> out;
        QSqlQuery q = conn.exec(QStringLiteral("select K from T where ") + where +
                                    QStringLiteral(" order by K"),
                                binds);
        while (q.next())
            out << q.value(0).toInt();
        return out;
    };
    for (const QString& text : QStringList{"abc", "ABC", "bC", "张", "三a", "50%", "_", "%", "\\",
                                           "a'b", "13", "zs", "", "none", "c", "139"}) {
        QVariantList ored, one;
        // The qualified call bypasses the virtual override and takes the base class version as the
        // reference; the next line takes the engine's own. Each call fills its own bind list,
        // which must be passed with the condition it belongs to.
        const QString viaLikes = conn.dialect().Dialect::containsAny(columns, text, ored);
        const QString viaOne = conn.dialect().containsAny(columns, text, one);
        const std::string what = text.toStdString();
        EXPECT_EQ(keys(viaOne, one), keys(viaLikes, ored)) << what;
        // Negation tells NULL from false: for the all-NULL row, "not NULL" stays NULL and drops
        // it, while "not false" would return it.
        EXPECT_EQ(keys(QStringLiteral("not ") + viaOne, one),
                  keys(QStringLiteral("not ") + viaLikes, ored))
            << what;
    }
    QVariantList binds;
    // SQLite's search ignores ASCII case, so ab also finds Abc, xaBCy and ABC in rows 1, 2 and 7.
    // PostgreSQL's respects case and finds only the lower-case ab in rows 3 and 10.
    const QList<int> expected =
        GetParam() == Engine::Sqlite ? QList<int>{1, 2, 3, 7, 10} : QList<int>{3, 10};
    EXPECT_EQ(keys(conn.dialect().containsAny(columns, QStringLiteral("ab"), binds), binds),
              expected);
}

// The engine name becomes part of each test's name, so it must be unique and hold only characters
// that GoogleTest accepts.
INSTANTIATE_TEST_SUITE_P(Engines, DialectTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// A commit already reported must survive a power cut: the embedded log is synced at each commit.
TEST(EmbeddedConnection, CommitsAreSyncedToDisk) {
    ScratchDatabase db(Engine::Sqlite);
    Connection conn;
    conn.open(db.params());
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA journal_mode")).toString(), QStringLiteral("wal"));
    // In WAL mode the lower level NORMAL may leave the latest commits unsynced until a checkpoint.
    // The setting belongs to the connection, so it is read from the one just opened.
    EXPECT_EQ(conn.scalar(QStringLiteral("PRAGMA synchronous")).toInt(), 2); // FULL
}

// A kept statement run while its table was small is planned again as the table grows, also
// inside one transaction: an opening of thousands of new stock rows looks each one up by its
// index, not by reading every row written before it.
TEST(ServerConnection, KeptStatementsFollowTheTablesGrowth) {
    REQUIRE_PG();
    ScratchDatabase db(Engine::Postgres);
    Connection conn;
    conn.open(db.params());
    conn.exec(QStringLiteral("create table T(A varchar(10) not null, B varchar(10) not null, "
                             "N integer, primary key(A,B))"));
    // Statistics are gathered while the table is empty, so the first plans are made for a table
    // where reading everything costs nothing.
    conn.exec(QStringLiteral("analyze T"));
    const QString lookUp = QStringLiteral("select N from T where A=? and B=?");
    conn.begin();
    // PostgreSQL plans the first five runs of a prepared statement for their own values and may
    // then keep one general plan; ten runs go past that point.
    for (int i = 0; i < 10; ++i)
        conn.scalar(lookUp, {QStringLiteral("S"), QString::number(i)});
    // Twenty inserts add 1000 rows each, numbered 0 to 19999. All share A='S', so only B tells
    // them apart.
    for (int i = 0; i < 20000; i += 1000)
        conn.exec(QStringLiteral("insert into T(A,B,N) select 'S', g::text, g from "
                                 "generate_series(%1,%2) g")
                      .arg(i)
                      .arg(i + 999));
    // Running the lookup again after the growth lets the connection renew its statement before the
    // plan is examined.
    conn.scalar(lookUp, {QStringLiteral("S"), QStringLiteral("7")});
    // The statement the connection kept, as the server prepared it.
    const QString name = conn.scalar(QStringLiteral("select name from pg_prepared_statements "
                                                    "where statement like '%from T where A=%'"))
                             .toString();
    ASSERT_FALSE(name.isEmpty());
    QStringList plan;
    // Explaining the execution of the named statement shows the plan it really uses; explaining
    // the query text would plan it anew.
    conn.query(QStringLiteral("explain execute %1('S','7')").arg(name), {}, [&plan](QSqlQuery& q) {
        while (q.next())
            plan << q.value(0).toString();
    });
    conn.rollback();
    // An index scan of any kind names its index type in the plan, whereas a sequential scan does
    // not.
    EXPECT_TRUE(plan.join(' ').contains(QStringLiteral("Index"))) << plan.join('\n').toStdString();
}

TEST(SqlQuote, DoublesQuotesAndChecksIdentifiers) {
    // Each quote is doubled regardless of its neighbours, so the pair already in the text becomes
    // four.
    EXPECT_EQ(sqlQuote(QStringLiteral("O'Brien''s")), QStringLiteral("'O''Brien''''s'"));
    // A null string becomes an empty literal, not the SQL word NULL.
    EXPECT_EQ(sqlQuote(QString()), QStringLiteral("''"));
    EXPECT_EQ(sqlQuoteIdentifier(QStringLiteral("MyDB")), QStringLiteral("\"MyDB\""));
    EXPECT_EQ(sqlQuoteIdentifier(QStringLiteral("a\"b")), QStringLiteral("\"a\"\"b\""));
    EXPECT_TRUE(isPlainIdentifier(QStringLiteral("BM_SP")));
    EXPECT_TRUE(isPlainIdentifier(QStringLiteral("_x1")));
    // Refused are an empty name, a leading digit, a space, a semicolon, a quote and a letter
    // outside ASCII.
    for (const char* bad : {"", "1ab", "a b", "a;drop", "a'b", "表"})
        EXPECT_FALSE(isPlainIdentifier(QString::fromUtf8(bad))) << bad;
}

} // namespace
