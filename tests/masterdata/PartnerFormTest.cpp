/*
 * Drives the partner window through its controls and handlers and checks the dataset, the last
 * prompt and the tables behind it. The fixture lays down one category per kind, helpers insert
 * partner rows straight into BM_WLDW, and open brings a form to a kind and category. Login name
 * and rights are globals, so they are set before the form is built. Edits stay pending until
 * tbSaveClick, which is why dataset and table can rightly differ in the middle of a test. Answers
 * are queued before the call that asks.
 */
#include "masterdata/ui/ListImport.h"
#include "masterdata/ui/ZL_WLDWForm.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTreeWidget>

namespace {

class PartnerFormTest : public MasterDataTest {
protected:
    // Replaces the category rows of the account set by 101, 201, 301 and 401, one top category for
    // each kind, so the tests can name them and predict the partner codes built on them. The early
    // return covers a base set-up that left set null.
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        exec(QStringLiteral("delete from BM_DWLB"));
        for (int kind = 1; kind <= 4; ++kind)
            category(QString::number(kind) + QStringLiteral("01"), QStringLiteral("*"), kind);
    }
    // CC is written as 0 at any depth, also for a child such as 10101; here the tree is given by
    // FL alone.
    void category(const QString& code, const QString& parent, int kind) {
        exec(QStringLiteral("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values(?,?,?,0,?,'T')"),
             {code, QStringLiteral("类别") + code, parent, kind});
    }
    // Inserts a partner past the form's checks, rights and log. extraColumns must begin with a
    // comma and name as many columns as extra has values: ",LJJF" with {120} adds one column, one
    // mark and one bind at the end, where the fixed values have already been placed. The balances
    // start at 0 and not at null, so the log test can expect changes from 0.00.
    void partner(const QString& code, int kind, const QString& category,
                 const QString& extraColumns = QString(), const QVariantList& extra = {}) {
        QVariantList binds{code, QStringLiteral("单位") + code, kind, category};
        binds << extra;
        QString marks;
        for (int i = 0; i < extra.size(); ++i)
            marks += QStringLiteral(",?");
        exec(QStringLiteral("insert into BM_WLDW(BM,MC,DWLX,LB,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,"
                            "WLYE") +
                 extraColumns + QStringLiteral(") values(?,?,?,?,'T',0,0,0,0,0") + marks +
                 QStringLiteral(")"),
             binds);
    }
    // Call this before the form is built. The rights are names in single quotes separated by
    // commas, as in 'HY_SEE','HY_BJ', and an empty string grants none.
    void login(const char* name, const char* rights) {
        LoginName = QLatin1String(name);
        RightsOther = QString::fromLatin1(rights);
    }
    // Opens the window on the kind and the category (when given).
    void open(TFormZL_WLDW& f, int kind, const QString& category = QString()) {
        f.FormCreate();
        if (f.kind() != kind) {
            // Kinds count from 1 and the RB array from 0. setChecked does not emit clicked, so the
            // handler is called by hand after it.
            f.RB[kind - 1]->setChecked(true);
            f.RB1Click();
        }
        if (!category.isEmpty()) {
            // A failed assertion leaves only this helper, and the test body carries on. ASSERT
            // macros also need a function that returns void, so open cannot hand back a result.
            ASSERT_TRUE(f.selectCategory(category)) << category.toStdString();
        }
    }
    QString field(TFormZL_WLDW& f, const char* name) {
        return f.query().asString(QLatin1String(name));
    }
};

