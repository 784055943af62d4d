/*
 * Runs the account set registry on real files in temporary folders, from completing a path and
 * creating the registry to listing, renumbering and choosing a default, and on to building the
 * demo set at first start. The registry and the dictionary are located through ProgramFolder,
 * whose paths are global, so the tests redirect them before the first call that uses them. Errors
 * come back in two ways: open() and reloadDictionary() throw DbError, while
 * EnsureDefaultAccountSet() returns false and fills in the message. The failure tests check both
 * the exact message and that the files on disk are as they should be afterwards.
 */
#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/accountsets/DataDictionary.h"
#include "shell/accountsets/EmbeddedDefault.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// The placeholder for an unreadable file matters when empty content is expected: an empty result
// would then look like a match.
QByteArray contents(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(unreadable)");
}

// Truncate removes what an earlier, longer case left behind. A failed ASSERT returns from this
// helper only, and the file is closed on return.
void writeFile(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(bytes);
}

// Points the program at another resources folder for one test.
struct ResourcesAt {
    explicit ResourcesAt(const QString& folder) { ProgramFolder::setResourcesPath(folder); }
    ~ResourcesAt() { ProgramFolder::setResourcesPath(saved); }
    // Initialised before the constructor body runs, so it holds the path that was in force before
    // the switch. The destructor puts it back even when an ASSERT leaves the test early.
    QString saved = ProgramFolder::resourcesPath();
};

} // namespace

TEST(AccessPath, CompletesBareNamesAndAddsTheExtension) {
    TestFolder folder;
    const QString data = ProgramFolder::path() + QStringLiteral("data/");
    struct Case {
        QString in, out;
    };
    // A bare name goes to data/, a relative path with a folder goes under the program folder, and
    // an absolute one stays where it is. Backslashes become slashes. The extension .mdb is added
    // only if the given text has no dot, so shop.db and D:/my.data/abc are kept as they are.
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

TEST(AccessPath, AProgramFolderWithADotStillGetsTheExtension) {
    QTemporaryDir dir;
    const QString home = dir.filePath(QStringLiteral("my.home"));
    QDir().mkpath(home);
    ProgramFolder::setPath(home);
    // Only the name as given is searched for a dot; the one in my.home comes from the prefix and
    // must not count as an extension.
    EXPECT_EQ(AccountSetRegistry::completeAccessPath(QStringLiteral("abc")),
              ProgramFolder::path() + QStringLiteral("data/abc.mdb"));
}

TEST(Registry, IsCreatedWithTheDictionaryAndListsSetsInOrder) {
    TestFolder folder;
    Connection zt;
    AccountSetRegistry::open(zt);
    EXPECT_TRUE(QFileInfo::exists(folder.file(QStringLiteral("data/zt.mdb"))));
    for (const char* t : {"GG_ZT", "GG_DL", "TB_ZB", "TB_MX"})
        EXPECT_TRUE(zt.tableExists(QLatin1String(t))) << t;

    QStringList ignored;
    const DataDictionary shipped =
        DataDictionary::loadFolder(DataDictionary::defaultFolder(), &ignored);
    // The registry keeps the dictionary in two tables, and reading them back must give the shipped
    // tables in the same order, since the loop compares them by index.
    const DataDictionary stored =
        DataDictionary::readFrom(zt, QStringLiteral("TB_ZB"), QStringLiteral("TB_MX"));
    ASSERT_EQ(stored.tables.size(), shipped.tables.size());
    for (int i = 0; i < stored.tables.size(); ++i)
        EXPECT_EQ(DataDictionary::formatTable(stored.tables[i]),
                  DataDictionary::formatTable(shipped.tables[i]));

    // Opening again keeps what is there.
    zt.exec(QStringLiteral("delete from TB_MX where TableName='GG_LSH'"));
    // If ensure() loaded the dictionary again, the deleted rows would return and the count would
    // no longer be 0.
    AccountSetRegistry::ensure(zt);
    EXPECT_EQ(
        zt.scalar(QStringLiteral("select count(*) from TB_MX where TableName='GG_LSH'")).toInt(),
        0);

    for (const char* name : {"A", "B", "C"}) {
        AccountSetEntry e = AccountSetRegistry::newEntry(0, QDate(2026, 3, 4));
        // With XH at 0, add() assigns the next number itself, so A, B and C become 1, 2 and 3.
        e.XH = 0;
        e.MC = QLatin1String(name);
        AccountSetRegistry::add(zt, e);
    }
    const auto listed = AccountSetRegistry::list(zt);
    ASSERT_EQ(listed.size(), 3);
    EXPECT_EQ(listed[2].XH, 3);
    // Both proposed names carry the date passed to newEntry, with month and day padded to two
    // digits: 2026, 3, 4 gives 20260304.
    EXPECT_EQ(listed[0].DBName1, QStringLiteral("MyDB20260304.mdb"));
    EXPECT_EQ(listed[0].DBName2, QStringLiteral("MyDB20260304"));
    EXPECT_EQ(listed[0].UserID, QStringLiteral("sa"));
    EXPECT_EQ(listed[0].TimeOut, 15);

    AccountSetRegistry::setDefault(zt, QStringLiteral("A"));
    // Choosing C must also clear the mark on A, so that one default remains.
    AccountSetRegistry::setDefault(zt, QStringLiteral("C"));
    EXPECT_EQ(AccountSetRegistry::defaultEntry(zt)->MC, QStringLiteral("C"));
    EXPECT_EQ(AccountSetRegistry::find(zt, QStringLiteral("A"))->Default, 0);

    AccountSetRegistry::remove(zt, QStringLiteral("B"));
    // Removing B closes the gap in the numbering: C moves from 3 to 2.
    EXPECT_EQ(AccountSetRegistry::find(zt, QStringLiteral("C"))->XH, 2);
    EXPECT_FALSE(AccountSetRegistry::find(zt, QStringLiteral("B")).has_value());
}

TEST(Registry, ServerEntriesGiveConnectionParameters) {
    AccountSetEntry e;
    e.DBType = 1;
    e.ServerName = QStringLiteral("10.0.0.5:6543");
    e.DBName2 = QStringLiteral("shop");
    e.UserID = QStringLiteral("sa");
    // A timeout of 0 or below is not passed on; it is replaced by 15 seconds, here and for -3
    // below.
    e.TimeOut = 0;
    const ConnectionParams p = AccountSetRegistry::connectionParams(e);
    EXPECT_EQ(p.host, QStringLiteral("10.0.0.5"));
    // The part after the colon becomes the port and is cut from the host. Without a colon the port
    // is 5432, the PostgreSQL default.
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.database, QStringLiteral("shop"));
    EXPECT_EQ(p.timeoutSeconds, 15);
    e.ServerName = QStringLiteral("db.example");
    e.TimeOut = -3;
    EXPECT_EQ(AccountSetRegistry::connectionParams(e).port, 5432);
    EXPECT_EQ(AccountSetRegistry::connectionParams(e).timeoutSeconds, 15);
}

