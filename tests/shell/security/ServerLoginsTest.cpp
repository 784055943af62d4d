/*
 * Covers the checks on typed login data and the creation and password change of server logins. The
 * input checks need no database, and the embedded engine only has to refuse. The PostgreSQL tests
 * create real roles and compare the hash the server stored with one computed here from password
 * and role name. Roles outlive the account set, so a test takes its names from role(), which lists
 * them for removal in TearDown.
 */
#include "shell/security/ServerLogins.h"
#include "shell/business/MD5Text.h"
#include "tests/support/AccountSetFixture.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <gtest/gtest.h>

namespace {

TEST(ServerLogins, InputChecksComeInOrder) {
    // An empty message means the input passes. Row two is both blank and unequal, and the
    // blank-field message wins, so the fields are checked before they are compared.
    const struct {
        const char* name;
        const char* a;
        const char* b;
        const char* c;
        const char* newMessage;
    } cases[] = {
        {"", "p", "p", "", "[用户名]还没有填写呢！"},
        {"u", "", "p", "", "[密码]还没有填写呢！"},
        {"u", "p", "", "", "[验证密码]还没有填写呢！"},
        {"u", "p", "q", "", "[密码]与[验证密码]不一致，请重新填写！"},
        {"u", "p", "p", "", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ServerLogins::checkNew(QString::fromLatin1(c.name), QString::fromLatin1(c.a),
                                         QString::fromLatin1(c.b)),
                  QString::fromUtf8(c.newMessage))
            << c.name << c.a << c.b;

    // The same order holds with the old password added: in row three the new password is blank and
    // also differs from its confirmation, and the blank is what gets reported.
    const struct {
        const char* name;
        const char* old;
        const char* now;
        const char* confirm;
        const char* message;
    } changes[] = {
        {"", "o", "n", "n", "[用户名]还没有填写呢！"},
        {"u", "", "n", "n", "[原密码]还没有填写呢！"},
        {"u", "o", "", "n", "[新密码]还没有填写呢！"},
        {"u", "o", "n", "", "[验证密码]还没有填写呢！"},
        {"u", "o", "n", "m", "[新密码]与[验证密码]不一致，请重新填写！"},
        {"u", "o", "n", "n", ""},
    };
    for (const auto& c : changes)
        EXPECT_EQ(ServerLogins::checkChange(QString::fromLatin1(c.name), QString::fromLatin1(c.old),
                                            QString::fromLatin1(c.now),
                                            QString::fromLatin1(c.confirm)),
                  QString::fromUtf8(c.message));
}

TEST(ServerLogins, TheEmbeddedEngineHasNoLogins) {
    TestAccountSet set(Engine::Sqlite);
    try {
        // FAIL() records a failure and returns when no exception comes, so a silent success cannot
        // pass.
        ServerLogins::createLogin(set.db(), QStringLiteral("shop"), QStringLiteral("abc"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_EQ(e.text(), QStringLiteral("当前数据库没有登录用户"));
    }
}

// Roles live in the whole test server: each test names its own and drops them.
class ServerLoginsPg : public ::testing::Test {
protected:
    void SetUp() override {
        // Stands before set is created, so a run that ends here leaves set null.
        REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(Engine::Postgres);
        // The stored form becomes checkable: "md5" + md5(password + role name).
        set->db().exec(QStringLiteral("set password_encryption = 'md5'"));
    }
    void TearDown() override {
        // GoogleTest calls TearDown even when SetUp was skipped or failed, so there may be no
        // connection to clean up with.
        if (!set)
            return;
        // PostgreSQL refuses to drop a role that still owns objects or holds privileges, so DROP
        // OWNED comes first. It works on the current database, which is why it runs while the
        // account set is still open. A listed name may never have become a role, and DROP OWNED
        // has no IF EXISTS form.
        for (const QString& role : roles) {
            set->db().tryExec(QStringLiteral("DROP OWNED BY \"%1\"").arg(role));
            set->db().tryExec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        }
    }
    QString role(const QString& stem) {
        // The process id keeps parallel runs on one server apart: with id 123456 the stem "Shop"
        // becomes "Shop23456". The name is listed before the role exists, so a test that fails
        // halfway is still cleaned up.
        const QString name = stem + QString::number(QCoreApplication::applicationPid() % 100000);
        roles << name;
        return name;
    }
    QString stored(const QString& role) {
        // pg_authid holds the password hashes and is by default readable by superusers only, so
        // the test connection needs that right.
        return set->db()
            .scalar(QStringLiteral("select rolpassword from pg_authid where rolname=?"), {role})
            .toString();
    }
    // The role name acts as the salt: the same password gives a different value for each role, and
    // the letter case of the name counts.
    static QString md5Form(const QString& password, const QString& role) {
        return QStringLiteral("md5") +
               QString::fromLatin1(
                   QCryptographicHash::hash((password + role).toUtf8(), QCryptographicHash::Md5)
                       .toHex());
    }
    // A connection as the login to the account set.
    ConnectionParams as(const QString& login, const QString& password) {
        // Only user and password change, so the login reaches the same database as the account
        // set.
        ConnectionParams p = set->params();
        p.user = login;
        p.password = password;
        return p;
    }

    std::unique_ptr<TestAccountSet> set;
    QStringList roles;
};

TEST_F(ServerLoginsPg, ANewLoginWorksOnTheAccountSetWithThePasswordAsTyped) {
    // The capital letter matters: PostgreSQL folds unquoted names to lower case, and stored()
    // would then find no row for this name.
    const QString name = role(QStringLiteral("Shop"));
    // A quote and a backslash are special in SQL literals; the matching hash and the login below
    // show that neither was altered on the way.
    const QString password = QStringLiteral("a'b\\c");
    ServerLogins::createLogin(set->db(), name, password);
    EXPECT_EQ(stored(name), md5Form(password, name)); // letter case of the name kept
    Connection login;
    ASSERT_NO_THROW(login.open(as(name, password)));
    // Connecting alone would not show table rights, so the new login also writes and reads a row.
    EXPECT_NO_THROW(login.exec(QStringLiteral("insert into BM_QXZ(BM,MC) values('01','x')")));
    EXPECT_EQ(login.scalar(QStringLiteral("select count(*) from BM_QXZ")).toInt(), 1);
    login.close();

    // A second login of the same name fails with the server's reason.
    try {
        ServerLogins::createLogin(set->db(), name, QStringLiteral("secret12"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        EXPECT_FALSE(e.text().isEmpty());
        // The message reaches the user, so it must not repeat the password from the failed
        // statement.
        EXPECT_FALSE(e.text().contains(QStringLiteral("secret12")));
    }
    // A failed creation must not leave a transaction open on the caller's connection.
    EXPECT_FALSE(set->db().inTransaction());
}

TEST_F(ServerLoginsPg, AnMD5LoginKeepsTheDigestOfTheTypedPassword) {
    // The account-set connection sends the digest whatever the letter case of "MD5" in the name.
    for (const QString& stem : {QStringLiteral("shopMD5_"), QStringLiteral("shopmd5_")}) {
        const QString name = role(stem);
        ServerLogins::createLogin(set->db(), name, QStringLiteral("abc"));
        // The password is hashed twice here: MD5Text turns "abc" into its digest, and the server
        // hashes that digest together with the role name.
        EXPECT_EQ(stored(name), md5Form(MD5Text(QStringLiteral("abc")), name))
            << name.toStdString();
    }
    // Without "MD5" in the name the typed text itself is the password, so only the server's hash
    // applies.
    const QString plain = role(QStringLiteral("shop_"));
    ServerLogins::createLogin(set->db(), plain, QStringLiteral("abc"));
    EXPECT_EQ(stored(plain), md5Form(QStringLiteral("abc"), plain));
}

TEST_F(ServerLoginsPg, OnlyPlainNamesBecomeLogins) {
    // A quote, a semicolon, a leading digit and letters outside ASCII. These names bypass role()
    // because none of them may become a role.
    for (const QString& name : {QStringLiteral("a\"b"), QStringLiteral("x;drop"),
                                QStringLiteral("1abc"), QStringLiteral("名字")}) {
        try {
            ServerLogins::createLogin(set->db(), name, QStringLiteral("abc"));
            FAIL() << name.toStdString();
        } catch (const DbError& e) {
            EXPECT_EQ(e.text(),
                      QStringLiteral("[用户名]只能由字母、数字和下划线组成，且不能以数字开头！"));
        }
    }
}

TEST_F(ServerLoginsPg, ChangingThePasswordNeedsALoginThatExists) {
    // The name contains "MD5", so the caller passes typed passwords and changePassword has to
    // apply the digest itself.
    const QString name = role(QStringLiteral("clerkMD5_"));
    ServerLogins::createLogin(set->db(), name, QStringLiteral("old'1"));
    ServerLogins::changePassword(set->db(), name, QStringLiteral("old'1"), QStringLiteral("new'2"));
    EXPECT_EQ(stored(name), md5Form(MD5Text(QStringLiteral("new'2")), name));

    const QString missing =
        QStringLiteral("nobody") + QString::number(QCoreApplication::applicationPid() % 100000);
    try {
        ServerLogins::changePassword(set->db(), missing, QStringLiteral("pw1"),
                                     QStringLiteral("pw2"));
        FAIL() << "no error";
    } catch (const DbError& e) {
        // Only the beginning is compared, which leaves room for further text after it. A login
        // that does not exist is reported as a wrong old password.
        EXPECT_TRUE(e.text().startsWith(QStringLiteral("原密码不正确，密码没有修改。")));
        EXPECT_FALSE(e.text().contains(QStringLiteral("pw1")));
        EXPECT_FALSE(e.text().contains(QStringLiteral("pw2")));
    }
}

} // namespace
