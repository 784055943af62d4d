/*
 * Runs account-set creation, seeding and compaction against real databases and checks the tables,
 * rows and prompts that result. The CreationTest cases run once per engine, SQLite and PostgreSQL,
 * while the CreationChecks cases look at input that must be refused. Small cases write dictionary
 * and seed files into a temporary folder, open a registry over them and let a creator build into a
 * scratch database; larger ones go through createAccountSet with a registry row, as the buttons
 * do. A ScriptedPrompt must exist, with its answers queued in the order of the questions, before a
 * call that may ask. A connection to a finished set has to be closed before that set is created
 * again, compacted or dropped.
 */
#include "platform/core/ProgramFolder.h"
#include "platform/db/Dataset.h"
#include "platform/db/RowFile.h"
#include "shell/accountsets/AccountSetCheck.h"
#include "shell/accountsets/AccountSetCreator.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/accountsets/AccountSetSchema.h"
#include "shell/accountsets/DataDictionary.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlIndex>
#include <QTemporaryDir>
#include <functional>
#include <gtest/gtest.h>

namespace {

// A registry over a small dictionary of the test's own, with a seed folder beside it.
class SmallDictionary {
public:
    SmallDictionary() {
        // Both folders must exist before the first write, because QFile does not create missing
        // parent folders.
        QDir(dir_.path()).mkpath(QStringLiteral("dictionary"));
        QDir(dir_.path()).mkpath(QStringLiteral("seeds"));
    }
    // The file is a key=value head, a "---" line, a tab-separated header and the caller's rows.
    // Each row in columns needs the eight fields of that header and a closing newline. The
    // three-argument arg() substitutes in one pass, so a percent sign inside columns is not
    // expanded again. Tables have to be added before registry() is first called, since the folder
    // is handed to ensure() only then.
    void addTable(const QString& id, const QString& name, const QString& columns) {
        write(QStringLiteral("dictionary/") + name + QStringLiteral(".tsv"),
              QStringLiteral("ID=%1\nTableName=%2\nDisplayName=%2\nIsType=1\nIsUse=T\n---\n"
                             "XH\tMC\tLX\tKD\tXSW\tAllowNull\tMR\tCaption\n%3")
                  .arg(id, name, columns));
    }
    // Opening for writing truncates, so a second call with the same file name replaces the seed.
    // The stopped-creation test uses this to break BM_A.dat and then repair it. Unlike tables,
    // seeds may be added or changed after the registry is open.
    void addSeed(const QString& file, const QString& text) {
        write(QStringLiteral("seeds/") + file, text);
    }
    // Opens the registry (after the tables were added).
    Connection& registry() {
        // Opened on first use, so that the tables can be written beforehand. Later calls return
        // the same connection without running ensure() again, which keeps rows that a test has
        // inserted into the registry by hand.
        if (!registry_.isOpen()) {
            registry_.open(ConnectionParams{0, dir_.filePath(QStringLiteral("zt.mdb"))});
            AccountSetRegistry::ensure(registry_, dir_.filePath(QStringLiteral("dictionary")));
        }
        return registry_;
    }
    QString seedFolder() const { return dir_.filePath(QStringLiteral("seeds")); }

private:
    // Returns void because ASSERT_TRUE needs a void function. A failed open is recorded as a fatal
    // failure, but it leaves only this helper and the calling test runs on.
    void write(const QString& rel, const QString& text) {
        QFile f(dir_.filePath(rel));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text.toUtf8());
    }
    // Declared before registry_ so that it is destroyed after it: the connection to zt.mdb goes
    // away before the folder that holds the file is removed.
    QTemporaryDir dir_;
    Connection registry_;
};

// Three rows in addTable's field order. BM alone has AllowNull F, so it is the not-null column
// that becomes the primary key; MC and LSJ may be null, and LSJ is numeric(16,4) with "default 0".
// Two seed rows with the same BM therefore collide.
const QString kCodedColumns = QStringLiteral("10\tBM\tvarchar\t20\t0\tF\t\t编码\n"
                                             "20\tMC\tvarchar\t60\t0\tT\t\t名称\n"
                                             "30\tLSJ\tnumeric\t16\t4\tT\tdefault 0\t零售价\n");

// An empty database of the engine, a connection open on it and a creator over the small
// dictionary that builds into it.
struct EmptyTarget {
    // The creator is built over a connection that is not open yet, and the body opens it, so the
    // object is ready for CreateTable once constructed. Calling d.registry() here opens the
    // registry, so the dictionary's tables must have been added by then.
    EmptyTarget(Engine engine, SmallDictionary& d) : db(engine), creator(d.registry(), connection) {
        connection.open(db.params());
        creator.setSeedFolder(d.seedFolder());
    }
    // Member order matters: the creator is built from connection and so comes after it, and on
    // destruction the connection goes before the ScratchDatabase it is open on.
    ScratchDatabase db;
    Connection connection;
    AccountSetCreator creator;
};

// The name is pasted into the SQL unquoted, so it must be a plain table name. PostgreSQL folds it
// to lower case, which matches tables that were created unquoted as well.
int rowCount(Connection& c, const QString& table) {
    return c.scalar(QStringLiteral("select count(*) from ") + table).toInt();
}

