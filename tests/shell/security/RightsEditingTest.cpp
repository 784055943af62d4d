/*
 * Checks how the rights of employees and groups are read, shown as ticks, edited and stored. A
 * holder has four lists, each a text of quoted codes such as 'XT','XT_QX'. The tests turn these
 * texts into trees and rows, change ticks, build the texts again and send them through
 * saveHolder() and readHolder(). Global login variables such as RightsDept limit which departments
 * are shown, and reloadOwnRights() fills them from the operator's stored lists. The database tests
 * run on both SQLite and PostgreSQL.
 */
#include "shell/security/RightsEditing.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <gtest/gtest.h>

namespace {

// Joins the four lists so that one comparison covers them all; a holder without any rights reads
// "|||".
QString lists(const RightsLists& l) {
    return l.QX_CD + QLatin1Char('|') + l.QX_DJ + QLatin1Char('|') + l.QX_BM + QLatin1Char('|') +
           l.QX_QT;
}

class RightsEditingTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Without a server the PostgreSQL run fails if one is required and is skipped otherwise.
        // Both macros return from SetUp(), and the test body then does not run, so it never sees
        // the null set.
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        Connection& db = set->db();
        // The third column is the parent's code, with "*" for a top-level department, and the last
        // is the depth. 02 and 0102 are disabled, one at each of the first two levels, so both the
        // root list and the list below 01 have something to leave out.
        const char* depts[][5] = {{"01", "总部", "*", "T", "1"},
                                  {"0101", "一店", "01", "T", "2"},
                                  {"0102", "旧店", "01", "F", "2"},
                                  {"02", "停用", "*", "F", "1"},
                                  {"010101", "验光室", "0101", "T", "3"}};
        for (const auto& d : depts)
            db.exec(QStringLiteral("insert into BM_BM(BM,MC,FL,QY_FLAG,CC) values(?,?,?,?,?)"),
                    {QString::fromUtf8(d[0]), QString::fromUtf8(d[1]), QString::fromUtf8(d[2]),
                     QString::fromUtf8(d[3]), QString::fromUtf8(d[4]).toInt()});
        // 001 and 002 belong to G1, 003 is disabled, and 004 is enabled but in no group, which
        // makes it the control when a group is pushed.
        const char* staff[][5] = {{"001", "张三", "01", "T", "G1"},
                                  {"002", "李四", "0101", "T", "G1"},
                                  {"003", "王五", "01", "F", ""},
                                  {"004", "赵六", "01", "T", ""}};
        for (const auto& s : staff)
            db.exec(QStringLiteral("insert into BM_YG(BM,MC,BMBM,QY_FLAG,QXZ,QX_CD,QX_DJ,QX_BM,"
                                   "QX_QT) values(?,?,?,?,?,'','','','')"),
                    {QString::fromUtf8(s[0]), QString::fromUtf8(s[1]), QString::fromUtf8(s[2]),
                     QString::fromUtf8(s[3]), QString::fromUtf8(s[4])});
        // The doubled quotes are SQL escapes: '''RKD1''' stores the code together with its quotes,
        // the form the rights lists are kept in.
        db.exec(QStringLiteral("insert into BM_QXZ(BM,MC,QY_FLAG,QX_CD,QX_DJ,QX_BM,QX_QT) "
                               "values('G1','店员','T','''XT'',''XT_QX''','''RKD1''','''01''',"
                               "'''SEE_CB''')"));
        db.exec(QStringLiteral("insert into BM_QXZ(BM,MC,QY_FLAG) values('G2','停用组','F')"));
    }
    QStringList captions(const QList<RightsHolderNode>& nodes) {
        QStringList out;
        for (const RightsHolderNode& n : nodes)
            out << n.caption + (n.employee ? QStringLiteral("*") : QString());
        return out;
    }
    // Uses EXPECT because ASSERT needs a function that returns void; if the holder is missing, the
    // failure is recorded and the list is returned as it stands.
    RightsLists read(bool group, const QString& code) {
        RightsLists l;
        EXPECT_TRUE(RightsEditing::readHolder(set->db(), group, code, &l, nullptr));
        return l;
    }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(RightsEditingTest, TheLeftTreeShowsEnabledEntriesWithinTheOperatorsDepartments) {
    Connection& db = set->db();
    EXPECT_EQ(captions(RightsEditing::rootDepartments(db)), QStringList{QStringLiteral("总部")});
    // Sub-departments first (code + "." + name), then the employees, disabled ones left out.
    EXPECT_EQ(captions(RightsEditing::departmentContents(db, QStringLiteral("01"))),
              (QStringList{QStringLiteral("0101.一店"), QStringLiteral("001.张三*"),
                           QStringLiteral("004.赵六*")}));
    EXPECT_EQ(captions(RightsEditing::enabledGroups(db)), QStringList{QStringLiteral("店员")});

    // An operator who may see only the store has no top-level department to start from.
    LoginName = QStringLiteral("zs");
    // A department right covers just the code it names. '0101' does not bring in its parent 01, so
    // there is no root; '01' below does not bring in 0101, so just the employees remain.
    RightsDept = QStringLiteral("'0101'");
    EXPECT_TRUE(RightsEditing::rootDepartments(db).isEmpty());
    RightsDept = QStringLiteral("'01'");
    EXPECT_EQ(captions(RightsEditing::departmentContents(db, QStringLiteral("01"))),
              (QStringList{QStringLiteral("001.张三*"), QStringLiteral("004.赵六*")}));
}

