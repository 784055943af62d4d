/*
 * Drives the session dialogs (login, re-login, account switch, password change, screen lock,
 * upgrade) against a real account set on SQLite and on Postgres. A test usually logs in through
 * the fixture, fills a dialog's fields, calls its click handlers directly and then compares three
 * things: the recorded prompts, the session globals such as LoginName and UserCode, and the rows
 * in the database or registry. The globals outlive a dialog and are shared by all of them, so each
 * test first sets the user it needs. The form registry is process-wide too, and tests that fill it
 * clear it again.
 */
#include "shell/ui/SessionForms.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/LoginCheck.h"
#include "shell/security/PasswordHash.h"
#include "shell/security/RememberedLogins.h"
#include "shell/ui/ChangePassForm.h"
#include "shell/ui/ChangeZTForm.h"
#include "shell/ui/ConnectProgress.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LockScreenForm.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/ReLoginForm.h"
#include "shell/ui/UpgradeForm.h"
#include "shell/ui/ZT_SetupForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/LoginTables.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

const QString kDefault = QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD);
const QString kWrongPassword = QStringLiteral("[登录密码]不正确,请重新填写!");

// Every TEST_P on this fixture runs once per engine with its own account set, so a test may change
// or drop tables without disturbing the next one. Expectations that differ by engine are worked
// out from GetParam().
class SessionFormsTest : public ::testing::TestWithParam<Engine> {
protected:
    // The Postgres requirement is checked before the account set is created, because creating it
    // needs the server. StationCode gets the marker value 99: a re-login must leave it alone,
    // while an account switch must replace it.
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        prepareLoginTables(set->db());
        StationCode = QStringLiteral("99");
    }
    void TearDown() override { set.reset(); }

    // Logs in as the program's login does.
    void loginAs(const QString& name, const QString& password) {
        // check() only gives a verdict, and apply() then publishes the user to the session
        // globals. HideCost comes last because DenyOther() is given no user and so has to go by
        // the session's current one. The ASSERT leaves only this helper: after a refused login the
        // globals stay as they were and the calling test goes on.
        LoginCheck check;
        ASSERT_EQ(check.check(set->db(), name, password), LoginCheck::Accepted);
        check.apply();
        HideCost = TFormDM::DenyOther(nullptr, QStringLiteral("SEE_CB"), false);
    }
    QString scalar(const QString& sql) { return set->db().scalar(sql).toString(); }
    // Counts the log rows with exactly this user number and text. Both values are bound, not
    // pasted into the statement.
    int logCount(const QString& code, const QString& text) {
        return set->db()
            .scalar(QStringLiteral("select count(*) from GG_LOG where BM=? and CONTENT=?"),
                    {code, text})
            .toInt();
    }

    // Records the messages the dialogs raise and supplies scripted answers. The count adds up over
    // a whole test, so a test that expects a single message after earlier ones calls clear()
    // first.
    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

// ---- re-login ---------------------------------------------------------------------------------

TEST_P(SessionFormsTest, AFailedOrCancelledReLoginKeepsThePreviousUserAndHisRights) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    TFormReLogin f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("用户切换(新用户登录)"));
    struct Case {
        const char* name;
        const char* password;
        // The order of the rows matters, because the dialog counts wrong passwords. An empty name,
        // an unknown name and a stopped employee do not count; the last two rows do. The count
        // therefore runs 0, 0, 0, 1, 2, and the attempt after the loop is the third. "Admin" in
        // the last row also shows that the administrator's name is matched without regard to case,
        // since it is refused for its password and not as unknown.
        const char* message;
    } refusals[] = {{"", "", "[登录名称]还没有填写呢!"},
                    {"nobody", "x", "[登录名称]不存在,请重新填写!"},
                    {"wang", "x", "员工[王五]已停止使用!"},
                    {"admin", "wrong", "[登录密码]不正确,请重新填写!"},
                    {"Admin", "", "[登录密码]不正确,请重新填写!"}};
    for (const Case& c : refusals) {
        prompt.clear();
        f.edLoginName->setText(QString::fromUtf8(c.name));
        f.edPassword->setText(QString::fromUtf8(c.password));
        f.BitBtn1Click();
        ASSERT_EQ(prompt.count(), 1) << c.name;
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        EXPECT_EQ(f.result(), 0);
    }
    // The third wrong password closes the dialog without a message.
    prompt.clear();
    f.edLoginName->setText(QStringLiteral("admin"));
    f.edPassword->setText(QStringLiteral("again"));
    f.BitBtn1Click();
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_EQ(f.result(), QDialog::Rejected);

    // The refused attempts used the administrator's name, so a dialog that published a user before
    // checking the password would show here. The menu rights are tested both ways, one item
    // allowed and one denied, to prove that the employee's own rights are still in force.
    EXPECT_EQ(LoginName, QStringLiteral("zhang"));
    EXPECT_EQ(LoginPassword, QStringLiteral("abc"));
    EXPECT_EQ(UserCode, QStringLiteral("001"));
    EXPECT_EQ(OperatorName, QStringLiteral("张三"));
    EXPECT_FALSE(IsAdministrator(LoginName));
    EXPECT_FALSE(TFormDM::DenyMenu(QStringLiteral("ZL_SP")));
    EXPECT_TRUE(TFormDM::DenyMenu(QStringLiteral("XS_XSD")));
    // Leaving may be logged only once the new login is accepted; a refused one must not record
    // that employee 001 left.
    EXPECT_EQ(logCount(QStringLiteral("001"), QStringLiteral("退出系统(后台)")), 0);
}

TEST_P(SessionFormsTest, ReLoginAsTheAdministratorClearsTheEmployeePartAndLogsBothSides) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    EXPECT_FALSE(HideCost);
    TFormReLogin f;
    // The name is typed in capitals on purpose: it is accepted, and LoginName keeps the spelling
    // as typed.
    f.edLoginName->setText(QStringLiteral("ADMIN"));
    f.edPassword->setText(kDefault);
    f.BitBtn1Click();
    ASSERT_EQ(f.result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(LoginName, QStringLiteral("ADMIN"));
    EXPECT_EQ(LoginPassword, kDefault);
    EXPECT_EQ(UserCode, QStringLiteral("000"));
    EXPECT_EQ(UserID, QString());
    EXPECT_EQ(OperatorName, QStringLiteral("管理员"));
    EXPECT_EQ(UserDept, QString());
    // The joined text is empty only if all four rights strings are, so one comparison shows that
    // nothing of the employee's rights is left behind.
    EXPECT_EQ(RightsMenu + RightsBill + RightsDept + RightsOther, QString());
    EXPECT_FALSE(HideCost);
    EXPECT_EQ(StationCode, QStringLiteral("99")); // untouched
    // The leave entry must carry the old number 001 and the enter entry the new number 000.
    // Writing both after the globals have changed would log the leave under 000 and make this
    // count 0.
    EXPECT_EQ(logCount(QStringLiteral("001"), QStringLiteral("退出系统(后台)")), 1);
    EXPECT_EQ(logCount(QStringLiteral("000"), QStringLiteral("进入系统(后台)")), 1);
    // Bill numbers now carry the administrator's number, not the employee's.
    EXPECT_EQ(TFormDM::NextBillNo(QStringLiteral("XSD")).mid(6, 3), QStringLiteral("000"));
}

TEST_P(SessionFormsTest, ReLoginTakesAnEmployeeCodeAndHidesCostsWithoutTheRight) {
    loginAs(QStringLiteral("admin"), kDefault);
    TFormReLogin f;
    f.edLoginName->setText(QStringLiteral("002")); // 李四 by his code; no password
    f.edPassword->clear();
    f.BitBtn1Click();
    ASSERT_EQ(f.result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(UserCode, QStringLiteral("002"));
    EXPECT_EQ(UserID, QStringLiteral("8"));
    // The dialog has to work out HideCost again for the new user. If it kept the value from the
    // administrator's login, this employee would see costs he has no right to.
    EXPECT_TRUE(HideCost);
}

// ---- account switch ---------------------------------------------------------------------------

TEST_P(SessionFormsTest, TheSwitchFollowsTheLoginsRules) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    // A second entry of the registry for the same database, in second place.
    const auto entry = AccountSetRegistry::find(set->registry(), set->name());
    ASSERT_TRUE(entry.has_value());
    // The copy keeps the connection data of the first entry, so the login tables are there after
    // the switch as well. Only name, position and default mark differ; with Default at 0 the first
    // entry stays the preselected one.
    AccountSetEntry second = *entry;
    second.MC = QStringLiteral("第二帐套");
    second.XH = 2;
    second.Default = 0;
    AccountSetRegistry::add(set->registry(), second);
    // First character of the expected station code: 0 for SQLite, 1 for Postgres. The second
    // character is the zero-based position in the list, so the second set gives "01" or "11" and
    // the first set "00" or "10".
    const QString digit = GetParam() == Engine::Sqlite ? QStringLiteral("0") : QStringLiteral("1");

    TFormChangeZT f;
    EXPECT_EQ(f.outcome(), TFormChangeZT::None);
    EXPECT_EQ(f.edLoginName->text(), QStringLiteral("zhang"));
    EXPECT_EQ(f.edPassword->text(), QStringLiteral("abc"));
    ASSERT_EQ(f.cbZT->count(), 2);
    EXPECT_EQ(f.cbZT->currentIndex(), 0);
    f.cbZT->setCurrentIndex(1);
    f.cbZTChange();
    // The password field is left as the dialog filled it from the session, "abc", which is also
    // right for code 001 because zhang is that employee.
    f.edLoginName->setText(QStringLiteral("001")); // an employee code, as the login accepts
    f.btLoginClick();
    ASSERT_EQ(f.result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(f.outcome(), TFormChangeZT::Switched);
    // The outcome is also published as a dynamic-style property, readable as a plain number
    // through QObject without knowing the dialog's class. A completed switch reads as 2 there.
    EXPECT_EQ(f.property("SwitchOutcome").toInt(), 2);
    EXPECT_EQ(AccountSetName, QStringLiteral("第二帐套"));
    EXPECT_EQ(StationCode, digit + QStringLiteral("1")); // the login's form: engine, position
    EXPECT_EQ(UserCode, QStringLiteral("001"));
    EXPECT_EQ(LoginName, QStringLiteral("001"));
    // After a switch the session runs on MainConnection alone; the dialog must not leave its
    // ZTConnection open.
    EXPECT_TRUE(FormDM->MainConnection.isOpen());
    EXPECT_FALSE(FormDM->ZTConnection.isOpen());

    // The administrator gets the login's "000", never a second form.
    TFormChangeZT g;
    // No entry is chosen here, so the new dialog's own preselection counts. The station code
    // ending in 0 below shows that it starts on the first entry, although the session is in the
    // second set by now.
    g.edLoginName->setText(QStringLiteral("admin"));
    g.edPassword->setText(kDefault);
    g.btLoginClick();
    ASSERT_EQ(g.outcome(), TFormChangeZT::Switched) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(UserCode, QStringLiteral("000"));
    EXPECT_EQ(UserID, QString());
    EXPECT_EQ(StationCode, digit + QStringLiteral("0"));
}

TEST_P(SessionFormsTest, TheFourthWrongPasswordInTheSwitchEndsTheProgram) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    TFormChangeZT f;
    f.edPassword->setText(QStringLiteral("bad"));
    // The prompt is not cleared between attempts, so its count must equal the number of the
    // attempt: 1, 2, 3. The switch allows one more wrong password than the re-login dialog, which
    // closes on the third.
    for (int i = 1; i <= 3; ++i) {
        f.btLoginClick();
        EXPECT_EQ(prompt.count(), i);
        EXPECT_EQ(prompt.last().text, kWrongPassword);
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
        EXPECT_EQ(f.result(), 0);
        EXPECT_FALSE(f.programEnds());
    }
    f.btLoginClick();
    EXPECT_EQ(prompt.count(), 3); // no message
    EXPECT_TRUE(f.programEnds());
    EXPECT_EQ(f.result(), QDialog::Rejected);
    // The main window ends the program for an attempted switch.
    EXPECT_EQ(f.property("SwitchOutcome").toInt(), int(TFormChangeZT::Attempted));
}

TEST_P(SessionFormsTest, ClosingTheSwitchWithoutALoginChangesNothing) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    TFormChangeZT f;
    // Without a login attempt the outcome stays None. That is what separates a harmless close from
    // one after an attempt, which is reported as Attempted and has graver consequences.
    f.reject();
    EXPECT_EQ(f.property("SwitchOutcome").toInt(), int(TFormChangeZT::None));
    EXPECT_FALSE(FormDM->ZTConnection.isOpen());
    EXPECT_EQ(UserCode, QStringLiteral("001"));
}

TEST_P(SessionFormsTest, AFailedConnectionLeavesTheSwitchOpenAndTheOutcomeAttempted) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    // An entry whose database does not exist. No engine is set in it, and the message about a
    // database file is expected in both engine runs.
    AccountSetEntry gone;
    gone.MC = QStringLiteral("丢失帐套");
    gone.DBName1 = QStringLiteral("gone");
    gone.TimeOut = 0;
    AccountSetRegistry::add(set->registry(), gone);
    TFormChangeZT f;
    ASSERT_EQ(f.cbZT->count(), 2);
    f.cbZT->setCurrentIndex(1);
    f.cbZTChange();
    f.btLoginClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("当前所选帐套配置的数据库文件[")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_FALSE(f.ConnectedFlag);
    EXPECT_EQ(f.progress()->timeOut(), 15); // a time-out below 1 means 15 seconds
    // The progress display is run to its end even though the connection failed, so it does not
    // stay stuck part way while the dialog waits for another try.
    EXPECT_EQ(f.lbProgress->text(), QStringLiteral("100%"));
    EXPECT_EQ(f.result(), 0);
    f.reject();
    // Closing after the attempt: the main window ends the program.
    EXPECT_EQ(f.property("SwitchOutcome").toInt(), int(TFormChangeZT::Attempted));
}

TEST_P(SessionFormsTest, EnterMovesOnInTheSessionDialogsAndUnlocksTheScreen) {
    loginAs(QStringLiteral("admin"), kDefault);
    TFormReLogin f;
    f.show();
    // Qt gives keyboard focus only within the active window, so the dialog is activated before
    // setFocus(); otherwise focusWidget() could not name the next field.
    QApplication::setActiveWindow(&f);
    f.edLoginName->setFocus();
    QTest::keyClick(f.edLoginName, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.edPassword);
    EXPECT_EQ(f.result(), 0);
    f.hide();

    TFormLockScreen lock;
    lock.show();
    QApplication::setActiveWindow(&lock);
    lock.edPassword->setFocus();
    QTest::keyClicks(lock.edPassword, kDefault);
    // In the lock the password is the only entry, so Enter submits it instead of moving the focus.
    QTest::keyClick(lock.edPassword, Qt::Key_Return);
    EXPECT_TRUE(lock.unlocked());
}

// ---- password change and screen lock ----------------------------------------------------------

TEST_P(SessionFormsTest, TheAdministratorChangesTheDefaultPasswordAndTheLockFollowsIt) {
    loginAs(QStringLiteral("admin"), kDefault);
    TFormChangePass f;
    EXPECT_EQ(f.windowTitle(), QStringLiteral("登录密码修改 - 管理员"));
    struct Case {
        QString old, fresh, confirm;
        const char* message;
    } refusals[] = {{QStringLiteral("nope"), QStringLiteral("n1"), QStringLiteral("n1"),
                     "[原密码]错，请重新填写！"},
                    {kDefault, QString(), QString(), "[新密码]还没有填写呢！"},
                    {kDefault, QStringLiteral("n1"), QStringLiteral("n2"),
                     "[新密码]与[验证密码]不一致！，请重新填写！"}};
    for (const Case& c : refusals) {
        prompt.clear();
        f.edOld->setText(c.old);
        f.edNew->setText(c.fresh);
        f.edConfirm->setText(c.confirm);
        f.BitBtn1Click();
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.message));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        // The stored password is read after every refusal, since all checks must pass before
        // anything is written.
        EXPECT_EQ(scalar(QStringLiteral("select AdminPassword from GG_XTBL")), QString());
    }
    prompt.clear();
    f.edOld->setText(kDefault);
    f.edNew->setText(QStringLiteral("s3cret"));
    f.edConfirm->setText(QStringLiteral("s3cret"));
    f.BitBtn1Click();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("密码更改成功！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::None);
    EXPECT_EQ(f.result(), 0); // stays open
    const QString stored = scalar(QStringLiteral("select AdminPassword from GG_XTBL"));
    // The database gets a hash, while LoginPassword keeps the typed text for the running session.
    // Both must change together: the account switch fills its password field from LoginPassword
    // and would otherwise offer the old one.
    EXPECT_TRUE(PasswordHash::isHash(stored));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("s3cret")));
    EXPECT_EQ(LoginPassword, QStringLiteral("s3cret"));

    TFormLockScreen lock;
    EXPECT_EQ(lock.windowTitle(), QStringLiteral("屏幕锁定"));
    EXPECT_FALSE(lock.windowFlags() & Qt::WindowCloseButtonHint);
    // Three wrong entries: nothing, the default password that was valid until the change, and the
    // new one in capitals. Passwords are compared with regard to case, unlike the administrator's
    // login name. The lock has no limit on attempts here and still opens for the right password
    // after all three.
    for (const QString& typed : {QString(), kDefault, QStringLiteral("S3CRET")}) {
        prompt.clear();
        lock.edPassword->setText(typed);
        lock.BitBtn1Click();
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, QStringLiteral("口令错！"));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_FALSE(lock.unlocked());
    }
    lock.reject(); // Esc does not open it
    EXPECT_EQ(lock.result(), 0);
    lock.edPassword->setText(QStringLiteral("s3cret"));
    lock.BitBtn1Click();
    EXPECT_TRUE(lock.unlocked());
    EXPECT_EQ(lock.result(), QDialog::Accepted);
}