// A registry row named "新帐套" whose database is called name: a file in the program folder's
// data/, or a database of the test server.
AccountSetEntry entryOn(Engine engine, const QString& name) {
    AccountSetEntry e = AccountSetRegistry::newEntry(0, QDate(2026, 1, 2));
    e.MC = QStringLiteral("新帐套");
    if (engine == Engine::Sqlite) {
        e.DBName1 = name;
        return e;
    }
    const ConnectionParams pg = PgServer::params();
    e.DBType = 1;
    e.ServerName = QStringLiteral("%1:%2").arg(pg.host).arg(pg.port);
    e.UserID = pg.user;
    e.UserPass = pg.password;
    e.DBName2 = name;
    return e;
}

// Whether the database of such a row exists, under its own name or its temporary one.
bool databaseExists(Engine engine, const QString& name, bool building = false) {
    if (engine == Engine::Sqlite)
        return QFileInfo::exists(AccountSetRegistry::completeAccessPath(name) +
                                 (building ? QStringLiteral(".building") : QString()));
    // A connection of its own, opened on the test server's parameters, makes the answer
    // independent of whether the creator's target is open, and it closes when the function
    // returns.
    Connection admin;
    admin.open(PgServer::params());
    return admin
        .scalar(QStringLiteral("select 1 from pg_database where datname=?"),
                {name + (building ? QStringLiteral("_building") : QString())})
        .isValid();
}

// PostgreSQL reports unquoted identifiers in lower case, so both sides of a comparison go through
// here. The order is kept, which means that comparing two results also checks the order of the
// columns.
QStringList lower(const QStringList& in) {
    QStringList out;
    for (const QString& s : in)
        out << s.toLower();
    return out;
}

} // namespace

class CreationTest : public ::testing::TestWithParam<Engine> {
protected:
    // Placed in SetUp so that it runs ahead of the test body; gtest does not run the body when
    // SetUp skips or fails fatally.
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
    }
};

