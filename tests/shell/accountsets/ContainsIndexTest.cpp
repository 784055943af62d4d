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

// Letter case, wildcards and the escape character, quotes, Chinese, characters beyond the basic
// plane, short texts and empty or missing short codes: the rows of the like, narrowed by the
// index on the embedded engine for texts of three characters or more.
TEST_P(ContainsIndexTest, ASearchFindsExactlyTheRowsOfTheLike) {
    fill();
    for (const QString& text : kTexts)
        expectTheLikesRows(text);
    if (!embedded())
        return;
    EXPECT_TRUE(ProductFilter("简拼", "XYZ9", QString(), false).contains(kIndex));
    EXPECT_FALSE(ProductFilter("简拼", "ab", QString(), false).contains(kIndex));
    EXPECT_FALSE(ProductFilter("简拼", "%a_", QString(), false).contains(kIndex));
    EXPECT_FALSE(ProductFilter("名称", "XYZ9", QString(), false).contains(kIndex));
    // A search that finds nothing reads the index, not the table.
    QString plan;
    QSqlQuery q = db().exec("explain query plan select * from BM_SP where " +
                            ProductFilter("简拼", "XYZ9", QString(), false));
    while (q.next())
        plan += q.value(3).toString() + '\n';
    EXPECT_TRUE(plan.contains("VIRTUAL TABLE")) << plan.toStdString();
    EXPECT_FALSE(plan.contains("SCAN BM_SP")) << plan.toStdString();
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
    };
    for (const auto& w : writes) {
        db().exec(QString::fromUtf8(w.sql));
        expectInStep();
        for (const QString& text :
             {QStringLiteral("NEWJPX"), QStringLiteral("CHANGED"), QStringLiteral("SZJP"),
              QStringLiteral("FROMNULL"), QStringLiteral("OFF"), QStringLiteral("A_B"),
              QStringLiteral("bcd"), QStringLiteral("t's")})
            expectTheLikesRows(text, QString::fromUtf8(w.what));
    }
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
    } else {
        db().exec("drop index " + kIndex);
    }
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
    }
    if (embedded()) {
        EXPECT_TRUE(db().tableExists(kIndex));
        EXPECT_TRUE(ProductFilter("简拼", "bcd", QString(), false).contains(kIndex));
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