TEST_P(SessionFormsTest, AnEmployeesChangeKeepsHisRememberedLoginWorking) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    // The row stands for a login this station remembers in the registry, outside the account set's
    // own database. A password change therefore has to update two places.
    RememberedLogin row;
    row.BM = QStringLiteral("001");
    row.MC = QStringLiteral("张三");
    row.DLMC = QStringLiteral("zhang");
    row.password = QStringLiteral("abc");
    row.remember = true;
    RememberedLogins::remember(set->registry(), row);

    // The employee's password is still stored as it was given (an old row): the lock takes it.
    {
        TFormLockScreen lock;
        lock.edPassword->setText(QStringLiteral("abc"));
        lock.BitBtn1Click();
        EXPECT_TRUE(lock.unlocked());
    }

    TFormChangePass f;
    f.edOld->setText(QStringLiteral("abc"));
    f.edNew->setText(QStringLiteral("xyz"));
    f.edConfirm->setText(QStringLiteral("xyz"));
    f.BitBtn1Click();
    ASSERT_EQ(prompt.last().text, QStringLiteral("密码更改成功！"));
    const QString stored = scalar(QStringLiteral("select MM from BM_YG where BM='001'"));
    EXPECT_TRUE(PasswordHash::verify(stored, QStringLiteral("xyz")));
    EXPECT_EQ(LoginPassword, QStringLiteral("xyz"));
    const QList<RememberedLogin> rows = RememberedLogins::load(set->registry());
    // The remembered row is updated in place: still one row, now with the new password. Were it
    // left at "abc", the remembered login would be refused the next time it is used.
    ASSERT_EQ(rows.size(), 1);
    EXPECT_EQ(rows.first().password, QStringLiteral("xyz"));

    // The login and the lock now take the new password only.
    LoginCheck check;
    // Only check() is called, without apply(), so these two lines ask for a verdict and leave the
    // session to the lock test that follows.
    EXPECT_EQ(check.check(set->db(), QStringLiteral("zhang"), QStringLiteral("abc")),
              LoginCheck::WrongPassword);
    EXPECT_EQ(check.check(set->db(), QStringLiteral("zhang"), QStringLiteral("xyz")),
              LoginCheck::Accepted);
    TFormLockScreen lock;
    lock.edPassword->setText(QStringLiteral("abc"));
    lock.BitBtn1Click();
    EXPECT_FALSE(lock.unlocked());
    lock.edPassword->setText(QStringLiteral("xyz"));
    lock.BitBtn1Click();
    EXPECT_TRUE(lock.unlocked());
}

// ---- upgrade window ---------------------------------------------------------------------------

TEST_P(SessionFormsTest, TheUpgradeWindowReportsSuccessOnlyWhenNothingFailed) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    // The form is created without a parent and handed over as a raw pointer, so the unique_ptr
    // owns it. What the window permits is settled from the user logged in at creation, which is
    // why a second window is made after the administrator's login below.
    std::unique_ptr<TFormZT_UpdateDB> forUser(TFormZT_UpdateDB::CreateForUser(nullptr));
    EXPECT_EQ(forUser->windowTitle(), QStringLiteral("升级数据库(帐套升级)"));
    EXPECT_FALSE(forUser->tbOpen->isVisible());
    EXPECT_TRUE(forUser->Memo1->isReadOnly());
    EXPECT_TRUE(forUser->Memo1->toPlainText().contains(QStringLiteral("[ZT]")));

    loginAs(QStringLiteral("admin"), kDefault);
    std::unique_ptr<TFormZT_UpdateDB> f(TFormZT_UpdateDB::CreateForUser(nullptr));
    EXPECT_FALSE(f->Memo1->isReadOnly());
    f->tbStartClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("帐套升级成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_TRUE(f->succeeded());

    prompt.clear();
    // The broken statement is added to a script that has just succeeded. The second run must name
    // the statement in its message and also turn succeeded() back to false, so the flag describes
    // the latest run and not an earlier one.
    f->Memo1->appendPlainText(QStringLiteral("update NO_SUCH_TABLE set A=1"));
    f->tbStartClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_NE(prompt.last().text, QStringLiteral("帐套升级成功！"));
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("update NO_SUCH_TABLE set A=1")));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_FALSE(f->succeeded());
}

