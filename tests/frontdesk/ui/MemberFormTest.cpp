/*
 * Tests the member maintenance window: listing by category, filtering, paging, inserting, deleting
 * and editing. The fixture empties the partner table and builds a small category tree, so a test
 * can compare the list with exactly the members it added. Tests choose a category, refresh the
 * list and then read or edit the form's query, whose current row is the one that edits and deletes
 * act on. Edits and deletes are pending until the save button is clicked. Paging switches and the
 * login name are globals that affect the form, and tests set them before opening one.
 */
#include "frontdesk/MemberList.h"
#include "frontdesk/ui/HYForm.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/LunarCalendar.h"
#include "shell/ui/CX_TJForm.h"
#include "tests/frontdesk/CashierFixture.h"
#include "trade/ui/CustomerRecordForms.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>
#include <QTreeWidget>

namespace {

class MemberFormTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        RightsOther = "'SEE_CB','HY_SEE','HY_BJ','HY_Delete'";
        // Members that came with the base fixture are removed, as the lists below are compared in
        // full.
        exec("delete from BM_WLDW");
        // A parent of * marks a top category. 301 has the child 30101 and so is not a leaf, while
        // 302 has no children and can take new members.
        for (const auto& [code, parent] : {std::pair{"301", "*"}, {"30101", "301"}, {"302", "*"}})
            exec("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values(?,?,?,0,3,'T')",
                 {QLatin1String(code), QStringLiteral("类别") + QLatin1String(code),
                  QLatin1String(parent)});
    }
    // Adds a member with all balances at zero but 500 points, both collected and left. The name is
    // the code with a fixed prefix, so 3020001 can be found by either.
    void member(const QString& code, const QString& category, const QString& birthday = {},
                const char* enabled = "T") {
        exec(
            "insert into BM_WLDW(BM,MC,DWLX,LB,SR,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE,LJXF,LJJF,"
            "DXJF,SYJF,CARD_CZ,CARD_XF,CARD_YE) values(?,?,3,?,?,?,0,0,0,0,0,0,500,0,500,0,0,0)",
            {code, QStringLiteral("会员") + code, category, birthday, QLatin1String(enabled)});
    }
    void open(TFormHY& f, const QString& category) {
        f.FormCreate();
        // A failing ASSERT returns from this helper only, and the calling test carries on. The
        // category % stands for the whole tree.
        ASSERT_TRUE(f.selectCategory(category)) << category.toStdString();
        f.RefreshList();
    }
    // Walks the query itself, so the cursor ends behind the last row. Locate a row again before
    // editing or deleting after this call.
    QStringList listed(TFormHY& f) {
        QStringList codes;
        for (f.query().first(); !f.query().eof(); f.query().next())
            codes << f.query().asString("BM");
        return codes;
    }
};

TEST_P(MemberFormTest, InsertNeedsALeafCategoryAndContinuesItsNumbering) {
    member("3020001", "302");
    member("3010001", "30101");
    member("3020003", "302", {}, "F"); // disabled: not listed, but numbered
    TFormHY f;
    open(f, "%");
    EXPECT_EQ(f.windowTitle(), QStringLiteral("VIP会员管理"));
    EXPECT_EQ(listed(f), (QStringList{"3010001", "3020001"}));
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text, QStringLiteral("请先在左侧窗口中选择具体的[VIP会员类别]！"));
    // 301 is a real category but has a child below it, so the insert is refused with a different
    // message from the one for no choice at all.
    ASSERT_TRUE(f.selectCategory("301"));
    f.RefreshList();
    f.panel->navInsert();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("请先在左侧窗口中选择[301.类别301]的最下一级类别！"));

    ASSERT_TRUE(f.selectCategory("302"));
    f.RefreshList();
    f.panel->navInsert();
    // The highest code in 302 is the disabled 3020003, so the new one is 3020004. Numbering from
    // the visible list would give 3020002 and leave the disabled row out of account.
    EXPECT_EQ(f.query().asString("BM"), "3020004");
    EXPECT_EQ(f.query().asString("LB"), "302");
    EXPECT_EQ(f.query().asInteger("DWLX"), 3);
    f.query().setValue("MC", QStringLiteral("王五"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // The initials were never typed; the save derived them from the name.
    EXPECT_EQ(scalar("select JP from BM_WLDW where BM='3020004'").toString(), "WW");
}

TEST_P(MemberFormTest, AnyNonZeroBalanceBlocksTheDelete) {
    member("3020001", "302");
    member("3020002", "302");
    // Balances that cancel out still block; points too.
    exec("update BM_WLDW set YUSYE=100,YINSYE=-100,LJJF=0,SYJF=0 where BM='3020001'");
    exec("update BM_WLDW set LJJF=0,SYJF=0 where BM='3020002'");
    TFormHY f;
    open(f, "302");
    ASSERT_TRUE(f.query().locate("BM", "3020001"));
    f.panel->navDelete();
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("不为零，不能删除！")))
        << prompt.last().text.toStdString();
    EXPECT_EQ(f.query().recordCount(), 2);
    ASSERT_TRUE(f.query().locate("BM", "3020002"));
    f.panel->navDelete();
    // The delete is written to the table by the save, not by the navigator button.
    f.tbSaveClick();
    EXPECT_EQ(number("select count(*) from BM_WLDW where BM='3020002'"), 0);
}