TEST_P(PartnerFormTest, OperatorsSeeAndSaveTheKindsTheirRightsAllow) {
    // Kind 4 is open to each login here; SEE_GHS adds kind 1 and HY_SEE adds kinds 2 and 3. The
    // window starts on kind 1 if allowed, else on 3, else on 4, so with HY_SEE alone it is 3
    // although 2 is enabled. Saving members takes HY_BJ as well. "AdMin" has no rights listed and
    // still gets everything, which also shows that the case of the name does not matter.
    const struct {
        const char* login;
        const char* rights;
        bool enabled[4];
        int firstKind;
        bool savesMembers;
        bool balancesEditable;
    } cases[] = {
        {"zw", "", {false, false, false, true}, 4, false, false},
        {"zw", "'SEE_GHS'", {true, false, false, true}, 1, false, false},
        {"zw", "'HY_SEE'", {false, true, true, true}, 3, false, false},
        {"zw", "'HY_SEE','HY_BJ'", {false, true, true, true}, 3, true, false},
        {"zw", "'SEE_GHS','HY_SEE','HY_BJ'", {true, true, true, true}, 1, true, false},
        {"AdMin", "", {true, true, true, true}, 1, true, true},
    };
    // Lives outside the loop because members saved by earlier cases stay in the table; each case
    // gives its member a new name.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.login) + " " + c.rights);
        login(c.login, c.rights);
        // A new form for each case, built after the login, so that it starts from the rights of
        // that case.
        TFormZL_WLDW f;
        f.FormCreate();
        for (int k = 0; k < 4; ++k)
            EXPECT_EQ(f.RB[k]->isEnabled(), c.enabled[k]) << "kind " << k + 1;
        EXPECT_EQ(f.kind(), c.firstKind);
        DBGrid* grid = f.panel->DBGrid1;
        // Looks the column up by field name, since its position depends on the grid's layout. Only
        // the administrator's row of the table expects it to be writable.
        EXPECT_EQ(!grid->column(grid->indexOfField(QStringLiteral("YINSYE"))).readOnly,
                  c.balancesEditable);

        // An ordinary customer is saved by everybody.
        if (f.kind() != 4) {
            f.RB[3]->setChecked(true);
            f.RB1Click();
        }
        ASSERT_TRUE(f.selectCategory(QStringLiteral("401")));
        f.panel->navInsert();
        f.query().setValue(QStringLiteral("MC"), QStringLiteral("散客"));
        f.tbSaveClick();
        EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));

        // Without HY_SEE the button of kind 3 is disabled, so there is no way to the members and
        // nothing more to check.
        if (!c.enabled[2])
            continue;
        f.RB[2]->setChecked(true);
        f.RB1Click();
        ASSERT_TRUE(f.selectCategory(QStringLiteral("301")));
        f.panel->navInsert();
        f.query().setValue(QStringLiteral("MC"), QStringLiteral("会员") + QString::number(++n));
        // Compared relatively, because the table may already hold members from earlier cases.
        const int before = count(QStringLiteral("select count(*) from BM_WLDW where DWLX=3"));
        f.tbSaveClick();
        if (c.savesMembers) {
            EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW where DWLX=3")),
                      before + 1);
        } else {
            EXPECT_EQ(prompt.last().text,
                      QStringLiteral("对不起，您没有[编辑会员及往来单位权]！\r\r请在[系统维护->"
                                     "权限设置->其它]中设置！"));
            EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW where DWLX=3")), before);
            // Without the right pending members are dropped by the next listing, never asked.
            const int shown = prompt.count();
            f.RefreshList();
            EXPECT_EQ(prompt.count(), shown);
            EXPECT_FALSE(f.query().hasPendingChanges());
        }
    }
}

