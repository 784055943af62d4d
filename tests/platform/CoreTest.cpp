/*
 * Checks four services: the settings file, the message prompt, the one-instance lock and the
 * reading of stored dates. The settings tests write real files in a temporary directory and then
 * open a second IniFile on the same path, so they check what reached the disk and not what the
 * first object remembers. The prompt test queues an answer and then goes through the shared Prompt
 * instance. The lock tests put the process id in their keys, and one of them forks a child that
 * exits while it still holds the lock.
 */
#include "platform/core/DateFormats.h"
#include "platform/core/IniFile.h"
#include "platform/core/SingleInstance.h"
#include "platform/ui/Prompt.h"
#include "tests/support/ScriptedPrompt.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

TEST(IniFile, ReadsAndWritesIgnoringCaseAndKeepsChinese) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    {
        // The inner block closes the file, and so flushes it, before IniFile reads it.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("[Public]\nSoftType=1\nGXType=无顾显\nAllow_Beep=1\n\n[XSD]\nPageSize = 20\n");
    }
    IniFile ini(path);
    EXPECT_EQ(ini.readInteger(QStringLiteral("public"), QStringLiteral("softtype"), 2), 1);
    EXPECT_EQ(ini.readString(QStringLiteral("Public"), QStringLiteral("GXType")),
              QStringLiteral("无顾显"));
    EXPECT_TRUE(ini.readBool(QStringLiteral("Public"), QStringLiteral("Allow_Beep"), false));
    EXPECT_EQ(ini.readInteger(QStringLiteral("XSD"), QStringLiteral("PageSize")), 20);
    EXPECT_EQ(ini.readString(QStringLiteral("Nope"), QStringLiteral("x"), QStringLiteral("d")),
              QStringLiteral("d"));
    // The key exists but its text is no number, so the caller's default comes back as it does for
    // a missing key.
    EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("GXType"), 7), 7);

    ini.writeString(QStringLiteral("PUBLIC"), QStringLiteral("LoginName"), QStringLiteral("Admin"));
    ini.writeBool(QStringLiteral("Remind"), QStringLiteral("Show"), false);
    // The first object is still alive here, so its writes must already be in the file and cannot
    // wait for its destructor.
    IniFile again(path);
    EXPECT_EQ(again.readString(QStringLiteral("Public"), QStringLiteral("loginname")),
              QStringLiteral("Admin"));
    EXPECT_FALSE(again.readBool(QStringLiteral("Remind"), QStringLiteral("Show"), true));
    // The write to PUBLIC went into the existing [Public] and kept that spelling; the new section
    // comes last.
    EXPECT_EQ(again.sections(), (QStringList{QStringLiteral("Public"), QStringLiteral("XSD"),
                                             QStringLiteral("Remind")}));
    again.eraseSection(QStringLiteral("xsd"));
    EXPECT_FALSE(IniFile(path).sectionExists(QStringLiteral("XSD")));
}

// A damaged file is not taken for settings: it is kept beside as .bad, read as empty, and the
// next open finds nothing to report. Text with a byte-order mark, Chinese and CR LF is fine.
TEST(IniFile, ADamagedFileIsSetAsideAndReadAsEmpty) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Default.ini"));
    // WriteOnly truncates, so each call replaces the whole file. A failed ASSERT in a lambda
    // leaves only the lambda, not the test.
    auto write = [&path](const QByteArray& bytes) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    };
    // The first two begin with a well-formed setting, so a readable start does not save a file.
    // The second needs its length given, or the constructor would stop at the first zero byte: 20
    // characters of text and 3 zeros make 23.
    const QByteArray garbage[] = {
        QByteArray("[Public]\nSoftType=1\n") + QByteArray("\xff\xfe\x80\x01zz", 6),
        QByteArray("[Public]\nSoftType=1\n\0\0\0", 23),
        QByteArray("\x8b\x07\xc3(\xe2\x28\xa1"),
    };
    for (const QByteArray& bytes : garbage) {
        write(bytes);
        IniFile ini(path);
        EXPECT_TRUE(ini.setAside()) << bytes.toHex().constData();
        EXPECT_TRUE(ini.sections().isEmpty());
        // The default 2, and not the 1 that stands in the first two texts, shows that nothing was
        // salvaged.
        EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 2), 2);
        EXPECT_FALSE(QFile::exists(path));
        QFile kept(ini.setAsideName());
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), bytes);
        // A write after the damaged file was moved away creates a new one under the old name.
        ini.writeInteger(QStringLiteral("Public"), QStringLiteral("SoftType"), 3);
        IniFile again(path);
        EXPECT_FALSE(again.setAside());
        EXPECT_EQ(again.readInteger(QStringLiteral("Public"), QStringLiteral("SoftType")), 3);
    }
    // The tab inside the value is kept, while the CR before the line feed does not become part of
    // it.
    write("\xef\xbb\xbf[Public]\r\nGXType=\xe6\x97\xa0\tx\r\n");
    IniFile fine(path);
    EXPECT_FALSE(fine.setAside());
    EXPECT_EQ(fine.readString(QStringLiteral("Public"), QStringLiteral("GXType")),
              QStringLiteral("无\tx"));
}