TEST_P(MemberFormTest, BirthdayFilterMatchesSolarAndLunarForms) {
    // The last four characters of the lunar date are its month and day. Put after 1985 they form
    // an undashed lunar birthday, whereas solar birthdays are stored with dashes.
    const QString lunar = SolarToLunar(ServerDate).right(4);
    const QString tomorrowLunar = SolarToLunar(ServerDate.addDays(1)).right(4);
    member("3020001", "302", "1990-03-14");
    member("3020002", "302", "1985" + lunar);
    member("3020003", "302", "1990-03-15");
    member("3020004", "302", "1985" + tomorrowLunar);
    TFormHY f;
    open(f, "%");
    f.CheckBox_SR->setChecked(true);
    // Text that is no number has to behave like 0 and list the birthdays of the business date.
    for (const char* days : {"0", "abc"}) {
        f.Edit_Days->setText(QLatin1String(days));
        f.RefreshList();
        EXPECT_EQ(listed(f), (QStringList{"3020001", "3020002"})) << days;
    }
    // One day ahead selects tomorrow's birthdays alone; those of today drop out, so the number is
    // an offset and not a range.
    f.Edit_Days->setText("1");
    f.RefreshList();
    EXPECT_EQ(listed(f), (QStringList{"3020003", "3020004"}));
}

TEST_P(MemberFormTest, ForcedPagingAndTheConditionDialogNarrowTheList) {
    for (int i = 1; i <= 3; ++i)
        member(QStringLiteral("302000%1").arg(i), "302");
    ForcePage = true;
    // Three members at two to a page make two pages, and the second holds just 3020003.
    PageSize5 = 2;
    TFormHY f;
    open(f, "%");
    EXPECT_EQ(f.pageSize(), 2);
    EXPECT_EQ(f.pageCount(), 2);
    EXPECT_EQ(f.recordCount(), 3);
    EXPECT_EQ(listed(f).size(), 2);
    f.spNextClick();
    EXPECT_EQ(listed(f), QStringList{"3020003"});

    prompt.answerModal([](QDialog* d) {
        auto* tj = qobject_cast<TFormCX_TJ*>(d);
        if (!tj)
            return 0;
        // The lambda plays the user: it leaves a condition in the dialog and returns 1 to accept
        // it. Only the name ending in 0002 matches.
        tj->ConditionText = QStringLiteral("MC like '%0002'");
        return 1;
    });
    f.tbTJClick();
    f.spFirstClick();
    EXPECT_EQ(listed(f), QStringList{"3020002"});
    ForcePage = false;
}