TEST_P(PartnerFormTest, NewPartnersTakeConsecutiveCodesAndTheTermsOfTheirKind) {
    // Level 1 loses with 95, and levels 3 and 2 tie at 100. Code 3 is inserted ahead of 2, so
    // simply taking the first row found with the highest value would give the wrong level.
    exec(QStringLiteral("insert into BM_HYJB(BM,MC,SX,XX,ZK,JG,SB_FLAG,SJ_FLAG,QY_FLAG) values"
                        "('1','普通',0,1000,95,'零售价','F','T','T'),"
                        "('3','金卡',5000,0,100,'会员价','T','F','T'),"
                        "('2','银卡',1000,5000,100,'售价一','F','T','T')"));
    TFormZL_WLDW f;
    open(f, 3, QStringLiteral("301"));
    f.panel->navInsert();
    // A partner code is the category code plus a four-digit number. The second insert has to see
    // the pending 3010001 to arrive at 3010002.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("3010001"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("3010002"));
    // The highest discount wins, ties by code.
    EXPECT_EQ(field(f, "HYJB"), QStringLiteral("2"));
    EXPECT_EQ(field(f, "SYJG"), QStringLiteral("售价一"));
    EXPECT_EQ(f.query().asFloat(QStringLiteral("SYZK")), 100);
    EXPECT_EQ(field(f, "SJ_FLAG"), QStringLiteral("T"));
    EXPECT_EQ(field(f, "SB_FLAG"), QStringLiteral("F"));
    EXPECT_EQ(field(f, "LB"), QStringLiteral("301"));
    EXPECT_EQ(f.query().asInteger(QStringLiteral("DWLX")), 3);
    EXPECT_EQ(f.query().asInteger(QStringLiteral("XYTS")), 360);
    EXPECT_EQ(f.query().value(QStringLiteral("DJRQ")).toDate(), ServerDate);
    EXPECT_EQ(field(f, "QY_FLAG"), QStringLiteral("T"));
    // Setting the name also fills JP with the initials of its syllables, so 张三 gives ZS.
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("张三"));
    EXPECT_EQ(field(f, "JP"), QStringLiteral("ZS"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // Both rows are written, including the first, whose name was never filled in.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW where LB='301'")), 2);
}

TEST_P(PartnerFormTest, WithoutLevelsAMemberBuysAtRetailPriceAndCustomersLikewise) {
    TFormZL_WLDW f;
    open(f, 3, QStringLiteral("301"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "SYJG"), QStringLiteral("零售价"));
    EXPECT_EQ(f.query().asFloat(QStringLiteral("SYZK")), 100);
    // With BM_HYJB empty there is no level to copy from, so level and flags stay blank; only price
    // and discount fall back to fixed values. The customer below gets F for both flags instead.
    EXPECT_EQ(field(f, "HYJB"), QString());
    EXPECT_EQ(field(f, "SB_FLAG"), QString());

    // The new member is still pending, so changing the kind raises the question whether to save.
    // No lets the change go ahead without that row.
    prompt.answer(ID::NO);
    f.RB[3]->setChecked(true);
    f.RB1Click();
    ASSERT_TRUE(f.selectCategory(QStringLiteral("401")));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("4010001"));
    EXPECT_EQ(field(f, "SYJG"), QStringLiteral("零售价"));
    EXPECT_EQ(f.query().asFloat(QStringLiteral("SYZK")), 100);
    EXPECT_EQ(field(f, "SB_FLAG"), QStringLiteral("F"));
    EXPECT_EQ(field(f, "SJ_FLAG"), QStringLiteral("F"));
}

TEST_P(PartnerFormTest, InsertsNeedALowestCategoryAndSavesACodeAndACategory) {
    // This child makes 101 a category that is not the lowest, so 101 must now refuse inserts while
    // 10101 takes them.
    category(QStringLiteral("10101"), QStringLiteral("101"), 1);
    TFormZL_WLDW f;
    open(f, 1);
    // No category has been chosen yet, so the message names the root node of the tree. The three
    // refusals use whatever node is current, and none of them may leave a row behind.
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择具体的[供货商类别]！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    ASSERT_TRUE(f.selectCategory(QStringLiteral("101")));
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("请先在左侧窗口中选择[101.类别101]的最下一级类别！"));
    // The command nodes are no category either.
    ASSERT_TRUE(f.selectCategory(QStringLiteral("RefreshTreeView")));
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择具体的[刷新列表]！"));
    EXPECT_EQ(f.query().recordCount(), 0);

    ASSERT_TRUE(f.selectCategory(QStringLiteral("10101")));
    f.panel->navInsert();
    // The number follows the full category code: 10101 plus 0001.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("101010001"));
    // Both fields are blanked at once to show the order of the checks: the code is asked for
    // first, and only when it is filled does the missing category come up.
    f.query().setValue(QStringLiteral("BM"), QString());
    f.query().setValue(QStringLiteral("LB"), QString());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[编码]还没有填呢！"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("X1"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行的[类别]还没有填呢！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW")), 0);
}