// The created schema holds every dictionary table with the key of its not-null columns, and
// the set's dictionary copy equals the registry's.
TEST_P(CreationTest, FormalSetHasTheWholeDictionaryAndItsCopy) {
    TestAccountSet set(GetParam());
    const DataDictionary registry = DataDictionary::readFrom(
        set.registry(), QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"), true);
    // An empty dictionary would let the loop below pass without checking a single table.
    ASSERT_FALSE(registry.tables.isEmpty());
    for (const DictionaryTable& t : registry.tables) {
        ASSERT_TRUE(set.db().tableExists(t.TableName)) << t.TableName.toStdString();
        QStringList expected;
        for (const DictionaryColumn& c : t.columns)
            expected << c.MC;
        EXPECT_EQ(lower(set.db().columns(t.TableName)), lower(expected))
            << t.TableName.toStdString();
        // primaryIndex() goes straight to the Qt driver, so it gets the name as the server stores
        // it: an unquoted GG_LOG is kept as gg_log on PostgreSQL.
        const QString native = GetParam() == Engine::Postgres ? t.TableName.toLower() : t.TableName;
        const QSqlIndex key = set.db().database().primaryIndex(native);
        QStringList keyColumns;
        for (int i = 0; i < key.count(); ++i)
            keyColumns << key.fieldName(i);
        EXPECT_EQ(lower(keyColumns), lower(t.keyColumns())) << t.TableName.toStdString();
    }

    const DataDictionary all =
        DataDictionary::readFrom(set.registry(), QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
    const DataDictionary copy =
        DataDictionary::readFrom(set.db(), QStringLiteral("GG_TB_ZB"), QStringLiteral("GG_TB_MX"));
    // Has to be fatal, because the loop uses the copy's index to reach into all.tables.
    ASSERT_EQ(copy.tables.size(), all.tables.size());
    for (int i = 0; i < copy.tables.size(); ++i) {
        // A copy, so that clearing IsUse leaves the dictionary that was read untouched. Comparing
        // the formatted text covers the head and the columns of a table in one expectation.
        DictionaryTable expected = all.tables[i];
        expected.IsUse.clear(); // GG_TB_ZB has no IsUse
        EXPECT_EQ(DataDictionary::formatTable(copy.tables[i]),
                  DataDictionary::formatTable(expected));
    }

    // Seeds of the shell and the stamped version.
    EXPECT_EQ(rowCount(set.db(), QStringLiteral("GG_LRB")), 16);
    EXPECT_EQ(rowCount(set.db(), QStringLiteral("GG_ZCFZB")), 36);
    EXPECT_EQ(set.db().scalar(QStringLiteral("select SoftVersion from GG_XTBL")).toString(),
              TFormDM::SoftVersion());
    EXPECT_EQ(set.db().scalar(QStringLiteral("select DEFAULT_KH from GG_XTBL")).toString(),
              QString());
    EXPECT_EQ(set.db().scalar(QStringLiteral("select GS1 from GG_ZCFZB where ID=22")).toString(),
              QStringLiteral("H24-H25"));
    // Identity keys number themselves on both engines; "@@datetime" stamps the row.
    for (int i = 0; i < 2; ++i)
        set.db().exec(QStringLiteral("insert into GG_LOG(BM,CONTENT) values('0000','x')"));
    EXPECT_EQ(set.db().scalar(QStringLiteral("select count(distinct ID) from GG_LOG")).toInt(), 2);
    EXPECT_EQ(set.db()
                  .scalar(QStringLiteral("select count(*) from GG_LOG where LOGIN_TIME is null"))
                  .toInt(),
              0);
    for (const QString& master : AccountSetSchema::masterTables()) {
        // The schema's list of master tables may name one that this dictionary does not have, and
        // counting rows in a missing table would be an SQL error.
        if (set.db().tableExists(master)) {
            EXPECT_EQ(rowCount(set.db(), master), 0) << master.toStdString();
        }
    }
}

// A demo set carries every seed file, the demo master data included.
TEST_P(CreationTest, DemoSetHoldsEverySeedFile) {
    TestAccountSet set(GetParam(), TestAccountSet::Demo);
    const QDir seeds(QDir(ProgramFolder::resourcesPath()).filePath(QStringLiteral("ShareDATA")));
    // Counts the files really compared, so that a wrong folder or a filter that skips everything
    // fails the test instead of passing it.
    int checked = 0;
    for (const QString& file : seeds.entryList({QStringLiteral("*.dat")}, QDir::Files)) {
        // Cuts at the first dot, so BM_SP.dat and BM_SP.demo.dat both lead to the table BM_SP.
        const QString table = file.section(QLatin1Char('.'), 0, 0);
        // A seed without a table has nowhere to go, and the dictionary copies are compared with
        // the registry in the formal-set test rather than with a file.
        if (!set.db().tableExists(table) ||
            AccountSetSchema::dictionaryCopyTables().contains(table))
            continue;
        const RowFile rows = RowFile::read(seeds.filePath(file));
        // A file without rows says nothing about whether its table should be filled.
        if (rows.rows.isEmpty())
            continue;
        EXPECT_GT(rowCount(set.db(), table), 0) << file.toStdString();
        ++checked;
    }
    EXPECT_GT(checked, 0);
    // Its walk-in customer is the default customer of new sales.
    EXPECT_EQ(set.db().scalar(QStringLiteral("select DEFAULT_KH from GG_XTBL")).toString(),
              QStringLiteral("410001"));
    // Its members' birthdays are all solar dates written with dashes (eight digits would be a
    // lunar date to the birthday reminders).
    Dataset birthdays(&set.db());
    birthdays.open(QStringLiteral("select BM,SR from BM_WLDW where DWLX=3 and SR is not null"));
    // Guards the loop below against passing on an empty result.
    ASSERT_GT(birthdays.recordCount(), 1);
    for (int r = 0; r < birthdays.recordCount(); ++r) {
        const QString sr = birthdays.valueAt(r, QStringLiteral("SR")).toString();
        // The format demands the dashes: "1990-05-01" gives a valid date and "19900501" an invalid
        // one.
        EXPECT_TRUE(QDate::fromString(sr, QStringLiteral("yyyy-MM-dd")).isValid())
            << birthdays.valueAt(r, QStringLiteral("BM")).toString().toStdString() << " "
            << sr.toStdString();
    }
}

// Formal sets skip the master tables' seed rows (even with seed files); demo sets get them and
// their demo rows.
TEST_P(CreationTest, FormalLeavesMasterTablesEmptyWhileDemoFillsThem) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(QStringLiteral("10010"), QStringLiteral("BM_SP"), kCodedColumns);
    d.addTable(QStringLiteral("10020"), QStringLiteral("BM_YS"), kCodedColumns);
    // The base and demo files use different keys, 01 and 02, so both rows fit into one table and
    // the row count tells which files were loaded.
    d.addSeed(QStringLiteral("BM_SP.dat"), QStringLiteral("BM\tMC\n01\t镜片\n"));
    d.addSeed(QStringLiteral("BM_SP.demo.dat"), QStringLiteral("BM\tMC\n02\t镜架\n"));
    d.addSeed(QStringLiteral("BM_YS.dat"), QStringLiteral("BM\tMC\n01\t透明\n"));
    d.addSeed(QStringLiteral("BM_YS.demo.dat"), QStringLiteral("BM\tMC\n02\t茶色\n"));
    for (const bool demo : {false, true}) {
        // A fresh database per pass, since CreateTable expects to make the tables itself. The
        // registry and the seed folder are shared by both passes.
        EmptyTarget scratch(GetParam(), d);
        Connection& target = scratch.connection;
        AccountSetCreator& creator = scratch.creator;
        ASSERT_TRUE(creator.CreateTable());
        ASSERT_TRUE(creator.InputData(demo));
        // BM_SP counts as a master table and BM_YS does not. A formal set gives 0 and 1 rows, as
        // only the base file of BM_YS is loaded; a demo set gives 2 and 2, the base row plus the
        // demo row in each.
        EXPECT_EQ(rowCount(target, QStringLiteral("BM_SP")), demo ? 2 : 0);
        EXPECT_EQ(rowCount(target, QStringLiteral("BM_YS")), demo ? 2 : 1);
    }
}

TEST_P(CreationTest, SeedColumnsTheTableLacksAreSkipped) {
    TestFolder folder;
    SmallDictionary d;
    // Values are matched by header name, not by position. Dropping NOSUCH must not shift the
    // fields after it, so row 01 still gets 12.5 in LSJ. In row 02 the field \N and the empty last
    // field both have to arrive as null.
    d.addTable(QStringLiteral("10020"), QStringLiteral("BM_YS"), kCodedColumns);
    d.addSeed(QStringLiteral("BM_YS.dat"),
              QStringLiteral("BM\tNOSUCH\tMC\tLSJ\n01\tx\t透明\t12.5\n02\ty\t\\N\t\n"));
    EmptyTarget scratch(GetParam(), d);
    Connection& target = scratch.connection;
    AccountSetCreator& creator = scratch.creator;
    ScriptedPrompt prompt;
    ASSERT_TRUE(creator.CreateTable());
    ASSERT_TRUE(creator.InputData(false));
    // Skipping an unknown column is silent, unlike a failed import, which asks.
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_EQ(target.scalar(QStringLiteral("select MC from BM_YS where BM='01'")).toString(),
              QStringLiteral("透明"));
    EXPECT_DOUBLE_EQ(
        target.scalar(QStringLiteral("select LSJ from BM_YS where BM='01'")).toDouble(), 12.5);
    EXPECT_TRUE(target.scalar(QStringLiteral("select MC from BM_YS where BM='02'")).isNull());
    // LSJ has a default of 0, which would apply if the column were left out of the insert. Null
    // here means that the empty field was written as null.
    EXPECT_TRUE(target.scalar(QStringLiteral("select LSJ from BM_YS where BM='02'")).isNull());
}

TEST_P(CreationTest, ABrokenSeedFileAsksWhetherToGoOn) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(QStringLiteral("10010"), QStringLiteral("BM_A"), kCodedColumns);
    d.addTable(QStringLiteral("10020"), QStringLiteral("BM_B"), kCodedColumns);
    // The same key twice: the engine refuses the rows.
    d.addSeed(QStringLiteral("BM_A.dat"), QStringLiteral("BM\tMC\n01\ta\n01\tb\n"));
    d.addSeed(QStringLiteral("BM_B.dat"), QStringLiteral("BM\tMC\n01\ta\n"));
    // Both answers are tried on the same bad file. Yes makes InputData return true after going on
    // to BM_B; No makes it return false with BM_B untouched.
    for (const int answer : {ID::YES, ID::NO}) {
        EmptyTarget scratch(GetParam(), d);
        Connection& target = scratch.connection;
        AccountSetCreator& creator = scratch.creator;
        ScriptedPrompt prompt;
        prompt.answer(answer);
        ASSERT_TRUE(creator.CreateTable());
        EXPECT_EQ(creator.InputData(false), answer == ID::YES);
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("导入BM_A失败！原因：")));
        EXPECT_TRUE(prompt.last().text.endsWith(QStringLiteral("。继续吗？")));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        // DEFBUTTON2 makes No the default button, so confirming without choosing stops the import.
        EXPECT_EQ(prompt.last().flags, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2);
        // Even the first row, which is valid alone, must not stay: a table's seed goes in
        // completely or not at all, whatever the answer.
        EXPECT_EQ(rowCount(target, QStringLiteral("BM_A")), 0);
        EXPECT_EQ(rowCount(target, QStringLiteral("BM_B")), answer == ID::YES ? 1 : 0);
    }
}