TEST(EmbeddedDefault, AnEmptyRegistryGetsTheDemoSetAsDefault) {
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
    // After a successful build only the final file may remain, with no .building file beside it.
    EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".building")));

    Connection set;
    set.open(AccountSetRegistry::connectionParams(sets[0]));
    // The set carries its own copy of the dictionary, filled while it was built, and exactly one
    // row in GG_XTBL.
    EXPECT_GT(set.scalar(QStringLiteral("select count(*) from GG_TB_MX")).toInt(), 0);
    EXPECT_EQ(set.scalar(QStringLiteral("select count(*) from GG_XTBL")).toInt(), 1);
    set.close();

    // A registry that lists a set is left alone.
    ASSERT_TRUE(EnsureDefaultAccountSet(&error));
    // The second call succeeds without adding another entry.
    EXPECT_EQ(AccountSetRegistry::list(zt).size(), 1);
}

// The registry lists every account set: a file that is empty or not a database is reported with
// its path and never replaced by a new, empty registry.
TEST(Registry, AnEmptyOrDamagedFileIsReportedAndLeftAsItIs) {
    TestFolder folder;
    const QString path = AccountSetRegistry::defaultPath();
    // QFile does not create folders, and nothing has opened the registry yet, so its folder is
    // made here.
    QDir().mkpath(QFileInfo(path).absolutePath());
    struct Case {
        QByteArray bytes;
        QString reason;
    };
    // The first case is a file of zero bytes. The second contains zero bytes, so its length of 44
    // is given explicitly; without it the text would end at the very first byte.
    const Case cases[] = {
        {QByteArray(), QStringLiteral("是空文件（0字节）")},
        {QByteArray("\0\1\0\0Standard Jet DB\0 and whatever follows it", 44),
         QStringLiteral("不是数据库文件或已损坏")},
    };
    for (const Case& c : cases) {
        writeFile(path, c.bytes);
        const QString expected =
            QStringLiteral("帐套配置文件") + path + c.reason + QStringLiteral("。");
        Connection zt;
        try {
            AccountSetRegistry::open(zt);
            ADD_FAILURE() << "opened";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), expected);
        }
        EXPECT_FALSE(zt.isOpen());
        QString error;
        // The start-up path must stop with the same message and not build a demo set for a
        // registry it cannot read.
        EXPECT_FALSE(EnsureDefaultAccountSet(&error));
        EXPECT_EQ(error, expected);
        // A null QByteArray equals an empty one, so this also holds for the first case.
        EXPECT_EQ(contents(path), c.bytes);
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder::file(QStringLiteral("data/demo.mdb"))));
    }
}

