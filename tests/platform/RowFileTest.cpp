/*
 * Checks a tab-separated text format for table rows, first in memory and then against real
 * databases. Text is parsed into columns and rows, values are written back with escapes, and
 * appendTo inserts the rows into an existing table. The database test runs once for SQLite and
 * once for Postgres.
 */
#include "platform/db/RowFile.h"
#include "tests/support/TestEnv.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(RowFile, EscapesRoundTripAndNullIsDistinctFromEmpty) {
    RowFile f;
    f.columns = {QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")};
    f.rows << QVariantList{QStringLiteral("tab\there"), QStringLiteral("two\nlines"),
                           QStringLiteral("back\\slash")};
    // Three values that are easy to confuse: a null, an empty string, and text that starts with
    // the \N mark the file uses for null. The last must come back as text, backslash included.
    f.rows << QVariantList{QVariant(), QString(), QStringLiteral("\\N literal")};
    const RowFile back = RowFile::parse(f.toUtf8());
    ASSERT_EQ(back.columns, f.columns);
    ASSERT_EQ(back.rows.size(), 2);
    EXPECT_EQ(back.rows[0][0].toString(), QStringLiteral("tab\there"));
    EXPECT_EQ(back.rows[0][1].toString(), QStringLiteral("two\nlines"));
    EXPECT_EQ(back.rows[0][2].toString(), QStringLiteral("back\\slash"));
    EXPECT_TRUE(back.rows[1][0].isNull());
    // The text comparison below cannot tell the two apart, since toString() also gives an empty
    // string for a null variant.
    EXPECT_FALSE(back.rows[1][1].isNull());
    EXPECT_EQ(back.rows[1][1].toString(), QString());
    EXPECT_EQ(back.rows[1][2].toString(), QStringLiteral("\\N literal"));
}

TEST(RowFile, AWrongFieldCountNamesTheLine) {
    try {
        RowFile::parse(QByteArrayLiteral("A\tB\n1\t2\n3\n"), QStringLiteral("X.dat"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_TRUE(e.text().contains(QStringLiteral("X.dat"))) << e.text().toStdString();
        EXPECT_TRUE(e.text().contains(QStringLiteral("第3行"))) << e.text().toStdString();
    }
}

class RowFileEngines : public ::testing::TestWithParam<Engine> {};

TEST_P(RowFileEngines, AppendsKnownColumnsAndSkipsTheRest) {
    if (GetParam() == Engine::Postgres)
        REQUIRE_PG();
    ScratchDatabase db(GetParam());
    Connection c;
    c.open(db.params());
    c.exec(QStringLiteral("create table T_A(BM varchar(10) not null, MC varchar(20), "
                          "SL numeric(16,4), N integer, primary key(BM))"));
    // The header's bm must match BM in spite of its case, and EXTRA has no column in T_A, so its
    // values are dropped.
    const RowFile f = RowFile::parse(QByteArrayLiteral("bm\tEXTRA\tMC\tSL\tN\n"
                                                       "01\tx\t\xe9\x95\x9c\xe7\x89\x87\t1.5\t3\n"
                                                       "02\ty\t\t\t\\N\n"));
    EXPECT_EQ(f.appendTo(c, QStringLiteral("T_A")), 2);
    EXPECT_EQ(c.scalar(QStringLiteral("select MC from T_A where BM='01'")).toString(),
              QStringLiteral("镜片"));
    EXPECT_DOUBLE_EQ(c.scalar(QStringLiteral("select SL from T_A where BM='01'")).toDouble(), 1.5);
    // An empty text field stays empty text; an empty number becomes NULL.
    EXPECT_EQ(c.scalar(QStringLiteral("select count(*) from T_A where MC=''")).toInt(), 1);
    EXPECT_TRUE(c.scalar(QStringLiteral("select SL from T_A where BM='02'")).isNull());
    EXPECT_TRUE(c.scalar(QStringLiteral("select N from T_A where BM='02'")).isNull());

    // Many rows go in a few multi-row statements.
    RowFile many;
    many.columns = {QStringLiteral("BM"), QStringLiteral("N")};
    // Keys K0 to K999 cannot collide with 01 and 02, and the LIKE filter keeps the N of row 01 out
    // of the sum, which is 499500.
    for (int i = 0; i < 1000; ++i)
        many.rows << QVariantList{QStringLiteral("K%1").arg(i), i};
    EXPECT_EQ(many.appendTo(c, QStringLiteral("T_A")), 1000);
    EXPECT_EQ(c.scalar(QStringLiteral("select sum(N) from T_A where BM like 'K%'")).toInt(),
              999 * 1000 / 2);
}

INSTANTIATE_TEST_SUITE_P(Engines, RowFileEngines,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });
