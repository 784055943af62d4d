/*
 * Checks how TFormDM decides on rights from a few globals: LoginName and four lists of quoted
 * codes. A Deny function returns true when the right is missing, and some also show a prompt,
 * which the ScriptedPrompt member records. RightsTest fills the globals by hand and needs no
 * database; OtherRightTest opens a FormDM on scratch tables, because the name of a refused right
 * and the list of bill kinds are read from there.
 */
#include "shell/datamodule/DMForm.h"
#include "tests/support/ScriptedPrompt.h"
#include "tests/support/TestEnv.h"

#include <QWidget>
#include <gtest/gtest.h>

namespace {

// Starts with the bracket that closes the right's name, so a refusal is the opening words, the
// name and this tail. The comparison is exact, down to the two carriage returns.
const QString kBillTail = QStringLiteral("]！\r\r请在[系统维护->权限设置->单据]中设置！");

class RightsTest : public ::testing::Test {
protected:
    // The lists are globals that tests overwrite, so they are filled again before each one. Codes
    // stand in single quotes with commas between them. A bill code is the kind plus a digit for
    // the action: XSD6 allows OK on XSD, RKD1 allows See and RKD7 allows Not OK on RKD.
    void SetUp() override {
        LoginName = QStringLiteral("zhang");
        RightsMenu = QStringLiteral("'XT_Option','ZL_SP','POS'");
        RightsBill = QStringLiteral("'XSD6','RKD1','RKD7'");
        RightsDept = QStringLiteral("'01','0102'");
        RightsOther = QStringLiteral("'SEE_CB','HY_SEE'");
    }
    TestFolder folder;
    ScriptedPrompt prompt;
};

TEST_F(RightsTest, AdministratorInAnyCasePassesEveryCheck) {
    for (const char* name : {"admin", "Admin", "ADMIN"}) {
        LoginName = QString::fromLatin1(name);
        // With the lists empty, only the login name can explain that a check passes.
        RightsMenu.clear();
        RightsBill.clear();
        RightsDept.clear();
        RightsOther.clear();
        EXPECT_FALSE(TFormDM::DenyMenu(QStringLiteral("XT_Option")));
        EXPECT_FALSE(TFormDM::DenyDept(QStringLiteral("09")));
        EXPECT_FALSE(TFormDM::DenyBill(QStringLiteral("RKD"), QStringLiteral("OK")));
        // For other users this spelling is an error; the administrator passes before the action is
        // looked at.
        EXPECT_FALSE(TFormDM::DenyBill(QStringLiteral("RKD"), QStringLiteral("ok")));
        QWidget w;
        EXPECT_FALSE(TFormDM::DenyOther(&w, QStringLiteral("SJQL")));
        // No condition at all means no restriction, in contrast to the never-true condition that
        // other users get for an empty list.
        EXPECT_EQ(TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and")), QString());
    }
    // DenyOther was given a widget and would have spoken on a refusal, so the count also shows
    // that nothing was refused on the way.
    EXPECT_EQ(prompt.count(), 0);
}

// Allowed actions must stay silent and refused ones must name the right. RKD holds the digits 1
// and 7 only, so Add is refused although See and Not OK pass.
TEST_F(RightsTest, BillRightsByKindAndAction) {
    struct Case {
        const char* kind;
        const char* action;
        bool denied;
        const char* rightName; // in the refusal, or nullptr when no message
    } cases[] = {
        {"XSD_POS", "OK", false, nullptr}, // checked as XSD6
        {"XSD", "OK", false, nullptr},        {"RKD", "See", false, nullptr},
        {"RKD", "Not OK", false, nullptr},    {"RKD", "Add", true, "新增权"},
        {"XSD_POS", "Print", true, "打印权"}, {"XTD", "Not OK", true, "反审权(取消审核权)"},
        {"XS", "OK", true, "审核权"}, // 'XS6' is not 'XSD6'
    };
    for (const Case& c : cases) {
        // Clearing first lets the count speak for this case alone.
        prompt.clear();
        EXPECT_EQ(TFormDM::DenyBill(QString::fromLatin1(c.kind), QString::fromLatin1(c.action)),
                  c.denied)
            << c.kind << " " << c.action;
        if (!c.rightName) {
            EXPECT_EQ(prompt.count(), 0) << c.kind << " " << c.action;
            continue;
        }
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, QStringLiteral("对不起，您没有该单据的[") +
                                          QString::fromUtf8(c.rightName) + kBillTail);
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    }
}

// Actions are matched in their exact letter case. One that is not known has no digit to look up,
// so the answer is a refusal with a message of its own and not the one that names a right.
TEST_F(RightsTest, UnknownOrLowerCaseActionIsAnError) {
    for (const char* action : {"ok", "see", "Audit", ""}) {
        prompt.clear();
        // An unknown action counts as denied, so a mistyped name in a caller cannot open a bill.
        EXPECT_TRUE(TFormDM::DenyBill(QStringLiteral("RKD"), QString::fromLatin1(action)));
        ASSERT_EQ(prompt.count(), 1);
        EXPECT_EQ(prompt.last().text, QStringLiteral("权限错误！"));
        EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    }
}

TEST_F(RightsTest, MenuDepartmentAndListMembership) {
    EXPECT_FALSE(TFormDM::DenyMenu(QStringLiteral("ZL_SP")));
    EXPECT_TRUE(TFormDM::DenyMenu(QStringLiteral("XT_Opt"))); // quoted, not a prefix match
    // An empty code is refused like any other that is not in the list.
    EXPECT_TRUE(TFormDM::DenyMenu(QString()));
    EXPECT_FALSE(TFormDM::DenyDept(QStringLiteral("0102")));
    EXPECT_TRUE(TFormDM::DenyDept(QStringLiteral("02")));
    EXPECT_TRUE(TFormDM::RightsContain(QStringLiteral("'A','B'"), QStringLiteral("B")));
    EXPECT_FALSE(TFormDM::RightsContain(QString(), QStringLiteral("B")));
    // Menu and department checks refuse without a word; telling the user is left to the caller.
    EXPECT_EQ(prompt.count(), 0);
}

TEST_F(RightsTest, DepartmentFilter) {
    // The result starts with a blank and the joining word passed in, so it can be appended
    // straight to a query.
    EXPECT_EQ(TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("where")),
              QStringLiteral(" where BMBM in ('01','0102')"));
    // A user without departments must see no rows. Leaving the condition out would show them all,
    // hence one that is never true.
    RightsDept.clear();
    EXPECT_EQ(TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and")),
              QStringLiteral(" and 1=2 "));
    // A damaged list cannot leave the value list.
    RightsDept = QStringLiteral("'01') or (1=1");
    // The text is not one plain quoted code, so it is wrapped as a single value and its inner
    // quotes are doubled: '01' becomes ''01'' inside the outer pair, and the bracket after it is
    // part of the value.
    EXPECT_EQ(TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and")),
              QStringLiteral(" and BMBM in ('''01'') or (1=1')"));
}

