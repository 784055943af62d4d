#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "shell/accountsets/DatabaseUpgrade.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"

#include <QSqlQuery>
#include <gtest/gtest.h>

namespace {

const QString kIndex = QStringLiteral("INDEX_BM_SP_JP_CONTAINS");

// The short-code index of contained text of the product table: every search through it finds
// exactly the rows of the like, whatever the table went through.
class ContainsIndexTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    void TearDown() override { set.reset(); }
    Connection& db() { return set->db(); }
    bool embedded() const { return GetParam() == Engine::Sqlite; }
    void product(const QString& code, const QVariant& jp) {
        db().exec("insert into BM_SP(BM,MC,JP,LB,QY_FLAG) values(?,?,?,'01','T')",
                  {code, QStringLiteral("商品") + code, jp});
    }
    QStringList codes(const QString& where) {
        QStringList out;
        QSqlQuery q = db().exec("select BM from BM_SP" +
                                (where.isEmpty() ? QString() : " where " + where) + " order by BM");
        while (q.next())
            out << q.value(0).toString();
        return out;
    }
    // The rows the search finds, and those of the like alone: the same.
    void expectTheLikesRows(const QString& text, const QString& context = {}) {
        const QString narrowed = ProductFilter("简拼", text, QString(), false);
        const QString plain = ProductFilter("简拼", text, QString(), false, false);
        EXPECT_EQ(codes(narrowed), codes(plain))
            << text.toStdString() << " " << context.toStdString();
    }
    // The table of pieces of the index, and whether it was filled.
    static QString pieces() { return Dialect::containsPieces(kIndex); }
    bool filled() {
        return db().scalar("select count(*) from " + pieces() + " where G=''").toInt() > 0;
    }
    // Whether the search for text reads no row: its condition tests no row, so every engine
    // decides it before reading one, and on the server the statement as run reads none.
    bool readsNoRow(const QString& text) {
        const QString filter = ProductFilter("简拼", text, QString(), false);
        if (filter.contains("JP like"))
            return false;
        if (embedded())
            return true;
        QSqlQuery q = db().exec("explain analyze select * from BM_SP where " + filter);
        while (q.next()) {
            const QString line = q.value(0).toString();
            if (line.contains(" on bm_sp ") && !line.contains("never executed"))
                return false;
        }
        return true;
    }
    // The search for text is the like alone.
    static bool plainLike(const QString& text) {
        return ProductFilter("简拼", text, QString(), false) ==
               ProductFilter("简拼", text, QString(), false, false);
    }
    // The engine's own check that the index holds the table's text exactly.
    void expectInStep() {
        if (!embedded())
            return;
        QString error;
        EXPECT_TRUE(db().tryExec(
            QStringLiteral("insert into %1(%1,rank) values('integrity-check',1)").arg(kIndex),
            &error))
            << error.toStdString();
    }

    // Short codes of every kind the searches meet.
    void fill() {
        product("P01", "SZJPABC");
        product("P02", "szjpabc");
        product("P03", QStringLiteral("ÄBCD"));
        product("P04", QStringLiteral("äbcd"));
        product("P05", "50%OFF");
        product("P06", "500OFF");
        product("P07", "A_B_C");
        product("P08", "AXBXC");
        product("P09", "a\\b\\c");
        product("P10", "it's");
        product("P11", QStringLiteral("镜片镜架"));
        product("P12", QStringLiteral("x😀😀😀y"));
        product("P13", QVariant());
        product("P14", "");
        product("P15", "JP\"X");
    }
    std::unique_ptr<TestAccountSet> set;
};

const QStringList kTexts = {
    "SZJP", "szjp", "ABC",    "Äbc",  "äbc", "50%", "%OF", "A_B",  "_B_",   "a\\b", "\\b\\",
    "it's", "'s",   "镜片镜", "片镜", "ab",  "镜",  "😀😀😀", "XYZ9", "JP\"X", "SZ%P", "",
};

// Texts of one or two characters, which a trigram cannot serve: the pieces of the table decide
// whether any row may hold them. Held: letters in either case, Chinese, beyond the basic plane,
// wildcards, the escape character and quotes; held by no row: the rest.
const struct {
    const char* text;
    bool held;
} kShortTexts[] = {
    {"S", true},  {"s", true},     {"Zj", true},    {"zJ", true},  {"Ä", true},   {"äB", true},
    {"镜", true}, {"镜架", true},  {"😀", true},     {"😀y", true},  {"%", true},   {"_B", true},
    {"\\", true}, {"\\b", true},   {"'", true},     {"t'", true},  {"\"X", true}, {"0%", true},
    {"Q", false}, {"q9", false},   {"架镜", false}, {"y😀", false}, {"%%", false}, {"c\\", false},
    {"ö", false}, {"镜镜", false},
};

// Letter case, wildcards and the escape character, quotes, Chinese, characters beyond the basic
// plane, short texts and empty or missing short codes: the rows of the like, narrowed by the
// index on the embedded engine for texts of three characters or more.
TEST_P(ContainsIndexTest, ASearchFindsExactlyTheRowsOfTheLike) {
    fill();
    for (const QString& text : kTexts)
        expectTheLikesRows(text);
    if (!embedded())
        return;
    EXPECT_TRUE(ProductFilter("简拼", "XYZ9", QString(), false).contains(kIndex + " match"));
    EXPECT_FALSE(ProductFilter("简拼", "ab", QString(), false).contains(kIndex + " match"));
    EXPECT_FALSE(ProductFilter("简拼", "%a_", QString(), false).contains(kIndex + " match"));
    EXPECT_FALSE(ProductFilter("名称", "XYZ9", QString(), false).contains(kIndex + " match"));
    // A search that finds nothing reads the index, not the table.
    QString plan;
    QSqlQuery q = db().exec("explain query plan select * from BM_SP where " +
                            ProductFilter("简拼", "XYZ9", QString(), false));
    while (q.next())
        plan += q.value(3).toString() + '\n';
    EXPECT_TRUE(plan.contains("VIRTUAL TABLE")) << plan.toStdString();
    EXPECT_FALSE(plan.contains("SCAN BM_SP")) << plan.toStdString();
}

// A text of one or two characters is checked against the pieces first: one that no row holds
// reads no row; every other is the like alone, which reads the table.
TEST_P(ContainsIndexTest, AShortSearchNoRowCanHoldReadsNoRowAndNoOtherMissesOne) {
    fill();
    ASSERT_TRUE(filled());
    for (const auto& c : kShortTexts) {
        const QString text = QString::fromUtf8(c.text);
        SCOPED_TRACE(c.text);
        expectTheLikesRows(text);
        EXPECT_EQ(readsNoRow(text), !c.held);
        EXPECT_EQ(plainLike(text), c.held);
        EXPECT_TRUE(c.held ||
                    codes(ProductFilter("简拼", text, QString(), false, false)).isEmpty());
    }
}

// The pieces of a text no row holds any more stay: such a search reads the table, and finds
// nothing, as the like does.
TEST_P(ContainsIndexTest, PiecesOfRowsGoneOrChangedStayAndOnlyCostARead) {
    fill();
    db().exec("update BM_SP set JP='KEPT' where BM='P11'");
    db().exec("delete from BM_SP where BM='P12'");
    for (const QString& text : {QStringLiteral("镜"), QStringLiteral("😀"), QStringLiteral("KE")}) {
        expectTheLikesRows(text);
        EXPECT_TRUE(plainLike(text));
    }
    EXPECT_TRUE(codes(ProductFilter("简拼", "镜", QString(), false)).isEmpty());
    EXPECT_EQ(codes(ProductFilter("简拼", "KE", QString(), false)), QStringList{"P11"});
}

