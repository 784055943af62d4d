#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/accountsets/DataDictionary.h"
#include "shell/accountsets/EmbeddedDefault.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(AccessPath, CompletesBareNamesAndAddsTheExtension)
{
    TestFolder folder;
    const QString data = ProgramFolder::path() + QStringLiteral("data/");
    struct Case {
        QString in, out;
    };
    const Case cases[] = {
        {QStringLiteral("abc"), data + QStringLiteral("abc.mdb")},
        {QStringLiteral("abc.mdb"), data + QStringLiteral("abc.mdb")},
        {QStringLiteral("D:/x/abc"), QStringLiteral("D:/x/abc.mdb")},
        {QStringLiteral("D:/my.data/abc"), QStringLiteral("D:/my.data/abc")},
        {QStringLiteral("D:\\x\\abc"), QStringLiteral("D:/x/abc.mdb")},
        {QStringLiteral("/srv/sets/shop.db"), QStringLiteral("/srv/sets/shop.db")},
        {QStringLiteral("sets/shop"), ProgramFolder::path() + QStringLiteral("sets/shop.mdb")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AccountSetRegistry::completeAccessPath(c.in), c.out) << c.in.toStdString();
}

TEST(AccessPath, AProgramFolderWithADotStillGetsTheExtension)
{
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("my.home"));
    QDir().mkpath(home);
    ProgramFolder::setPath(home);
    EXPECT_EQ(AccountSetRegistry::completeAccessPath(QStringLiteral("abc")),
              ProgramFolder::path() + QStringLiteral("data/abc.mdb"));
}

TEST(Registry, IsCreatedWithTheDictionaryAndListsSetsInOrder)
{
    TestFolder folder;
    Connection zt;
    const QStringList problems = AccountSetRegistry::open(zt);
    EXPECT_TRUE(problems.isEmpty()) << problems.join(QLatin1Char('\n')).toStdString();
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("data/zt.mdb"))));
    for (const char* t : {"GG_ZT", "GG_DL", "TB_ZB", "TB_MX"})
        EXPECT_TRUE(zt.tableExists(QLatin1String(t))) << t;

    QStringList ignored;
    const DataDictionary shipped =
        DataDictionary::loadFolder(DataDictionary::defaultFolder(), &ignored);
    const DataDictionary stored =
        DataDictionary::readFrom(zt, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
    ASSERT_EQ(stored.tables.size(), shipped.tables.size());
    for (int i = 0; i < stored.tables.size(); ++i)
        EXPECT_EQ(DataDictionary::formatTable(stored.tables[i]),
                  DataDictionary::formatTable(shipped.tables[i]));

    // Opening again keeps what is there.
    zt.exec(QStringLiteral("delete from TB_MX where TableName='GG_LSH'"));
    AccountSetRegistry::ensure(zt);
    EXPECT_EQ(
        zt.scalar(QStringLiteral("select count(*) from TB_MX where TableName='GG_LSH'")).toInt(),
        0);

    for (const char* name : {"A", "B", "C"}) {
        AccountSetEntry e = AccountSetRegistry::newEntry(0, QDate(2026, 3, 4));
        e.XH = 0;
        e.MC = QLatin1String(name);
        AccountSetRegistry::add(zt, e);
    }
    const auto listed = AccountSetRegistry::list(zt);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[2].XH, 3);
    EXPECT_EQ(listed[0].DBName1, QStringLiteral("MyDB20260304.mdb"));
    EXPECT_EQ(listed[0].DBName2, QStringLiteral("MyDB20260304"));
    EXPECT_EQ(listed[0].UserID, QStringLiteral("sa"));
    EXPECT_EQ(listed[0].TimeOut, 15);

    AccountSetRegistry::setDefault(zt, QStringLiteral("A"));
    AccountSetRegistry::setDefault(zt, QStringLiteral("C"));
    EXPECT_EQ(AccountSetRegistry::defaultEntry(zt)->MC, QStringLiteral("C"));
    EXPECT_EQ(AccountSetRegistry::find(zt, QStringLiteral("A"))->Default, 0);

    AccountSetRegistry::remove(zt, QStringLiteral("B"));
    EXPECT_EQ(AccountSetRegistry::find(zt, QStringLiteral("C"))->XH, 2);
    EXPECT_FALSE(AccountSetRegistry::find(zt, QStringLiteral("B")).has_value());
}

TEST(Registry, ServerEntriesGiveConnectionParameters)
{
    AccountSetEntry e;
    e.DBType = 1;
    e.ServerName = QStringLiteral("10.0.0.5:6543");
    e.DBName2 = QStringLiteral("shop");
    e.UserID = QStringLiteral("sa");
    e.TimeOut = 0;
    const ConnectionParams p = AccountSetRegistry::connectionParams(e);
    EXPECT_EQ(p.host, QStringLiteral("10.0.0.5"));
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.database, QStringLiteral("shop"));
    EXPECT_EQ(p.timeoutSeconds, 15);
    e.ServerName = QStringLiteral("db.example");
    e.TimeOut = -3;
    EXPECT_EQ(AccountSetRegistry::connectionParams(e).port, 5432);
    EXPECT_EQ(AccountSetRegistry::connectionParams(e).timeoutSeconds, 15);
}

TEST(EmbeddedDefault, AnEmptyRegistryGetsTheDemoSetAsDefault)
{
    TestFolder folder;
    QString error;
    ASSERT_TRUE(EnsureDefaultAccountSet(&error)) << error.toStdString();
    Connection zt;
    AccountSetRegistry::open(zt);
    const auto sets = AccountSetRegistry::list(zt);
    ASSERT_EQ(sets.size(), 1);
    EXPECT_EQ(sets[0].MC, QStringLiteral("演示帐套"));
    EXPECT_EQ(sets[0].Default, 1);
    EXPECT_EQ(sets[0].DBType, 0);
    const QString file = AccountSetRegistry::completeAccessPath(sets[0].DBName1);
    EXPECT_TRUE(QFileInfo::exists(file));
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".building")));

    Connection set;
    set.open(AccountSetRegistry::connectionParams(sets[0]));
    EXPECT_GT(set.scalar(QStringLiteral("select count(*) from GG_TB_MX")).toInt(), 0);
    EXPECT_EQ(set.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
    set.close();

    // A registry that lists a set is left alone.
    ASSERT_TRUE(EnsureDefaultAccountSet(&error));
    EXPECT_EQ(AccountSetRegistry::list(zt).size(), 1);
}
