/*
 * Drives the login-user window against a live PostgreSQL server and reads its answers from the
 * scripted prompt. The first test creates a server role and changes its password by filling the
 * edits and calling the click handlers. Names for it come from role(), which records them so that
 * TearDown can drop the roles while the set's connection is still there. The second test reaches
 * the window through the account-set manager and checks that the main connection is open
 * afterwards.
 */
#include "shell/ui/UserManagerForm.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ZT_SetupForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QCoreApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>
#include <gtest/gtest.h>

namespace {

class UserManagerFormTest : public ::testing::Test {
protected:
    // Roles belong to the whole PostgreSQL server, so they would outlive the test database. The
    // set is null when a test ended before creating one.
    void TearDown() override {
        if (!set)
            return;
        for (const QString& role : roles) {
            // DROP ROLE is refused while the role still owns objects or holds privileges, so those
            // go first. DROP OWNED has no IF EXISTS form and fails for a recorded name that never
            // became a role; the result is ignored.
            set->db().tryExec(QStringLiteral("DROP OWNED BY \"%1\"").arg(role));
            set->db().tryExec(QStringLiteral("DROP ROLE IF EXISTS \"%1\"").arg(role));
        }
    }
    // The process id is cut to at most five digits to fit the twelve-character boxes: 1234567
    // gives "shop34567". The name is recorded before the role exists, so a test that stops halfway
    // is cleaned up too.
    QString role(const char* stem) {
        const QString name = QString::fromLatin1(stem) +
                             QString::number(QCoreApplication::applicationPid() % 100000);
        roles << name;
        return name;
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
    QStringList roles;
};

TEST_F(UserManagerFormTest, NewLoginAndPasswordChangeOnTheServer) {
    REQUIRE_PG();
    set = std::make_unique<TestAccountSet>(Engine::Postgres);
    TFormUserManager f(nullptr, set->db());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("SQLServer数据库登录用户维护"));
    EXPECT_EQ(f.PageControl1->tabText(0), QStringLiteral("新建用户"));
    EXPECT_EQ(f.Edit12->echoMode(), QLineEdit::Password);
    // Thirteen characters cannot be typed into any box.
    for (QLineEdit* box : {f.Edit11, f.Edit12, f.Edit13, f.Edit21, f.Edit22, f.Edit23, f.Edit24}) {
        QTest::keyClicks(box, QStringLiteral("abcdefghijklm"));
        EXPECT_EQ(box->text(), QStringLiteral("abcdefghijkl"));
        box->clear();
    }

    f.BitBtn11Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[用户名]还没有填写呢！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));

    const QString name = role("shop");
    f.Edit11->setText(name);
    // An apostrophe ends an SQL literal unless it is escaped, so success shows that the password
    // does not break the statement.
    f.Edit12->setText(QStringLiteral("pa'ss"));
    f.Edit13->setText(QStringLiteral("pa'ss"));
    f.BitBtn11Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("新建用户成功！"));
    EXPECT_EQ(f.Edit11->text(), name); // the boxes keep their contents
    f.BitBtn11Click();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("新建用户失败！原因：")));
    EXPECT_FALSE(prompt.last().text.contains(QStringLiteral("pa'ss")));

    f.Edit21->setText(name);
    f.Edit22->setText(QStringLiteral("pa'ss"));
    f.Edit23->setText(QStringLiteral("new1"));
    f.Edit24->setText(QStringLiteral("new2"));
    f.BitBtn21Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("[新密码]与[验证密码]不一致，请重新填写！"));
    f.Edit24->setText(QStringLiteral("new1"));
    f.BitBtn21Click();
    EXPECT_EQ(prompt.last().text, QStringLiteral("修改密码成功！"));
    // Only a name is made here, no role, so the server has nothing to change.
    f.Edit21->setText(role("none"));
    f.BitBtn21Click();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("修改密码失败！原因：")));
    for (const auto& shown : prompt.shown())
        EXPECT_FALSE(shown.text.contains(QStringLiteral("new1")));
}

TEST_F(UserManagerFormTest, TheAccountSetManagerOpensItOnTheServerPage) {
    REQUIRE_PG();
    set = std::make_unique<TestAccountSet>(Engine::Postgres);
    set->db().close();
    TFormZT_Setup setup;
    ASSERT_GE(setup.recordCount(), 1);
    setup.setCurrentRow(0);
    EXPECT_TRUE(setup.btUserManager->isEnabled());
    bool opened = false;
    // The lambda runs in place of the modal loop; the cast gives null for any other dialog class.
    prompt.answerModal([&opened](QDialog* dialog) {
        opened = qobject_cast<TFormUserManager*>(dialog) != nullptr;
        return 0;
    });
    setup.btUserManagerClick();
    EXPECT_TRUE(opened);
    EXPECT_TRUE(FormDM->MainConnection.isOpen());
}

} // namespace
