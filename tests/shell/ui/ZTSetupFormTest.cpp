/*
 * Drives the account-set manager through its row methods, edits and buttons and checks the effects
 * in the registry table GG_ZT, on the main connection and in the database files. An edited row
 * stays in the form until it is posted, either by post() or by leaving the row. The first fixture
 * works on one SQLite set whose database is closed beforehand; the later tests also create sets on
 * a PostgreSQL server and drop them again. The last test follows an interrupted creation through
 * to the login window.
 */
#include "platform/core/ProgramFolder.h"
#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/LoginForm.h"
#include "shell/ui/UpgradeForm.h"
#include "shell/ui/ZT_SetupForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class ZTSetupFormTest : public ::testing::Test {
protected:
    void SetUp() override {
        set = std::make_unique<TestAccountSet>(Engine::Sqlite);
        // One test overwrites the set's file, so no connection may hold it open.
        set->db().close();
        // A fixed date makes the proposed database names predictable: 4 March 2026 gives
        // MyDB20260304.
        ServerDate = QDate(2026, 3, 4);
    }
    Connection& reg() { return set->registry(); }
    // Reads the registry itself, not the form, and renders each row as number:name:default, for
    // example "2:二店:0".
    QStringList registryRows() {
        QStringList out;
        for (const AccountSetEntry& e : AccountSetRegistry::list(reg()))
            out << QStringLiteral("%1:%2:%3").arg(e.XH).arg(e.MC).arg(e.Default);
        return out;
    }
    // Appends named rows and posts once after the loop, which is enough for all of them to be in
    // the registry.
    void addRows(TFormZT_Setup& f, const QStringList& names) {
        for (const QString& n : names) {
            f.navInsert();
            f.setField(QStringLiteral("MC"), n);
        }
        // A failed ASSERT returns from this helper only; the calling test goes on.
        ASSERT_TRUE(f.post());
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_F(ZTSetupFormTest, ANewRowGetsItsDefaults) {
    TFormZT_Setup f;
    ASSERT_EQ(f.recordCount(), 1);
    f.navInsert();
    ASSERT_EQ(f.recordCount(), 2);
    EXPECT_EQ(f.currentRow(), 1);
    const AccountSetEntry& e = f.entry(1);
    EXPECT_EQ(e.XH, 2);
    // The creation date comes from the local clock, whereas the database names below come from
    // ServerDate.
    EXPECT_EQ(e.RQ.date(), QDate::currentDate());
    EXPECT_EQ(f.DBGrid1->model()->headerData(3, Qt::Horizontal).toString(),
              QStringLiteral("数据库类型\nAccess"));
    EXPECT_EQ(e.TimeOut, 15);
    EXPECT_EQ(e.Default, 0);
    EXPECT_EQ(e.DBType, 0);
    EXPECT_EQ(e.ZTType, 0);
    EXPECT_EQ(e.ServerName, QStringLiteral("127.0.0.1"));
    EXPECT_EQ(e.UserID, QStringLiteral("sa"));
    EXPECT_EQ(e.DBName1, QStringLiteral("MyDB20260304.mdb"));
    EXPECT_EQ(e.DBName2, QStringLiteral("MyDB20260304"));
    EXPECT_EQ(f.edDBName1->text(), QStringLiteral("MyDB20260304.mdb"));
    // The creation date is typed as yyyy/mm/dd; a date that does not parse keeps the old one.
    QAbstractItemModel* grid = f.DBGrid1->model();
    const QModelIndex rq = grid->index(1, 2);
    EXPECT_TRUE(grid->setData(rq, QStringLiteral("2025/12/31")));
    EXPECT_FALSE(grid->setData(rq, QStringLiteral("2025/13/40")));
    EXPECT_EQ(f.entry(1).RQ.date(), QDate(2025, 12, 31));
    EXPECT_EQ(grid->data(rq).toString(), QStringLiteral("2025/12/31"));
    // Nothing reaches the registry until the row has a name.
    EXPECT_EQ(registryRows().size(), 1);
    f.setField(QStringLiteral("MC"), QStringLiteral("分店"));
    // Moving to another row posts the one being left, so no call of post() is needed here.
    f.navFirst();
    EXPECT_EQ(registryRows().last(), QStringLiteral("2:分店:0"));
}

TEST_F(ZTSetupFormTest, TheDefaultFlagIsClearedOnEveryOtherRow) {
    TFormZT_Setup f;
    addRows(f, {QStringLiteral("二店"), QStringLiteral("三店")});
    EXPECT_EQ(registryRows(),
              QStringList({QStringLiteral("1:") + set->name() + QStringLiteral(":1"),
                           QStringLiteral("2:二店:0"), QStringLiteral("3:三店:0")}));
    // Row indexes count from 0 and XH from 1: index 2 is set 3.
    f.setCurrentRow(2);
    // Setting the flag clears it on the other rows in the form at once, without moving the current
    // row. The post then has to write two changed rows: set 1 goes from 1 to 0 and set 3 from 0 to
    // 1.
    f.setField(QStringLiteral("Default"), 1);
    EXPECT_EQ(f.currentRow(), 2);
    EXPECT_EQ(f.entry(0).Default, 0);
    ASSERT_TRUE(f.post());
    EXPECT_EQ(registryRows(),
              QStringList({QStringLiteral("1:") + set->name() + QStringLiteral(":0"),
                           QStringLiteral("2:二店:0"), QStringLiteral("3:三店:1")}));
}

TEST_F(ZTSetupFormTest, DeletingTheSecondOfThreeRenumbersTheThird) {
    TFormZT_Setup f;
    addRows(f, {QStringLiteral("二店"), QStringLiteral("三店")});
    f.setCurrentRow(1);
    // The row behind the deleted one moves up to index 1 and takes over number 2, so the numbers
    // stay without gaps both in the form and in the registry.
    f.navDelete();
    ASSERT_EQ(f.recordCount(), 2);
    EXPECT_EQ(f.currentRow(), 1);
    EXPECT_EQ(f.entry(1).MC, QStringLiteral("三店"));
    EXPECT_EQ(f.entry(1).XH, 2);
    EXPECT_EQ(registryRows(),
              QStringList({QStringLiteral("1:") + set->name() + QStringLiteral(":1"),
                           QStringLiteral("2:三店:0")}));
    EXPECT_EQ(prompt.count(), 0);                           // delete asks nothing
    EXPECT_TRUE(QFileInfo::exists(set->params().fileName)); // only the registry row goes
}

TEST_F(ZTSetupFormTest, ThePageFollowsTheDatabaseKind) {
    TFormZT_Setup f;
    EXPECT_EQ(f.PageControl1->currentIndex(), 0);
    EXPECT_EQ(f.PageControl1->tabText(0),
              QStringLiteral("请配置[") + set->name() + QStringLiteral("]数据库"));
    EXPECT_FALSE(f.PageControl1->isTabVisible(1));
    EXPECT_EQ(f.btPublic->text(), QStringLiteral("压缩修复数据库"));
    // The field change alone switches the page; no post is needed. DBType 0 shows page 0 and 1
    // shows page 1, with the other one hidden, while page 2 stays visible. The shared button turns
    // from compacting the file to clearing the server log.
    f.setField(QStringLiteral("DBType"), 1);
    EXPECT_EQ(f.PageControl1->currentIndex(), 1);
    EXPECT_FALSE(f.PageControl1->isTabVisible(0));
    EXPECT_EQ(f.PageControl1->tabText(1),
              QStringLiteral("请配置[") + set->name() + QStringLiteral("]数据库"));
    EXPECT_EQ(f.btPublic->text(), QStringLiteral("清除数据库日志"));
    EXPECT_EQ(f.btPublic->property("Tag").toInt(), 1);
    EXPECT_TRUE(f.PageControl1->isTabVisible(2));
    EXPECT_TRUE(f.btUpdate->isEnabled());
    EXPECT_TRUE(f.btUserManager->isEnabled());
    // The folder where bare names land; file names are case-sensitive here.
    EXPECT_EQ(f.lbFolder->text(), QStringLiteral("系统默认的数据库存放位置是 ") +
                                      ProgramFolder::path() + QStringLiteral("data"));
}

TEST_F(ZTSetupFormTest, TheServerPasswordIsStoredSealed) {
    TFormZT_Setup f;
    f.setField(QStringLiteral("DBType"), 1);
    f.edUserPass->setText(QString());
    // Typed keys make the edit emit textEdited as a user would; setText does not.
    QTest::keyClicks(f.edUserPass, QStringLiteral("Pw9"));
    ASSERT_TRUE(f.post());
    const QString stored =
        reg()
            .scalar(QStringLiteral("select UserPass from GG_ZT where MC=?"), {set->name()})
            .toString();
    EXPECT_TRUE(SecretStore::isEncrypted(stored));
    EXPECT_EQ(SecretStore::decrypt(stored), QStringLiteral("Pw9"));
    // A second window loads the row afresh, so the plain text in its edit must come from
    // decrypting the stored value.
    TFormZT_Setup again;
    EXPECT_EQ(again.edUserPass->text(), QStringLiteral("Pw9"));
}

TEST_F(ZTSetupFormTest, BrowseAndCreateAFormalEmbeddedSet) {
    TFormZT_Setup f;
    addRows(f, {QStringLiteral("新店")});
    const QString path = ProgramFolder::file(QStringLiteral("data/newshop.mdb"));
    // The file answer is queued first because the browse handler asks for it before it returns.
    prompt.answerFile(path);
    f.spBrowseClick();
    EXPECT_EQ(prompt.last().kind, QStringLiteral("open"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("选择数据库"));
    EXPECT_EQ(prompt.last().text, ProgramFolder::path() + QStringLiteral("data"));
    EXPECT_EQ(f.entry(1).DBName1, path);
    // The argument selects the kind of set: 0 creates the formal one, 1 the demo one.
    f.btCreateClick(0);
    // On failure all messages are printed, since the last one alone may not show the cause.
    EXPECT_EQ(prompt.last().text, QStringLiteral("创建正式数据库成功！"))
        << prompt.texts().join('|').toStdString();
    EXPECT_TRUE(FormDM->MainConnection.isOpen());
    EXPECT_TRUE(FormDM->MainConnection.tableExists(QStringLiteral("BM_YG")));
    // The browsed path was not posted by hand, so finding it in the registry shows that the
    // creation stored the row as well.
    EXPECT_EQ(AccountSetRegistry::find(reg(), QStringLiteral("新店"))->DBName1, path);

    // The compaction asks for confirmation first, so a Yes has to be waiting.
    prompt.answer(ID::YES);
    f.btPublicClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("压缩修复数据库成功！"))
        << prompt.texts().join('|').toStdString();
}

// A row without a name makes nothing: no file, no registry row, and the rows after it are
// numbered on.
TEST_F(ZTSetupFormTest, AnUnnamedRowIsRefusedBeforeAnythingIsMade) {
    TFormZT_Setup f;
    f.navInsert();
    // The row already has a proposed file name; completing it gives the full path on which the
    // checks below look for a file.
    const QString file = AccountSetRegistry::completeAccessPath(f.entry(1).DBName1);
    for (const int tag : {0, 1}) {
        // Emptied on each pass, so that a count of 1 means one message for this kind of creation.
        prompt.clear();
        f.btCreateClick(tag);
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, QStringLiteral("[帐套名称]没有填写！"));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        EXPECT_FALSE(QFileInfo::exists(file));
        EXPECT_FALSE(QFileInfo::exists(file + QStringLiteral(".building")));
        EXPECT_EQ(registryRows().size(), 1);
    }
    // The refused row is still there and can be named. It keeps number 2 and the next row gets 3,
    // so the failed attempts used up no number.
    f.setField(QStringLiteral("MC"), QStringLiteral("二店"));
    f.navInsert();
    f.setField(QStringLiteral("MC"), QStringLiteral("三店"));
    ASSERT_TRUE(f.post());
    EXPECT_EQ(registryRows(),
              QStringList({QStringLiteral("1:") + set->name() + QStringLiteral(":1"),
                           QStringLiteral("2:二店:0"), QStringLiteral("3:三店:0")}));
}