// A table without a not-null column cannot get its key: reported with the continue question.
TEST_P(CreationTest, ATableWithoutKeyIsReportedWithTheContinueQuestion) {
    TestFolder folder;
    SmallDictionary d;
    // The only column allows null, so there is nothing to build a primary key from. The table has
    // the lower ID and is reached first, which lets AFTER show whether the creation went on.
    d.addTable(QStringLiteral("10010"), QStringLiteral("NOKEY"),
               QStringLiteral("10\tA\tint\t0\t0\tT\t\t\n"));
    d.addTable(QStringLiteral("10020"), QStringLiteral("AFTER"), kCodedColumns);
    for (const int answer : {ID::YES, ID::NO}) {
        EmptyTarget scratch(GetParam(), d);
        Connection& target = scratch.connection;
        AccountSetCreator& creator = scratch.creator;
        ScriptedPrompt prompt;
        prompt.answer(answer);
        EXPECT_EQ(creator.CreateTable(), answer == ID::YES);
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("创建系统表NOKEY失败！原因：")))
            << prompt.last().text.toStdString();
        EXPECT_TRUE(prompt.last().text.endsWith(QStringLiteral("继续吗？")));
        EXPECT_EQ(prompt.last().flags, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2);
        // Yes only moves on to the next table; the one that failed is left out in both cases.
        EXPECT_FALSE(target.tableExists(QStringLiteral("NOKEY")));
        EXPECT_EQ(target.tableExists(QStringLiteral("AFTER")), answer == ID::YES);
    }
}

TEST_P(CreationTest, CmMaxAddsTheExtraColumnsToTheLineTables) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(QStringLiteral("20010"), QStringLiteral("XSD_MX"),
               QStringLiteral("10\tID\tvarchar\t30\t0\tF\t\t\n20\tXH\tint\t0\t0\tF\t\t\n"));
    d.addTable(
        QStringLiteral("60010"), QStringLiteral("KC_KCDTB"),
        QStringLiteral("10\tBMBM\tvarchar\t10\t0\tF\t\t\n20\tSPBM\tvarchar\t20\t0\tF\t\t\n"));
    for (const int cmMax : {0, 3}) {
        EmptyTarget scratch(GetParam(), d);
        Connection& target = scratch.connection;
        AccountSetCreator& creator = scratch.creator;
        // Must be set before CreateTable, which adds the extra columns while it builds the schema.
        creator.setCmMax(cmMax);
        ScriptedPrompt prompt;
        ASSERT_TRUE(creator.CreateTable()); // the missing tables' columns fail silently
        EXPECT_EQ(prompt.count(), 0);
        for (const char* table : {"XSD_MX", "KC_KCDTB"}) {
            const QStringList cols = lower(target.columns(QLatin1String(table)));
            // Each table declares 2 columns. With 3 as the maximum there are 4 more, cmfb and the
            // numbered ones up to c3, giving 6; with 0 nothing is added.
            EXPECT_EQ(cols.size(), cmMax ? 6 : 2) << table;
            EXPECT_EQ(cols.contains(QStringLiteral("cmfb")), cmMax > 0);
            EXPECT_EQ(cols.contains(QStringLiteral("c3")), cmMax > 0);
            EXPECT_FALSE(cols.contains(QStringLiteral("c4")));
        }
    }
}

// The chain of the create buttons for a registry row, on the row's engine.
TEST_P(CreationTest, CreateButtonChainBuildsAndReportsSuccess) {
    TestFolder folder;
    Connection zt;
    AccountSetRegistry::open(zt);
    Connection target;
    AccountSetCreator creator(zt, target);
    // The process id keeps test runs on one server from meeting each other's database. An empty
    // pgName marks the SQLite case for the rest of the test.
    const QString pgName = GetParam() == Engine::Sqlite
                               ? QString()
                               : QStringLiteral("chain_%1").arg(QCoreApplication::applicationPid());
    const AccountSetEntry e =
        entryOn(GetParam(), pgName.isEmpty() ? QStringLiteral("abc") : pgName);
    ScriptedPrompt prompt;
    // Only the server row asks before creating a new database; with SQLite a missing file is
    // simply made, so no answer is queued.
    if (GetParam() == Engine::Postgres)
        prompt.answer(ID::YES); // "您确信要新建数据库吗?"
    ASSERT_TRUE(creator.createAccountSet(e, true))
        << prompt.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(prompt.last().text, QStringLiteral("创建演示数据库成功！"));
    // After a success the target stays connected to the finished set, so the rows can be counted
    // directly.
    EXPECT_TRUE(target.isOpen());
    EXPECT_EQ(rowCount(target, QStringLiteral("GG_LRB")), 16);
    if (GetParam() == Engine::Sqlite) {
        EXPECT_EQ(target.params().fileName, folder.path() + QStringLiteral("data/abc.mdb"));
    }
    // Closed before the set is named for re-creation. PostgreSQL also refuses to drop a database
    // that still has a session on it, as the cleanup at the end would find.
    target.close();

    // Again: the existing database is named in the question, and No stops.
    prompt.clear();
    // The server asks twice, first about creating and then about the existing database, so Yes has
    // to be queued ahead of No. SQLite asks only the second question.
    if (GetParam() == Engine::Postgres)
        prompt.answer(ID::YES);
    prompt.answer(ID::NO);
    EXPECT_FALSE(creator.createAccountSet(e, false));
    const QString expected =
        GetParam() == Engine::Sqlite
            ? QStringLiteral("数据库") + folder.path() +
                  QStringLiteral("data/abc.mdb已存在，您确信要重新创建吗?")
            : QStringLiteral("数据库") + pgName + QStringLiteral("已存在，您确信要重新创建吗?");
    EXPECT_EQ(prompt.last().text, expected);
    if (!pgName.isEmpty())
        PgServer::dropDatabase(pgName);
}

