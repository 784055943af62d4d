/*
 * Tests backup, restore and the backup log on both engines, with real files in the default backup
 * folder. A test usually makes a backup, changes departments or the log, restores, and compares
 * the rows with lists taken earlier. make() writes the file and its log row, while
 * backup_->backup() writes the file alone. The failure tests look at the file, the log and the
 * live set together, because a refused operation must leave all three as they were. Two tests
 * concern the server engine only and skip on the other.
 */
#include "maintenance/AccountSetBackup.h"
#include "maintenance/BackupLog.h"
#include "maintenance/ui/MaintenanceForms.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/security/SecretStore.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/FaultInjection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <atomic>
#include <csignal>
#include <sys/resource.h>
#include <thread>

namespace {

class BackupTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // A skip or fatal failure in the base SetUp() returns only from that method, so it has to
        // be asked for here before db() is used.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The tests join folder_ and a file name directly, so the folder has to end with a
        // separator.
        folder_ = BackupLog::DefaultFolder();
        QDir().mkpath(folder_);
        backup_ = AccountSetBackup::create(db());
    }

    QString make(const QString& name) {
        return BackupLog::MakeBackup(db(), *backup_, folder_, name, QStringLiteral("PC1"),
                                     QStringLiteral("000"));
    }
    QStringList log() {
        // rowsOf() joins the columns with "|", so a row made by make() reads as path|PC1|000. The
        // file name settles the order of rows with equal times.
        return rowsOf(db(), {"select BF_FILE,JQH,CZY from GG_LOG_BF order by BF_TIME,BF_FILE"});
    }
    QStringList departments() { return rowsOf(db(), {"select BM,MC from BM_BM order by BM"}); }
    void addDepartment(const char* code) {
        db().run(QStringLiteral("insert into BM_BM(BM,MC) values(?,?)"),
                 {QString::fromLatin1(code), QStringLiteral("部门") + QString::fromLatin1(code)});
    }
    static QByteArray contents(const QString& file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static void write(const QString& file, const QByteArray& bytes) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
        f.write(bytes);
    }

    QString folder_;
    std::unique_ptr<AccountSetBackup> backup_;
};

TEST_P(BackupTest, ARestoreBringsBackTheDataAndTheLogOfTheBackup) {
    // Gives the second backup a log row to hold, so the restored log can be told from an emptied
    // one.
    const QString earlier = make(QStringLiteral("earlier.bak"));
    addDepartment("91");
    // The log row of a backup is written after its file is complete: the file holds the rows
    // before it.
    const QStringList logBefore = log();
    ASSERT_EQ(logBefore, QStringList{earlier + QStringLiteral("|PC1|000")});
    const QString file = make(QStringLiteral("测试帐套(20241231).bak"));
    EXPECT_EQ(file, folder_ + QStringLiteral("测试帐套(20241231).bak"));
    EXPECT_TRUE(AccountSetBackup::looksLikeBackup(file));
    const QStringList before = departments();

    // Three changes after the backup: 92 added, 91 deleted and a third log row. The restore has to
    // undo them all.
    addDepartment("92");
    db().run(QStringLiteral("delete from BM_BM where BM='91'"));
    make(QStringLiteral("later.bak"));
    ASSERT_EQ(log().size(), 3);

    backup_->restore(file);
    EXPECT_TRUE(db().isOpen());
    EXPECT_EQ(departments(), before);
    EXPECT_EQ(log(), logBefore);
    // The set works on: it takes writes and a new backup.
    addDepartment("93");
    make(QStringLiteral("again.bak"));
    // One row came back with the restore and again.bak adds the second; later.bak is no longer
    // known.
    EXPECT_EQ(log().size(), 2);
}

TEST_P(BackupTest, ANewBackupReplacesTheOldFileOfItsNameAndLeavesNoPartialFile) {
    const QString name = QStringLiteral("same.bak");
    const QString file = make(name);
    addDepartment("91");
    make(name);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // be found.
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList{name});
    // Only the second backup holds 91. Deleting it from the set first proves that the restore
    // reads the newer file.
    db().run(QStringLiteral("delete from BM_BM where BM='91'"));
    backup_->restore(file);
    EXPECT_TRUE(departments().join(QLatin1Char(',')).contains(QStringLiteral("91|")));
}

// The folder fills up: every file this process (and the tool it starts) writes stops at a size.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &old_);
        // By default SIGXFSZ ends the process. Ignored, it lets the write fail with an error the
        // backup can report. It is set before the limit so that no write can meet the limit under
        // the default action.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);
        rlimit lim = old_;
        // Only the soft limit is lowered. The hard limit stays, since an unprivileged process
        // could not raise it again in the destructor. Child processes inherit both the limit and
        // the ignored signal.
        lim.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &lim);
    }
    ~FileSizeLimit() {
        // The limit goes first and the handler second, the reverse of the constructor, so the
        // signal stays ignored as long as the limit holds.
        setrlimit(RLIMIT_FSIZE, &old_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit old_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST_P(BackupTest, AFolderThatFillsUpKeepsThePreviousBackupAndLogsNothing) {
    const QString name = QStringLiteral("full.bak");
    const QString file = make(name);
    const QByteArray old = contents(file);
    const QStringList logBefore = log();
    addDepartment("91");
    {
        // The block lifts the limit before the checks below. 8192 bytes must stay smaller than a
        // complete backup, or nothing would fail.
        FileSizeLimit limit(8192);
        EXPECT_THROW(make(name), DbError);
    }
    EXPECT_EQ(contents(file), old);
    EXPECT_EQ(log(), logBefore);
    EXPECT_EQ(QDir(folder_).entryList(QDir::Files | QDir::Hidden), QStringList{name});
}

TEST_P(BackupTest, ADamagedOrForeignFileIsRefusedBeforeTheSetIsTouched) {
    addDepartment("91");
    const QString good = make(QStringLiteral("good.bak"));
    const QByteArray bytes = contents(good);
    // 92 is in the live set but not in good.bak. The cut, damaged and index files all derive from
    // that backup, so restoring one of them by mistake would lose 92 and show in the comparison.
    addDepartment("92");
    const QStringList before = departments();
    const QStringList logBefore = log();

    const QString truncated = folder_ + QStringLiteral("cut.bak");
    write(truncated, bytes.left(bytes.size() / 2));
    const QString garbage = folder_ + QStringLiteral("garbage.bak");
    write(garbage, QByteArray("this is no backup at all\n").repeated(200));
    const QString empty = folder_ + QStringLiteral("empty.bak");
    write(empty, {});
    // A database of either kind, but not an account set.
    const QString foreign = folder_ + QStringLiteral("foreign.bak");
    {
        Connection other;
        ConnectionParams p;
        p.fileName = folder_ + QStringLiteral("foreign.db");
        other.open(p);
        other.exec(QStringLiteral("create table T(A int)"));
        other.exec(QStringLiteral("insert into T values(1)"));
        other.close();
        // Copied after closing, because an open connection may still keep part of its data outside
        // the main file.
        QFile::copy(p.fileName, foreign);
    }
    // Damaged inside: a page in the middle overwritten.
    const QString damaged = folder_ + QStringLiteral("damaged.bak");
    {
        QByteArray b = bytes;
        if (GetParam() == Engine::Sqlite) {
            // Overwrites bytes 12288 to 24575. The SQLite header at the start stays intact, so a
            // look at the header is not enough to refuse the file.
            for (int i = 4096 * 3; i < 4096 * 6 && i < b.size(); ++i)
                b[i] = char(0x5a);
        } else {
            // Leaves the first 64 bytes as they are, so the file still begins like a real backup.
            for (int i = 64; i < 512 && i < b.size(); ++i)
                b[i] = char(0x5a);
        }
        write(damaged, b);
    }
    QStringList files{truncated, garbage, empty, foreign, damaged};
    // Whole pages, but an index that disagrees with its table: only the full check sees it.
    if (GetParam() == Engine::Sqlite) {
        const QString index = folder_ + QStringLiteral("index.bak");
        write(index, bytes);
        {
            Connection raw;
            ConnectionParams p;
            p.fileName = index;
            raw.open(p);
            raw.exec(QStringLiteral("create table T_IDX(A int, B int)"));
            raw.exec(QStringLiteral("create index T_IDX_A on T_IDX(A)"));
            raw.exec(QStringLiteral("insert into T_IDX values(1,2),(3,4)"));
            // Large enough for the copy to be under way when the check refuses the file.
            raw.exec(QStringLiteral("create table T_PAD(X blob)"));
            // N counts from 1 to 24 and each row holds 1000000 zero bytes, about 24 MB in all.
            raw.exec(QStringLiteral("insert into T_PAD select zeroblob(1000000) from (with "
                                    "recursive N(i) as (select 1 union all select i+1 from N "
                                    "where i<24) select i from N)"));
            // Allows the stored index definition to be edited directly. The index still holds the
            // A values 1 and 3, while its text now names B, whose values are 2 and 4.
            raw.exec(QStringLiteral("PRAGMA writable_schema=ON"));
            raw.exec(QStringLiteral("update sqlite_schema set sql='CREATE INDEX T_IDX_A ON "
                                    "T_IDX(B)' where name='T_IDX_A'"));
            // Takes the file out of WAL mode, so that everything lies in the one file handed to
            // restore().
            raw.exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            raw.close();
            // A new connection reads the changed schema from the file. quick_check does not
            // compare index entries with their table, so its "ok" proves that this damage needs
            // the full check.
            raw.open(p);
            EXPECT_EQ(raw.scalar(QStringLiteral("PRAGMA quick_check")).toString(), "ok");
            raw.close();
        }
        files << index;
    }
    for (const QString& file : files) {
        EXPECT_THROW(backup_->restore(file), DbError) << file.toStdString();
        // Fatal, because the queries below need the connection.
        ASSERT_TRUE(db().isOpen());
        EXPECT_EQ(departments(), before) << file.toStdString();
        EXPECT_EQ(log(), logBefore);
    }
}

TEST_P(BackupTest, DeletingTickedRowsDeletesExactlyTheirFilesInTheBackupFolder) {
    const QString a = make(QStringLiteral("a.bak"));
    const QString b = make(QStringLiteral("b.bak"));
    const QString c = make(QStringLiteral("c.bak"));
    // A row naming a file elsewhere, and one naming a file of the folder that is no backup.
    QTemporaryDir elsewhere;
    const QString outside = elsewhere.filePath(QStringLiteral("x.bak"));
    // A real backup in the wrong place; notes.bak is the opposite, the right place with the wrong
    // content. Each is kept for one reason alone.
    QFile::copy(a, outside);
    const QString notOurs = folder_ + QStringLiteral("notes.bak");
    write(notOurs, "notes");
    // Separate seconds give the hand-made rows a fixed order.
    auto entry = [](const QString& file, int second) {
        BackupLog::Entry e;
        e.time = QDateTime(QDate(2024, 1, 1), QTime(8, 0, second));
        e.file = file;
        return e;
    };
    BackupLog::Append(db(), entry(outside, 1));
    BackupLog::Append(db(), entry(notOurs, 2));
    BackupLog::Append(db(), entry(folder_ + QStringLiteral("gone.bak"), 3));

    // Starts from no ticks at all; the loop then ticks every row but b's.
    BackupLog::ClearTicks(db());
    for (const BackupLog::Entry& e : BackupLog::List(db()))
        if (e.file == a || e.file == c || e.file == outside || e.file == notOurs ||
            e.file.endsWith(QLatin1String("gone.bak")))
            BackupLog::SetTick(db(), e, true);
    const auto result = BackupLog::DeleteTicked(db(), {folder_});
    // All five ticked rows leave the log, whatever became of their files. gone.bak is in neither
    // list below, as there was no file to delete or keep. Both lists run from the newest row to
    // the oldest.
    EXPECT_EQ(result.rows, 5);
    EXPECT_EQ(result.deleted, (QStringList{c, a}));
    EXPECT_EQ(result.kept, (QStringList{notOurs, outside}));
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(c));
    EXPECT_TRUE(QFileInfo::exists(outside));
    EXPECT_TRUE(QFileInfo::exists(notOurs));
    EXPECT_EQ(log(), QStringList{b + QStringLiteral("|PC1|000")});
}

TEST_P(BackupTest, ABackupTakenWhileAnotherConnectionWritesHoldsWholeTransactions) {
    db().exec(QStringLiteral("create table T_BATCH(N int, K int)"));
    std::atomic<bool> stop{false};
    std::atomic<int> batches{0};
    // Copied before the thread starts, so the writer never touches db(), which the main thread
    // goes on using. The flag and the counter are atomic because both threads use them.
    const ConnectionParams params = db().params();
    std::thread writer([&] {
        Connection other;
        other.open(params);
        for (int n = 1; !stop; ++n) {
            // Each transaction adds exactly 25 rows under one N, so a backup that caught half of
            // one shows a group of another size.
            other.begin();
            for (int k = 0; k < 25; ++k)
                other.run(QStringLiteral("insert into T_BATCH(N,K) values(?,?)"), {n, k});
            other.commit();
            ++batches;
        }
    });
    // Three committed batches make sure that the table has rows and the writer is at work before
    // the first backup.
    while (batches < 3)
        std::this_thread::yield();
    QStringList files;
    for (int i = 0; i < 4; ++i) {
        files << folder_ + QStringLiteral("c%1.bak").arg(i);
        backup_->backup(files.back());
    }
    stop = true;
    // Joined before the restores, so the writer's connection is gone when the set is replaced. A
    // std::thread destroyed while joinable would end the program.
    writer.join();
    int checked = 0;
    for (const QString& file : files) {
        waitAlone();
        backup_->restore(file);
        const QStringList counts =
            rowsOf(db(), {"select N,count(*) from T_BATCH group by N having count(*)<>25"});
        EXPECT_TRUE(counts.isEmpty()) << counts.join(QLatin1Char(' ')).toStdString();
        // An empty table has no incomplete group either, so at least one restored file must be
        // seen to hold rows.
        checked += db().scalar(QStringLiteral("select count(*) from T_BATCH")).toInt() > 0;
    }
    EXPECT_GT(checked, 0);
}

TEST_P(BackupTest, AServerRestoreIsRefusedWhileAnotherProgramUsesTheSet) {
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "the embedded restore waits for the other program's transaction";
    addDepartment("91");
    const QString file = make(QStringLiteral("busy.bak"));
    addDepartment("92");
    const QStringList before = departments();
    {
        // Stays connected until the block ends, which is what the restore has to notice. The try
        // block is used instead of EXPECT_THROW because the message is compared too.
        Connection other;
        other.open(db().params());
        try {
            backup_->restore(file);
            ADD_FAILURE() << "restored under another program";
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(), QStringLiteral("当前帐套还有其他用户在使用，不能执行数据恢复！"));
        }
    }
    EXPECT_EQ(departments(), before);
    // The other connection has just closed, and the server may take a moment to end its session.
    waitAlone();
    backup_->restore(file);
    EXPECT_NE(departments(), before);
}