TEST_P(SessionFormsTest, ASetStampedByANewerProgramIsRefusedAtLogin) {
    // The stamp is far above the version of the running program. The connection is then closed and
    // the login state reset, so that the dialog starts as it would in a fresh program and reads
    // the stamp through its own connection.
    set->db().exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver99.0101'"));
    set->db().close();
    ResetLoginState();
    TFormLogin f;
    f.cbLoginName->setEditText(QStringLiteral("admin"));
    f.edPassword->setText(kDefault);
    f.btLoginClick();
    // A version refusal ends the dialog, whereas a failed connection leaves it open for another
    // choice.
    EXPECT_EQ(f.result(), QDialog::Rejected);
    ASSERT_GE(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("当前软件版本过低！\n为了保证数据的一致性，请您升级到最新版本。"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("升级提示"));
}

TEST_P(SessionFormsTest, TheUpgradeWindowShowsItsScriptOnRequestAndOpensAnother) {
    loginAs(QStringLiteral("admin"), kDefault);
    TFormZT_UpdateDB f;
    f.show();
    EXPECT_FALSE(f.Memo1->isVisible()); // only the tool bar at first
    // The height with only the tool bar is kept, because showing the script must enlarge the
    // window by more than 200 pixels and not squeeze the text into the old size.
    const int small = f.height();
    // setChecked() does not emit clicked(), so the click handler is called by hand after each
    // change of the box.
    f.CheckBox1->setChecked(true);
    f.CheckBox1Click();
    EXPECT_TRUE(f.Memo1->isVisible());
    EXPECT_GT(f.height(), small + 200);
    f.CheckBox1->setChecked(false);
    f.CheckBox1Click();
    EXPECT_FALSE(f.Memo1->isVisible());

    const QString file = set->folder().file(QStringLiteral("mine.txt"));
    QFile out(file);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write("update GG_XTBL set DWJC='脚本'\n");
    out.close();
    // The path is set as the answer before the click, as the handler asks for a file at once. The
    // file prompt is recorded like a message, so its caption can be checked afterwards.
    prompt.answerFile(file);
    f.tbOpenClick();
    EXPECT_EQ(prompt.last().caption, QStringLiteral("选择升级脚本文件"));
    // Equality, not just containment, shows that the opened file replaces the built-in script. It
    // also shows that the Chinese text survives reading, which the database value confirms after
    // the run.
    EXPECT_EQ(f.Memo1->toPlainText(), QStringLiteral("update GG_XTBL set DWJC='脚本'\n"));
    f.tbStartClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("帐套升级成功！"));
    EXPECT_EQ(scalar(QStringLiteral("select DWJC from GG_XTBL")), QStringLiteral("脚本"));
}

TEST_P(SessionFormsTest, TheSessionWindowsAreRegisteredForTheirMenuItems) {
    // Entries left by other tests would hide a missing registration, so the registry is emptied
    // first.
    FormRegistry::instance().clear();
    RegisterSessionForms();
    for (const char* code :
         {"XT_ReLogin", "XT_ChangeZT", "XT_ChangePass", "XT_LockScreen", "XT_UpdateDB"})
        EXPECT_EQ(FormRegistry::instance().mode(QString::fromLatin1(code)),
                  FormRegistry::Mode::Modal)
            << code;
    // Created without an owner, so the test has to delete the dialog itself. The cast proves that
    // the code leads to the lock window and not merely to some dialog.
    std::unique_ptr<QDialog> lock(
        FormRegistry::instance().createDialog(QStringLiteral("XT_LockScreen"), nullptr));
    EXPECT_NE(qobject_cast<TFormLockScreen*>(lock.get()), nullptr);
    FormRegistry::instance().clear();
}