TEST_P(PartnerFormTest, APartnerThatAnythingStillRefersToIsNeverDeleted) {
    // Five of these eight partners get one obstacle each: a receipt, points of 120, a card, a card
    // balance of 50 and a sale. 1010002, 3010004 and 4010002 have none. The receipt carries SH 'F'
    // and the sale SH 'T', so a document blocks the delete with either value.
    partner(QStringLiteral("1010001"), 1, QStringLiteral("101"));
    partner(QStringLiteral("1010002"), 1, QStringLiteral("101"));
    partner(QStringLiteral("3010001"), 3, QStringLiteral("301"), QStringLiteral(",LJJF"), {120});
    partner(QStringLiteral("3010002"), 3, QStringLiteral("301"));
    partner(QStringLiteral("3010003"), 3, QStringLiteral("301"), QStringLiteral(",CARD_YE"), {50});
    partner(QStringLiteral("3010004"), 3, QStringLiteral("301"));
    partner(QStringLiteral("4010001"), 4, QStringLiteral("401"));
    partner(QStringLiteral("4010002"), 4, QStringLiteral("401"));
    exec(QStringLiteral("insert into RKD_ZB(ID,DWBM,SH) values('R1','1010001','F')"));
    exec(QStringLiteral("insert into HY_CARD(CARD,KHBM,STATE) values('C1','3010002','在用')"));
    exec(QStringLiteral("insert into XSD_ZB(ID,DWBM,SH) values('X1','4010001','T')"));
    // The refusals quote the display names of the document tables. Reading them from GG_TB_ZB
    // keeps the expected text in step with the table descriptions.
    const QString receipts =
        value(QStringLiteral("select DisplayName from GG_TB_ZB where TableName='RKD_ZB'"));
    const QString sales =
        value(QStringLiteral("select DisplayName from GG_TB_ZB where TableName='XSD_ZB'"));
    const struct {
        int kind;
        const char* code;
        QString refusal;
    } cases[] = {
        {1, "1010001",
         QStringLiteral("该[往来单位]在[") + receipts + QStringLiteral("]中已使用，不能删除！")},
        {3, "3010001", QStringLiteral("该[往来单位]的[累计积分]不为零，不能删除！")},
        {3, "3010002", QStringLiteral("该[往来单位]在[会员卡]中已使用，不能删除！")},
        {3, "3010003", QStringLiteral("该[往来单位]的[储值卡余额]不为零，不能删除！")},
        {4, "4010001",
         QStringLiteral("该[往来单位]在[") + sales + QStringLiteral("]中已使用，不能删除！")},
    };
    TFormZL_WLDW f;
    f.FormCreate();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        // The cases are sorted by kind, so the window changes kind only when needed. The row must
        // be in the current list for locate to find it.
        if (f.kind() != c.kind) {
            f.RB[c.kind - 1]->setChecked(true);
            f.RB1Click();
        }
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QString::fromLatin1(c.code)));
        f.panel->navDelete();
        EXPECT_EQ(prompt.last().text, c.refusal);
        // Nothing may stay marked for deletion, or the save after the loop would remove the
        // partner after all.
        EXPECT_FALSE(f.query().hasPendingChanges());
    }
    // Unused partners of any kind go with the save.
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("4010002")));
    f.panel->navDelete();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW where BM='4010002'")), 0);

    // Dealers and members need the delete right besides.
    login("zw", "'HY_SEE','HY_BJ'");
    TFormZL_WLDW g;
    open(g, 3);
    // Nothing refers to 3010004, so the refusal can only come from the missing right. HY_BJ lets
    // this user save members but not delete them.
    ASSERT_TRUE(g.query().locate(QStringLiteral("BM"), QStringLiteral("3010004")));
    g.panel->navDelete();
    EXPECT_EQ(
        prompt.last().text,
        QStringLiteral(
            "对不起，您没有[删除会员及往来单位权]！\r\r请在[系统维护->权限设置->其它]中设置！"));
    EXPECT_FALSE(g.query().hasPendingChanges());
    // Eight partners were inserted and only 4010002 was deleted.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW")), 7);
}