TEST_P(RightsEditingTest, PagesAndListsRoundTripThroughTheDatabase) {
    Connection& db = set->db();
    const RightsLists group = read(true, QStringLiteral("G1"));

    // The department page shows every department, enabled or not, from the top down.
    QList<RightsNode> depts = RightsEditing::departmentTree(db, QStringLiteral("'0101','02'"));
    ASSERT_EQ(depts.size(), 2);
    EXPECT_EQ(depts[0].code, QStringLiteral("01"));
    // Ticks are independent of each other: 01 stays unticked although 0101 below it is in the
    // list, and ticking 010101 later does not tick anything else.
    EXPECT_FALSE(depts[0].checked);
    ASSERT_EQ(depts[0].children.size(), 2);
    EXPECT_TRUE(depts[0].children[0].checked);
    EXPECT_EQ(depts[0].children[0].children[0].code, QStringLiteral("010101"));
    depts[0].checked = true;
    depts[0].children[0].children[0].checked = true;
    // Parents come before their children in the list.
    EXPECT_EQ(RightsEditing::checkedCodes(depts),
              (QStringList{QStringLiteral("01"), QStringLiteral("0101"), QStringLiteral("010101"),
                           QStringLiteral("02")}));

    // A bill code is the type followed by the number of the right, and right n sits in QX[n - 1].
    // 'RKD1' therefore ticks QX[0] of the RKD row, while 'XSD6' must not tick QX[5] there.
    QList<BillRightsRow> bills = RightsEditing::billRows(QStringLiteral("'RKD1','XSD6'"));
    ASSERT_GE(bills.size(), 4);
    EXPECT_EQ(bills.last().DJLX, QStringLiteral("JZPZ"));
    int rkd = -1;
    for (int i = 0; i < bills.size(); ++i)
        if (bills[i].DJLX == QLatin1String("RKD"))
            rkd = i;
    ASSERT_GE(rkd, 0);
    EXPECT_TRUE(bills[rkd].QX[0]);
    EXPECT_FALSE(bills[rkd].QX[5]);
    // The See right carries all seven; the others go one by one.
    RightsEditing::setBillRight(bills[rkd], 6, true);
    // Taking away right 1 clears the whole row, including right 6 that was just given. Giving it
    // back sets all seven.
    RightsEditing::setBillRight(bills[rkd], 1, false);
    for (bool right : bills[rkd].QX)
        EXPECT_FALSE(right);
    RightsEditing::setBillRight(bills[rkd], 1, true);
    // Removing right 3 leaves the others alone, hence RKD1, 2, 4, 5, 6 and 7 in the list.
    RightsEditing::setBillRight(bills[rkd], 3, false);
    const QString billList = RightsEditing::billList(bills);
    EXPECT_TRUE(billList.contains(QStringLiteral("'RKD1','RKD2','RKD4','RKD5','RKD6','RKD7'")));
    EXPECT_TRUE(billList.contains(QStringLiteral("'XSD6'")));
    EXPECT_FALSE(billList.endsWith(QLatin1Char(',')));

    QList<OtherRightRow> others = RightsEditing::otherRights(db, group.QX_QT);
    ASSERT_FALSE(others.isEmpty());
    EXPECT_EQ(others[0].ZJF, QStringLiteral("SEE_CB"));
    EXPECT_TRUE(others[0].XZ);
    others[1].XZ = true;
    EXPECT_EQ(RightsEditing::otherList(others),
              QStringLiteral("'SEE_CB','") + others[1].ZJF + QLatin1Char('\''));

    // The values are positional: menu, bills, departments, others, the same order as in lists().
    RightsLists edited{QStringLiteral("'XT','POS','QT_XS'"), billList,
                       TFormDM::JoinRights(RightsEditing::checkedCodes(depts)),
                       RightsEditing::otherList(others)};
    RightsEditing::saveHolder(db, false, QStringLiteral("004"), edited, QStringLiteral("G1"));
    QString groupCode;
    RightsLists back;
    ASSERT_TRUE(RightsEditing::readHolder(db, false, QStringLiteral("004"), &back, &groupCode));
    EXPECT_EQ(lists(back), lists(edited));
    EXPECT_EQ(groupCode, QStringLiteral("G1"));
    EXPECT_FALSE(RightsEditing::readHolder(db, false, QStringLiteral("999"), &back, nullptr));

    // Nothing ticked writes four empty lists.
    RightsEditing::setAll(depts, false);
    for (OtherRightRow& o : others)
        o.XZ = false;
    for (BillRightsRow& b : bills)
        RightsEditing::setBillRight(b, 1, false);
    const RightsLists none{QString(), RightsEditing::billList(bills),
                           TFormDM::JoinRights(RightsEditing::checkedCodes(depts)),
                           RightsEditing::otherList(others)};
    EXPECT_EQ(lists(none), QStringLiteral("|||"));
    RightsEditing::saveHolder(db, true, QStringLiteral("G2"), none, QString());
    EXPECT_EQ(lists(read(true, QStringLiteral("G2"))), QStringLiteral("|||"));
}