// Two writers adding the same new piece at once both add their product: no key of the pieces
// makes one wait for or fail on the other, and both products are found. The embedded engine
// takes one writer at a time.
TEST_P(ContainsIndexTest, WritersAddingTheSamePieceAtOnceNeitherWaitNorFail) {
    Connection other;
    other.open(set->params());
    db().begin();
    other.begin();
    db().exec("insert into BM_SP(BM,JP,QY_FLAG) values('W1','WQ','T')");
    if (embedded()) {
        db().commit();
        other.exec("insert into BM_SP(BM,JP,QY_FLAG) values('W2','WQ','T')");
    } else {
        other.exec("insert into BM_SP(BM,JP,QY_FLAG) values('W2','WQ','T')");
        db().commit();
    }
    other.commit();
    other.close();
    for (const char* text : {"WQ", "Q", "W"})
        EXPECT_EQ(codes(ProductFilter("简拼", text, QString(), false)), QStringList({"W1", "W2"}))
            << text;
    EXPECT_GE(db().scalar("select count(*) from " + pieces() + " where G='wq'").toInt(), 1);
}

// Inserts, changes of the short code, of other columns and of the key, deletes, and the
// compaction of the file keep the index in step with the table.
TEST_P(ContainsIndexTest, TheIndexFollowsEveryWriteOfTheTable) {
    fill();
    const struct {
        const char* what;
        const char* sql;
    } writes[] = {
        {"insert", "insert into BM_SP(BM,JP,QY_FLAG) values('P20','NEWJPX','T')"},
        {"short code", "update BM_SP set JP='CHANGED' where BM='P01'"},
        {"null short code", "update BM_SP set JP=null where BM='P02'"},
        {"short code from null", "update BM_SP set JP='FROMNULL' where BM='P13'"},
        {"other column", "update BM_SP set MC='改名',LSJ=12 where BM='P05'"},
        {"same short code", "update BM_SP set JP=JP where BM='P06'"},
        {"key", "update BM_SP set BM='P98' where BM='P20'"},
        {"delete", "delete from BM_SP where BM in ('P03','P10')"},
        {"chinese short code", "update BM_SP set JP='眼镜' where BM='P06'"},
        {"mixed case insert", "insert into BM_SP(BM,JP,QY_FLAG) values('P21','qWv','T')"},
    };
    for (const auto& w : writes) {
        db().exec(QString::fromUtf8(w.sql));
        expectInStep();
        for (const QString& text :
             {QStringLiteral("NEWJPX"), QStringLiteral("CHANGED"), QStringLiteral("SZJP"),
              QStringLiteral("FROMNULL"), QStringLiteral("OFF"), QStringLiteral("A_B"),
              QStringLiteral("bcd"), QStringLiteral("t's"), QStringLiteral("W"),
              QStringLiteral("NE"), QStringLiteral("GE"), QStringLiteral("UL"),
              QStringLiteral("眼"), QStringLiteral("眼镜"), QStringLiteral("Wv"),
              QStringLiteral("qw")})
            expectTheLikesRows(text, QString::fromUtf8(w.what));
    }
    EXPECT_EQ(codes(ProductFilter("简拼", "眼", QString(), false)), QStringList{"P06"});
    EXPECT_EQ(codes(ProductFilter("简拼", "Wv", QString(), false)), QStringList{"P21"});
    EXPECT_EQ(codes(ProductFilter("简拼", "NE", QString(), false)), QStringList{"P98"});
    EXPECT_EQ(codes(ProductFilter("简拼", "CHANGED", QString(), false)), QStringList{"P01"});
    EXPECT_EQ(codes(ProductFilter("简拼", "NEWJPX", QString(), false)), QStringList{"P98"});
    EXPECT_EQ(codes(ProductFilter("简拼", "bcd", QString(), false)), QStringList{"P04"});
    db().exec(db().dialect().compact());
    expectInStep();
    expectTheLikesRows("OFF", "compacted");
}