// The manager proposes names such as "MyDB20261227": the set is made under that very name, so
// the login finds it, and a second creation sees it.
TEST_P(CreationTest, ASetNamedInMixedCaseIsMadeAndFoundUnderThatName) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(QStringLiteral("10010"), QStringLiteral("BM_A"), kCodedColumns);
    Connection target;
    AccountSetCreator creator(d.registry(), target);
    creator.setSeedFolder(d.seedFolder());
    const Engine engine = GetParam();
    const QString name = QStringLiteral("MyDB%1").arg(QCoreApplication::applicationPid());
    const AccountSetEntry e = entryOn(engine, name);
    {
        // Each creation has a prompt in its own block, so the answers and recorded texts of one do
        // not reach into the other.
        ScriptedPrompt prompt;
        if (engine == Engine::Postgres)
            prompt.answer(ID::YES); // "您确信要新建数据库吗?"
        ASSERT_TRUE(creator.createAccountSet(e, false))
            << prompt.texts().join(QLatin1Char('|')).toStdString();
    }
    EXPECT_TRUE(target.isOpen());
    EXPECT_TRUE(databaseExists(engine, name));
    // Nothing may remain under the temporary name once the set has its final one.
    EXPECT_FALSE(databaseExists(engine, name, true));
    if (engine == Engine::Postgres) {
        // PostgreSQL folds an unquoted name, so a database found under the lower-case form would
        // mean that the name had been used without quotes.
        EXPECT_FALSE(databaseExists(engine, name.toLower()));
        EXPECT_EQ(target.scalar(QStringLiteral("select current_database()")).toString(), name);
    }
    target.close();
    {
        ScriptedPrompt prompt;
        if (engine == Engine::Postgres)
            prompt.answer(ID::YES);
        prompt.answer(ID::NO); // "...已存在，您确信要重新创建吗?"
        EXPECT_FALSE(creator.createAccountSet(e, false));
        EXPECT_TRUE(prompt.last().text.endsWith(QStringLiteral("已存在，您确信要重新创建吗?")))
            << prompt.texts().join(QLatin1Char('|')).toStdString();
    }
    if (engine == Engine::Postgres)
        PgServer::dropDatabase(name);
}

TEST_P(CreationTest, CompactAsksFirstAndReportsTheResult) {
    TestFolder folder;
    Connection zt;
    AccountSetRegistry::open(zt);
    Connection target;
    AccountSetCreator creator(zt, target);
    const QString pgName = GetParam() == Engine::Sqlite
                               ? QString()
                               : PgServer::createDatabase(QStringLiteral("compact"));
    const AccountSetEntry e =
        entryOn(GetParam(), pgName.isEmpty() ? QStringLiteral("small") : pgName);
    // SQLite needs an existing file to compact, so a whole set is created first and closed again
    // to free the file. On the server an empty database is enough. The prompt named quiet takes
    // the creation's messages and is gone before the compaction is asked about.
    if (GetParam() == Engine::Sqlite) {
        ScriptedPrompt quiet;
        ASSERT_TRUE(creator.createAccountSet(e, false));
        target.close();
    }
    const bool embedded = GetParam() == Engine::Sqlite;
    {
        ScriptedPrompt prompt;
        prompt.answer(ID::NO);
        EXPECT_FALSE(creator.compact(e));
        // Declining ends it at once: one question, no result message, and false as the return
        // value.
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, embedded ? QStringLiteral("您确信要压缩修复数据库吗？")
                                               : QStringLiteral("您确信客户端已经全部退出了吗?"));
        EXPECT_EQ(prompt.last().caption,
                  embedded ? QStringLiteral("提示") : QStringLiteral("提示："));
    }
    {
        ScriptedPrompt prompt;
        prompt.answer(ID::YES);
        EXPECT_TRUE(creator.compact(e));
        EXPECT_EQ(prompt.last().text, embedded ? QStringLiteral("压缩修复数据库成功！")
                                               : QStringLiteral("清除数据库日志成功！"));
    }
    // Compaction must not leave the creator's target connected to the database, or the drop in the
    // server branch would be refused.
    EXPECT_FALSE(target.isOpen());
    if (embedded) {
        Connection again;
        again.open(AccountSetRegistry::connectionParams(e));
        // Reopening the file shows that the data survived: GG_LRB still has the 16 rows that a new
        // set is seeded with.
        EXPECT_EQ(rowCount(again, QStringLiteral("GG_LRB")), 16);
    } else {
        PgServer::dropDatabase(pgName);
    }
}

// A creation stopped part-way (here by a failing step; a killed program is the same) leaves no
// database under the set's name, so the login cannot take a half-built set; the next creation
// removes what a killed one left under the temporary name.
TEST_P(CreationTest, AStoppedCreationLeavesNothingUnderTheSetsName) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(
        QStringLiteral("00010"), QStringLiteral("GG_XTBL"),
        QStringLiteral("10\tID\tint\t0\t0\tF\t\t\n20\tSoftVersion\tvarchar\t20\t0\tT\t\t\n"));
    d.addSeed(QStringLiteral("GG_XTBL.dat"), QStringLiteral("ID\n1\n"));
    d.addTable(QStringLiteral("10010"), QStringLiteral("BM_A"), kCodedColumns);
    Connection& zt = d.registry();
    const Engine engine = GetParam();
    const QString name = QStringLiteral("stopped_%1").arg(QCoreApplication::applicationPid());
    const AccountSetEntry e = entryOn(engine, name);
    Connection target;
    AccountSetCreator creator(zt, target);
    creator.setSeedFolder(d.seedFolder());

    // One way to make a creation fail. inject puts the fault in, undo takes it out again so that
    // the next pass meets a single fault, and question is how the prompt of the failing step must
    // begin. The lambdas capture by reference and are valid only within this test.
    struct Stop {
        std::function<void()> inject, undo;
        QString question;
    };
    const Stop stops[] = {
        {[&] {
             // Written directly into the open registry, because dictionary files are read only
             // when it is first opened. The table's one column allows null, so its key cannot be
             // made and the creation stops while building tables.
             zt.exec(QStringLiteral("insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse) "
                                    "values('90000','ZZ_NOKEY','x','5','T')"));
             zt.exec(QStringLiteral("insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull) "
                                    "values('ZZ_NOKEY',10,'A','int',0,0,'T')"));
         },
         [&] {
             zt.exec(QStringLiteral("delete from TB_MX where TableName='ZZ_NOKEY'"));
             zt.exec(QStringLiteral("delete from TB_ZB where TableName='ZZ_NOKEY'"));
         },
         QStringLiteral("创建系统表ZZ_NOKEY失败！原因：")},
        {[&] { d.addSeed(QStringLiteral("BM_A.dat"), QStringLiteral("BM\tMC\n01\ta\n01\tb\n")); },
         [&] { d.addSeed(QStringLiteral("BM_A.dat"), QStringLiteral("BM\tMC\n01\ta\n")); },
         QStringLiteral("导入BM_A失败！原因：")},
    };
    for (const Stop& stop : stops) {
        stop.inject();
        ScriptedPrompt prompt;
        if (engine == Engine::Postgres)
            prompt.answer(ID::YES); // "您确信要新建数据库吗?"
        prompt.answer(ID::NO);      // the step's "继续吗？"
        EXPECT_FALSE(creator.createAccountSet(e, false));
        EXPECT_TRUE(prompt.last().text.startsWith(stop.question))
            << prompt.texts().join(QLatin1Char('|')).toStdString();
        EXPECT_FALSE(target.isOpen());
        // Both names are checked, since a stopped creation has to remove its temporary database
        // and must not have given it the final name.
        EXPECT_FALSE(databaseExists(engine, name));
        EXPECT_FALSE(databaseExists(engine, name, true));
        stop.undo();
    }

    // What a killed creation left under the temporary name.
    if (engine == Engine::Sqlite) {
        QFile leftover(AccountSetRegistry::completeAccessPath(name) + QStringLiteral(".building"));
        ASSERT_TRUE(leftover.open(QIODevice::WriteOnly));
        // The content is not a database, so the next creation has to replace the file and cannot
        // simply open and continue it. The file is closed at the end of this block, before that
        // creation starts.
        leftover.write("half");
    } else {
        Connection admin;
        admin.open(PgServer::params());
        // Unquoted, which is exact here because the name holds only lower-case letters, digits and
        // underscores. The admin connection closes with the block.
        admin.exec(QStringLiteral("create database %1_building").arg(name));
    }
    ScriptedPrompt prompt;
    if (engine == Engine::Postgres)
        prompt.answer(ID::YES);
    ASSERT_TRUE(creator.createAccountSet(e, false))
        << prompt.texts().join(QLatin1Char('|')).toStdString();
    EXPECT_FALSE(databaseExists(engine, name, true));
    EXPECT_EQ(rowCount(target, QStringLiteral("BM_A")), 1);
    QString reason;
    EXPECT_TRUE(AccountSetCheck::isComplete(target, &reason)) << reason.toStdString();
    target.close();
    if (engine == Engine::Postgres)
        PgServer::dropDatabase(name);
}

// A seed file that does not parse stops the creation before anything is made, naming the file
// and the line; the seeding of a set being built stops the same way before a row is written.
TEST_P(CreationTest, ASeedFileWithABadLineStopsBeforeAnythingIsMade) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(QStringLiteral("10020"), QStringLiteral("BM_YS"), kCodedColumns);
    d.addSeed(QStringLiteral("BM_YS.dat"), QStringLiteral("BM\tMC\n01\t透明\n02\t茶色\t多余\n"));
    const QString expected = QStringLiteral("导入BM_YS失败！原因：") +
                             QDir(d.seedFolder()).filePath(QStringLiteral("BM_YS.dat")) +
                             QStringLiteral(" 第3行有3个字段，应为2个");
    const QString name = QStringLiteral("badseed_%1").arg(QCoreApplication::applicationPid());
    Connection target;
    AccountSetCreator creator(d.registry(), target);
    creator.setSeedFolder(d.seedFolder());
    ScriptedPrompt prompt;
    EXPECT_FALSE(creator.createAccountSet(entryOn(GetParam(), name), true));
    // On the server this also fixes the order of work: the seed files are parsed before the
    // question about creating a database is asked.
    ASSERT_EQ(prompt.count(), 1); // not even the server's question
    EXPECT_EQ(prompt.last().text, expected);
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_FALSE(databaseExists(GetParam(), name));
    EXPECT_FALSE(databaseExists(GetParam(), name, true));

    EmptyTarget scratch(GetParam(), d);
    ASSERT_TRUE(scratch.creator.CreateTable());
    // The same prompt object is still active, so its record is emptied to let the count of 1 below
    // refer to InputData alone.
    prompt.clear();
    EXPECT_FALSE(scratch.creator.InputData(false));
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, expected);
    EXPECT_EQ(rowCount(scratch.connection, QStringLiteral("BM_YS")), 0);
}

