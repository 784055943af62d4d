/*
 * Exercises the VIP member window on a database seeded for each test: what it lists, how it keeps
 * its settings, when it refuses a deletion and how it closes. The fixture empties the member table
 * and adds three categories, the tests insert their own members, and tbHZClick loads them into the
 * rows the tests read through members->query(). Settings go into the ini file before the window is
 * constructed, because it shows them at once. Refusals and questions are read back from the shared
 * prompt.
 */
#include "posapp/ui/HY_POSForm.h"
#include "frontdesk/ui/HYForm.h"
#include "tests/frontdesk/CashierFixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

namespace {

class HY_POSFormTest : public CashierTest {
protected:
    void SetUp() override {
        CashierTest::SetUp();
        // A skip or fatal failure in the base SetUp returns only from that function, so it has to
        // be tested here before the database is touched.
        if (IsSkipped() || HasFatalFailure())
            return;
        RightsOther = "'HY_SEE','HY_BJ','HY_Delete'";
        exec("delete from BM_WLDW");
        for (const auto& [code, enabled] : {std::pair{"301", "T"}, {"302", "T"}, {"303", "F"}})
            exec("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values(?,?,'*',0,3,?)",
                 {QLatin1String(code), QStringLiteral("类别") + QLatin1String(code),
                  QLatin1String(enabled)});
    }
    // All balances start at zero, so a test that wants a deletion refused for money has to set one
    // itself.
    void member(const QString& code, const char* enabled = "T") {
        exec("insert into BM_WLDW(BM,MC,DWLX,LB,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
             "values(?,?,3,'301',?,0,0,0,0,0)",
             {code, QStringLiteral("会员") + code, QLatin1String(enabled)});
    }
    // Walks the loaded rows to the end and leaves the cursor there; locate a row again before
    // acting on the current one.
    QStringList listed(TFormHY_POS& f) {
        QStringList codes;
        Dataset& rows = f.members->query();
        for (rows.first(); !rows.eof(); rows.next())
            codes << rows.asString("BM");
        return codes;
    }
    QStringList treeTexts(TFormHY_POS& f) {
        QStringList texts;
        for (QTreeWidgetItemIterator it(f.tv_lb); *it; ++it)
            texts << (*it)->text(0);
        return texts;
    }
};

TEST_P(HY_POSFormTest, OpensOnEnabledCategoriesWithItsOwnSettings) {
    member("3010001");
    member("3010002", "F");
    // The two sections start with different values, so a window reading or writing the wrong one
    // is noticed.
    set->folder().setIni("FormHY_POS", "PageSize", "1");
    set->folder().setIni("FormHY", "PageSize", "0");
    set->folder().setIni("Public", "Birthdy_Alert_Days", "5");
    {
        TFormHY_POS f;
        EXPECT_EQ(f.windowTitle(), QStringLiteral("VIP会员管理"));
        EXPECT_TRUE(f.windowState().testFlag(Qt::WindowMaximized));
        // The enabled categories only, no maintenance nodes.
        EXPECT_EQ(treeTexts(f),
                  (QStringList{QStringLiteral("VIP会员类别"), QStringLiteral("301.类别301"),
                               QStringLiteral("302.类别302")}));
        EXPECT_EQ(f.Edit_PageSize->text(), "1");
        EXPECT_EQ(f.Edit_Birthdy_Alert_Dates->text(), "5");
        f.tbHZClick();
        EXPECT_EQ(listed(f), QStringList{"3010001"}); // the disabled member is not listed
        f.Edit_PageSize->setText("20");
        // setText moves no focus, so the exit handler is called directly, as leaving the field
        // would.
        f.members->Edit_PageSizeExit();
        f.Edit_Birthdy_Alert_Dates->setText("7");
        f.tbExitClick();
        EXPECT_FALSE(f.isVisible());
    }
    EXPECT_EQ(IniDefault->readString("FormHY_POS", "PageSize"), "20");
    EXPECT_EQ(IniDefault->readString("FormHY", "PageSize"), "0");
    // The main window's birthday notice reads the same key.
    EXPECT_EQ(IniDefault->readString("Public", "Birthdy_Alert_Days"), "7");
}

TEST_P(HY_POSFormTest, AMemberWithAnyBalanceLeftIsNotDeleted) {
    member("3010001");
    member("3010002");
    // The two balances cancel out, 100 + (-100) = 0, so a check of their sum would let this member
    // go; each has to be looked at.
    exec("update BM_WLDW set YINSYE=100,YUFYE=-100 where BM='3010001'");
    TFormHY_POS f;
    f.tbHZClick();
    ASSERT_TRUE(f.members->query().locate("BM", "3010001"));
    prompt.clear();
    f.members->panel->navDelete();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行VIP会员往来金额不为零，不能删除！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(f.members->query().recordCount(), 2);

    // A member named on a bill is in use.
    exec("insert into XSD_ZB(ID,RQ,DWBM,SH) values('X1','2026-03-14','3010002','F')");
    ASSERT_TRUE(f.members->query().locate("BM", "3010002"));
    prompt.clear();
    f.members->panel->navDelete();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("该[VIP会员]在[")))
        << prompt.last().text.toStdString();

    // The bill is removed together with the right, so the missing right is the only reason left to
    // refuse.
    RightsOther = "'HY_SEE','HY_BJ'";
    exec("delete from XSD_ZB");
    prompt.clear();
    f.members->panel->navDelete();
    ASSERT_EQ(prompt.count(), 1);
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("对不起，您没有[")));

    RightsOther = "'HY_SEE','HY_BJ','HY_Delete'";
    f.members->panel->navDelete();
    f.tbSaveClick();
    EXPECT_EQ(number("select count(*) from BM_WLDW where BM='3010002'"), 0);
    f.reject();
}

TEST_P(HY_POSFormTest, EnterMovesToTheNextField) {
    TFormHY_POS f;
    f.show();
    f.activateWindow();
    // QApplication::focusWidget() is meaningful only while the window is active, hence the wait.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&f));
    f.Edit_Birthdy_Alert_Dates->setFocus();
    ASSERT_EQ(QApplication::focusWidget(), f.Edit_Birthdy_Alert_Dates);
    QTest::keyClick(f.Edit_Birthdy_Alert_Dates, Qt::Key_Return);
    EXPECT_EQ(QApplication::focusWidget(), f.CheckBox2);
    EXPECT_TRUE(f.isVisible());
}

TEST_P(HY_POSFormTest, ClosingWithPendingChangesAsksFirst) {
    member("3010001");
    TFormHY_POS f;
    f.show();
    f.tbHZClick();
    f.members->query().setValue("MC", QStringLiteral("改名"));
    prompt.answer(ID::NO);
    f.tbExitClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_TRUE(f.isVisible());
    prompt.answer(ID::YES);
    // The second attempt goes through the button itself, and answering yes discards the edit: the
    // table keeps the old name.
    f.members->findChild<QPushButton*>("tbExit")->click();
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(scalar("select MC from BM_WLDW where BM='3010001'").toString(),
              QStringLiteral("会员3010001"));
}

FRONTDESK_ENGINES(HY_POSFormTest);

} // namespace
