/*
 * Operates the dialogs for enabling an account set, for backup and for restore as a user would, by
 * key strokes and mouse clicks, on a fresh set for each engine. Answers are queued in
 * ScriptedPrompt before the click that needs them, because the click runs the whole action before
 * it returns. The outcome is checked on the form, in GG_XTBL or GG_LOG_BF, in the global options
 * and in the ini file. Globals and table rows that a form shows on opening are set before it is
 * constructed. The last test only saves pictures and is disabled.
 */
#include "maintenance/ui/MaintenanceForms.h"
#include "maintenance/AccountSetBackup.h"
#include "maintenance/BackupLog.h"
#include "maintenance/ui/ZT_BackupForm.h"
#include "maintenance/ui/ZT_QYForm.h"
#include "maintenance/ui/ZT_RestoreForm.h"
#include "platform/core/IniFile.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "tests/maintenance/MaintenanceFixture.h"
#include "tests/support/FaultInjection.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>

namespace {

class FormsTest : public MaintenanceTest {
protected:
    void SetUp() override {
        MaintenanceTest::SetUp();
        // When the base SetUp gives up before creating the set, set_ is null and db() would
        // dereference it.
        if (IsSkipped() || HasFatalFailure())
            return;
        // The start month 3 and the current month 7 differ, so a test can tell whether enabling
        // moved the current month.
        db().run(QStringLiteral("update GG_XTBL set QYBJ='F',QYND=2023,QYYF=3,DQYF=7"));
        // The row was changed directly, so the options in memory are loaded again before a form is
        // built.
        TFormDM::LoadOptions();
    }
    QStringList stored() { return rowsOf(db(), {"select QYBJ,QYND,QYYF,DQYF from GG_XTBL"}); }
    // Typing replaces the old text because it is selected first. Key strokes respect a read-only
    // edit, which setText would not. An empty text types nothing and leaves the old one in place.
    static void typeInto(QLineEdit* edit, const QString& text) {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
    }
    ScriptedPrompt prompt;
};

TEST_P(FormsTest, EnablingShowsTheStateAndLocksTheEditsUntilCancelled) {
    TFormZT_QY form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("帐套启用状态设置"));
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet1);
    EXPECT_EQ(form.Label_State->text(), QStringLiteral("帐套未启用"));
    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("帐套启用"));
    EXPECT_FALSE(form.Edit_QYND->isReadOnly());
    EXPECT_TRUE(form.Edit_DQYF->isReadOnly());
    typeInto(form.Edit_QYND, QStringLiteral("2024"));
    typeInto(form.Edit_QYYF, QStringLiteral("5"));

    prompt.answer(ID::NO);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompt.texts(), QStringList{QStringLiteral("您确信要[帐套启用]吗?")});
    // The mask keeps the bits for the default button: No must be preselected, so that a stray
    // Enter changes nothing.
    EXPECT_EQ(prompt.last().flags & 0xF00, int(MB::DEFBUTTON2));
    EXPECT_EQ(stored(), QStringList{"F|2023|3|7"});

    prompt.clear();
    prompt.answer(ID::YES);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("帐套启用成功！"));
    // Enabling writes the typed year and month and sets the current month to the start month: 7
    // becomes 5.
    EXPECT_EQ(stored(), QStringList{"T|2024|5|5"});
    EXPECT_TRUE(AccountSetEnabled);
    EXPECT_EQ(form.PageControl1->currentWidget(), form.TabSheet2);
    EXPECT_EQ(form.Label_State->text(), QStringLiteral("帐套已启用"));
    EXPECT_EQ(form.BitBtn1->text(), QStringLiteral("帐套取消启用"));
    EXPECT_TRUE(form.Edit_QYND->isReadOnly());
    EXPECT_TRUE(form.Edit_QYYF->isReadOnly());
    EXPECT_EQ(form.Edit_DQYF->text(), QStringLiteral("5"));

    // The current month is moved to 8 as if work had gone on; cancelling must bring it back to the
    // start month 5 and keep the start year and month.
    db().run(QStringLiteral("update GG_XTBL set DQYF=8"));
    TFormDM::LoadOptions();
    prompt.answer(ID::YES);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("帐套取消启用成功！"));
    EXPECT_EQ(stored(), QStringList{"F|2024|5|5"});
    EXPECT_FALSE(form.Edit_QYND->isReadOnly());
}

TEST_P(FormsTest, ABadYearOrMonthIsRefusedBeforeTheQuestion) {
    TFormZT_QY form;
    // Each case has one bad field and a good other one, so the message shows which check refused
    // it.
    const struct {
        const char* year;
        const char* month;
        const char* message;
    } cases[] = {{"24", "5", "[启用年度]必须是四位数的年份！"},
                 {"2024", "13", "[启用月份]必须是1至12之间的数字！"},
                 {"2024", "", "[启用月份]必须是1至12之间的数字！"}};
    for (const auto& c : cases) {
        prompt.clear();
        typeInto(form.Edit_QYND, QString::fromLatin1(c.year));
        // typeInto with an empty text would leave the month of the case before.
        form.Edit_QYYF->clear();
        typeInto(form.Edit_QYYF, QString::fromLatin1(c.month));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        // The list holds the refusal alone, which proves that the question was not put.
        EXPECT_EQ(prompt.texts(), QStringList{QString::fromUtf8(c.message)});
        EXPECT_EQ(stored(), QStringList{"F|2023|3|7"});
    }
}

TEST_P(FormsTest, AnOperatorWithoutTheRightCannotEnable) {
    LoginName = QStringLiteral("clerk");
    // The clerk holds a single right, ZTQXQY, and it does not cover enabling.
    RightsOther = QStringLiteral("'ZTQXQY'");
    TFormZT_QY form;
    typeInto(form.Edit_QYND, QStringLiteral("2024"));
    typeInto(form.Edit_QYYF, QStringLiteral("5"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // Exactly one message, the refusal. Its wording is left open; it must only not be the
    // question.
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_FALSE(prompt.last().text.contains(QStringLiteral("您确信")));
    EXPECT_EQ(stored(), QStringList{"F|2023|3|7"});
}

TEST_P(FormsTest, AFaultInEnablingShowsItsReasonAndKeepsTheEarlierState) {
    TFormZT_QY form;
    typeInto(form.Edit_QYND, QStringLiteral("2024"));
    typeInto(form.Edit_QYYF, QStringLiteral("6"));
    // The number of rounds depends on how many statements enabling runs, so a rule answers the
    // messages instead of a queue.
    prompt.answerEveryMessage([](const ScriptedPrompt::Shown& s) {
        return s.text.startsWith(QStringLiteral("您确信")) ? ID::YES : ID::OK;
    });
    // Covers the stored row, the options in memory and the texts on the form, since a failed
    // attempt must leave all three as they were.
    auto snapshot = [&] {
        QStringList s = stored();
        s << QStringLiteral("%1|%2|%3").arg(AccountSetEnabled).arg(StartYear).arg(CurrentMonth)
          << form.Label_State->text() << form.BitBtn1->text();
        return s;
    };
    failEachStatement(
        db(),
        [&] {
            prompt.clear();
            QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
            // The form catches the fault and shows it as a message; the lambda turns that back
            // into a DbError, so that failEachStatement sees the round as failed.
            const QString last = prompt.texts().last();
            if (last.startsWith(QStringLiteral("帐套启用失败！原因：")))
                throw DbError(last);
        },
        snapshot,
        [&](int, const QString& reason) {
            EXPECT_GT(reason.size(), QStringLiteral("帐套启用失败！原因：").size());
        });
    // The rounds end with one that no fault disturbs, and it enables the set with month 6 as both
    // start and current month.
    EXPECT_EQ(stored(), QStringList{"T|2024|6|6"});
}

TEST_P(FormsTest, BackupDialogChecksItsInputAndLogsTheBackup) {
    AccountSetName = QStringLiteral("总店");
    ServerDate = QDate(2024, 12, 31);
    ComputerName = QStringLiteral("PC7");
    // lx1 is on and lx0 off, yet the form opens with RadioButton1 checked and must not write its
    // own state over these keys.
    IniDefault->writeBool(QStringLiteral("Backup"), QStringLiteral("lx0"), false);
    IniDefault->writeBool(QStringLiteral("Backup"), QStringLiteral("lx1"), true);
    IniDefault->writeString(QStringLiteral("Backup"), QStringLiteral("ServerName"),
                            QStringLiteral("far"));
    const QString folder = set().folder().file(QStringLiteral("saved"));
    QDir().mkpath(folder);
    {
        TFormZT_Backup form;
        EXPECT_EQ(form.Edit_FileName->text(), QStringLiteral("总店(20241231).bak"));
        // The backup is made from this computer: the remote parts stay off.
        EXPECT_TRUE(form.RadioButton1->isChecked());
        EXPECT_FALSE(form.RadioButton2->isEnabled());
        EXPECT_FALSE(form.Edit_Server->isEnabled());
        EXPECT_FALSE(form.CheckBox1->isEnabled());
        EXPECT_EQ(form.Edit_Server->text(), QStringLiteral("far"));

        form.Edit_FileName->clear();
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(prompt.texts().last(), QStringLiteral("[备份文件名称]还没有填写呢！"));
        typeInto(form.Edit_FileName, QStringLiteral("a.bak"));
        // The folder exists but its last part does not; the message shows the path with the
        // separator that the form adds.
        typeInto(form.Edit_Path, folder + QStringLiteral("/missing"));
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(prompt.texts().last(), QStringLiteral("备份文件存放位置[") + folder +
                                             QStringLiteral("/missing/]不存在。"));
        // Typed without its trailing separator.
        typeInto(form.Edit_Path, folder);
        QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
        EXPECT_EQ(prompt.texts().last(), QStringLiteral("数据备份成功！"));
        EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("/a.bak")));
        QTest::mouseClick(form.BitBtn2, Qt::LeftButton);
    }
    EXPECT_EQ(rowsOf(db(), {"select BF_FILE,JQH,CZY from GG_LOG_BF"}),
              QStringList{folder + QStringLiteral("/a.bak|PC7|") + UserCode});
    // The settings keep their values; the folder is remembered.
    EXPECT_FALSE(IniDefault->readBool(QStringLiteral("Backup"), QStringLiteral("lx0"), true));
    // The default passed to each of these reads is the opposite of the expected value, so a key
    // that had vanished would fail the check too.
    EXPECT_TRUE(IniDefault->readBool(QStringLiteral("Backup"), QStringLiteral("lx1"), false));
    EXPECT_EQ(IniDefault->readString(QStringLiteral("Backup"), QStringLiteral("BackupPath")),
              folder);
}

TEST_P(FormsTest, RestoreDialogRestoresDeletesTickedRowsAndChecksItsFile) {
    auto backup = AccountSetBackup::create(db());
    const QString folder = BackupLog::DefaultFolder();
    QDir().mkpath(folder);
    // The log row is written after the copy is made, so a file knows the backups before it but not
    // itself: b contains the row of a only.
    const QString a = BackupLog::MakeBackup(db(), *backup, folder, QStringLiteral("a.bak"),
                                            QStringLiteral("PC1"), QStringLiteral("000"));
    const QString b = BackupLog::MakeBackup(db(), *backup, folder, QStringLiteral("b.bak"),
                                            QStringLiteral("PC1"), QStringLiteral("000"));
    // The ticks are planted to show that the dialog opens with none set.
    db().run(QStringLiteral("update GG_LOG_BF set XZ='T'"));
    // Added after b and before c, so it must be missing once b is restored.
    db().run(QStringLiteral("insert into BM_BM(BM,MC) values('77','后加')"));
    const QString c = BackupLog::MakeBackup(db(), *backup, folder, QStringLiteral("c.bak"),
                                            QStringLiteral("PC1"), QStringLiteral("000"));

    TFormZT_Restore form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("数据恢复"));
    ASSERT_EQ(form.DBGrid1->rowCount(), 3);
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(form.DBGrid1->item(r, 0)->checkState(), Qt::Unchecked);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompt.texts().last(), QStringLiteral("请选择备件文件！"));
    typeInto(form.Edit_File, folder + QStringLiteral("none.bak"));
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    EXPECT_EQ(prompt.texts().last(),
              QStringLiteral("备件文件[") + folder + QStringLiteral("none.bak]不存在！"));

    // Ticking a row puts its file into the edit; deleting the two ticked rows deletes their files.
    form.DBGrid1->item(0, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(form.Edit_File->text(), a);
    form.DBGrid1->item(2, 0)->setCheckState(Qt::Checked);
    EXPECT_EQ(form.Edit_File->text(), c);
    prompt.answer(ID::YES);
    QTest::mouseClick(form.BitBtn5, Qt::LeftButton);
    EXPECT_FALSE(QFileInfo::exists(a));
    EXPECT_TRUE(QFileInfo::exists(b));
    EXPECT_FALSE(QFileInfo::exists(c));
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    EXPECT_EQ(form.DBGrid1->item(0, 2)->text(), b);

    // "全选" then "全撤".
    QTest::mouseClick(form.BitBtn3, Qt::LeftButton);
    EXPECT_EQ(db().scalar(QStringLiteral("select XZ from GG_LOG_BF")).toString(), "T");
    QTest::mouseClick(form.BitBtn4, Qt::LeftButton);
    EXPECT_EQ(db().scalar(QStringLiteral("select XZ from GG_LOG_BF")).toString(), "F");

    // Restoring b brings back the row of a (made before b) and drops the department added after.
    form.Edit_File->setText(b);
    prompt.answer(ID::YES);
    QTest::mouseClick(form.BitBtn1, Qt::LeftButton);
    // The question comes next to last and the success message last; earlier messages of this test
    // stand before them.
    const QStringList texts = prompt.texts();
    ASSERT_GE(texts.size(), 2);
    EXPECT_TRUE(texts[texts.size() - 2].startsWith(QStringLiteral("执行恢复后，当前数据库[")));
    EXPECT_TRUE(
        texts[texts.size() - 2].endsWith(QStringLiteral("]的数据将被删除！\n\n您确信要恢复吗?")));
    EXPECT_EQ(texts.last(), QStringLiteral("数据恢复成功！"));
    ASSERT_EQ(form.DBGrid1->rowCount(), 1);
    // The log is now the one inside b, so a is listed although its file was deleted above, and
    // without a tick, because the ticks were set after b was made.
    EXPECT_EQ(form.DBGrid1->item(0, 2)->text(), a);
    EXPECT_EQ(form.DBGrid1->item(0, 0)->checkState(), Qt::Unchecked);
    EXPECT_FALSE(db().scalar(QStringLiteral("select 1 from BM_BM where BM='77'")).isValid());
}