// Members are found by their group code, so 001 and 002 receive the lists while 004 keeps its
// empty ones.
TEST_P(RightsEditingTest, PushingAGroupReachesOnlyItsMembers) {
    Connection& db = set->db();
    const RightsLists group = read(true, QStringLiteral("G1"));
    RightsEditing::pushGroup(db, QStringLiteral("G1"), group);
    EXPECT_EQ(lists(read(false, QStringLiteral("001"))), lists(group));
    EXPECT_EQ(lists(read(false, QStringLiteral("002"))), lists(group));
    EXPECT_EQ(lists(read(false, QStringLiteral("004"))), QStringLiteral("|||"));
    // A group without members is no error.
    EXPECT_NO_THROW(RightsEditing::pushGroup(db, QStringLiteral("G2"), group));
}

TEST_P(RightsEditingTest, TheOperatorsOwnRightsAreReloaded) {
    Connection& db = set->db();
    LoginName = QStringLiteral("zs");
    UserCode = QStringLiteral("004");
    // HideCost starts as true so that the reload has to change it: it turns false because the
    // lists saved for 004 contain SEE_CB, and true again once they are emptied.
    HideCost = true;
    RightsEditing::saveHolder(db, false, QStringLiteral("004"), read(true, QStringLiteral("G1")),
                              QString());
    RightsEditing::reloadOwnRights(db);
    EXPECT_EQ(RightsMenu, QStringLiteral("'XT','XT_QX'"));
    EXPECT_EQ(RightsBill, QStringLiteral("'RKD1'"));
    EXPECT_EQ(RightsDept, QStringLiteral("'01'"));
    EXPECT_EQ(RightsOther, QStringLiteral("'SEE_CB'"));
    EXPECT_FALSE(HideCost);
    RightsEditing::saveHolder(db, false, QStringLiteral("004"), RightsLists{}, QString());
    RightsEditing::reloadOwnRights(db);
    EXPECT_TRUE(HideCost);
    EXPECT_EQ(RightsMenu, QString());
    EXPECT_EQ(prompt.count(), 0);
}

INSTANTIATE_TEST_SUITE_P(Engines, RightsEditingTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

// Just a "(&X)" at the end of a caption is cut off. One at the front stays, and so does "(接)",
// which has no "&".
TEST(RightsEditing, MenuCaptionsAndTheFrontDeskNode) {
    const struct {
        const char* caption;
        const char* shown;
    } cases[] = {{"系统维护(&X)", "系统维护"},
                 {"帐套选项", "帐套选项"},
                 {"(&A)关于", "(&A)关于"},
                 {"交(接)班(&B)", "交(接)班"}};
    for (const auto& c : cases)
        EXPECT_EQ(RightsEditing::menuCaption(QString::fromUtf8(c.caption)),
                  QString::fromUtf8(c.shown));

    const RightsNode pos = RightsEditing::posNode(QStringLiteral("'QT_TH','QT_CSPZ'"));
    EXPECT_EQ(pos.code, QStringLiteral("POS"));
    EXPECT_EQ(pos.caption, QStringLiteral("前台"));
    EXPECT_FALSE(pos.checked);
    ASSERT_EQ(pos.children.size(), 8);
    EXPECT_EQ(pos.children[1].caption, QStringLiteral("前台退货"));
    EXPECT_TRUE(pos.children[1].checked);
    EXPECT_TRUE(pos.children[7].checked);
    EXPECT_FALSE(pos.children[0].checked);
    // The parent node is not ticked by its children, so POS itself is missing from the list; the
    // two codes come out in the order of the children, positions 1 and 7.
    EXPECT_EQ(TFormDM::JoinRights(RightsEditing::checkedCodes({pos})),
              QStringLiteral("'QT_TH','QT_CSPZ'"));
    EXPECT_EQ(TFormDM::RightsCodes(QStringLiteral("'A','B'")),
              (QStringList{QStringLiteral("A"), QStringLiteral("B")}));
}

} // namespace