TEST_P(SessionFormsTest, TheMainWindowRunsTheRealDialogsFromItsMenu) {
    loginAs(QStringLiteral("admin"), kDefault);
    FormRegistry::instance().clear();
    RegisterSessionForms();
    auto* main = new TFormMain;
    main->ApplyMenuRights();
    EXPECT_EQ(main->menuItem(QStringLiteral("XT_LockScreen"))->shortcut(),
              QKeySequence(QStringLiteral("Ctrl+Alt+L")));

    bool sawLock = false;
    // The handler takes the place of a user in front of the modal dialog: it receives the real
    // dialog the menu opened, works it and hands back its result. A dialog of another class is
    // answered with 0, so the test fails on its checks and does not hang or use a null pointer.
    prompt.answerModal([&sawLock](QDialog* d) {
        auto* lock = qobject_cast<TFormLockScreen*>(d);
        sawLock = lock != nullptr;
        if (!lock)
            return 0;
        lock->edPassword->setText(kDefault);
        lock->BitBtn1Click();
        return lock->result();
    });
    main->XT_LockScreenClick();
    EXPECT_TRUE(sawLock);
    prompt.answerModal([](QDialog* d) {
        auto* f = qobject_cast<TFormReLogin*>(d);
        if (!f)
            return 0;
        f->edLoginName->setText(QStringLiteral("zhang"));
        f->edPassword->setText(QStringLiteral("abc"));
        f->BitBtn1Click();
        return f->result();
    });
    main->XT_ReLoginClick();
    EXPECT_EQ(UserCode, QStringLiteral("001"));
    // The main window must refresh its status bar after a re-login; the changed globals alone
    // would leave the administrator's name on display.
    EXPECT_EQ(main->statusPanel(1), QStringLiteral("操作员:张三"));

    // The window goes before the registry is cleared, so it never exists without the forms its
    // menu refers to.
    delete main;
    FormRegistry::instance().clear();
}

TEST_P(SessionFormsTest, TheAccountSetManagerUpgradesTheRegistryToo) {
    loginAs(QStringLiteral("zhang"), QStringLiteral("abc"));
    // Removes one field description from the registry to imitate an older one. The upgrade has to
    // bring back exactly this row, which the count at the end checks.
    set->registry().exec(QStringLiteral("delete from TB_MX where TableName='BM_SP' and MC='ZDJ'"));
    TFormZT_Setup setup;
    // The manager upgrades the selected set, so a row is chosen before the button is clicked.
    setup.setCurrentRow(0);
    bool editable = false;
    prompt.answerModal([&editable](QDialog* d) {
        auto* f = qobject_cast<TFormZT_UpdateDB*>(d);
        if (!f)
            return 0;
        // Both values are read while the dialog is open, as a closed one would report its button
        // as not visible. For the same employee, CreateForUser() gives a read-only script.
        editable = !f->Memo1->isReadOnly() && f->tbOpen->isVisible();
        f->tbStartClick();
        return 1;
    });
    setup.btUpdate->click();
    EXPECT_TRUE(editable); // opened from the manager, any user may edit the script
    EXPECT_TRUE(prompt.texts().contains(QStringLiteral("帐套升级成功！")))
        << prompt.texts().join('|').toStdString();
    EXPECT_EQ(set->registry()
                  .scalar(QStringLiteral(
                      "select count(*) from TB_MX where TableName='BM_SP' and MC='ZDJ'"))
                  .toInt(),
              1);
}

// The login takes only a whole account set: a database without its option row (a creation cut
// short, or any other database) and a file that is not a database are refused with the reason,
// and the file is left as it is.
TEST_P(SessionFormsTest, TheLoginRefusesADatabaseThatIsNoWholeAccountSet) {
    const bool embedded = GetParam() == Engine::Sqlite;
    // The message names what the user can look for: the file path with SQLite, the database name
    // with Postgres.
    const QString where = embedded ? set->params().fileName : set->params().database;
    const QString incomplete = QStringLiteral("数据库连接失败！原因：数据库") + where +
                               QStringLiteral("不是完整的帐套（没有系统参数），可能是创建时被中断，"
                                              "请在[帐套管理]中重新创建。");
    // Makes one login attempt from a clean state and returns its message for comparison. ASSERT
    // macros cannot be used in a function that returns a value, so an unexpected number of
    // messages is returned as one joined text, which then fails the comparison and shows them all.
    auto refusal = [this]() -> QString {
        set->db().close();
        ResetLoginState();
        prompt.clear();
        TFormLogin f;
        f.cbLoginName->setEditText(QStringLiteral("admin"));
        f.edPassword->setText(kDefault);
        f.btLoginClick();
        EXPECT_EQ(f.result(), 0);
        EXPECT_FALSE(f.ConnectedFlag);
        EXPECT_FALSE(FormDM->MainConnection.isOpen());
        if (prompt.count() != 1)
            return prompt.texts().join(QLatin1Char('|'));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        return prompt.last().text;
    };
    // First the option table exists but has no row; further down the table is missing altogether.
    // Both must give the same message, so the login may not depend on the query itself succeeding.
    set->db().exec(QStringLiteral("delete from GG_XTBL"));
    EXPECT_EQ(refusal(), incomplete);
    {
        // The account switch takes the same connect step and refuses alike.
        prompt.clear();
        TFormChangeZT f;
        f.edLoginName->setText(QStringLiteral("admin"));
        f.edPassword->setText(kDefault);
        f.btLoginClick();
        EXPECT_NE(f.outcome(), TFormChangeZT::Switched);
        EXPECT_FALSE(f.ConnectedFlag);
        EXPECT_FALSE(FormDM->MainConnection.isOpen());
        ASSERT_EQ(prompt.count(), 1) << prompt.texts().join('|').toStdString();
        EXPECT_EQ(prompt.last().text, incomplete);
    }
    // refusal() closed this connection, so it is opened again before the table can be dropped.
    set->db().open(set->params());
    set->db().exec(QStringLiteral("drop table GG_XTBL"));
    EXPECT_EQ(refusal(), incomplete);
    // The rest overwrites the database file itself, which only the embedded engine has.
    if (!embedded)
        return;
    set->db().close();
    // The connection is closed before the file is overwritten, and the block below closes the
    // file, so the bytes are on disk when the login looks at it.
    const QByteArray garbage("PK\3\4 a packed file, no database");
    {
        QFile file(where);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    EXPECT_EQ(refusal(), QStringLiteral("数据库连接失败！原因：文件") + where +
                             QStringLiteral("不是数据库文件或已损坏。"));
    QFile file(where);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The same bytes must come back: the login may not repair, replace or create a database in
    // place of a file it cannot read.
    EXPECT_EQ(file.readAll(), garbage);
}

// Runs the whole suite once per engine and puts the engine's name into the test names. GoogleTest
// accepts only letters, digits and underscores there, and the names must differ.
INSTANTIATE_TEST_SUITE_P(Engines, SessionFormsTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// A registry that is empty or not a database is reported with its path, and the login neither
// replaces it nor lists anything.
TEST(LoginRegistry, ADamagedRegistryIsReportedWithItsPathAndLeftAsItIs) {
    TestAccountSet set(Engine::Sqlite);
    set.db().close();
    // Both connections are closed before the registry file is overwritten, so that no open handle
    // still works on the old content.
    set.registry().close();
    ResetLoginState();
    const QString path = AccountSetRegistry::defaultPath();
    struct Case {
        QByteArray bytes;
        QString reason;
    };
    // The empty file has a reason of its own because SQLite itself opens a zero-byte file as a
    // new, empty database. The second text begins like an SQLite 3 header except for the digit, so
    // a loose look at the first word would not be enough.
    const Case cases[] = {
        {QByteArray(), QStringLiteral("是空文件（0字节）")},
        {QByteArray("SQLite format 2\0 of another program"),
         QStringLiteral("不是数据库文件或已损坏")},
    };
    for (const Case& c : cases) {
        {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
            file.write(c.bytes);
        }
        ScriptedPrompt prompt;
        // No button is clicked: the registry is read while the dialog is being built, so the
        // single message must be there right after construction. The prompt is new for each case,
        // which keeps the count at 1.
        TFormLogin f;
        ASSERT_EQ(prompt.count(), 1) << prompt.texts().join('|').toStdString();
        EXPECT_EQ(prompt.last().text, QStringLiteral("读取帐套配置信息失败！原因：帐套配置文件") +
                                          path + c.reason + QStringLiteral("。"));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        EXPECT_EQ(f.cbZT->count(), 0);
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        EXPECT_EQ(file.readAll(), c.bytes);
    }
}

} // namespace