TEST_P(BackupTest, ARestoreCutShortBetweenItsRenamesGivesTheOldSetItsNameBack) {
    if (GetParam() != Engine::Postgres)
        GTEST_SKIP() << "the embedded restore has no renames";
    addDepartment("91");
    const QString file = make(QStringLiteral("cut.bak"));
    addDepartment("92");
    const QStringList before = departments();
    const ConnectionParams params = db().params();
    const QString aside = ServerBackup::asideName(params.database);
    const QString restoring = ServerBackup::restoringName(params.database);
    // The state a kill leaves after the old set went aside and before the new one took the name.
    db().exec(QStringLiteral("create database ") + sqlQuoteIdentifier(restoring));
    // PostgreSQL renames a database only when no session is connected to it, so db() closes and
    // the rename is sent from the restoring database.
    db().close();
    {
        Connection side;
        ConnectionParams p = params;
        p.database = restoring;
        side.open(p);
        // Identifiers cannot be bound as parameters, so both names are quoted into the statement.
        side.exec(QStringLiteral("alter database ") + sqlQuoteIdentifier(params.database) +
                  QStringLiteral(" rename to ") + sqlQuoteIdentifier(aside));
    }
    // Nothing bears the set's name now, so a plain open has to fail.
    EXPECT_THROW(db().open(params), DbError);
    // The next login's connect step puts it right.
    RegisterMaintenanceForms();
    AccountSetEntry entry;
    entry.MC = set().name();
    entry.DBType = 1;
    entry.DBName2 = params.database;
    entry.ServerName = params.host + QLatin1Char(':') + QString::number(params.port);
    entry.UserID = params.user;
    entry.UserPass = SecretStore::encrypt(params.password);
    QString message;
    EXPECT_TRUE(AccountSetConnect::connect(db(), entry, &message)) << message.toStdString();
    // False because connect() has already done the recovery and a second call finds nothing to do.
    EXPECT_FALSE(ServerBackup::recoverInterruptedRestore(params));
    db().open(params);
    EXPECT_EQ(departments(), before);
    // The next restore drops the copy left behind and goes through.
    backup_->restore(file);
    EXPECT_NE(departments(), before);
    // No row gives an invalid value, so the half-made database is gone from the server.
    EXPECT_FALSE(
        db().scalar(QStringLiteral("select 1 from pg_database where datname=?"), {restoring})
            .isValid());
}

INSTANTIATE_TEST_SUITE_P(Engines, BackupTest, ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace
