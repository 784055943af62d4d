#include "maintenance/AccountSetBackup.h"
#include "maintenance/BackupLog.h"
#include "shell/accountsets/AccountSetCheck.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/HelperProcess.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>

#include <chrono>
#include <csignal>
#include <random>
#include <sys/wait.h>
#include <thread>

// Backups and restores run by a worker process (BackupWorker.cc) killed by SIGKILL at random
// moments. After every kill an earlier backup of the target's name is still there (or none, and
// never a cut file under that name), and the set is wholly old or wholly restored, under its
// name, and opens.
namespace {

constexpr int kKills = 12;

class BackupCrashTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        folder_ = BackupLog::DefaultFolder();
        QDir().mkpath(folder_);
        backup_ = AccountSetBackup::create(db());
        db().exec(QStringLiteral("create table T_MARK(K varchar(10))"));
    }

    void mark(const char* state) {
        db().run(QStringLiteral("delete from T_MARK"));
        db().run(QStringLiteral("insert into T_MARK(K) values(?)"), {QString::fromLatin1(state)});
    }
    QStringList marks() { return rowsOf(db(), {"select K from T_MARK"}); }

    // Runs the worker, killing its process group after delay (negative: never). Returns whether
    // it was killed; a failure of its own is a test failure.
    bool runWorker(const QList<QByteArray>& extra, std::chrono::microseconds delay) {
        const QString out = set().folder().file("worker.out");
        const QString err = set().folder().file("worker.err");
        QList<QByteArray> args =
            helper_process::connectionArguments(set().params(), set().folder().path());
        args += extra;
        const pid_t pid = helper_process::start(BACKUP_WORKER, args, out, err);
        if (pid == 0) {
            ADD_FAILURE() << "cannot start " << BACKUP_WORKER;
            return false;
        }
        QElapsedTimer clock;
        clock.start();
        int status = 0;
        bool killed = false;
        while (waitpid(pid, &status, WNOHANG) == 0) {
            if (delay.count() >= 0 && clock.nsecsElapsed() / 1000 >= delay.count() && !killed) {
                if (::kill(-pid, SIGKILL) != 0)
                    ::kill(pid, SIGKILL);
                killed = true;
            }
            if (clock.elapsed() > 120000) {
                ::kill(-pid, SIGKILL);
                waitpid(pid, &status, 0);
                ADD_FAILURE() << "the worker hung";
                return false;
            }
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            return true;
        if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            ADD_FAILURE() << "the worker failed: " << helper_process::fileText(err).toStdString();
        return false;
    }

    // How long an unkilled run takes, in microseconds.
    long calibrate(const QList<QByteArray>& extra) {
        QElapsedTimer clock;
        clock.start();
        EXPECT_FALSE(runWorker(extra, std::chrono::microseconds(-1)));
        return long(clock.nsecsElapsed() / 1000);
    }

    QString folder_;
    std::unique_ptr<AccountSetBackup> backup_;
    std::mt19937 random_{20241231};
};

TEST_P(BackupCrashTest, AKilledBackupLeavesTheOldBackupOrNone) {
    const QString target = folder_ + QStringLiteral("crash.bak");
    const QList<QByteArray> args{"action=backup", "target=" + target.toUtf8()};
    mark("OLD");
    db().close();
    const long full = calibrate(args);
    db().open(set().params());
    ASSERT_TRUE(QFileInfo::exists(target));
    QFile::remove(target);
    int kills = 0;
    for (int run = 0; kills < kKills && run < 4 * kKills; ++run) {
        const bool hadOld = QFileInfo::exists(target);
        db().close();
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, full + full / 4)(random_));
        kills += runWorker(args, delay);
        db().open(set().params());
        waitAlone();
        if (!QFileInfo::exists(target)) {
            EXPECT_FALSE(hadOld) << "run " << run << ": the old backup is gone";
            continue;
        }
        // Whatever lies under the name is whole: it is taken for a restore.
        EXPECT_NO_THROW(backup_->checkRestoreFile(target)) << "run " << run;
    }
    EXPECT_GE(kills, kKills / 2);
    // A backup after the last kill goes through, and restores.
    mark("NEW");
    backup_->backup(target);
    mark("OTHER");
    waitAlone();
    backup_->restore(target);
    EXPECT_EQ(marks(), QStringList{"NEW"});
}

TEST_P(BackupCrashTest, AKilledRestoreLeavesTheSetWhollyOldOrWhollyRestored) {
    const QString restored = folder_ + QStringLiteral("restored.bak");
    const QString old = folder_ + QStringLiteral("old.bak");
    mark("RESTORED");
    backup_->backup(restored);
    mark("OLD");
    backup_->backup(old);
    const QList<QByteArray> args{"action=restore", "source=" + restored.toUtf8()};
    db().close();
    const long full = calibrate(args);
    db().open(set().params());
    EXPECT_EQ(marks(), QStringList{"RESTORED"});
    int kills = 0, wholeOld = 0, wholeNew = 0;
    for (int run = 0; kills < kKills && run < 4 * kKills; ++run) {
        waitAlone();
        backup_->restore(old);
        ASSERT_EQ(marks(), QStringList{"OLD"});
        db().close();
        const auto delay = std::chrono::microseconds(
            std::uniform_int_distribution<long>(0, full + full / 4)(random_));
        kills += runWorker(args, delay);
        // The next start: a restore cut short between its renames is put right first.
        if (GetParam() == Engine::Postgres)
            ServerBackup::recoverInterruptedRestore(set().params());
        ASSERT_NO_THROW(db().open(set().params())) << "run " << run;
        QString reason;
        ASSERT_TRUE(AccountSetCheck::isComplete(db(), &reason)) << reason.toStdString();
        const QStringList now = marks();
        EXPECT_TRUE(now == QStringList{"OLD"} || now == QStringList{"RESTORED"})
            << "run " << run << ": " << now.join(QLatin1Char(',')).toStdString();
        wholeOld += now == QStringList{"OLD"};
        wholeNew += now == QStringList{"RESTORED"};
        if (GetParam() == Engine::Sqlite) {
            EXPECT_EQ(db().scalar(QStringLiteral("PRAGMA integrity_check")).toString(), "ok");
        }
    }
    EXPECT_GE(kills, kKills / 2);
    RecordProperty("whollyOld", wholeOld);
    RecordProperty("whollyRestored", wholeNew);
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupCrashTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace
