/*
 * Drives the login dialog through its widgets and click handlers, without a modal loop, and reads
 * the outcome from result(), the global login state and the scripted prompts. The fixtures prepare
 * an account set, close its connection and reset the login state before a dialog is constructed,
 * because construction already loads the account sets and remembered logins. A result() of 0 means
 * the dialog is still undecided; Accepted or Rejected means it has ended. The main suite runs on
 * SQLite and PostgreSQL, while the later ones cover unreachable servers, address lookup over a
 * local HTTP server and the look of the window.
 */
#include "shell/ui/LoginForm.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/LoginCheck.h"
#include "shell/security/NetroveHelper.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/ZT_SetupForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/LoginTables.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

const QString kDefault = QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD);

class LoginFormTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // The server is required before the set is created, since creating a PostgreSQL set
        // already needs it.
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        prepareLoginTables(set->db());
        // The login tables need the open connection, so it is closed only after they are prepared.
        // The dialog then connects by itself through FormDM.
        set->db().close();
        ResetLoginState();
    }
    std::unique_ptr<TFormLogin> open() {
        auto f = std::make_unique<TFormLogin>();
        return f;
    }
    // The name goes in before the password, because a change of name can fill or clear the
    // password field. Swapping the two lines could wipe the password under test.
    void login(TFormLogin& f, const QString& name, const QString& password) {
        f.cbLoginName->setEditText(name);
        f.edPassword->setText(password);
        f.btLoginClick();
    }
    QString iniLoginName() {
        return IniDefault->readString(QStringLiteral("Public"), QStringLiteral("LoginName"));
    }
    int rememberedCount() {
        // Uses its own connection, since the dialog closes ZTConnection after a login. The
        // registry is opened as type 0 (SQLite) even when the account set itself is on PostgreSQL.
        Connection reg;
        reg.open(ConnectionParams{0, AccountSetRegistry::defaultPath()});
        return reg.scalar(QStringLiteral("select count(*) from GG_DL")).toInt();
    }
    // First character of the expected StationCode, the same 0 or 1 that DBType holds after a
    // login.
    QString engineDigit() const { return GetParam() == Engine::Sqlite ? "0" : "1"; }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(LoginFormTest, AdministratorInAnyCaseLogsInAndIsWrittenBackAsTyped) {
    auto f = open();
    ASSERT_EQ(f->cbZT->count(), 1);
    EXPECT_EQ(f->cbZT->currentText(), set->name()); // the default set is preselected
    // The remembered name is "admin", so this checks that the match ignores case while LoginName,
    // the ini entry and the list keep the spelling that was typed.
    login(*f, QStringLiteral("Admin"), kDefault);
    ASSERT_EQ(f->result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_EQ(LoginName, QStringLiteral("Admin"));
    EXPECT_EQ(UserCode, QStringLiteral("000"));
    EXPECT_EQ(OperatorName, QStringLiteral("管理员"));
    EXPECT_EQ(iniLoginName(), QStringLiteral("Admin"));
    // The engine digit is followed by the zero-based position in the list: "00" for the first set
    // on SQLite, "10" on PostgreSQL.
    EXPECT_EQ(StationCode, engineDigit() + QStringLiteral("0"));
    EXPECT_EQ(AccountSetName, set->name());
    EXPECT_EQ(DBType, GetParam() == Engine::Sqlite ? 0 : 1);
    EXPECT_TRUE(ServerDate.isValid());
    EXPECT_FALSE(HideCost);
    EXPECT_TRUE(FormDM->MainConnection.isOpen()); // used by the whole program
    EXPECT_FALSE(FormDM->ZTConnection.isOpen());  // the registry is closed again
    EXPECT_EQ(rememberedCount(), 1); // the administrator row, now with the login as typed
}

TEST_P(LoginFormTest, AnEmployeeLogsInWithRightsAndIsRemembered) {
    auto f = open();
    f->chkRemember->setChecked(true);
    login(*f, QStringLiteral("001"), QStringLiteral("abc")); // the code works as a login name
    ASSERT_EQ(f->result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    EXPECT_EQ(UserCode, QStringLiteral("001"));
    EXPECT_EQ(UserID, QStringLiteral("7"));
    EXPECT_EQ(RightsOther, QStringLiteral("'SEE_CB'"));
    EXPECT_FALSE(HideCost);

    // A second dialog offers the remembered login with its password.
    ResetLoginState();
    auto g = open();
    ASSERT_EQ(g->rememberedLogins().size(), 2); // the administrator's row went in first
    // The row is looked up by employee code, so the test does not depend on the order in which the
    // remembered logins are listed.
    int row = -1;
    for (int i = 0; i < g->rememberedLogins().size(); ++i)
        if (g->rememberedLogins().at(i).BM == QLatin1String("001"))
            row = i;
    ASSERT_GE(row, 0);
    EXPECT_EQ(g->rememberedLogins().at(row).DLMC, QStringLiteral("001"));
    // A wrong value is planted first, so finding "abc" afterwards proves that choosing the row
    // really overwrote the field.
    g->edPassword->setText(QStringLiteral("junk"));
    g->cbLoginNameChange(row);
    EXPECT_EQ(g->cbLoginName->currentText(), QStringLiteral("001"));
    EXPECT_TRUE(g->chkRemember->isChecked());
    EXPECT_EQ(g->edPassword->text(), QStringLiteral("abc"));
}

TEST_P(LoginFormTest, TypingARememberedNameFillsItsPassword) {
    auto f = open();
    f->chkRemember->setChecked(true);
    // Remembered under the login name this time, not the code, because the second dialog has to
    // match the text "zhang".
    login(*f, QStringLiteral("zhang"), QStringLiteral("abc"));
    ASSERT_EQ(f->result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();

    ResetLoginState();
    auto g = open();
    QLineEdit* name = g->cbLoginName->lineEdit();
    name->clear();
    EXPECT_TRUE(g->edPassword->text().isEmpty()); // the name left the remembered login
    // Switched off by hand so that the later check shows the match itself turned it back on.
    g->chkRemember->setChecked(false);
    // Typed key by key, so the dialog reacts to each edit of the name, as it would for a user.
    QTest::keyClicks(name, QStringLiteral("zhang"));
    EXPECT_EQ(g->cbLoginName->currentText(), QStringLiteral("zhang"));
    EXPECT_EQ(g->edPassword->text(), QStringLiteral("abc"));
    EXPECT_TRUE(g->chkRemember->isChecked());
    QTest::keyClicks(name, QStringLiteral("x")); // "zhangx" is nobody's: the password goes
    EXPECT_TRUE(g->edPassword->text().isEmpty());
    // Typing the administrator's name offers his remembered default password.
    name->clear();
    QTest::keyClicks(name, QStringLiteral("admin"));
    EXPECT_EQ(g->edPassword->text(), kDefault);
    login(*g, QStringLiteral("admin"), g->edPassword->text());
    EXPECT_EQ(g->result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
}

TEST_P(LoginFormTest, AnEmptyListOffersTheAdministratorWithTheDefaultPassword) {
    auto f = open();
    // No login has been stored yet, so the dialog supplies the single administrator row itself.
    // The count after reject() shows that the row does not outlive an abandoned dialog.
    ASSERT_EQ(f->rememberedLogins().size(), 1);
    EXPECT_EQ(f->cbLoginName->count(), 1);
    EXPECT_EQ(f->cbLoginName->currentText(), QStringLiteral("admin"));
    EXPECT_EQ(f->edPassword->text(), kDefault);
    EXPECT_TRUE(f->chkRemember->isChecked());
    f->reject();
    EXPECT_EQ(rememberedCount(), 0); // the offered row is not kept when the dialog ends
}

TEST_P(LoginFormTest, WrongPasswordsAndTheThirdClosesTheDialog) {
    auto f = open();
    // Three different names are used on purpose: the wrong-password count belongs to the dialog
    // and not to a name, so zhang, admin and li together reach 3.
    login(*f, QStringLiteral("zhang"), QStringLiteral("x"));
    login(*f, QStringLiteral("admin"), QStringLiteral("x"));
    EXPECT_EQ(f->result(), 0);
    EXPECT_FALSE(f->isVisible() && f->result() != 0);
    ASSERT_EQ(prompt.count(), 2);
    // This QStringList constructor repeats the text, giving two equal messages, one for each of
    // the first two failures.
    EXPECT_EQ(prompt.texts(), QStringList(2, QStringLiteral("[登录密码]不正确,请重新填写!")));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    login(*f, QStringLiteral("li"), QStringLiteral("x"));
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_EQ(f->WrongPasswordCount(), 3);
    EXPECT_EQ(prompt.count(), 2); // no message for the third
    EXPECT_TRUE(LoginName.isEmpty());
}

TEST_P(LoginFormTest, RefusedNamesKeepTheDialogOpen) {
    auto f = open();
    login(*f, QString(), QStringLiteral("abc"));
    // This employee exists but has been disabled, and gets a message of his own carrying his real
    // name, while the unknown "ghost" gets the general one. None of the three refusals ends the
    // dialog, sets UserCode or stores a login.
    login(*f, QStringLiteral("wang"), QStringLiteral("x"));
    login(*f, QStringLiteral("ghost"), QStringLiteral("x"));
    EXPECT_EQ(prompt.texts(), QStringList({QStringLiteral("[登录名称]还没有填写呢!"),
                                           QStringLiteral("员工[王五]已停止使用!"),
                                           QStringLiteral("[登录名称]不存在,请重新填写!")}));
    for (const auto& s : prompt.shown())
        EXPECT_EQ(s.caption, QStringLiteral("提示"));
    EXPECT_EQ(f->result(), 0);
    EXPECT_TRUE(UserCode.isEmpty());
    EXPECT_EQ(rememberedCount(), 0);
}

TEST_P(LoginFormTest, StationCodeFollowsThePositionInTheList) {
    {
        Connection reg;
        reg.open(ConnectionParams{0, AccountSetRegistry::defaultPath()});
        // Moves the fixture's set behind the two added below, which take XH 1 and 2. It is still
        // the default, so it is preselected at index 2.
        reg.exec(QStringLiteral("update GG_ZT set XH=3"));
        for (int i = 1; i <= 2; ++i) {
            AccountSetEntry e = AccountSetRegistry::newEntry(0, QDate(2026, 1, 1));
            e.MC = QStringLiteral("其它帐套%1").arg(i);
            e.XH = i;
            AccountSetRegistry::add(reg, e);
        }
    }
    auto f = open();
    ASSERT_EQ(f->cbZT->count(), 3);
    EXPECT_EQ(f->cbZT->currentIndex(), 2);
    login(*f, QStringLiteral("admin"), kDefault);
    ASSERT_EQ(f->result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    // The digit is the list index, not XH: the set with XH 3 sits at index 2, giving "02" on
    // SQLite and "12" on PostgreSQL.
    EXPECT_EQ(StationCode, engineDigit() + QStringLiteral("2"));
}

TEST_P(LoginFormTest, ClearingTheListAsksFirst) {
    {
        Connection reg;
        reg.open(ConnectionParams{0, AccountSetRegistry::defaultPath()});
        // A stored row must exist before the dialog opens. Otherwise the list would hold just the
        // offered administrator row and the count could not show whether clearing worked.
        reg.exec(QStringLiteral(
            "insert into GG_DL(BM,MC,DLMC,MM,JZMM) values('001','张三','zhang','','F')"));
    }
    auto f = open();
    // The answer is queued before the click because the question is asked inside the handler.
    // Refusing has to leave the row alone, and DEFBUTTON2 makes No the preselected button.
    prompt.answer(ID::NO);
    f->spClearClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("您确信要清空[登录名称]列表吗?"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().flags, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2);
    EXPECT_EQ(rememberedCount(), 1);
    prompt.answer(ID::YES);
    f->spClearClick();
    EXPECT_EQ(rememberedCount(), 0);
    EXPECT_EQ(f->cbLoginName->count(), 0);
}

TEST_P(LoginFormTest, HintNamesTheDefaultPasswordOnlyWhileItApplies) {
    auto f = open();
    EXPECT_FALSE(f->hintVisible());
    EXPECT_EQ(f->btHelp->text(), QStringLiteral("帮助 >>"));
    f->btHelpClick();
    EXPECT_TRUE(f->hintVisible());
    EXPECT_EQ(f->btHelp->text(), QStringLiteral("帮助 <<"));
    if (GetParam() == Engine::Sqlite) { // a server set is asked only once it is connected
        EXPECT_EQ(f->lbHint1->text(),
                  QStringLiteral("初次使用：[登录名称]用[admin]，[登录密码]是[") + kDefault +
                      QStringLiteral("]。"));
    }
    EXPECT_EQ(f->lbHint2->text(),
              QStringLiteral("登录名称：在软件[基础资料->员工资料]中设置。也可直接使用"
                             "员工编码(或称工号)。"));
    // Connects without logging in. From here the hint can be based on the account set's actual
    // administrator password, on either engine.
    f->ConnectAccountSet();
    ASSERT_TRUE(f->ConnectedFlag);
    EXPECT_TRUE(f->lbHint1->text().contains(kDefault));
    EXPECT_EQ(f->lbProgress->text(), QStringLiteral("100%"));
    // Once another password is set, the hint must stop naming the default one. The text is
    // refreshed when the panel opens, so the two clicks below close it and open it again.
    LoginCheck::setAdminPassword(FormDM->MainConnection, QStringLiteral("chosen"));
    f->btHelpClick();
    f->btHelpClick();
    EXPECT_EQ(f->lbHint1->text(), QStringLiteral("初次使用：[登录名称]用[admin]。"));
    EXPECT_FALSE(f->lbHint1->text().contains(kDefault));
}

TEST_P(LoginFormTest, KeysMoveTheFocus) {
    auto f = open();
    // Keyboard focus is only given inside a visible, active window, so both steps must come before
    // the first key.
    f->show();
    QApplication::setActiveWindow(f.get());
    QTest::keyClick(f->edPassword, Qt::Key_F1);
    EXPECT_TRUE(f->cbZT->hasFocus());
    QTest::keyClick(f->cbZT, Qt::Key_F3);
    EXPECT_TRUE(f->edPassword->hasFocus());
    QTest::keyClick(f->edPassword, Qt::Key_F2);
    // An editable combo box may hand the focus to its inner line edit, so either widget counts.
    EXPECT_TRUE(f->cbLoginName->hasFocus() || f->cbLoginName->lineEdit()->hasFocus());
    f->edPassword->setFocus();
    // Return in the password field only moves on to the check box; the result of 0 confirms that
    // no login was started.
    QTest::keyClick(f->edPassword, Qt::Key_Return);
    EXPECT_TRUE(f->chkRemember->hasFocus());
    EXPECT_EQ(f->result(), 0);
    f->reject();
}

TEST_P(LoginFormTest, TheManagerOpensFromTheDialogAndTheListIsReloaded) {
    auto f = open();
    // The script runs when the button opens the manager modally, so it has to be registered before
    // btZTClick().
    prompt.answerModal([](QDialog* d) {
        auto* setup = qobject_cast<TFormZT_Setup*>(d);
        // ASSERT_NE cannot be used here, since it returns without a value and this lambda must
        // return an int. Hence the check followed by an explicit return.
        EXPECT_NE(setup, nullptr);
        if (!setup)
            return 0;
        EXPECT_EQ(setup->windowTitle(), QStringLiteral("帐套管理(配置)"));
        setup->navInsert();
        setup->setField(QStringLiteral("MC"), QStringLiteral("新帐套"));
        // Ending the manager with reject() does not discard the inserted set: the reloaded list
        // below contains it.
        setup->reject();
        return 0;
    });
    f->btZTClick();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
    EXPECT_EQ(f->cbZT->count(), 2);
    EXPECT_EQ(f->cbZT->itemText(1), QStringLiteral("新帐套"));
    EXPECT_FALSE(f->ConnectedFlag);
}

TEST_P(LoginFormTest, ExitClosesEverything) {
    auto f = open();
    // Opens the main connection first, so that the checks after the exit show it being closed and
    // not merely never opened.
    f->ConnectAccountSet();
    ASSERT_TRUE(FormDM->MainConnection.isOpen());
    f->btExitClick();
    EXPECT_EQ(f->result(), QDialog::Rejected);
    EXPECT_FALSE(FormDM->MainConnection.isOpen());
    EXPECT_FALSE(FormDM->ZTConnection.isOpen());
}

TEST_P(LoginFormTest, ChoosingAnotherSetConnectsAgain) {
    auto f = open();
    f->ConnectAccountSet();
    EXPECT_TRUE(f->ConnectedFlag);
    // Choosing a set drops the connected state and the progress text, even for the same set, so
    // the next login has to connect again.
    f->cbZTChange();
    EXPECT_FALSE(f->ConnectedFlag);
    EXPECT_TRUE(f->lbProgress->text().isEmpty());
}

TEST_P(LoginFormTest, AnAccountSetOfANewerProgramRefusesTheLogin) {
    {
        // The version is changed over a separate connection whose scope ends before the dialog
        // opens. Name and password are right in this test, so the version alone causes the
        // refusal.
        Connection c;
        c.open(set->params());
        c.exec(QStringLiteral("update GG_XTBL set SoftVersion='Ver99.0101'"));
    }
    auto f = open();
    login(*f, QStringLiteral("admin"), kDefault);
    EXPECT_EQ(f->result(), QDialog::Rejected);
    ASSERT_GE(prompt.count(), 1);
    EXPECT_EQ(prompt.last().caption, QStringLiteral("升级提示"));
    EXPECT_FALSE(FormDM->MainConnection.isOpen());
}

TEST_P(LoginFormTest, OptionsThatCannotBeReadRefuseTheLogin) {
    {
        Connection c;
        c.open(set->params());
        // Renaming the table makes the options fail to load although the password is right. The
        // login must then be undone: the dialog is rejected, the main connection closed and no
        // option kept.
        c.exec(QStringLiteral("alter table GG_SX rename to GG_SX_OLD"));
    }
    auto f = open();
    login(*f, QStringLiteral("admin"), kDefault);
    EXPECT_EQ(f->result(), QDialog::Rejected);
    ASSERT_EQ(prompt.count(), 1) << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("读取帐套选项失败！原因：")));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_FALSE(FormDM->MainConnection.isOpen());
    EXPECT_TRUE(CompanyName.isEmpty()); // nothing of the failed load was kept
}

// The engine name becomes the suffix of each test name, so a failure shows which database it
// happened on.
INSTANTIATE_TEST_SUITE_P(Engines, LoginFormTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// Registry rows that the login cannot reach.
class LoginConnectTest : public ::testing::Test {
protected:
    // The set is created for the registry entry that comes with it. Login tables are not prepared,
    // because none of these logins gets as far as checking a password.
    void SetUp() override {
        set = std::make_unique<TestAccountSet>(Engine::Sqlite);
        set->db().close();
        ResetLoginState();
    }
    void addEntry(const AccountSetEntry& e) {
        Connection reg;
        reg.open(ConnectionParams{0, AccountSetRegistry::defaultPath()});
        // Clears the existing default first, so that an added entry with Default 1 is the only one
        // and the dialog preselects it. The column name is quoted because DEFAULT is an SQL
        // keyword.
        reg.exec(QStringLiteral("update GG_ZT set \"Default\"=0"));
        AccountSetRegistry::add(reg, e);
    }
    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_F(LoginConnectTest, AMissingFileIsReportedAndTheDialogStays) {
    AccountSetEntry e = AccountSetRegistry::newEntry(1, QDate(2026, 1, 1));
    e.MC = QStringLiteral("丢失的帐套");
    e.DBName1 = QStringLiteral("nosuch");
    e.Default = 1;
    // A timeout of 0 stands for "not set": the dialog falls back to 15 seconds, as ConnectTimeOut
    // shows below.
    e.TimeOut = 0;
    addEntry(e);
    TFormLogin f;
    ASSERT_EQ(f.cbZT->currentText(), QStringLiteral("丢失的帐套"));
    f.cbLoginName->setEditText(QStringLiteral("admin"));
    f.edPassword->setText(kDefault);
    f.btLoginClick();
    // A failed connection is no reason to end the dialog, so the user can still pick another set
    // or repair this one.
    EXPECT_EQ(f.result(), 0);
    EXPECT_FALSE(f.ConnectedFlag);
    EXPECT_EQ(f.ConnectTimeOut, 15);
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral("当前所选帐套配置的数据库文件[") +
            AccountSetRegistry::completeAccessPath(QStringLiteral("nosuch")) +
            QStringLiteral("]不存在！\r\r请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中"
                           "当前帐套，然后点击[浏览]按钮选择。"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
}

TEST_F(LoginConnectTest, AServerThatNeverAnswersLeavesTheDialogResponsive) {
    // A loopback port that takes the connection and never says a word.
    QTcpServer silent;
    // Port 0 lets the system choose a free port, which is then written into the entry as
    // "host,port".
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost, 0));
    QList<QTcpSocket*> held;
    QObject::connect(&silent, &QTcpServer::newConnection, [&] {
        while (QTcpSocket* s = silent.nextPendingConnection())
            held << s;
    });
    AccountSetEntry e = AccountSetRegistry::newEntry(1, QDate(2026, 1, 1));
    e.MC = QStringLiteral("总部帐套");
    e.DBType = 1;
    e.ServerName = QStringLiteral("127.0.0.1,%1").arg(silent.serverPort());
    e.DBName2 = QStringLiteral("shop");
    e.UserID = QStringLiteral("sa");
    // The registry entry carries the password in encrypted form, so the test has to encrypt it as
    // well.
    e.UserPass = SecretStore::encrypt(QStringLiteral("secret"));
    e.TimeOut = 2;
    e.Default = 1;
    addEntry(e);

    TFormLogin f;
    ASSERT_EQ(f.cbZT->currentText(), QStringLiteral("总部帐套"));
    f.show();
    int ticks = 0;
    QStringList shown;
    QTimer watch;
    watch.setInterval(100);
    // btLoginClick() returns only when the attempt is over, so this timer can fire during it only
    // if the dialog keeps processing events while it waits.
    QObject::connect(&watch, &QTimer::timeout, [&] {
        ++ticks;
        shown << f.lbProgress->text();
        // The close box is refused while the set is being reached.
        EXPECT_FALSE(f.close());
    });
    watch.start();
    QElapsedTimer clock;
    clock.start();
    f.cbLoginName->setEditText(QStringLiteral("admin"));
    f.edPassword->setText(kDefault);
    f.btLoginClick();
    watch.stop();

    // The entry allows 2 seconds, about 20 ticks of 100 ms. The limits of 1500 ms and 10 ticks
    // leave room for a slow machine, yet still fail if the wait is skipped or blocks the event
    // loop.
    EXPECT_GE(clock.elapsed(), 1500);
    EXPECT_GE(ticks, 10); // the event loop went on turning
    EXPECT_TRUE(shown.contains(QStringLiteral("50%"))) << shown.join(' ').toStdString();
    // The progress text ends at 100% after a failure too, so ConnectedFlag, not the label, tells
    // whether the set was reached.
    EXPECT_EQ(f.lbProgress->text(), QStringLiteral("100%"));
    EXPECT_FALSE(f.ConnectedFlag);
    EXPECT_EQ(f.ConnectTimeOut, 2);
    EXPECT_EQ(f.result(), 0);
    EXPECT_TRUE(f.isVisible());
    EXPECT_FALSE(FormDM->MainConnection.isOpen());
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("数据库连接失败！原因：")))
        << prompt.last().text.toStdString();
    // The message must be longer than its fixed beginning, which means that a reason was actually
    // appended.
    EXPECT_GT(prompt.last().text.size(), QStringLiteral("数据库连接失败！原因：").size());
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    // Shows that the dialog really reached the silent server, so the failure came from waiting and
    // not from a refused connection.
    EXPECT_FALSE(held.isEmpty());
    qDeleteAll(held);
}

TEST_F(LoginConnectTest, NoDefaultSetLeavesTheListUnchosen) {
    Connection reg;
    reg.open(ConnectionParams{0, AccountSetRegistry::defaultPath()});
    // Without a default the set is still listed, but the index stays -1 and the user has to
    // choose.
    reg.exec(QStringLiteral("update GG_ZT set \"Default\"=0"));
    reg.close();
    TFormLogin f;
    EXPECT_EQ(f.cbZT->count(), 1);
    EXPECT_EQ(f.cbZT->currentIndex(), -1);
    f.btLoginClick(); // finds no set: nothing happens
    EXPECT_EQ(prompt.count(), 0);
    EXPECT_EQ(f.result(), 0);
}

// A server set whose name the address service resolves, against the test server.
class ResolvedServerTest : public ::testing::Test {
protected:
    void SetUp() override {
        REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(Engine::Postgres);
        prepareLoginTables(set->db());
        set->db().close();
        ResetLoginState();
        service.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&service, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* s = service.nextPendingConnection())
                QObject::connect(s, &QTcpSocket::readyRead, [this, s] {
                    // A request may arrive in several pieces, so they are collected until the
                    // blank line that ends the HTTP header. Replying earlier could leave the test
                    // with half a request to check.
                    request += s->readAll();
                    if (!request.contains("\r\n\r\n"))
                        return;
                    s->write(
                        "HTTP/1.1 200 OK\r\nContent-Length: " + QByteArray::number(answer.size()) +
                        "\r\nConnection: close\r\n\r\n" + answer);
                    s->disconnectFromHost();
                });
        });
        // The lookup address is shared by the whole program, so it is pointed at this local server
        // here and reset in TearDown().
        SetServerAddressServiceUrl(
            QStringLiteral("http://127.0.0.1:%1/").arg(service.serverPort()));
        Connection reg;
        reg.open(ConnectionParams{0, AccountSetRegistry::defaultPath()});
        AccountSetEntry e = *AccountSetRegistry::find(reg, set->name());
        // The blanks and capitals are deliberate: the service must be asked for "myshop.org", with
        // the port split off and kept for the real connection.
        e.ServerName = QStringLiteral(" MyShop.ORG,%1 ").arg(set->params().port);
        e.UserPass = SecretStore::encrypt(e.UserPass);
        AccountSetRegistry::update(reg, e);
    }
    void TearDown() override { SetServerAddressServiceUrl(QString()); }
    static void loginAsZhang(TFormLogin& f) {
        f.cbLoginName->setEditText(QStringLiteral("zhang"));
        f.edPassword->setText(QStringLiteral("abc"));
        f.btLoginClick();
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    QTcpServer service;
    QByteArray request;
    QByteArray answer;
};

TEST_F(ResolvedServerTest, TheAnsweredAddressIsConnected) {
    answer = "127.0.0.1";
    TFormLogin f;
    loginAsZhang(f);
    ASSERT_EQ(f.result(), QDialog::Accepted) << prompt.texts().join('|').toStdString();
    // The trailing blank is the one before the HTTP version. It proves that the name ends the
    // request target, with neither the port nor a stray space attached.
    EXPECT_TRUE(request.contains("userId=myshop.org "));
    // The connection uses the address that was answered and not the name stored in the entry.
    EXPECT_EQ(FormDM->MainConnection.params().host, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(StationCode, QStringLiteral("10"));
    EXPECT_EQ(UserCode, QStringLiteral("001"));
}

TEST_F(ResolvedServerTest, AnEmptyAnswerStopsSilently) {
    answer = "";
    TFormLogin f;
    loginAsZhang(f);
    EXPECT_EQ(f.result(), 0);
    EXPECT_FALSE(f.ConnectedFlag);
    EXPECT_EQ(prompt.count(), 0);
    // Confirms that the service was asked, so the silent stop comes from its empty answer and not
    // from an earlier exit.
    EXPECT_FALSE(request.isEmpty());
}

} // namespace

namespace {

// The login window as the user first sees it, help panel open; saved to $OPTICAL_LOGIN_SCREENSHOT
// when that is set.
TEST(LoginScreenshot, GrabsTheDialogWithEveryCaption) {
    TestAccountSet set(Engine::Sqlite);
    ScriptedPrompt prompt;
    // The font belongs to the application, so the old one is kept and restored for the tests that
    // follow.
    const QFont previousFont = QApplication::font();
    QApplication::setFont(QFont(QStringLiteral("Noto Sans CJK SC"), 10));
    // Title and brand are set before the dialog is constructed, because its window title and logo
    // depend on them.
    ProductTitle = QStringLiteral("明镜眼镜连锁管理系统");
    BrandNumber = 2;
    {
        // The inner block destroys the dialog before the font is restored, so it lives entirely
        // with the test font.
        TFormLogin f;
        f.btHelpClick();
        f.show();
        // Lets pending show and layout events run, so the picture is taken of the finished window.
        QApplication::processEvents();
        const QImage image = f.grab().toImage();
        ASSERT_FALSE(image.isNull());
        EXPECT_TRUE(f.windowTitle().startsWith(QStringLiteral("明镜眼镜连锁管理系统 Ver")));
        // The shipped picture of the brand is shown.
        ASSERT_NE(f.imgLogo->pixmap().isNull(), true);
        // An empty text means the label shows the picture itself and no wording in its place.
        EXPECT_TRUE(f.imgLogo->text().isEmpty());
        const QString target = qEnvironmentVariable("OPTICAL_LOGIN_SCREENSHOT");
        if (!target.isEmpty()) {
            // No format is passed, so Qt picks it from the file name's suffix; a name without a
            // known suffix makes the save, and the test, fail.
            EXPECT_TRUE(image.save(target));
        }
        f.reject();
    }
    QApplication::setFont(previousFont);
    EXPECT_EQ(prompt.count(), 0);
}

} // namespace