// The generator puts the engine's name into the test names in place of an index.
INSTANTIATE_TEST_SUITE_P(Engines, CreationTest, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

TEST(CreationChecks, ServerRowsAreCheckedBeforeConnecting) {
    TestFolder folder;
    Connection zt;
    AccountSetRegistry::open(zt);
    Connection target;
    AccountSetCreator creator(zt, target);
    ScriptedPrompt prompt;
    // The row is filled in step by step, so each call gets past the earlier check and stops at the
    // next one: server, then user name, then administrator login.
    AccountSetEntry e;
    e.DBType = 1;
    EXPECT_FALSE(creator.ConnectSQLServerDB(e, 0));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[服务器]没有填写！"));
    e.ServerName = QStringLiteral("127.0.0.1");
    e.DBName2 = QStringLiteral("x");
    EXPECT_FALSE(creator.ConnectSQLServerDB(e, 0));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[用户名]没有填写！"));
    e.UserID = QStringLiteral("admin");
    // With 1 as the second argument an ordinary login is not enough: "admin" is refused because
    // only the administrator login passes. That comparison ignores case, as "SA" shows further
    // down.
    EXPECT_FALSE(creator.ConnectSQLServerDB(e, 1));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[用户名]必须是[sa]！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_TRUE(AccountSetCreator::isAdministratorLogin(QStringLiteral("SA")));

    // An embedded row without a file name, and one whose file is missing.
    AccountSetEntry a;
    EXPECT_FALSE(creator.CreateAccessDB(a));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[数据库文件]没有填写！"));
    EXPECT_FALSE(creator.ConnectAccessDB(a, true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[数据库]没有填写！"));
    a.DBName1 = QStringLiteral("nothere");
    // The file has to be looked for first, since SQLite by default creates a missing file when it
    // is opened. The message gives the completed path, with the data folder and the extension
    // added to "nothere".
    EXPECT_FALSE(creator.ConnectAccessDB(a, true));
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据库") + folder.path() +
                                      QStringLiteral("data/nothere.mdb不存在！"));
}

TEST(CreationChecks, AServerDatabaseNameMustBeAPlainIdentifier) {
    REQUIRE_PG();
    TestFolder folder;
    Connection zt;
    AccountSetRegistry::open(zt);
    Connection target;
    AccountSetCreator creator(zt, target);
    ScriptedPrompt prompt;
    const ConnectionParams pg = PgServer::params();
    AccountSetEntry e;
    e.DBType = 1;
    e.ServerName = QStringLiteral("%1:%2").arg(pg.host).arg(pg.port);
    e.UserID = pg.user;
    e.UserPass = pg.password;
    // Everything else in the row is valid for the test server, so the refusal can come only from
    // the name. A database name cannot be bound as a parameter in "create database", so it must be
    // checked before it becomes part of the SQL.
    e.DBName2 = QStringLiteral("x; drop database postgres");
    EXPECT_FALSE(creator.CreateSQLServerDB(e));
    // The single prompt is the warning, so the question about creating the database was not asked.
    EXPECT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_FALSE(target.isOpen());
}

// Names reach SQL only from the dictionary, and the dictionary refuses what is not a plain name,
// also when a bad row was written into the registry afterwards.
TEST(CreationChecks, ARegistryRowWithABadNameIsRefused) {
    TestFolder folder;
    SmallDictionary d;
    d.addTable(QStringLiteral("00010"), QStringLiteral("GG_A"), kCodedColumns);
    Connection& zt = d.registry();
    EmptyTarget scratch(Engine::Sqlite, d);
    // The lookup ignores case and the SQL uses the dictionary's spelling. BM becomes "not null"
    // and the key, MC gets an explicit "null", and LSJ carries its default text in place of
    // either. The key constraint is named after the table, with _INDEX added.
    EXPECT_EQ(scratch.creator.GetSQL(QStringLiteral("gg_a")),
              QStringLiteral("create table GG_A(BM varchar(20) not null,MC varchar(60) null,"
                             "LSJ numeric(16,4) default 0,constraint GG_A_INDEX primary key(BM))"));
    EXPECT_THROW(scratch.creator.GetSQL(QStringLiteral("GG_NONE")), DbError);

    // Inserted after GetSQL has already worked with this registry, so the refusal below shows that
    // CreateTable reads the dictionary again and does not rely on an earlier check.
    zt.exec(QStringLiteral("insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull) "
                           "values('GG_A',40,'X);drop table GG_A;--','int',0,0,'T')"));
    ScriptedPrompt prompt;
    EXPECT_FALSE(scratch.creator.CreateTable());
    ASSERT_EQ(prompt.count(), 1);
    // The message names no table, unlike the one for a missing key: the dictionary is refused as a
    // whole, so GG_A is not created even without the bad column.
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("创建系统表失败！原因：")))
        << prompt.last().text.toStdString();
    EXPECT_FALSE(scratch.connection.tableExists(QStringLiteral("GG_A")));
}
