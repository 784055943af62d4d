/*
 * Checks how the program deals with things outside itself: child processes, the fingerprint
 * program with its exchange file, zip archives and resource files. Small shell scripts stand in
 * for the real programs, and zips are built on the fly with libzip, so each case controls exactly
 * what the tested function meets. The fingerprint cases talk to the script through a mode argument
 * and one shared file, and read the user messages from a scripted prompt. The archive cases look
 * at the disk afterwards as well as at the returned value.
 */
#include "platform/core/ProgramFolder.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <zip.h>

namespace {

// Writes an executable script, creating its folder first. The file is closed before it is made
// executable and run, because Linux refuses to execute a file that is still open for writing. A
// failed ASSERT leaves only this helper, so the calling test goes on.
void writeScript(const QString& path, const QString& body) {
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(("#!/bin/sh\n" + body + "\n").toUtf8());
    f.close();
    f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
}

// The marker text keeps a file that cannot be opened apart from an empty one, which gives an empty
// string.
QString readAll(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return QStringLiteral("<missing>");
    return QString::fromUtf8(f.readAll());
}

TEST(OutsidePrograms, RunAndWaitTellsNotStartedFromExitCodes) {
    QTemporaryDir dir;
    const RunResult missing = RunAndWait(dir.filePath("none.exe"), {}, 5000);
    EXPECT_EQ(missing.status, RunResult::NotStarted);
    EXPECT_FALSE(missing.started());

    const QString script = dir.filePath("tool.sh");
    // The script writes args.txt by a relative name, and the test looks for it beside the script,
    // so RunAndWait has to start a program in that program's own folder. The second argument
    // becomes the exit code.
    writeScript(script, "echo \"$1\" > args.txt\nexit \"$2\"");
    // Arguments reach the program as they are: no shell sees them.
    const RunResult zero = RunAndWait(script, {"$(touch hacked)", "0"}, 5000);
    EXPECT_EQ(zero.status, RunResult::Finished);
    EXPECT_EQ(zero.exitCode, 0);
    EXPECT_TRUE(zero.finishedOk());
    EXPECT_EQ(readAll(dir.filePath("args.txt")), QStringLiteral("$(touch hacked)\n"));
    // Had a shell expanded the first argument, the touch command would have run and left this file
    // behind.
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("hacked")));

    // A nonzero exit code is still Finished; only the code tells it from success.
    const RunResult three = RunAndWait(script, {"x", "3"}, 5000);
    EXPECT_EQ(three.status, RunResult::Finished);
    EXPECT_EQ(three.exitCode, 3);

    const QString slow = dir.filePath("slow.sh");
    writeScript(slow, "sleep 30");
    // The script sleeps 30 seconds against a limit of 200 ms, so the limit is certain to run out
    // first.
    const RunResult late = RunAndWait(slow, {}, 200);
    EXPECT_EQ(late.status, RunResult::TimedOut);
}

class FingerprintTest : public ::testing::Test {
protected:
    void useProgram(const QString& body) { writeScript(FingerprintExchange::programPath(), body); }
    QString exchange() const { return FingerprintExchange::exchangeFile(); }

    TestFolder folder;
    ScriptedPrompt prompt;
};

TEST_F(FingerprintTest, RegistrationTakesTemplatesLongerThanTen) {
    // The ini value picks the source of the template: "设备(2)" runs the outside program, "设备(1)"
    // asks the dialog capture, and "无" gives nothing.
    folder.setIni("Public", "Fingerprint", "设备(2)");
    EXPECT_EQ(ReadFingerprint(), QString());
    EXPECT_EQ(prompt.last().text, QStringLiteral("[Fingerprint.exe]文件不存在！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));

    // The script writes only when its first argument is 1, so the result also proves which mode
    // registration passes. Just the first line counts as the template: 11 characters here, one
    // more than the ten that are still refused below.
    useProgram("[ \"$1\" = 1 ] && printf 'ABCDEFGHIJK\\nrest' > Fingerprint.dat");
    EXPECT_EQ(ReadFingerprint(), QStringLiteral("ABCDEFGHIJK"));
    useProgram("[ \"$1\" = 1 ] && printf 'ABCDEFGHIJ' > Fingerprint.dat");
    EXPECT_EQ(ReadFingerprint(), QString()); // exactly ten: not a template
    // A program that writes nothing never hands back the previous template.
    useProgram("[ \"$1\" = 1 ] && printf 'ABCDEFGHIJKLMN' > Fingerprint.dat");
    EXPECT_EQ(ReadFingerprint(), QStringLiteral("ABCDEFGHIJKLMN"));
    // This script succeeds without touching the file. The 14 characters of the run before must not
    // come back as a new template.
    useProgram("exit 0");
    EXPECT_EQ(ReadFingerprint(), QString());

    folder.setIni("Public", "Fingerprint", "设备(1)");
    FingerprintExchange::setDialogCapture([] { return QStringLiteral("FROMDIALOG123"); });
    EXPECT_EQ(ReadFingerprint(), QStringLiteral("FROMDIALOG123"));
    // The capture is set on FingerprintExchange and not on the fixture, so it would outlive this
    // test. Clearing it also shows that the dialog source without a capture gives an empty
    // template.
    FingerprintExchange::setDialogCapture({});
    EXPECT_EQ(ReadFingerprint(), QString());
    folder.setIni("Public", "Fingerprint", "无");
    EXPECT_EQ(ReadFingerprint(), QString());
}

TEST_F(FingerprintTest, VerificationReadsTheFourthCharacterOfTheAnswer) {
    const QString tenChars = QStringLiteral("0123456789");
    // Nine characters count as not registered and bring up the message to register first. Ten get
    // past that check, so the next call fails later, at the missing program.
    EXPECT_FALSE(VerifyFingerprint(QStringLiteral("012345678")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在[基础资料-员工资料]中注册指纹信息！"));
    prompt.clear();
    EXPECT_FALSE(VerifyFingerprint(tenChars));
    EXPECT_EQ(prompt.last().text, QStringLiteral("[Fingerprint.exe]文件不存在！"));

    // The program sees the template in the file (no line end) and answers in its first line.
    useProgram("[ \"$1\" = 2 ] || exit 1\n"
               "if [ \"$(cat Fingerprint.dat)\" = 0123456789 ]; then printf 'OK 1\\n' > "
               "Fingerprint.dat; else printf 'OK 0\\n' > Fingerprint.dat; fi");
    prompt.clear();
    // The answer "OK 1" has '1' as its fourth character and passes; the other template makes the
    // script write "OK 0", which fails. Success shows no message.
    EXPECT_TRUE(VerifyFingerprint(tenChars));
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_FALSE(VerifyFingerprint(QStringLiteral("9876543210")));

    // No answer: the template still in the file never passes, whatever its fourth character.
    useProgram("exit 0");
    // The template's own fourth character is '1', so it would pass if the file were read back
    // without noticing that the program had not answered.
    EXPECT_FALSE(VerifyFingerprint(QStringLiteral("abc1defghijk")));
}

// ---- resources and archives -------------------------------------------------------------------

class ArchiveTest : public ::testing::Test {
protected:
    // Builds a zip of (name, content) entries; a name ending in "/" is a folder.
    QString makeZip(const QList<QPair<QString, QByteArray>>& entries, quint32 unixMode = 0) {
        // The counter gives each archive of a test its own file name, so one test can build
        // several.
        const QString path = work.filePath(QStringLiteral("a%1.zip").arg(++count));
        int err = 0;
        zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
        EXPECT_NE(z, nullptr);
        for (const auto& e : entries) {
            const QByteArray name = e.first.toUtf8();
            if (name.endsWith('/')) {
                zip_dir_add(z, name.constData(), ZIP_FL_ENC_UTF_8);
                continue;
            }
            // libzip reads the buffer only in zip_close, after the loop's data may be gone, so
            // each entry gets its own heap copy. The last argument 1 of zip_source_buffer hands
            // that copy to libzip to free. The extra byte keeps malloc from being asked for zero
            // bytes when the content is empty.
            void* copy = malloc(size_t(e.second.size()) + 1);
            memcpy(copy, e.second.constData(), size_t(e.second.size()));
            zip_source_t* src = zip_source_buffer(z, copy, zip_uint64_t(e.second.size()), 1);
            const zip_int64_t idx = zip_file_add(z, name.constData(), src, ZIP_FL_ENC_UTF_8);
            EXPECT_GE(idx, 0) << name.constData();
            // A Unix mode sits in the upper 16 bits of the external attributes, and 0100000 marks
            // a regular file. Folder entries have already left through continue and get no mode.
            if (unixMode)
                zip_file_set_external_attributes(z, zip_uint64_t(idx), 0, ZIP_OPSYS_UNIX,
                                                 (0100000u | unixMode) << 16);
        }
        EXPECT_EQ(zip_close(z), 0);
        return path;
    }

    QTemporaryDir work;
    int count = 0;
};

TEST_F(ArchiveTest, UnzipRecreatesFoldersAndOverwrites) {
    const QString target = work.filePath("out");
    QDir().mkpath(target + "/pages");
    // An older index.htm is already there, so the unzip has to replace its content and not skip or
    // append.
    QFile old(target + "/pages/index.htm");
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.write("old");
    old.close();
    const QString zip = makeZip({{"pages/", {}},
                                 {"pages/index.htm", "<html>新</html>"},
                                 {"pages/img/logo.txt", "logo"},
                                 {"run.sh", "#!/bin/sh\n"}},
                                0755);
    ASSERT_TRUE(UnzipTo(zip, target));
    EXPECT_EQ(readAll(target + "/pages/index.htm"), QStringLiteral("<html>新</html>"));
    EXPECT_EQ(readAll(target + "/pages/img/logo.txt"), QStringLiteral("logo"));
    // The archive stores mode 0755, and the execute permission must survive the unpacking.
    EXPECT_TRUE(QFileInfo(target + "/run.sh").isExecutable());

    EXPECT_FALSE(UnzipTo(work.filePath("missing.zip"), target));
    QFile notZip(work.filePath("bad.zip"));
    ASSERT_TRUE(notZip.open(QIODevice::WriteOnly));
    notZip.write("not a zip");
    notZip.close();
    EXPECT_FALSE(UnzipTo(work.filePath("bad.zip"), target));
}

TEST_F(ArchiveTest, UnzipRefusesEntriesLeavingTheFolder) {
    const QString target = work.filePath("out");
    const QStringList evil = {"../escaped.txt", "a/../../escaped.txt", "/tmp/escaped.txt",
                              "..\\escaped.txt"};
    // The harmless entry comes first on purpose: unpacking entry by entry would have written
    // fine.txt before reaching the bad name. So all names must be checked before the first write.
    // For example, "a/../../escaped.txt" goes down one level and up two, ending beside the target
    // folder.
    for (const QString& name : evil) {
        const QString zip = makeZip({{"fine.txt", "ok"}, {name, "bad"}});
        EXPECT_FALSE(UnzipTo(zip, target)) << name.toStdString();
        EXPECT_FALSE(QFileInfo::exists(work.filePath("escaped.txt"))) << name.toStdString();
        // Refused as a whole: nothing of the archive was written.
        EXPECT_FALSE(QFileInfo::exists(target + "/fine.txt")) << name.toStdString();
    }
    // A link inside the target folder does not lead entries out of it.
    QDir().mkpath(target);
    QDir().mkpath(work.filePath("elsewhere"));
    // The entry name "link/escaped.txt" has nothing suspicious in itself; only the link on disk
    // leads it to the other folder. Checking the names alone would not catch this.
    ASSERT_TRUE(QFile::link(work.filePath("elsewhere"), target + "/link"));
    EXPECT_FALSE(UnzipTo(makeZip({{"link/escaped.txt", "bad"}}), target));
    EXPECT_FALSE(QFileInfo::exists(work.filePath("elsewhere/escaped.txt")));
}

TEST_F(ArchiveTest, ExtractResourceWritesTheProgramsOwnFile) {
    TestFolder folder;
    // The resources path is shared by the whole process, so it is saved here and put back at the
    // end for the tests that follow.
    const QString savedResources = ProgramFolder::resourcesPath();
    QTemporaryDir resources;
    ProgramFolder::setResourcesPath(resources.path());
    QDir().mkpath(resources.filePath("MyRes"));
    QFile res(resources.filePath("MyRes/Navigator"));
    ASSERT_TRUE(res.open(QIODevice::WriteOnly));
    res.write("PK-archive");
    res.close();

    const QString out = folder.file("sub/Navigator.zip");
    EXPECT_TRUE(ExtractResourceToFile("MyRes", "Navigator", out));
    EXPECT_EQ(readAll(out), QStringLiteral("PK-archive"));
    EXPECT_FALSE(ExtractResourceToFile("MyRes", "Missing", folder.file("x")));
    // This name resolves to the file that was just extracted, so the refusal comes from the form
    // of the name and not from a missing file.
    EXPECT_FALSE(ExtractResourceToFile("MyRes", "../MyRes/Navigator", folder.file("y")));
    EXPECT_FALSE(QFileInfo::exists(folder.file("y")));
    ProgramFolder::setResourcesPath(savedResources);
}

} // namespace
