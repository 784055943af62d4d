/*
 * Drives the partner category window: how codes are numbered, what save and delete refuse, and
 * what a change of tab does with pending rows. Categories form a tree through FL, where * marks a
 * top category, and LX holds the kind, which is the tab index plus one. Seed rows before creating
 * the form, because opening a kind that has no category writes a first one.
 */
#include "masterdata/ui/ZL_DWLBForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QTabBar>
#include <QTreeWidget>

namespace {

class PartnerCategoryFormTest : public MasterDataTest {
protected:
    // The tests expect exact codes and counts, so category rows that come with the account set
    // have to go. The base set-up can leave set null, and then there is no database to run the
    // delete on.
    void SetUp() override {
        MasterDataTest::SetUp();
        if (set)
            exec(QStringLiteral("delete from BM_DWLB"));
    }
    // The parent code goes into FL and the level into CC. Nothing derives the level from the
    // parent, so a caller that adds a child has to pass 1 itself.
    void category(const QString& code, const QString& parent, int kind, int level = 0) {
        exec(QStringLiteral("insert into BM_DWLB(BM,MC,FL,CC,LX,QY_FLAG) values(?,?,?,?,?,'T')"),
             {code, QStringLiteral("类别") + code, parent, level, kind});
    }
    QString field(TFormZL_DWLB& f, const char* name) {
        return f.query().asString(QLatin1String(name));
    }
};

// The first code is the kind followed by 01, so kind 1 gets 101 and kind 3 gets 301. The final
// count of 2 shows that these rows reach the table without a save and that kinds not visited get
// none.
TEST_P(PartnerCategoryFormTest, EachKindStartsWithItsFirstCategory) {
    TFormZL_DWLB f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("往来单位类别"));
    EXPECT_EQ(f.TC->tabText(2), QStringLiteral("VIP会员类别"));
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->text(0), QStringLiteral("供货商类别"));
    ASSERT_EQ(f.query().recordCount(), 1);
    EXPECT_EQ(field(f, "BM"), QStringLiteral("101"));
    EXPECT_EQ(field(f, "MC"), QStringLiteral("第一类"));
    f.TC->setCurrentIndex(2);
    EXPECT_EQ(f.kind(), 3);
    EXPECT_EQ(field(f, "BM"), QStringLiteral("301"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_DWLB")), 2);
}

TEST_P(PartnerCategoryFormTest, ChildrenCountFromTheirParentAndTopCodesFromTopCodesOnly) {
    category(QStringLiteral("101"), QStringLiteral("*"), 1);
    category(QStringLiteral("102"), QStringLiteral("*"), 1);
    category(QStringLiteral("10101"), QStringLiteral("101"), 1, 1);
    category(QStringLiteral("201"), QStringLiteral("*"), 2);
    TFormZL_DWLB f;
    f.FormCreate();
    // Under the root the next code follows 102, not the sub-category 10101.
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("103"));
    EXPECT_EQ(field(f, "FL"), QStringLiteral("*"));
    EXPECT_EQ(f.query().asInteger(QStringLiteral("LX")), 1);
    // The pending 103 is counted as well, so the next code is 104 and not 103 again.
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("104"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select CC from BM_DWLB where BM='104'")), QStringLiteral("0"));

    for (QTreeWidgetItemIterator it(f.panel->tv); *it; ++it)
        if (MasterEditorPanel::keyOf(*it) == QLatin1String("102"))
            f.panel->tv->setCurrentItem(*it);
    ASSERT_EQ(f.parentKey(), QStringLiteral("102"));
    f.panel->navInsert();
    // A child code is the parent's code plus two digits counted from 01, so 102 leads to 10201 and
    // then 10202.
    EXPECT_EQ(field(f, "BM"), QStringLiteral("10201"));
    f.panel->navInsert();
    EXPECT_EQ(field(f, "BM"), QStringLiteral("10202"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("2050"));
    // The check comes before any writing: the valid 10201 is missing from the table too. The
    // cursor ends on the offending row with the typed code kept, ready to be corrected.
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]的前3位必须是[102]！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(field(f, "BM"), QStringLiteral("2050"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_DWLB where FL='102'")), 0);
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("10202"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // The test sets neither CC nor LX on this row. CC comes out as 1, one deeper than the 0 of its
    // parent 102, and LX is the kind of the open tab.
    EXPECT_EQ(value(QStringLiteral("select CC from BM_DWLB where BM='10202'")),
              QStringLiteral("1"));
    EXPECT_EQ(value(QStringLiteral("select LX from BM_DWLB where BM='10202'")),
              QStringLiteral("1"));

    // A code another kind's category has is refused when typed.
    EXPECT_FALSE(f.SQL_ZBBMSetText(QStringLiteral("201")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该编码已存在!"));
}

// Here 101 is held by its child 10101 and 102 by a partner, while 103 has neither. Only 103 can
// go, which leaves 3 of the 4 rows.
TEST_P(PartnerCategoryFormTest, ACategoryWithSubCategoriesOrPartnersStays) {
    category(QStringLiteral("101"), QStringLiteral("*"), 1);
    category(QStringLiteral("10101"), QStringLiteral("101"), 1, 1);
    category(QStringLiteral("102"), QStringLiteral("*"), 1);
    category(QStringLiteral("103"), QStringLiteral("*"), 1);
    exec(QStringLiteral(
        "insert into BM_WLDW(BM,MC,DWLX,LB,QY_FLAG) values('1020001','甲',1,'102','T')"));
    TFormZL_DWLB f;
    f.FormCreate();
    const struct {
        const char* code;
        const char* refusal;
    } cases[] = {{"101", "请先删除该类别的下级类别！"},
                 {"102", "该[往来单位类别]中还有往来单位，不能删除！"}};
    for (const auto& c : cases) {
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QLatin1String(c.code)));
        f.panel->navDelete();
        EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.refusal)) << c.code;
        // A refusal must leave no pending delete behind, or the save further down would carry it
        // out.
        EXPECT_FALSE(f.query().hasPendingChanges()) << c.code;
    }
    ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QStringLiteral("103")));
    f.panel->navDelete();
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_DWLB")), 3);
}

TEST_P(PartnerCategoryFormTest, AnotherTabWithPendingRowsAsksOnceAndNoDropsThem) {
    TFormZL_DWLB f;
    f.FormCreate();
    f.panel->navInsert();
    // Taken after the insert, so the difference counts only the prompts raised by the tab change.
    // A second question from the same change would fail the test.
    const int shown = prompt.count();
    prompt.answer(ID::NO);
    f.TC->setCurrentIndex(1);
    EXPECT_EQ(prompt.count(), shown + 1);
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，现在保存吗？"));
    EXPECT_EQ(f.kind(), 2);
    EXPECT_FALSE(f.query().hasPendingChanges());
    // The one row left is the first category written when the window opened; the inserted row is
    // gone.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_DWLB where LX=1")), 1);

    f.panel->navInsert();
    prompt.answer(ID::NO);
    // The same answer works differently here: at a tab change No drops the rows and moves on,
    // while at closing it keeps both the window and the rows.
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_TRUE(f.query().hasPendingChanges());
}

MASTERDATA_ENGINES(PartnerCategoryFormTest);

} // namespace