TEST_P(PartnerFormTest, OnlyTheAdministratorEditsBalancesAndEachEditIsLogged) {
    partner(QStringLiteral("1010001"), 1, QStringLiteral("101"));
    login("Admin", "");
    {
        // The inner block destroys this window before the login changes, so the second window
        // starts with the other user's rights.
        TFormZL_WLDW f;
        open(f, 1);
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("1010001")));
        f.query().setValue(QStringLiteral("YINSYE"), 100);
        f.query().setValue(QStringLiteral("YUSYE"), 30);
        f.query().setValue(QStringLiteral("YINFYE"), 20);
        f.query().setValue(QStringLiteral("YUFYE"), 5);
        const int logs = count(QStringLiteral("select count(*) from GG_LOG"));
        // WLYE is not set by the test; the save works it out as YINSYE - YUSYE - YINFYE + YUFYE,
        // here 100 - 30 - 20 + 5 = 55.
        f.tbSaveClick();
        ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
        EXPECT_DOUBLE_EQ(
            db().scalar(QStringLiteral("select WLYE from BM_WLDW where BM='1010001'")).toDouble(),
            55);
        // Four balances were changed and a fifth derived, yet the save adds a single log row that
        // holds them together.
        EXPECT_EQ(count(QStringLiteral("select count(*) from GG_LOG")), logs + 1);
        const QString text = value(QStringLiteral("select CONTENT from GG_LOG order by ID desc"));
        EXPECT_TRUE(text.contains(QStringLiteral("1010001"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("YINSYE:0.00->100.00"))) << text.toStdString();
        EXPECT_TRUE(text.contains(QStringLiteral("WLYE:0.00->55.00"))) << text.toStdString();

        // A second edit is logged against what the first one wrote.
        f.query().setValue(QStringLiteral("YUSYE"), 40);
        // Raising YUSYE from 30 to 40 lowers WLYE from 55 to 45. The log must show 30.00 as the
        // old value and not the 0.00 the form first loaded.
        f.tbSaveClick();
        EXPECT_DOUBLE_EQ(
            db().scalar(QStringLiteral("select WLYE from BM_WLDW where BM='1010001'")).toDouble(),
            45);
        EXPECT_TRUE(value(QStringLiteral("select CONTENT from GG_LOG order by ID desc"))
                        .contains(QStringLiteral("YUSYE:30.00->40.00")));
    }

    // Anybody else's change of a balance (an import, a paste) never reaches the table.
    login("zw", "'SEE_GHS'");
    TFormZL_WLDW g;
    open(g, 1);
    ASSERT_TRUE(g.query().locate(QStringLiteral("BM"), QStringLiteral("1010001")));
    // Setting the value in the dataset goes past the read-only grid column, so the save itself has
    // to hold the balance back. It does so silently: the new name is written, the table keeps 100
    // and no log row is added.
    g.query().setValue(QStringLiteral("YINSYE"), 900);
    g.query().setValue(QStringLiteral("MC"), QStringLiteral("改名"));
    const int logs = count(QStringLiteral("select count(*) from GG_LOG"));
    g.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_DOUBLE_EQ(
        db().scalar(QStringLiteral("select YINSYE from BM_WLDW where BM='1010001'")).toDouble(),
        100);
    EXPECT_EQ(value(QStringLiteral("select MC from BM_WLDW where BM='1010001'")),
              QStringLiteral("改名"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from GG_LOG")), logs);
}

TEST_P(PartnerFormTest, ShortCodesFillThePendingRowsWithinTheColumnWidth) {
    partner(QStringLiteral("3010001"), 3, QStringLiteral("301"), QStringLiteral(",JP"),
            {QStringLiteral("OLD")});
    // Changing the name in SQL leaves JP at OLD, so the fill has an outdated code to replace. No
    // condition is needed, since this is the only partner.
    exec(QStringLiteral("update BM_WLDW set MC='王小明'"));
    // This user may see members but not edit them, which separates filling the codes from writing
    // them.
    login("zw", "'HY_SEE'");
    TFormZL_WLDW f;
    open(f, 3);
    prompt.answer(ID::YES);
    f.tbJPClick();
    EXPECT_EQ(field(f, "JP"), QStringLiteral("WXM"));
    EXPECT_TRUE(f.query().hasPendingChanges());
    EXPECT_EQ(value(QStringLiteral("select JP from BM_WLDW")), QStringLiteral("OLD"));
    // The fill is written by the save alone, under its right.
    f.tbSaveClick();
    EXPECT_TRUE(
        prompt.last().text.startsWith(QStringLiteral("对不起，您没有[编辑会员及往来单位权]")));
    EXPECT_EQ(value(QStringLiteral("select JP from BM_WLDW")), QStringLiteral("OLD"));

    const int width =
        count(QStringLiteral("select KD from GG_TB_MX where TableName='BM_WLDW' and MC='JP'"));
    // With a width of 0 the expected string below would be empty, and an empty JP would pass the
    // comparison.
    ASSERT_GT(width, 0);
    // 0x738B is 王, whose initial is W. The name has five characters more than JP can hold, so the
    // code must be cut to exactly width letters instead of overflowing the column.
    f.query().setValue(QStringLiteral("MC"), QString(width + 5, QChar(0x738B)));
    EXPECT_EQ(field(f, "JP"), QString(width, QLatin1Char('W')));
}

TEST_P(PartnerFormTest, BirthdaysAreKeptInTheirLunarOrSolarForm) {
    partner(QStringLiteral("3010001"), 3, QStringLiteral("301"));
    TFormZL_WLDW f;
    open(f, 3);
    ASSERT_EQ(f.query().recordCount(), 1);
    // setText hands the field a text as if it had been typed, so the field can convert or refuse
    // it before it is stored.
    DatasetFields& fields = DatasetFields::of(f.query());
    // A date with dashes is taken as a solar birthday and padded to two digits, so 1985-3-5 is
    // stored as 1985-03-05.
    fields.setText(QStringLiteral("SR"), QStringLiteral("1985-3-5"));
    EXPECT_EQ(field(f, "SR"), QStringLiteral("1985-03-05"));
    EXPECT_TRUE(f.Label_SR->text().startsWith(QStringLiteral("公历1985年3月5日")))
        << f.Label_SR->text().toStdString();
    // Four digits are month and day of a lunar birthday without a year: 0815 is the 15th day of
    // the 8th month. The text is stored as it is, so the two forms remain distinguishable.
    fields.setText(QStringLiteral("SR"), QStringLiteral("0815"));
    EXPECT_EQ(field(f, "SR"), QStringLiteral("0815"));
    EXPECT_TRUE(f.Label_SR->text().startsWith(QStringLiteral("农历8月15日")))
        << f.Label_SR->text().toStdString();
    // Slashes are not accepted as a date. The warning leaves the previous value 0815 in place.
    fields.setText(QStringLiteral("SR"), QStringLiteral("1985/03/05"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("[生日]的值[1985/03/05]不是日期！")));
    EXPECT_EQ(field(f, "SR"), QStringLiteral("0815"));
}

TEST_P(PartnerFormTest, PagesSearchesAndFooterSums) {
    for (int i = 1; i <= 5; ++i)
        partner(QStringLiteral("401000%1").arg(i), 4, QStringLiteral("401"), QStringLiteral(",DH"),
                {QStringLiteral("1380000000%1").arg(i)});
    // Run before the supplier is added, so only the five customers get a balance. The footer must
    // then show 5 times 10, which is 50.
    exec(QStringLiteral("update BM_WLDW set YINSYE=10,WLYE=10"));
    partner(QStringLiteral("1010001"), 1, QStringLiteral("101"));
    TFormZL_WLDW f;
    open(f, 4);
    EXPECT_EQ(f.query().recordCount(), 5);
    // Setting the text changes nothing yet; the exit handler applies the size. Five records at 2
    // per page make pages of 2, 2 and 1, so the last page holds only 4010005 and the one before it
    // begins with 4010003.
    f.Edit_PageSize->setText(QStringLiteral("2"));
    f.Edit_PageSizeExit();
    EXPECT_EQ(f.pageCount(), 3);
    EXPECT_EQ(f.recordCount(), 5);
    EXPECT_EQ(f.Label_PageInfo->text(), QStringLiteral("第1页 共3页 记录总数：5"));
    f.spLastClick();
    EXPECT_EQ(f.query().recordCount(), 1);
    EXPECT_EQ(field(f, "BM"), QStringLiteral("4010005"));
    EXPECT_FALSE(f.spNext->isEnabled());
    f.spPriorClick();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("4010003"));

    // With paging on only Enter searches.
    f.ComboBox_Filter->setCurrentText(QStringLiteral("电话"));
    f.Edit_FilterContent->setText(QStringLiteral("13800000004"));
    // The filter has been typed, but the window is still on the page reached by spPriorClick, so
    // no search has run.
    EXPECT_EQ(f.pageNo(), 2);
    f.Edit_FilterContentKeyDown();
    EXPECT_EQ(f.recordCount(), 1);
    EXPECT_EQ(field(f, "BM"), QStringLiteral("4010004"));

    f.Edit_FilterContent->clear();
    // A page size of 0 switches paging off. Together with the cleared filter this brings all five
    // customers back into the list, and the footer is counted over them.
    f.Edit_PageSize->setText(QStringLiteral("0"));
    f.Edit_PageSizeExit();
    f.CheckBox2->setChecked(true);
    f.CheckBox2Click();
    DBGrid* grid = f.panel->DBGrid1;
    EXPECT_EQ(grid->footerRowCount(), 1);
    EXPECT_EQ(grid->footerValue(grid->indexOfField(QStringLiteral("MC"))),
              QStringLiteral("合计(记录:5)"));
    EXPECT_DOUBLE_EQ(grid->footerValue(grid->indexOfField(QStringLiteral("WLYE"))).toDouble(), 50);
}