// Not OK sits at index 6, in step with the digit 7 in RKD7, so the order of the action table
// matters to the stored codes. Its editor name is shorter than the wording in a refusal.
TEST_F(RightsTest, ActionAndFrontDeskTables) {
    ASSERT_EQ(TFormDM::BillActions().size(), 7);
    EXPECT_EQ(TFormDM::BillActions().at(6).action, QStringLiteral("Not OK"));
    EXPECT_EQ(TFormDM::BillActions().at(6).editorName, QStringLiteral("反审权"));
    ASSERT_EQ(TFormDM::PosFunctionCodes().size(), 8);
    EXPECT_EQ(TFormDM::PosFunctionCodes().at(7).code, QStringLiteral("QT_CSPZ"));
}

// The loud other-right check reads the right's name from the account set.
class OtherRightTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        db = std::make_unique<ScratchDatabase>(GetParam());
        // The static checks look for their connection in this global, so it must be set and opened
        // before a test asks for a name.
        FormDM = new TFormDM;
        FormDM->MainConnection.open(db->params());
        Connection& c = FormDM->MainConnection;
        c.exec(QStringLiteral("create table GG_QX(BM varchar(2) not null primary key, "
                              "MC varchar(30), XZ varchar(1), ZJF varchar(30))"));
        c.exec(QStringLiteral("insert into GG_QX values('01','清除帐套数据权','F','SJQL')"));
        c.exec(QStringLiteral("create table GG_TB_ZB(ID varchar(5) not null primary key, "
                              "TableName varchar(30), BillName varchar(50))"));
        // The rows go in against the order of their IDs, so a list that merely kept insertion
        // order would fail. The third row has no bill name and must not appear as a kind.
        c.exec(QStringLiteral("insert into GG_TB_ZB values('20020','XSD_ZB','销售单')"));
        c.exec(QStringLiteral("insert into GG_TB_ZB values('20010','RKD_ZB','进货单')"));
        c.exec(QStringLiteral("insert into GG_TB_ZB values('20011','RKD_MX','')"));
        LoginName = QStringLiteral("li");
        RightsOther = QStringLiteral("'SEE_CB'");
    }
    void TearDown() override {
        // FormDM has its connection open on the scratch database, so it goes before the db member
        // is destroyed. The null keeps later tests from using a dead pointer.
        delete FormDM;
        FormDM = nullptr;
    }
    TestFolder folder;
    ScriptedPrompt prompt;
    std::unique_ptr<ScratchDatabase> db;
};