// An account set made before the index gets it from the upgrade, filled with the rows it has;
// running the upgrade again leaves it as it is.
TEST_P(ContainsIndexTest, TheUpgradeGivesAnExistingSetTheIndexFilled) {
    if (embedded()) {
        for (const char* suffix : {"_AI", "_AD", "_AU"})
            db().exec("drop trigger " + kIndex + QLatin1String(suffix));
        db().exec("drop table " + kIndex);
        for (const char* suffix : {"_AI", "_AU"})
            db().exec("drop trigger " + pieces() + QLatin1String(suffix));
    } else {
        db().exec("drop index " + kIndex);
        db().exec("drop trigger " + pieces() + "_AIU on BM_SP");
    }
    db().exec("drop table " + pieces());
    fill();
    for (int run = 0; run < 2; ++run) {
        DatabaseUpgrade upgrade(db(), nullptr);
        upgrade.runScript(DatabaseUpgrade::loadScript(db().dialect()));
        EXPECT_TRUE(upgrade.failures().isEmpty()) << upgrade.failureText(3).toStdString();
        expectInStep();
        // The embedded engine's like ignores the case of Latin letters only.
        EXPECT_EQ(codes(ProductFilter("简拼", "bcd", QString(), false)),
                  (embedded() ? QStringList{"P03", "P04"} : QStringList{"P04"}))
            << run;
        for (const QString& text : kTexts)
            expectTheLikesRows(text);
        EXPECT_TRUE(filled());
        for (const auto& c : kShortTexts) {
            expectTheLikesRows(QString::fromUtf8(c.text), QStringLiteral("upgraded"));
            EXPECT_EQ(readsNoRow(QString::fromUtf8(c.text)), !c.held) << c.text;
        }
    }
    const int held = db().scalar("select count(*) from " + pieces()).toInt();
    // Pieces that were never filled in (emptied here) leave every search to the like, until the
    // upgrade fills them again; it adds nothing twice.
    db().exec("delete from " + pieces());
    for (const auto& c : kShortTexts) {
        expectTheLikesRows(QString::fromUtf8(c.text), QStringLiteral("unfilled"));
        EXPECT_TRUE(plainLike(QString::fromUtf8(c.text))) << c.text;
    }
    DatabaseUpgrade upgrade(db(), nullptr);
    upgrade.runScript(DatabaseUpgrade::loadScript(db().dialect()));
    EXPECT_TRUE(upgrade.failures().isEmpty()) << upgrade.failureText(3).toStdString();
    EXPECT_EQ(db().scalar("select count(*) from " + pieces()).toInt(), held);
    if (embedded()) {
        EXPECT_TRUE(db().tableExists(kIndex));
        EXPECT_TRUE(ProductFilter("简拼", "bcd", QString(), false).contains(kIndex + " match"));
    }
}

// What the embedded engine's index is asked for: every run of three characters or more between
// the wildcards and the escape character, quoted; nothing where there is none, and nothing on the
// server, whose like uses its index by itself.
TEST(ContainsMatch, RunsOfThreeCharactersBetweenTheWildcards) {
    const auto embedded = Dialect::create(Dialect::Embedded);
    const struct {
        const char* text;
        const char* match;
    } cases[] = {{"SZJP", "\"SZJP\""},
                 {"ab", ""},
                 {"a%bcd_ef\\ghij", "\"bcd\" \"ghij\""},
                 {"%_\\", ""},
                 {"JP\"X", "\"JP\"\"X\""},
                 {"镜片镜", "\"镜片镜\""},
                 {"😀😀", ""},
                 {"😀😀😀", "\"😀😀😀\""}};
    for (const auto& c : cases)
        EXPECT_EQ(embedded->containsMatch(QString::fromUtf8(c.text)), QString::fromUtf8(c.match))
            << c.text;
    const auto server = Dialect::create(Dialect::Server);
    EXPECT_TRUE(server->containsMatch(QStringLiteral("SZJP")).isEmpty());
    EXPECT_TRUE(server
                    ->containsFilter(QStringLiteral("I"), QStringLiteral("T"), QStringLiteral("K"),
                                     QStringLiteral("S"))
                    .isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Engines, ContainsIndexTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
