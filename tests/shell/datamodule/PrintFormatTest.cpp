/*
 * Follows a document or report kind from its database row to the layout file that will be printed.
 * In custom mode the file is looked for on disk, with PrintFormat.ini able to override the row; in
 * global mode the stored FileData is written to a cache folder and reused while its AddDate is
 * unchanged. The fixture sets up the staff row, the folders and a scripted prompt, and its helpers
 * switch the operator, change a stored layout and resolve a kind. Tests compare the returned path
 * and the file's bytes, so cache reuse becomes visible.
 */
#include "platform/core/ProgramFolder.h"
#include "platform/print/ReportLayout.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/PrintFormatFiles.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

// A file that cannot be opened reads as empty, so comparisons need non-empty expected bytes to
// tell the two apart.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Creates missing folders first. A failed ASSERT leaves only this helper; the calling test is
// marked as failed but runs on.
void writeFile(const QString& path, const QByteArray& bytes) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

class PrintFormatTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        set->db().exec(QStringLiteral("insert into BM_YG(BM,MC,PrintFormatDJ,PrintFormatBB) "
                                      "values('001','张三','1','1')"));
        dj = PrintFormatFiles::rootFolder(QStringLiteral("DJ"));
        cache = PrintFormatFiles::cacheFolder(QStringLiteral("DJ"));
        // Messages go to the scripted prompt, where a test can count and read them instead of
        // waiting for a user.
        Prompt::install(&prompt);
    }
    void TearDown() override {
        // The prompt is a member of the fixture, so the global pointer must be cleared before the
        // fixture is destroyed.
        Prompt::install(nullptr);
        set.reset();
    }
    // Sets the global login and writes the mode to both staff columns, so bills and reports follow
    // the same rule.
    void asOperator(const char* mode) {
        LoginName = QStringLiteral("zhang");
        UserCode = QStringLiteral("001");
        set->db().exec(
            QStringLiteral("update BM_YG set PrintFormatDJ=?, PrintFormatBB=? where BM='001'"),
            {QString::fromLatin1(mode), QString::fromLatin1(mode)});
    }
    // Only updates, so the kind must already have a row. An empty addDate is stored as Null, and
    // the table name is put into the text because it cannot be bound.
    void store(const char* table, const char* shortName, const QVariant& data,
               const QString& addDate) {
        set->db().exec(QStringLiteral("update %1 set FileData=?, AddDate=? where ShortName=?")
                           .arg(QLatin1String(table)),
                       {data, addDate.isEmpty() ? QVariant() : QVariant(addDate),
                        QString::fromLatin1(shortName)});
    }
    // The path starts with a dummy text, so an empty result proves that ResolveBillFormat cleared
    // it and did not merely leave it alone.
    QString resolve(const char* shortName, TFormDM::PrintFormatRow* row = nullptr) {
        QString file = QStringLiteral("caller's");
        bool preview = false;
        TFormDM::ResolveBillFormat(file, preview, QString::fromLatin1(shortName), row);
        lastPreview = preview;
        return file;
    }

    std::unique_ptr<TestAccountSet> set;
    ScriptedPrompt prompt;
    QString dj;
    QString cache;
    bool lastPreview = false;
};