// One bad line of a dictionary file keeps the whole dictionary out of the registry (a table left
// out would be missing from every set built from it) and names the file and the line.
TEST(Registry, ABadDictionaryLineStoresNothingAndNamesTheFileAndLine) {
    TestFolder folder;
    QTemporaryDir resources;
    // Read before the switch below, because defaultFolder() follows the resources path.
    const QString shipped = DataDictionary::defaultFolder();
    {
        // Lasts for this block only; after it the shipped dictionary is in force again, while the
        // temporary folder with the bad copy lives on until the test ends.
        ResourcesAt at(resources.path());
        QDir().mkpath(DataDictionary::defaultFolder());
        for (const QString& name : QDir(shipped).entryList({QStringLiteral("*.tsv")}, QDir::Files))
            ASSERT_TRUE(QFile::copy(QDir(shipped).filePath(name),
                                    QDir(DataDictionary::defaultFolder()).filePath(name)));
        const QString file =
            QDir(DataDictionary::defaultFolder()).filePath(QStringLiteral("BM_SP.tsv"));
        QStringList lines = QString::fromUtf8(contents(file)).split(QLatin1Char('\n'));
        int lineNo = 0;
        // The row is searched for, so the shipped file may gain or lose lines above it. The loop
        // ends at the first match; index i is line i + 1, and the zero of 40 becomes the letter O.
        for (int i = 0; i < lines.size() && lineNo == 0; ++i)
            if (lines[i].startsWith(QStringLiteral("40\tMC\t"))) {
                lines[i].replace(0, 2, QStringLiteral("4O"));
                lineNo = i + 1;
            }
        // Without a match the file would still be valid and the failure expected below would not
        // come.
        ASSERT_GT(lineNo, 0);
        writeFile(file, lines.join(QLatin1Char('\n')).toUtf8());

        QString error;
        EXPECT_FALSE(EnsureDefaultAccountSet(&error));
        EXPECT_EQ(error,
                  QStringLiteral("数据字典文件%1：第%2行的XH不是整数").arg(file).arg(lineNo));
        // Nothing is left that the next start would take for a damaged registry, nor a demo set.
        EXPECT_FALSE(QFileInfo::exists(AccountSetRegistry::defaultPath()));
        EXPECT_FALSE(QFileInfo::exists(ProgramFolder::file(QStringLiteral("data/demo.mdb"))));
    }

    // A registry that holds a dictionary keeps it when a reload from the bad folder fails.
    Connection zt;
    // The failed start left no registry, so this creates one and fills it from the shipped folder.
    AccountSetRegistry::open(zt);
    const QString count = QStringLiteral("select count(*) from TB_MX where TableName='BM_SP'");
    const int columns = zt.scalar(count).toInt();
    ASSERT_GT(columns, 0);
    // The folder is spelled out because defaultFolder() no longer points to the bad copy.
    EXPECT_THROW(AccountSetRegistry::reloadDictionary(
                     zt, QDir(resources.path()).filePath(QStringLiteral("dictionary"))),
                 DbError);
    // A reload that deleted the old rows before finding the bad line, without restoring them,
    // would change this count.
    EXPECT_EQ(zt.scalar(count).toInt(), columns);
}