TEST_P(MemberFormTest, FilterTextAndDialogConditionsReachTheStatementAsValues) {
    member("3020001", "302");
    member("3020002", "302");
    member("3020003", "302");
    // One member gets a name with a quote in it and a registration date in May; the other two are
    // registered in June. Every case below can then be told apart by its result.
    exec("update BM_WLDW set MC=?,DJRQ=? where BM='3020001'",
         {QStringLiteral("O'Neil"), QDateTime(QDate(2024, 5, 3), QTime(10, 0))});
    exec("update BM_WLDW set DJRQ=? where BM<>'3020001'",
         {QDateTime(QDate(2024, 6, 1), QTime(9, 0))});
    // Pasted into the statement this text would end the string and match all rows. Bound as a
    // value it is just a name that nobody has, so the expected list is empty.
    const QString hostile = QStringLiteral("' or 1=1 --");
    const QueryCondition::Item name{QStringLiteral("名称"), "string", {}, {}, "MC"};
    const QueryCondition::Item registered{QStringLiteral("登记日期"), "date", {}, {}, "DJRQ"};
    Connection& conn = TFormDM::Instance().MainConnection;
    // filter is typed into the window and dialog is returned by the condition dialog. Where both
    // are given, a member has to satisfy the two together. The last case has the same first and
    // last day, 1 June, and must still find rows registered at 9:00 that day.
    const struct {
        const char* what;
        QString filter;
        QString dialog;
        QStringList listed;
    } cases[] = {
        {"hostile filter", hostile, {}, {}},
        {"hostile condition",
         {},
         QueryCondition::conditionText({QueryCondition::textCondition(name, hostile)}),
         {}},
        {"quote in filter", "O'N", {}, {"3020001"}},
        {"quote in condition",
         {},
         QueryCondition::conditionText({QueryCondition::textCondition(name, "O'N")}),
         {"3020001"}},
        {"date condition",
         {},
         QueryCondition::conditionText(QueryCondition::dateConditions(
             conn, registered, QDate(2024, 5, 1), QDate(2024, 5, 31))),
         {"3020001"}},
        {"both",
         QStringLiteral("会员"),
         QueryCondition::conditionText(QueryCondition::dateConditions(
             conn, registered, QDate(2024, 6, 1), QDate(2024, 6, 1))),
         {"3020002", "3020003"}},
    };
    TFormHY f;
    open(f, "%");
    f.ComboBox_Filter->setCurrentText(QStringLiteral("名称"));
    for (const auto& c : cases) {
        prompt.answerModal([&](QDialog* d) {
            auto* tj = qobject_cast<TFormCX_TJ*>(d);
            if (!tj)
                return 0;
            tj->ConditionText = c.dialog;
            return 1;
        });
        f.tbTJClick();
        f.Edit_Filter->setText(c.filter);
        f.RefreshList();
        EXPECT_EQ(listed(f), c.listed) << c.what;
        // These are pieces of the typed texts and dates. None may occur in the statement, which
        // shows that the values travel as parameters.
        for (const char* typed : {"1=1", "O'", "2024-"})
            EXPECT_FALSE(f.query().sql().contains(QLatin1String(typed)))
                << c.what << ": " << f.query().sql().toStdString();
    }

    // The values are bound into the count and the page boundary too.
    ForcePage = true;
    PageSize5 = 1;
    TFormHY paged;
    open(paged, "%");
    paged.ComboBox_Filter->setCurrentText(QStringLiteral("名称"));
    paged.Edit_Filter->setText(QStringLiteral("会员"));
    paged.RefreshList();
    EXPECT_EQ(paged.recordCount(), 2);
    paged.spNextClick();
    EXPECT_EQ(listed(paged), QStringList{"3020003"});
    ForcePage = false;
}

TEST_P(MemberFormTest, OnlyTheAdministratorsAccountEditsAreKeptAndLogged) {
    member("3020001", "302");
    {
        // The block destroys this form before the login name changes. The save drops the points
        // edit of an ordinary user, so the column keeps its 500.
        TFormHY f;
        open(f, "302");
        f.query().setValue("LJJF", 800);
        f.tbSaveClick();
        EXPECT_EQ(number("select LJJF from BM_WLDW where BM='3020001'"), 500);
    }
    LoginName = "admin";
    TFormHY f;
    open(f, "302");
    f.query().setValue("LJJF", 800);
    // The remaining points follow the collected ones at once, before any save, and the card
    // balance follows the top-up total in the same way. Nothing has been redeemed or spent, so the
    // figures are equal.
    EXPECT_EQ(f.query().asFloat("SYJF"), 800);
    f.query().setValue("CARD_CZ", 300);
    EXPECT_EQ(f.query().asFloat("CARD_YE"), 300);
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(number("select SYJF from BM_WLDW where BM='3020001'"), 800);
    const QString log =
        scalar("select CONTENT from GG_LOG where CONTENT like ?", {QStringLiteral("修改VIP会员%")})
            .toString();
    // The log gives old and new values, and it covers CARD_YE too, which was changed by
    // calculation and not typed.
    EXPECT_TRUE(log.contains("LJJF 500->800")) << log.toStdString();
    EXPECT_TRUE(log.contains("CARD_YE 0->300")) << log.toStdString();
}