// The search order is shown by adding files one at a time: with none the result is empty, then the
// shared folder is used, then the operator's own folder wins although the shared file still
// exists.
TEST_P(PrintFormatTest, CustomModeLooksInTheOperatorsFolderThenTheFallback) {
    asOperator("1");
    // No INI section: the row's FileName "XSD1.frf" and Preview "T".
    EXPECT_EQ(resolve("XSD"), QString());
    const QString fallback = dj + QStringLiteral("销售出库单/XSD1.frf");
    writeFile(fallback, "fallback");
    EXPECT_EQ(resolve("XSD"), fallback);
    EXPECT_TRUE(lastPreview);
    const QString own = dj + QStringLiteral("自定义打印格式/销售出库单/XSD1.frf");
    writeFile(own, "own");
    EXPECT_EQ(resolve("XSD"), own);

    // A full path in PrintFormat.ini is used as it is; the INI's lines and copies reach the row.
    const QString elsewhere = set->folder().path() + QStringLiteral("/其他/我的.frf");
    writeFile(elsewhere, "mine");
    IniPrintFormat->writeString(QStringLiteral("XSD"), QStringLiteral("FileName"), elsewhere);
    // Contradicts the row's Preview "T", so a false result can only come from the INI.
    IniPrintFormat->writeBool(QStringLiteral("XSD"), QStringLiteral("Preview"), false);
    IniPrintFormat->writeString(QStringLiteral("XSD"), QStringLiteral("AllRows"),
                                QStringLiteral("12"));
    IniPrintFormat->writeString(QStringLiteral("XSD"), QStringLiteral("AllCopies"),
                                QStringLiteral("3"));
    // The optional row collects both sources: lines and copies from the INI, the full name from
    // the database.
    TFormDM::PrintFormatRow row;
    EXPECT_EQ(resolve("XSD", &row), elsewhere);
    EXPECT_FALSE(lastPreview);
    EXPECT_EQ(row.AllRows, 12);
    EXPECT_EQ(row.AllCopies, 3);
    EXPECT_EQ(row.FullName, QStringLiteral("销售出库单"));
    // Nothing was cached: the custom rule never touches the global folder.
    EXPECT_FALSE(QFileInfo::exists(cache + QStringLiteral("销售出库单打印格式－后台.frf")));
}

TEST_P(PrintFormatTest, GlobalCacheFollowsTheStoredAddDate) {
    // The administrator prints global whatever his staff row says.
    set->db().exec(
        QStringLiteral("insert into BM_YG(BM,MC,PrintFormatDJ) values('000','管理员','1')"));
    store("GG_PZ", "XSD", QByteArray("version 1"), QStringLiteral("2026-02-01 10:00:00"));
    const QString cached = cache + QStringLiteral("销售出库单打印格式－后台.frf");
    EXPECT_EQ(resolve("XSD"), cached);
    EXPECT_EQ(readAll(cached), QByteArray("version 1"));

    // Same AddDate: the cached file stays, whatever its own clock says.
    writeFile(cached, "edited here");
    EXPECT_EQ(resolve("XSD"), cached);
    EXPECT_EQ(readAll(cached), QByteArray("edited here"));

    // Restamped (here: an older date, as a restored backup has): written again.
    store("GG_PZ", "XSD", QByteArray("version 2"), QStringLiteral("2025-12-31 09:00:00"));
    EXPECT_EQ(resolve("XSD"), cached);
    EXPECT_EQ(readAll(cached), QByteArray("version 2"));

    // XSD_POS shares the name and gets its own file through its Attribute.
    store("GG_PZ", "XSD_POS", QByteArray("front desk"), QStringLiteral("2026-02-01 10:00:00"));
    EXPECT_EQ(resolve("XSD_POS"), cache + QStringLiteral("销售出库单打印格式－前台.frf"));
    EXPECT_EQ(readAll(cached), QByteArray("version 2"));

    // A stale cache with a Null FileData leaves the kind without a format.
    store("GG_PZ", "XSD", QVariant(QMetaType(QMetaType::QByteArray)),
          QStringLiteral("2026-03-01 00:00:00"));
    // The outdated file is removed as well, so "version 2" can no longer be printed.
    EXPECT_EQ(resolve("XSD"), QString());
    EXPECT_FALSE(QFileInfo::exists(cached));
    // A kind without a row has no format either.
    EXPECT_EQ(resolve("NOPE"), QString());
}

// The cache file name is built from FullName, so a name with a slash, a backslash or just ".."
// could point to another folder. Such a name gives no format at all; it is not shortened or
// repaired.
TEST_P(PrintFormatTest, CacheNamesFromTheDatabaseStayInTheCacheFolder) {
    const char* names[] = {"../../逃出", "子/目录", "a\\b", ".."};
    for (const char* name : names) {
        set->db().exec(
            QStringLiteral("update GG_PZ set FullName=?, Attribute='' where ShortName='DHD'"),
            {QString::fromUtf8(name)});
        store("GG_PZ", "DHD", QByteArray("payload"), QStringLiteral("2026-02-01 10:00:00"));
        EXPECT_EQ(resolve("DHD"), QString()) << name;
    }
    // Only the extension of the stored file name counts: its folders never reach the cache name.
    set->db().exec(QStringLiteral(
        "update GG_PZ set FullName='采购订货单', FileName='x/../../y' where ShortName='DHD'"));
    // The last part of 'x/../../y' has no extension, so the cache name ends right after the kind's
    // name.
    EXPECT_EQ(resolve("DHD"), cache + QStringLiteral("采购订货单打印格式"));
    const QStringList written = QDir(set->folder().path()).entryList(QDir::Files);
    EXPECT_FALSE(written.join(QLatin1Char(' ')).contains(QStringLiteral("逃出")))
        << written.join(' ').toStdString();
    EXPECT_FALSE(QFileInfo::exists(dj + QStringLiteral("逃出打印格式")));
}