// A set file that is not a database is named before the compaction or the upgrade touch it.
TEST_F(ZTSetupFormTest, AFileThatIsNoDatabaseIsNamedBeforeCompactionOrUpgrade) {
    TFormZT_Setup f;
    const QString path = AccountSetRegistry::completeAccessPath(f.entry(0).DBName1);
    // An SQLite file begins with a fixed header string, which this text lacks.
    const QByteArray garbage("MSISAM Database, not ours");
    {
        // The inner scope closes the file, so the bytes are written out before the form looks at
        // it.
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(garbage);
    }
    const QString refused = QStringLiteral("数据库链接失败！原因：文件") + path +
                            QStringLiteral("不是数据库文件或已损坏。");
    prompt.answer(ID::YES); // "您确信要压缩修复数据库吗？"
    f.btPublicClick();
    f.btUpdate->click();
    // The order matters: the compaction asks and is then refused, while the upgrade is refused
    // without a question of its own.
    EXPECT_EQ(prompt.texts(),
              QStringList({QStringLiteral("您确信要压缩修复数据库吗？"), refused, refused}));
    EXPECT_EQ(prompt.count(), 3); // the upgrade window never opened
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // Unchanged bytes prove that neither action wrote to the file.
    EXPECT_EQ(file.readAll(), garbage);
}

// The button opens the upgrade window through the modal runner, over the row's set and with the
// registry open: its "[ZT]" lines run there, and only there (after a login the registry is shut).
TEST_F(ZTSetupFormTest, TheUpgradeButtonRunsTheRegistryLinesOfTheScript) {
    // The "[ZT]" line updates the registry and the "[DB]" line the set's database. Each run fills
    // %1 with its own text, so a value read back tells which run wrote it.
    const QString script = QStringLiteral("[ZT]\nupdate GG_ZT set Detail='%1'\n[DB]\n"
                                          "update GG_XTBL set DWJC='%1'\n");
    auto detail = [this] {
        return reg().scalar(QStringLiteral("select Detail from GG_ZT")).toString();
    };
    {
        TFormZT_Setup f;
        // Runs in place of the modal loop. For any other dialog the script is not run, and the
        // check for at least two prompts fails because only the modal entry was recorded.
        prompt.answerModal([&script](QDialog* d) {
            auto* upgrade = qobject_cast<TFormZT_UpdateDB*>(d);
            if (!upgrade)
                return 0;
            upgrade->Memo1->setPlainText(script.arg(QStringLiteral("管理")));
            upgrade->tbStartClick();
            return 1;
        });
        f.btUpdate->click();
        ASSERT_GE(prompt.count(), 2) << prompt.texts().join('|').toStdString();
        EXPECT_EQ(prompt.shown().at(0).kind, QStringLiteral("modal"));
        EXPECT_EQ(prompt.shown().at(0).caption, QStringLiteral("升级数据库(帐套升级)"));
        EXPECT_EQ(prompt.last().text, QStringLiteral("帐套升级成功！"));
    }
    EXPECT_EQ(detail(), QStringLiteral("管理"));
    EXPECT_EQ(FormDM->MainConnection.scalar(QStringLiteral("select DWJC from GG_XTBL")).toString(),
              QStringLiteral("管理"));

    FormDM->ZTConnection.close();
    // Made without an owner, so the unique_ptr has to delete the window.
    std::unique_ptr<TFormZT_UpdateDB> later(TFormZT_UpdateDB::CreateForUser(nullptr));
    later->Memo1->setPlainText(script.arg(QStringLiteral("登录后")));
    later->tbStartClick();
    EXPECT_EQ(FormDM->MainConnection.scalar(QStringLiteral("select DWJC from GG_XTBL")).toString(),
              QStringLiteral("登录后"));
    // Opened again only to read Detail. It still holds the first run's text although the "[DB]"
    // line has just run, so the "[ZT]" line was passed over.
    AccountSetRegistry::open(FormDM->ZTConnection);
    EXPECT_EQ(detail(), QStringLiteral("管理"));
}

} // namespace

namespace {

// The current row of the manager on a database of the test server, typed as a user would.
void serverRow(TFormZT_Setup& f, const QString& database) {
    const ConnectionParams pg = PgServer::params();
    f.setField(QStringLiteral("DBType"), 1);
    f.setField(QStringLiteral("ServerName"), QStringLiteral(" %1,%2 ").arg(pg.host).arg(pg.port));
    f.setField(QStringLiteral("DBName2"), database);
    f.setField(QStringLiteral("UserID"), pg.user);
    // The field holds the password as the registry keeps it, so it is encrypted first; the
    // creation can log in only after decrypting it.
    f.setField(QStringLiteral("UserPass"), SecretStore::encrypt(pg.password));
}

// The server page hands the creation a resolved address and the password read back.
TEST(ZTSetupServer, CreatesADemoServerSetFromTheServerPage) {
    REQUIRE_PG();
    TestAccountSet set(Engine::Sqlite);
    set.db().close();
    ScriptedPrompt prompt;
    // The process id keeps runs at the same time apart; the drop below removes what an earlier run
    // with the same id may have left.
    const QString name = QStringLiteral("ztsetup_%1").arg(QCoreApplication::applicationPid());
    PgServer::dropDatabase(name);
    {
        TFormZT_Setup f;
        f.navInsert();
        f.setField(QStringLiteral("MC"), QStringLiteral("服务器帐套"));
        serverRow(f, name);
        prompt.answer(ID::YES); // "您确信要新建数据库吗?"
        f.btCreateClick(1);
        EXPECT_EQ(prompt.last().text, QStringLiteral("创建演示数据库成功！"))
            << prompt.texts().join('|').toStdString();
        EXPECT_TRUE(FormDM->MainConnection.isOpen());
        EXPECT_EQ(FormDM->MainConnection.dbType(), 1);
        // Rows in BM_SP show that the demo data was loaded, not just the tables made.
        EXPECT_GT(
            FormDM->MainConnection.scalar(QStringLiteral("select count(*) from BM_SP")).toInt(), 0);
        FormDM->MainConnection.close();

        EXPECT_EQ(f.btPublic->text(), QStringLiteral("清除数据库日志"));
        prompt.answer(ID::YES); // "您确信客户端已经全部退出了吗?"
        f.btPublicClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("清除数据库日志成功！"))
            << prompt.texts().join('|').toStdString();
        // PostgreSQL refuses a plain drop while a session is connected to the database, so the
        // connection is closed before the cleanup.
        FormDM->MainConnection.close();
    }
    PgServer::dropDatabase(name);
}

// A creation from the manager stopped part-way (every table made but none seeded, as when the
// program is killed there) leaves no database under the set's name, so the login refuses the row
// instead of logging into a half-built set.
class ZTSetupStopped : public ::testing::TestWithParam<Engine> {};

TEST_P(ZTSetupStopped, TheLoginRefusesASetWhoseCreationStopped) {
    const bool server = GetParam() == Engine::Postgres;
    if (server)
        REQUIRE_PG();
    TestAccountSet set(Engine::Sqlite);
    set.db().close();
    ScriptedPrompt prompt;
    // A last dictionary table that the engine refuses stops the chain after all the others.
    set.registry().exec(QStringLiteral("insert into TB_ZB(ID,TableName,DisplayName,IsType,IsUse) "
                                       "values('99999','ZZ_NOKEY','x','5','T')"));
    // Both rows carry the name ZZ_NOKEY, which the failure message further down must contain; that
    // ties the stop to this table and not to an earlier one.
    set.registry().exec(QStringLiteral("insert into TB_MX(TableName,XH,MC,LX,KD,XSW,AllowNull) "
                                       "values('ZZ_NOKEY',10,'A','int',0,0,'T')"));
    const QString name = QStringLiteral("stopped_%1").arg(QCoreApplication::applicationPid());
    {
        TFormZT_Setup f;
        f.navInsert();
        f.setField(QStringLiteral("MC"), QStringLiteral("新店"));
        // As the default set, this row is the one the login window preselects, which the check of
        // cbZT relies on.
        f.setField(QStringLiteral("Default"), 1);
        if (server) {
            serverRow(f, name);
            // Only the server branch asks before creating. Queued for the embedded engine too,
            // this Yes would answer the question whether to continue and the creation would not
            // stop.
            prompt.answer(ID::YES); // "您确信要新建数据库吗?"
        } else {
            // A bare name without a folder; completeAccessPath turns it into the full path that
            // the login message must show.
            f.setField(QStringLiteral("DBName1"), name);
        }
        prompt.answer(ID::NO); // "创建系统表ZZ_NOKEY失败！原因：...继续吗？"
        f.btCreateClick(1);
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("创建系统表ZZ_NOKEY失败！原因：")))
            << prompt.texts().join('|').toStdString();
        EXPECT_FALSE(FormDM->MainConnection.isOpen());
    }

    // The login starts from a fresh state and an empty prompt, so the count of 1 below covers its
    // own message alone.
    ResetLoginState();
    prompt.clear();
    TFormLogin login;
    ASSERT_EQ(login.cbZT->currentText(), QStringLiteral("新店"));
    login.btLoginClick();
    EXPECT_FALSE(login.ConnectedFlag);
    // QDialog::Rejected is 0, so the login was not accepted.
    EXPECT_EQ(login.result(), 0);
    ASSERT_EQ(prompt.count(), 1);
    if (server) {
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("数据库连接失败！原因：")));
        // The database name in the reason points to the missing database as the cause, not to a
        // wrong host or password.
        EXPECT_TRUE(prompt.last().text.contains(name)) << prompt.last().text.toStdString();
        PgServer::dropDatabase(name);
        // The half-built database may remain under this second name, so it is dropped as well.
        PgServer::dropDatabase(name + QStringLiteral("_building"));
    } else {
        // For the embedded engine the login looks for the file under the set's own name and
        // reports its full path as missing.
        EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("当前所选帐套配置的数据库文件[") +
                                                  AccountSetRegistry::completeAccessPath(name) +
                                                  QStringLiteral("]不存在！")));
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ZTSetupStopped,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