TEST_P(MemberFormTest, LevelNameFollowsTheLevelWithoutMakingTheListUnsaved) {
    exec("insert into BM_HYJB(BM,MC,ZK,QY_FLAG) values('01','普通卡',100,'T')");
    exec("insert into BM_HYJB(BM,MC,ZK,QY_FLAG) values('02','金卡',90,'T')");
    member("3020001", "302");
    member("3020002", "302");
    exec("update BM_WLDW set HYJB='02' where BM='3020001'");
    TFormHY f;
    open(f, "302");
    const int column = f.panel->DBGrid1->indexOfField("HYJBMC");
    // The name column must stand directly to the right of the level code, and it is read-only
    // because its text is looked up from that code.
    ASSERT_EQ(column, f.panel->DBGrid1->indexOfField("HYJB") + 1);
    EXPECT_EQ(f.panel->DBGrid1->column(column).title, QStringLiteral("会员级别|名称"));
    EXPECT_TRUE(f.panel->DBGrid1->column(column).readOnly);
    ASSERT_TRUE(f.query().locate("BM", "3020001"));
    EXPECT_EQ(f.query().asString("HYJBMC"), QStringLiteral("金卡"));
    ASSERT_TRUE(f.query().locate("BM", "3020002"));
    EXPECT_TRUE(f.query().asString("HYJBMC").isEmpty());
    // Looking up the names while moving through the rows must not count as an edit, or the form
    // would treat an untouched list as unsaved.
    EXPECT_FALSE(f.query().hasPendingChanges());

    // The cursor is still on 3020002 from the last locate, so that is the member who receives
    // level 01.
    f.query().setValue("HYJB", "01");
    EXPECT_EQ(f.query().asString("HYJBMC"), QStringLiteral("普通卡"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(scalar("select HYJB from BM_WLDW where BM='3020002'").toString(), "01");
}

TEST_P(MemberFormTest, PopUpAndDoubleClickOpenTheCurrentMembersRecords) {
    member("3020001", "302");
    exec("insert into YGD_ZB(ID,RQ,DWBM,DWMC,SH) values('Y1',?,'3020001','会员3020001','T')",
         {ServerDate});
    TFormHY f;
    open(f, "302");
    QStringList opened;
    // Notes the title of each dialog opened, plus the row count for the optometry window, and
    // closes it with 0.
    auto record = [&](QDialog* d) {
        opened << d->windowTitle();
        if (auto* optometry = qobject_cast<TFormCX_YGJL*>(d))
            opened << QString::number(optometry->DBGridEh1->rowCount());
        return 0;
    };
    const QList<QAction*> actions = f.panel->DBGrid1->actions();
    ASSERT_EQ(actions.size(), 2);
    EXPECT_EQ(actions[0]->text(), QStringLiteral("验光记录(&Y)"));
    EXPECT_EQ(actions[1]->text(), QStringLiteral("消费记录(&X)"));
    // The handler is queued again before each trigger, because one queued answer serves one
    // dialog.
    prompt.answerModal(record);
    actions[0]->trigger();
    prompt.answerModal(record);
    actions[1]->trigger();
    prompt.answerModal(record);
    // A double click opens the same window as the second menu action, the consumption records.
    emit f.panel->DBGrid1->doubleClicked(f.panel->DBGrid1->model()->index(0, 1));
    EXPECT_EQ(opened,
              (QStringList{QStringLiteral("客户验光制镜记录"), "1", QStringLiteral("客户消费记录"),
                           QStringLiteral("客户消费记录")}));

    // No current member: nothing opens.
    ASSERT_TRUE(f.selectCategory("301"));
    f.RefreshList();
    ASSERT_TRUE(f.query().isEmpty());
    prompt.clear();
    actions[0]->trigger();
    actions[1]->trigger();
    EXPECT_EQ(prompt.count(), 0);
}

FRONTDESK_ENGINES(MemberFormTest);

} // namespace