// Reports use GG_BB and their own cache folder, and the resolver also loads the layout into the
// last argument.
TEST_P(PrintFormatTest, ReportLayoutsKeepTheirExtensionAndLoad) {
    ReportLayout layout;
    layout.page.copies = 2;
    // One band and two copies make the layout differ from a default one, so the later comparison
    // means something.
    layout.bands << ReportBand{};
    set->db().exec(
        QStringLiteral("update GG_BB set FileName='ZW_ZZ1.rmf' where ShortName='ZW101'"));
    store("GG_BB", "ZW101", layout.toText(), QStringLiteral("2026-02-01 10:00:00"));
    QString file;
    bool preview = false;
    ReportLayout loaded;
    TFormDM::ResolveReportFormat(file, preview, QStringLiteral("ZW101"), loaded);
    EXPECT_EQ(file, PrintFormatFiles::cacheFolder(QStringLiteral("BB")) +
                        QStringLiteral("总账打印格式.rmf"));
    EXPECT_TRUE(preview);
    EXPECT_EQ(loaded, layout);

    // A damaged stored layout is reported and gives no format; the report keeps what it had.
    static const char damaged[] = "MZ\x90\x00 not a layout";
    // The later AddDate makes the cached good layout stale, so the damaged bytes are really read.
    store("GG_BB", "ZW101", QByteArray(damaged, sizeof damaged - 1),
          QStringLiteral("2026-02-02 10:00:00"));
    TFormDM::ResolveReportFormat(file, preview, QStringLiteral("ZW101"), loaded);
    EXPECT_EQ(file, QString());
    EXPECT_EQ(loaded, layout);
    // An ASSERT, because the next line takes the first message and needs one to exist.
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.shown().first().text.contains(QStringLiteral("不是本系统的打印格式文件")));
}

// Works on the rows as the account set was seeded, without storing anything first, and so covers
// the delivered layouts themselves.
TEST_P(PrintFormatTest, EveryDefaultBillLayoutIsSeededAndReadable) {
    const QStringList kinds{"DHD", "RKD", "THD", "XDD", "XSD", "XSD_POS", "XTD", "XTD_POS", "BHD",
                            "YGD", "JBD", "CLD", "CZD", "DFD", "SKD",     "HYK", "SPTM",    "SPJQ"};
    for (const QString& kind : kinds) {
        QString file;
        bool preview = false;
        TFormDM::ResolveBillFormat(file, preview, kind);
        // Stops at the first kind without a file, since there would be nothing to load.
        ASSERT_FALSE(file.isEmpty()) << kind.toStdString();
        const ReportLayout layout = ReportLayout::load(file);
        EXPECT_FALSE(layout.bands.isEmpty()) << kind.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, PrintFormatTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// Needs only a temporary folder and no database, so it runs once instead of per engine.
TEST(PrintFormatFileTime, TwoSecondStepsAndMissingFiles) {
    TestFolder folder;
    const QString file = folder.path() + QStringLiteral("/a.frf");
    writeFile(file, "x");
    QFile f(file);
    // setFileTime needs an open file, and ReadWrite opens it without emptying it.
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    const QDateTime odd(QDate(2026, 5, 12), QTime(8, 9, 11, 700));
    ASSERT_TRUE(f.setFileTime(odd, QFileDevice::FileModificationTime));
    f.close();
    // The time is cut down to an even second: 8:09:11.7 becomes 8:09:10, not 8:09:12. A file that
    // does not exist gives an invalid time.
    EXPECT_EQ(TFormDM::GetFileTime(file, 1), QDateTime(QDate(2026, 5, 12), QTime(8, 9, 10)));
    EXPECT_FALSE(TFormDM::GetFileTime(folder.path() + QStringLiteral("/none.frf"), 1).isValid());
}

} // namespace