TEST(MaintenanceForms, TheThreeDialogsAreRegisteredUnderTheirMenuItems) {
    RegisterMaintenanceForms();
    for (const char* item : {"XT_ZTQY", "XT_Backup", "XT_Restore"})
        EXPECT_EQ(FormRegistry::instance().mode(QString::fromLatin1(item)),
                  FormRegistry::Mode::Modal)
            << item;
}

// For Postgres the base SetUp first asks for a server with REQUIRE_PG; the SQLite run does without
// one.
INSTANTIATE_TEST_SUITE_P(Engines, FormsTest, ::testing::Values(Engine::Sqlite, Engine::Postgres));

} // namespace

namespace {

// Pictures of the three dialogs for a look (run by hand under xvfb-run with
// --gtest_also_run_disabled_tests; written into OPTICAL_SCREENSHOTS or the temporary folder).
TEST(MaintenanceScreens, DISABLED_SaveScreenshots) {
    TestAccountSet set;
    const QString out = qEnvironmentVariable("OPTICAL_SCREENSHOTS", QDir::tempPath());
    auto backup = AccountSetBackup::create(set.db());
    QDir().mkpath(BackupLog::DefaultFolder());
    // The backup has to be logged before TFormZT_Restore is built, or its list would be empty in
    // the picture.
    BackupLog::MakeBackup(set.db(), *backup, BackupLog::DefaultFolder(),
                          QStringLiteral("测试帐套(20241231).bak"), QStringLiteral("PC1"),
                          QStringLiteral("000"));
    TFormZT_QY enabling;
    TFormZT_Backup backupForm;
    TFormZT_Restore restore;
    for (QDialog* d : std::initializer_list<QDialog*>{&enabling, &backupForm, &restore}) {
        d->show();
        QApplication::processEvents();
        // Leaves the window time to be laid out and painted before it is grabbed.
        QTest::qWait(200);
        d->grab().save(out + QLatin1Char('/') + d->objectName() + QStringLiteral(".png"));
        d->hide();
    }
}

} // namespace