// A prompt needs three things together: a missing right, an owner and a last argument that is not
// false. The first three calls each lack one of them and must stay silent.
TEST_P(OtherRightTest, LoudFormNamesTheRightSilentFormSaysNothing) {
    QWidget owner;
    EXPECT_FALSE(TFormDM::DenyOther(&owner, QStringLiteral("SEE_CB")));
    EXPECT_TRUE(TFormDM::DenyOther(nullptr, QStringLiteral("SJQL")));
    EXPECT_TRUE(TFormDM::DenyOther(&owner, QStringLiteral("SJQL"), false));
    EXPECT_EQ(prompt.count(), 0);

    EXPECT_TRUE(TFormDM::DenyOther(&owner, QStringLiteral("SJQL")));
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text,
              QStringLiteral(
                  "对不起，您没有[清除帐套数据权]！\r\r请在[系统维护->权限设置->其它]中设置！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);

    // A code that GG_QX does not know leaves the brackets empty.
    EXPECT_TRUE(TFormDM::DenyOther(&owner, QStringLiteral("NO_SUCH")));
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("对不起，您没有[]！\r\r请在[系统维护->权限设置->其它]中设置！"));
}

// A kind's code is its table name without the _ZB ending, so RKD_ZB gives RKD. Dictionary kinds
// come first and the four fixed ones follow.
TEST_P(OtherRightTest, BillKindsFromTheDictionaryThenTheFixedFour) {
    const QList<TFormDM::RightCode> kinds = TFormDM::BillRightKinds();
    QStringList codes;
    for (const auto& k : kinds)
        codes << k.code + QLatin1Char('=') + k.caption;
    EXPECT_EQ(
        codes,
        QStringList({QStringLiteral("RKD=进货单"), QStringLiteral("XSD=销售单"),
                     QStringLiteral("QCKCD=期初库存单"), QStringLiteral("QCWLD=期初往来单"),
                     QStringLiteral("QCKMD=期初科目单"), QStringLiteral("JZPZ=记帐凭证(单)")}));

    // A dictionary that names the opening-stock bill lists it once, under the code its
    // window checks.
    FormDM->MainConnection.exec(
        QStringLiteral("insert into GG_TB_ZB values('70300','QCKCD_ZB','期初库存单')"));
    codes.clear();
    for (const auto& k : TFormDM::BillRightKinds())
        codes << k.code + QLatin1Char('=') + k.caption;
    // The same six entries as before: the new row and the fixed kind share the code QCKCD and are
    // merged into one.
    EXPECT_EQ(
        codes,
        QStringList({QStringLiteral("RKD=进货单"), QStringLiteral("XSD=销售单"),
                     QStringLiteral("QCKCD=期初库存单"), QStringLiteral("QCWLD=期初往来单"),
                     QStringLiteral("QCKMD=期初科目单"), QStringLiteral("JZPZ=记帐凭证(单)")}));
}

INSTANTIATE_TEST_SUITE_P(Engines, OtherRightTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