TEST(IniFile, MissingFileReadsEmpty) {
    // Not even the directory exists, and the constructor must still leave an object that answers
    // with defaults.
    IniFile ini(QStringLiteral("/nonexistent/dir/x.ini"));
    EXPECT_TRUE(ini.sections().isEmpty());
    EXPECT_EQ(ini.readInteger(QStringLiteral("Public"), QStringLiteral("JD"), 2), 2);
}

TEST(Prompt, DefaultAnswersFollowTheFlags) {
    EXPECT_EQ(Prompt::defaultAnswerOf(MB::OK), ID::OK);
    EXPECT_EQ(Prompt::defaultAnswerOf(MB::YESNO), ID::YES);
    // DEFBUTTON2 and DEFBUTTON3 count the buttons of the set from the left: No is second of
    // Yes/No, Cancel third of Yes/No/Cancel.
    EXPECT_EQ(Prompt::defaultAnswerOf(MB::YESNO | MB::DEFBUTTON2), ID::NO);
    EXPECT_EQ(Prompt::defaultAnswerOf(MB::YESNOCANCEL | MB::DEFBUTTON3), ID::CANCEL);
    EXPECT_EQ(Prompt::iconOf(MB::OK | MB::ICONWARNING), PromptIcon::Warning);

    ScriptedPrompt p;
    // One answer is queued for two questions: the first takes the No, and the second, with none
    // left, comes back as true.
    p.answer(ID::NO);
    EXPECT_FALSE(Prompt::instance().askYesNo(QStringLiteral("退出？")));
    EXPECT_TRUE(Prompt::instance().askYesNo(QStringLiteral("再来？")));
    Prompt::instance().warn(QStringLiteral("请先填写[名称]！"));
    // The warning is recorded along with the two questions, and gets its caption and icon without
    // the caller naming them.
    ASSERT_EQ(p.count(), 3);
    EXPECT_EQ(p.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(p.last().icon, PromptIcon::Warning);
    EXPECT_EQ(p.texts().first(), QStringLiteral("退出？"));
}

TEST(SingleInstance, SecondHolderIsRefusedAndACrashedHolderDoesNotBlock) {
    // The process id keeps test runs going on at the same time from refusing each other.
    const QString key = QStringLiteral("测试-%1").arg(getpid());
    {
        SingleInstance first(key);
        ASSERT_TRUE(first.acquired());
        SingleInstance second(key);
        EXPECT_FALSE(second.acquired());
        SingleInstance other(key + QStringLiteral("-前台"));
        EXPECT_TRUE(other.acquired());
    }
    SingleInstance afterRelease(key);
    EXPECT_TRUE(afterRelease.acquired());
}

TEST(SingleInstance, ACrashedHolderDoesNotBlock) {
    const QString key = QStringLiteral("crash-%1").arg(getpid());
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Neither a delete nor _exit runs the destructor, so nothing in the child releases the
        // lock. The exit code tells the parent whether it was held at all.
        auto* held = new SingleInstance(key);
        _exit(held->acquired() ? 0 : 1); // dies holding the lock file
    }
    int status = 0;
    // The parent must wait until the child is gone; before that the lock could rightly be refused.
    waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    SingleInstance next(key);
    EXPECT_TRUE(next.acquired());
}

} // namespace

// Surrounding blanks are ignored and milliseconds dropped. An impossible date such as 2026-02-30
// gives an invalid result, but a bad time after a good date, such as 25:00:00, gives midnight of
// that date.
TEST(DateFormats, StoredTextsReadAsDateTimes) {
    const struct {
        const char* text;
        QDateTime expected;
    } cases[] = {
        {"2026-12-26 22:01:03", QDateTime(QDate(2026, 12, 26), QTime(22, 1, 3))},
        {"2026-12-26T07:05:00", QDateTime(QDate(2026, 12, 26), QTime(7, 5))},
        {"2026-12-26", QDateTime(QDate(2026, 12, 26), QTime(0, 0))},
        {" 2024-02-29 ", QDateTime(QDate(2024, 2, 29), QTime(0, 0))},
        {"2026-12-26 22:01:03.250", QDateTime(QDate(2026, 12, 26), QTime(22, 1, 3))},
        {"2026-02-30", QDateTime()},
        {"2026-12-26 25:00:00", QDateTime(QDate(2026, 12, 26), QTime(0, 0))},
        {"2026-1x-26", QDateTime()},
        {"", QDateTime()},
    };
    for (const auto& c : cases) {
        const QDateTime got = DateFormats::fromDbValue(QString::fromLatin1(c.text));
        // Validity is compared for each row, the value only where one is expected. EXPECT lets the
        // remaining rows run after a mismatch.
        EXPECT_EQ(got.isValid(), c.expected.isValid()) << c.text;
        if (c.expected.isValid()) {
            EXPECT_EQ(got, c.expected) << c.text;
        }
    }
}
