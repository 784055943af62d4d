/*
 * Checks the way from a typed password to an open account set. Passwords for logging in are hashed
 * one way, while those that must be read again, for remembered logins and database servers, are
 * sealed with a key kept in a file. LoginCheck compares name and password with the tables, counts
 * wrong passwords, and holds the user's data until apply() copies it to the global variables.
 * AccountSetConnect turns a registry entry into connection parameters and opens the connection.
 * The login tests run on both SQLite and PostgreSQL.
 */
#include "shell/business/MD5Text.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/security/LoginCheck.h"
#include "shell/security/PasswordHash.h"
#include "shell/security/RememberedLogins.h"
#include "shell/security/SecretStore.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/LoginTables.h"
#include "tests/support/TestEnv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

TEST(PasswordHash, HashesVerifyAndAreSalted) {
    // The same password hashed twice gives two different texts because of the random salt, so
    // hashes cannot be compared as strings; verify() has to do it.
    const QString h1 = PasswordHash::hash(QStringLiteral("秘密pass"));
    const QString h2 = PasswordHash::hash(QStringLiteral("秘密pass"));
    EXPECT_TRUE(h1.startsWith(QStringLiteral("$argon2id$")));
    EXPECT_NE(h1, h2);
    EXPECT_TRUE(PasswordHash::isHash(h1));
    EXPECT_TRUE(PasswordHash::verify(h1, QStringLiteral("秘密pass")));
    EXPECT_FALSE(PasswordHash::verify(h1, QStringLiteral("秘密Pass")));
    EXPECT_FALSE(PasswordHash::verify(QStringLiteral("abc"), QStringLiteral("abc"))); // not a hash
    EXPECT_FALSE(PasswordHash::isHash(QStringLiteral("abc")));
    EXPECT_LE(h1.size(), 128);
    EXPECT_TRUE(PasswordHash::sameText(QString(), QString()));
    EXPECT_FALSE(PasswordHash::sameText(QStringLiteral("a"), QStringLiteral("ab")));
}

TEST(SecretStore, SealsWithAnOwnerOnlyKeyBesideTheRegistry) {
    // Has to come first: the key file is created inside this folder, under data/zt.key, when the
    // first text is sealed.
    TestFolder folder;
    const QString sealed = SecretStore::encrypt(QStringLiteral("pw-密码"));
    EXPECT_TRUE(SecretStore::isEncrypted(sealed));
    // Neither the text nor its bytes show through (a random "pw" in the base64 text is no leak).
    EXPECT_FALSE(sealed.contains(QStringLiteral("pw-密码")));
    EXPECT_FALSE(QByteArray::fromBase64(sealed.mid(5).toLatin1()) // after "$sb1$"
                     .contains(QStringLiteral("pw-密码").toUtf8()));
    EXPECT_NE(sealed, SecretStore::encrypt(QStringLiteral("pw-密码"))); // fresh nonce
    EXPECT_EQ(SecretStore::decrypt(sealed), QStringLiteral("pw-密码"));
    // Empty text is stored as empty, not sealed, so an unset password still looks unset.
    EXPECT_EQ(SecretStore::encrypt(QString()), QString());

    const QString key = folder.file(QStringLiteral("data/zt.key"));
    EXPECT_EQ(SecretStore::keyFilePath(), key);
    struct stat st;
    ASSERT_EQ(::stat(QFile::encodeName(key).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(st.st_size, 32);

    // An old clear value passes through; a damaged one opens to nothing.
    EXPECT_EQ(SecretStore::decrypt(QStringLiteral("plain")), QStringLiteral("plain"));
    // Overwriting the last four characters damages the sealed bytes. The check built into the
    // sealing notices it, and the result is empty text, not garbage.
    EXPECT_EQ(SecretStore::decrypt(sealed.left(sealed.size() - 4) + QStringLiteral("AAAA")),
              QString());

    // Another installation's key cannot open it.
    TestFolder other;
    EXPECT_EQ(SecretStore::decrypt(sealed), QString());
}

TEST(SecretStore, AKeyLeftReadableByOthersIsClosedAgain) {
    TestFolder folder;
    SecretStore::encrypt(QStringLiteral("x"));
    const QByteArray key = QFile::encodeName(SecretStore::keyFilePath());
    ::chmod(key.constData(), 0644);
    // Drops the key held in memory, so that the next call goes back to the file, where the mode is
    // set to 0600 again.
    SecretStore::forgetKey();
    EXPECT_EQ(SecretStore::decrypt(SecretStore::encrypt(QStringLiteral("y"))), QStringLiteral("y"));
    struct stat st;
    ASSERT_EQ(::stat(key.constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

TEST(LoginRules, StationCodeIsTheEngineDigitAndThePosition) {
    EXPECT_EQ(LoginCheck::stationCode(0, 0), QStringLiteral("00"));
    EXPECT_EQ(LoginCheck::stationCode(1, 2), QStringLiteral("12"));
    EXPECT_EQ(LoginCheck::stationCode(0, 7), QStringLiteral("07"));
}

// prepareLoginTables() needs the open account set, so it runs last in SetUp(). stored() and
// adminStored() read the password columns directly, which shows whether a check has rewritten
// them.
class LoginCheckTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        prepareLoginTables(db());
    }
    Connection& db() { return set->db(); }
    QString stored(const QString& code) {
        return db().scalar(QStringLiteral("select MM from BM_YG where BM=?"), {code}).toString();
    }
    QString adminStored() {
        return db().scalar(QStringLiteral("select AdminPassword from GG_XTBL")).toString();
    }
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(LoginCheckTest, AdministratorInAnyCaseWithTheDefaultPassword) {
    const QString def = LoginCheck::defaultAdminPassword();
    // The default is a macro set at build time. Comparing with the macro, and later adding "x" to
    // make a wrong password, keeps the test valid whatever its value is.
    EXPECT_EQ(def, QStringLiteral(OPTICAL_DEFAULT_ADMIN_PASSWORD));
    EXPECT_TRUE(LoginCheck::adminPasswordIsDefault(db()));
    // The name matches in any case, but LoginName keeps it exactly as it was typed. The
    // administrator has no user ID and no menu rights list.
    for (const char* name : {"admin", "Admin", "ADMIN"}) {
        LoginCheck check;
        ASSERT_EQ(check.check(db(), QString::fromLatin1(name), def), LoginCheck::Accepted) << name;
        EXPECT_EQ(check.user().LoginName, QString::fromLatin1(name));
        EXPECT_EQ(check.user().UserCode, QStringLiteral("000"));
        EXPECT_EQ(check.user().OperatorName, QStringLiteral("管理员"));
        EXPECT_TRUE(check.user().UserID.isEmpty());
        EXPECT_TRUE(check.user().RightsMenu.isEmpty());
    }
    EXPECT_TRUE(adminStored().isEmpty()); // the default is not written down

    LoginCheck check;
    EXPECT_EQ(check.check(db(), QStringLiteral("admin"), def + QStringLiteral("x")),
              LoginCheck::WrongPassword);
}

TEST_P(LoginCheckTest, AdministratorPasswordSetReplacesTheDefault) {
    LoginCheck::setAdminPassword(db(), QStringLiteral("NewPw1"));
    EXPECT_TRUE(PasswordHash::isHash(adminStored()));
    EXPECT_FALSE(LoginCheck::adminPasswordIsDefault(db()));
    LoginCheck check;
    EXPECT_EQ(check.check(db(), QStringLiteral("admin"), LoginCheck::defaultAdminPassword()),
              LoginCheck::WrongPassword);
    EXPECT_EQ(check.check(db(), QStringLiteral("aDmin"), QStringLiteral("NewPw1")),
              LoginCheck::Accepted);
}

TEST_P(LoginCheckTest, AClearStoredPasswordIsAcceptedOnceAndHashed) {
    db().exec(QStringLiteral("update GG_XTBL set AdminPassword='old'"));
    LoginCheck check;
    // A clear stored password is compared as text, and a match replaces it with its hash in the
    // same call. That is why the column verifies as a hash right after the first login, for the
    // administrator and for employees alike.
    ASSERT_EQ(check.check(db(), QStringLiteral("admin"), QStringLiteral("old")),
              LoginCheck::Accepted);
    EXPECT_TRUE(PasswordHash::verify(adminStored(), QStringLiteral("old")));

    ASSERT_EQ(check.check(db(), QStringLiteral("zhang"), QStringLiteral("abc")),
              LoginCheck::Accepted);
    const QString hashed = stored(QStringLiteral("001"));
    EXPECT_TRUE(PasswordHash::isHash(hashed));
    EXPECT_TRUE(PasswordHash::verify(hashed, QStringLiteral("abc")));
    // From now on the hash decides; the clear text itself is no longer a password.
    EXPECT_EQ(check.check(db(), QStringLiteral("zhang"), hashed), LoginCheck::WrongPassword);
    EXPECT_EQ(check.check(db(), QStringLiteral("zhang"), QStringLiteral("abc")),
              LoginCheck::Accepted);
    EXPECT_EQ(stored(QStringLiteral("001")), hashed); // a verified hash is left alone
}

TEST_P(LoginCheckTest, EmployeeByLoginNameOrCodeFillsTheUserPart) {
    LoginCheck check;
    ASSERT_EQ(check.check(db(), QStringLiteral("001"), QStringLiteral("abc")),
              LoginCheck::Accepted);
    // A reference into check, so it has to be read before the next check() call below.
    const LoginUser& u = check.user();
    // LoginName is the text typed, here the employee code, and not the login name zhang stored for
    // the same person.
    EXPECT_EQ(u.LoginName, QStringLiteral("001"));
    EXPECT_EQ(u.UserCode, QStringLiteral("001"));
    EXPECT_EQ(u.UserID, QStringLiteral("7"));
    EXPECT_EQ(u.OperatorName, QStringLiteral("张三"));
    EXPECT_EQ(u.UserDept, QStringLiteral("0101"));
    EXPECT_EQ(u.RightsMenu, QStringLiteral("'ZL_SP'"));
    EXPECT_EQ(u.RightsBill, QStringLiteral("'XSD6'"));
    EXPECT_EQ(u.RightsDept, QStringLiteral("'0101'"));
    EXPECT_EQ(u.RightsOther, QStringLiteral("'SEE_CB'"));
    check.apply();
    EXPECT_EQ(UserCode, QStringLiteral("001"));
    EXPECT_EQ(RightsBill, QStringLiteral("'XSD6'"));

    // An employee without a password logs in with an empty one.
    EXPECT_EQ(check.check(db(), QStringLiteral("li"), QString()), LoginCheck::Accepted);
    // Even an empty password is replaced by a hash after a successful login, so the column is no
    // longer empty.
    EXPECT_TRUE(PasswordHash::verify(stored(QStringLiteral("002")), QString()));
}

TEST_P(LoginCheckTest, RefusalsAndTheirMessages) {
    // A refusal depends on the name alone. For wang the password "x" equals the stored one, yet
    // the disabled employee is refused and the clear text is not hashed. The name with quotes is
    // looked up as plain text and is simply unknown.
    struct Case {
        const char* name;
        const char* password;
        const char* message;
    } cases[] = {
        {"", "abc", "[登录名称]还没有填写呢!"},
        {"nobody", "abc", "[登录名称]不存在,请重新填写!"},
        {"o'neil' or '1'='1", "abc", "[登录名称]不存在,请重新填写!"},
        {"wang", "x", "员工[王五]已停止使用!"},
        {"ZHANG", "abc", "[登录名称]不存在,请重新填写!"}, // login names compare exactly
    };
    LoginCheck check;
    for (const Case& c : cases) {
        EXPECT_EQ(check.check(db(), QString::fromUtf8(c.name), QString::fromUtf8(c.password)),
                  LoginCheck::Refused)
            << c.name;
        EXPECT_EQ(check.message(), QString::fromUtf8(c.message)) << c.name;
    }
    // Refusals do not use up attempts; just wrong passwords are counted.
    EXPECT_EQ(check.wrongPasswordCount(), 0);
    EXPECT_EQ(stored(QStringLiteral("003")), QStringLiteral("x")); // untouched
}

TEST_P(LoginCheckTest, TheThirdWrongPasswordOfAnyUserEndsTheDialog) {
    // The counter belongs to the LoginCheck object and not to a user, so misses by zhang, admin
    // and li add up to three. The first two return a message for the user to try again; the third
    // returns TooManyWrongPasswords and leaves the message empty.
    LoginCheck check;
    EXPECT_EQ(check.check(db(), QStringLiteral("zhang"), QStringLiteral("ABC")),
              LoginCheck::WrongPassword);
    EXPECT_EQ(check.message(), QStringLiteral("[登录密码]不正确,请重新填写!"));
    EXPECT_EQ(check.check(db(), QStringLiteral("admin"), QStringLiteral("bad")),
              LoginCheck::WrongPassword);
    EXPECT_EQ(check.message(), QStringLiteral("[登录密码]不正确,请重新填写!"));
    EXPECT_EQ(check.check(db(), QStringLiteral("li"), QStringLiteral("bad")),
              LoginCheck::TooManyWrongPasswords);
    EXPECT_TRUE(check.message().isEmpty());
    EXPECT_EQ(check.wrongPasswordCount(), 3);
    EXPECT_EQ(stored(QStringLiteral("001")), QStringLiteral("abc")); // nothing hashed on a miss
}

TEST_P(LoginCheckTest, RememberedLoginsAreSealedInTheRegistry) {
    Connection& reg = set->registry();
    RememberedLogins::clear(reg);
    // The fields are code, name, login name, password and the remember flag. With the flag off, as
    // for 002, the password is dropped and an empty one is stored.
    RememberedLogins::remember(reg, {QStringLiteral("001"), QStringLiteral("张三"),
                                     QStringLiteral("zhang"), QStringLiteral("abc"), true});
    RememberedLogins::remember(reg, {QStringLiteral("002"), QStringLiteral("李四"),
                                     QStringLiteral("li"), QStringLiteral("pw"), false});
    const QString mm = reg.scalar(QStringLiteral("select MM from GG_DL where BM='001'")).toString();
    EXPECT_TRUE(SecretStore::isEncrypted(mm));
    EXPECT_FALSE(mm.contains(QStringLiteral("abc")));
    EXPECT_EQ(reg.scalar(QStringLiteral("select MM from GG_DL where BM='002'")).toString(),
              QString());

    QList<RememberedLogin> rows = RememberedLogins::load(reg);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].password, QStringLiteral("abc"));
    EXPECT_TRUE(rows[0].remember);
    EXPECT_FALSE(rows[1].remember);
    EXPECT_TRUE(rows[1].password.isEmpty());

    // The same code is updated, not added.
    RememberedLogins::remember(reg, {QStringLiteral("001"), QStringLiteral("张三"),
                                     QStringLiteral("001"), QString(), false});
    rows = RememberedLogins::load(reg);
    ASSERT_EQ(rows.size(), 2);
    EXPECT_EQ(rows[0].DLMC, QStringLiteral("001"));
    EXPECT_FALSE(rows[0].remember);

    // A value stored by the old scrambling is not offered back as a password.
    reg.exec(QStringLiteral("update GG_DL set MM='`a`',JZMM='T' where BM='002'"));
    // SecretStore::decrypt() returns unsealed text unchanged, so load() itself has to discard such
    // a value. JZMM is set to 'T' here so that the empty password cannot be put down to the flag.
    rows = RememberedLogins::load(reg);
    EXPECT_TRUE(rows[1].password.isEmpty());

    RememberedLogins::clear(reg);
    EXPECT_TRUE(RememberedLogins::load(reg).isEmpty());
    // Comes from code and not from the registry, which has just been emptied.
    const RememberedLogin admin = RememberedLogins::administratorRow();
    EXPECT_EQ(admin.BM, QStringLiteral("000"));
    EXPECT_EQ(admin.DLMC, QStringLiteral("admin"));
    EXPECT_EQ(admin.password, LoginCheck::defaultAdminPassword());
}

TEST_P(LoginCheckTest, ConnectOpensTheEntryAndFillsTheConnectionPart) {
    // A copy of the registry entry, so the new type and the sealed password below stay out of the
    // registry itself.
    AccountSetEntry e = *AccountSetRegistry::find(set->registry(), set->name());
    e.ZTType = 1;
    e.UserPass = SecretStore::encrypt(e.UserPass);
    Connection target;
    QString message;
    // Clears the global connection values, so that those checked below must have been set by
    // connect().
    ResetLoginState();
    ASSERT_TRUE(AccountSetConnect::connect(target, e, &message)) << message.toStdString();
    EXPECT_TRUE(target.isOpen());
    EXPECT_EQ(target.dbType(), GetParam() == Engine::Sqlite ? 0 : 1);
    EXPECT_EQ(DBType, target.dbType());
    EXPECT_EQ(AccountSetName, set->name());
    EXPECT_EQ(AccountSetType, 1);
    // Holds the file path for SQLite, but the database name for PostgreSQL.
    EXPECT_EQ(DBFileName,
              GetParam() == Engine::Sqlite ? set->params().fileName : set->params().database);
    EXPECT_TRUE(target.tableExists(QStringLiteral("BM_YG")));
}

INSTANTIATE_TEST_SUITE_P(Engines, LoginCheckTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

TEST(AccountSetConnect, EmbeddedFileNamesAndTheirMessages) {
    TestFolder folder;
    AccountSetEntry e;
    e.DBType = 0;
    ConnectionParams p;
    QString message;
    const QString tail =
        QStringLiteral("请在当前窗口中点击[帐套]按钮，在弹出的[帐套管理]窗口中选中当前帐套，"
                       "然后点击[浏览]按钮选择。");
    EXPECT_FALSE(AccountSetConnect::connectionParams(e, &p, &message));
    EXPECT_EQ(message, QStringLiteral("当前所选帐套没有配置数据库文件！\r\r") + tail);

    e.DBName1 = QStringLiteral("shop");
    const QString path = AccountSetRegistry::completeAccessPath(QStringLiteral("shop"));
    EXPECT_TRUE(path.endsWith(QStringLiteral("/shop.mdb")));
    EXPECT_FALSE(AccountSetConnect::connectionParams(e, &p, &message));
    EXPECT_EQ(message, QStringLiteral("当前所选帐套配置的数据库文件[") + path +
                           QStringLiteral("]不存在！\r\r") + tail);

    {
        // Opening creates the database file, but SQLite does not create missing folders, so
        // mkpath() comes first. The connection ends with the block, and the same entry that was
        // refused above is now accepted.
        Connection c;
        QDir().mkpath(QFileInfo(path).absolutePath());
        c.open(ConnectionParams{0, path});
    }
    e.TimeOut = 0;
    ASSERT_TRUE(AccountSetConnect::connectionParams(e, &p, &message));
    EXPECT_EQ(p.fileName, path);
    EXPECT_EQ(p.timeoutSeconds, 15); // a time-out below 1 connects with 15 seconds
}

TEST(AccountSetConnect, ServerLoginPasswordAndAddress) {
    TestFolder folder;
    AccountSetEntry e;
    e.DBType = 1;
    // Blanks are trimmed, the host is put in small letters, and the number after the comma becomes
    // the port.
    e.ServerName = QStringLiteral("  DB1.Example.Net,6543 ");
    e.DBName2 = QStringLiteral("shop");
    e.UserID = QStringLiteral("shop_md5");
    e.UserPass = SecretStore::encrypt(QStringLiteral("s3cret"));
    e.TimeOut = 20;
    ConnectionParams p;
    QString message;
    ASSERT_TRUE(AccountSetConnect::connectionParams(e, &p, &message));
    EXPECT_EQ(p.host, QStringLiteral("db1.example.net"));
    EXPECT_EQ(p.port, 6543);
    EXPECT_EQ(p.database, QStringLiteral("shop"));
    EXPECT_EQ(p.user, QStringLiteral("shop_md5"));
    // The stored password is unsealed first and hashed afterwards, so MD5Text() is applied to the
    // clear text and not to the sealed one.
    EXPECT_EQ(p.password, MD5Text(QStringLiteral("s3cret"))); // "md5" in small letters counts
    EXPECT_EQ(p.timeoutSeconds, 20);

    e.UserID = QStringLiteral("shop");
    ASSERT_TRUE(AccountSetConnect::connectionParams(e, &p, &message));
    EXPECT_EQ(p.password, QStringLiteral("s3cret"));

    // An empty login means the operating-system account: no password is sent.
    e.UserID.clear();
    // UserPass is still set, and p still holds the password from the call before, so
    // connectionParams() has to empty the field itself.
    ASSERT_TRUE(AccountSetConnect::connectionParams(e, &p, &message));
    EXPECT_TRUE(p.password.isEmpty());

    // A port follows a comma or a single colon. Several colons mean an IPv6 address, so
    // "fe80::1:2" keeps its ":2" as part of the address and gets 5432; brackets around an address
    // are removed.
    struct Case {
        const char* server;
        const char* host;
        int port;
    } cases[] = {{"10.0.0.5", "10.0.0.5", 5432},
                 {"10.0.0.5,1433", "10.0.0.5", 1433},
                 {"10.0.0.5:7000", "10.0.0.5", 7000},
                 {"[::1],5433", "::1", 5433},
                 {"::1", "::1", 5432},
                 {"fe80::1:2", "fe80::1:2", 5432}};
    for (const Case& c : cases) {
        QString host;
        int port = 5432;
        AccountSetConnect::splitServer(QString::fromLatin1(c.server), &host, &port);
        EXPECT_EQ(host, QString::fromLatin1(c.host)) << c.server;
        EXPECT_EQ(port, c.port) << c.server;
    }
}

TEST(AccountSetConnect, AFailedOpenNamesTheReason) {
    TestFolder folder;
    AccountSetEntry e;
    e.DBType = 1;
    e.ServerName = QStringLiteral("127.0.0.1,1"); // nothing listens on port 1
    e.DBName2 = QStringLiteral("x");
    e.UserID = QStringLiteral("nobody");
    // Keeps the wait short if the attempt does not fail at once.
    e.TimeOut = 2;
    Connection target;
    QString message;
    EXPECT_FALSE(AccountSetConnect::connect(target, e, &message));
    EXPECT_TRUE(message.startsWith(QStringLiteral("数据库连接失败！原因：")))
        << message.toStdString();
    // The message has to be longer than its fixed beginning, which means that a reason was added
    // after it.
    EXPECT_GT(message.size(), QStringLiteral("数据库连接失败！原因：").size());
    EXPECT_FALSE(target.isOpen());
}

} // namespace
