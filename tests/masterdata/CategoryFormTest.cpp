/*
 * Drives the category window through its own handlers and compares the result in three places: the
 * form's dataset, the recorded prompts and the tables BM_SPLB and BM_SP. The first tests cover
 * editing, where a new row takes its parent from the selected node and a save checks pending rows
 * before writing. The later ones cover pushing category values down to products. Answers are
 * queued before the click that asks for them.
 */
#include "masterdata/CategoryRules.h"
#include "masterdata/ui/ZL_SPLBForm.h"
#include "tests/masterdata/MasterDataFixture.h"

#include <QTreeWidget>

namespace {

using CategoryFormTest = MasterDataTest;

// Nothing here sets CC, so the stored level comes from the save: 0 for a category under the root
// "*", 1 for its children.
TEST_P(CategoryFormTest, CodesFollowTheParentAndEverySavedRowGetsItsLevel) {
    TFormZL_SPLB f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("商品类别"));
    f.panel->navInsert();
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("01"));
    EXPECT_EQ(f.query().asString(QStringLiteral("FL")), QStringLiteral("*"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("镜架"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("5"));
    f.tbSaveClick();
    ASSERT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(value(QStringLiteral("select CC from BM_SPLB where BM='5'")), QStringLiteral("0"));

    ASSERT_TRUE(selectNode(f, QStringLiteral("01"), &TFormZL_SPLB::tv_lbClick));
    f.panel->navInsert();
    f.panel->navInsert();
    // The first of the two inserts is still unsaved, so pending rows count when the next code is
    // worked out.
    EXPECT_EQ(f.query().asString(QStringLiteral("BM")), QStringLiteral("0102"));
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("0201"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]的前2位必须是[01]！"));
    f.query().setValue(QStringLiteral("BM"), QVariant());
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    // Only 01 and 5 are stored. One bad row also holds back the valid pending row inserted before
    // it.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SPLB")), 2);
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("0102"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SPLB where FL='01' and CC=1")), 2);
}

// The codes are chosen so that prefixes mislead: category 10 and product 100001 both begin with
// "1", yet 10 has the parent "*" and the product belongs to 10. Category 1 can therefore go, while
// 01 has the child 0101 and 2 has a product.
TEST_P(CategoryFormTest, DeletingLooksAtTheCategoryTreeNotAtCodePrefixes) {
    category(QStringLiteral("01"), QStringLiteral("*"));
    category(QStringLiteral("0101"), QStringLiteral("01"));
    category(QStringLiteral("1"), QStringLiteral("*"));
    category(QStringLiteral("10"), QStringLiteral("*"));
    category(QStringLiteral("2"), QStringLiteral("*"));
    product(QStringLiteral("100001"), QStringLiteral("镜片"), QStringLiteral("10"));
    product(QStringLiteral("20001"), QStringLiteral("镜盒"), QStringLiteral("2"));
    TFormZL_SPLB f;
    f.FormCreate();
    const struct {
        const char* code;
        const char* refusal; // "" when it goes
    } cases[] = {{"01", "请先删除该类别的下级类别！"},
                 {"2", "请先删除该商品类别所属的商品资料！"},
                 {"1", ""}};
    for (const auto& c : cases) {
        ASSERT_TRUE(f.query().locate(QStringLiteral("BM"), QLatin1String(c.code)));
        // A silent delete shows only in the prompt count, because last() would still return the
        // refusal from the case before.
        const int shown = prompt.count();
        f.panel->navDelete();
        if (*c.refusal) {
            EXPECT_EQ(prompt.last().text, QString::fromUtf8(c.refusal)) << c.code;
            EXPECT_TRUE(f.query().locate(QStringLiteral("BM"), QLatin1String(c.code)));
        } else {
            EXPECT_EQ(prompt.count(), shown) << c.code;
            EXPECT_FALSE(f.query().locate(QStringLiteral("BM"), QLatin1String(c.code)));
        }
    }
    f.tbSaveClick();
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_SPLB where BM='1'")), 0);
    EXPECT_EQ(CategoryRules::scope(db(), QStringLiteral("01")),
              (QStringList{QStringLiteral("01"), QStringLiteral("0101")}));
}

// Category 101 lies under 10, while 1 stands apart; each has one product. The products start with
// FD_PFJ 5 and JFGZ 2-1. Category 10 carries FD_LSJ 30 and JFGZ 1-10, category 1 carries TCL_JE 2,
// so a value found on a product tells which category it came from.
class CategoryPushDownTest : public MasterDataTest {
protected:
    void SetUp() override {
        MasterDataTest::SetUp();
        if (!set)
            return;
        category(QStringLiteral("1"), QStringLiteral("*"));
        category(QStringLiteral("10"), QStringLiteral("*"));
        category(QStringLiteral("101"), QStringLiteral("10"));
        product(QStringLiteral("10001"), QStringLiteral("一类"), QStringLiteral("1"));
        product(QStringLiteral("100001"), QStringLiteral("十类"), QStringLiteral("10"));
        product(QStringLiteral("1010001"), QStringLiteral("子类"), QStringLiteral("101"));
        exec(QStringLiteral("update BM_SP set FD_PFJ=5, JFGZ='2-1'"));
        exec(QStringLiteral("update BM_SPLB set FD_LSJ=30, JFGZ='1-10' where BM='10'"));
        exec(QStringLiteral("update BM_SPLB set TCL_JE=2 where BM='1'"));
    }
    double number(const char* column, const char* code) {
        return db()
            .scalar(QStringLiteral("select %1 from BM_SP where BM=?").arg(QLatin1String(column)),
                    {QLatin1String(code)})
            .toDouble();
    }
};

TEST_P(CategoryPushDownTest, ACategoryReachesItsOwnProductsAndSubCategoriesOnly) {
    TFormZL_SPLB f;
    f.FormCreate();
    prompt.answer(ID::YES);
    f.tbUpdateClick();
    EXPECT_EQ(prompt.texts().first(),
              QStringLiteral("您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("更新成功！"));
    EXPECT_EQ(number("FD_LSJ", "100001"), 30);
    EXPECT_EQ(number("FD_LSJ", "1010001"), 30);
    EXPECT_EQ(number("FD_LSJ", "10001"), 0) << "\"1\" is no parent of \"10\"";
    EXPECT_EQ(number("TCL_JE", "10001"), 2);
    EXPECT_EQ(number("TCL_JE", "100001"), 0);
    // Empty category values never overwrite the products' own.
    EXPECT_EQ(number("FD_PFJ", "100001"), 5);
    EXPECT_EQ(value(QStringLiteral("select JFGZ from BM_SP where BM='1010001'")),
              QStringLiteral("1-10"));
    EXPECT_EQ(value(QStringLiteral("select JFGZ from BM_SP where BM='10001'")),
              QStringLiteral("2-1"));
}

// Product 100001 has already received 30 and 1-10 when the update for category 1 fails. Finding 0
// and 2-1 afterwards shows that the push is undone as a whole.
TEST_P(CategoryPushDownTest, AFailingCategoryLeavesEveryProductAsItWas) {
    // Products of category "1" refuse any change; "10" is pushed first (last row first).
    if (GetParam() == Engine::Sqlite) {
        exec(QStringLiteral("create trigger refuse before update on BM_SP when new.LB='1' "
                            "begin select raise(abort,'refused'); end"));
    } else {
        // PostgreSQL triggers need a function. It returns new because a null from a row-level
        // before trigger would skip the update without an error.
        exec(QStringLiteral("create function refuse() returns trigger language plpgsql as "
                            "$$ begin if new.LB='1' then raise exception 'refused'; end if; "
                            "return new; end $$"));
        exec(QStringLiteral("create trigger refuse before update on BM_SP for each row "
                            "execute function refuse()"));
    }
    TFormZL_SPLB f;
    f.FormCreate();
    prompt.answer(ID::YES);
    f.tbUpdateClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("更新失败！原因：")));
    EXPECT_TRUE(prompt.last().text.contains(QStringLiteral("refused")));
    EXPECT_EQ(number("FD_LSJ", "100001"), 0);
    EXPECT_EQ(value(QStringLiteral("select JFGZ from BM_SP where BM='100001'")),
              QStringLiteral("2-1"));

    prompt.answer(ID::NO);
    f.tbUpdateClick();
    EXPECT_EQ(prompt.last().text,
              QStringLiteral("您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?"));
}

MASTERDATA_ENGINES(CategoryFormTest);
MASTERDATA_ENGINES(CategoryPushDownTest);

} // namespace