TEST_P(PartnerFormTest, AnImportAppendsPendingRowsWithTheImportDefaultsOnly) {
    TFormZL_WLDW f;
    open(f, 4, QStringLiteral("401"));
    ListImport() = [](QWidget*, const QString& key, DBGrid* grid) {
        EXPECT_EQ(key, QStringLiteral("WLDW"));
        Dataset& rows = *grid->dataset();
        // Tag is 1 while the import runs and must be 0 again after it. It tells rows appended by
        // an import from those a user inserts.
        EXPECT_EQ(rows.property("Tag").toInt(), 1);
        for (const char* code : {"A1", "A2"}) {
            rows.append();
            rows.setValue(QStringLiteral("BM"), QLatin1String(code));
            rows.setValue(QStringLiteral("MC"), QStringLiteral("导入"));
            rows.post();
        }
    };
    f.tbImportClick();
    // The hook is not owned by the form and would outlive this test, so it is cleared at once.
    ListImport() = nullptr;
    EXPECT_EQ(f.query().property("Tag").toInt(), 0);
    EXPECT_EQ(f.query().pendingCount(), 2);
    EXPECT_EQ(field(f, "BM"), QStringLiteral("A2"));
    // Category and kind come from the window's current selection, and QY_FLAG is set to T. XYTS
    // stays null, whereas a row inserted by hand for a member gets 360.
    EXPECT_EQ(field(f, "LB"), QStringLiteral("401"));
    EXPECT_EQ(f.query().asInteger(QStringLiteral("DWLX")), 4);
    EXPECT_EQ(field(f, "QY_FLAG"), QStringLiteral("T"));
    EXPECT_TRUE(f.query().isNull(QStringLiteral("XYTS")));
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_WLDW where LB='401' and DWLX=4")), 2);
}

// TEST_P cases run only for the parameters their suite is instantiated with, so a new suite needs
// a line of its own like this one.
MASTERDATA_ENGINES(PartnerFormTest);

} // namespace
