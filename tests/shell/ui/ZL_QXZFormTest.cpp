/*
 * Checks the permission-group window on SQLite and PostgreSQL, starting from an empty BM_QXZ. An
 * inserted row gets its code and enabled flag at once, the grid model vets a typed code, and
 * tbSaveClick refuses rows without a code before writing the batch as a whole. The tests set
 * unsaved rows in the query against the stored count from groups().
 */
#include "shell/ui/ZL_QXZForm.h"
#include "shell/datamodule/DMForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QTableView>
#include <gtest/gtest.h>

namespace {

class ZL_QXZFormTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // Both macros return from SetUp and keep the test body from running, so the null set is
        // never used. A required but absent server fails, so a run cannot pass on SQLite alone.
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
    }
    int groups() { return set->db().scalar(QStringLiteral("select count(*) from BM_QXZ")).toInt(); }
    QString code(TFormZL_QXZ& f) { return f.query().asString(QStringLiteral("BM")); }

    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(ZL_QXZFormTest, NewGroupsGetTheNextCodesAndSaveInOneGo) {
    TFormZL_QXZ f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("权限组定义"));
    EXPECT_EQ(f.DBGrid1->model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("启用"));
    f.navInsert();
    EXPECT_EQ(code(f), QStringLiteral("01"));
    EXPECT_EQ(f.query().asString(QStringLiteral("QY_FLAG")), QStringLiteral("T"));
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("店员"));
    // BM_QXZ is still empty here: counting on from stored rows alone would hand out 01 twice.
    f.navInsert();
    EXPECT_EQ(code(f), QStringLiteral("02")); // after the rows not yet saved
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(groups(), 2);

    // A code some group has already is refused and the old one stays.
    f.navInsert();
    EXPECT_EQ(code(f), QStringLiteral("03"));
    // recNo() counts from 1 and model rows from 0, so record 3 is row 2; column 0 holds the code.
    const QModelIndex bm = f.DBGrid1->model()->index(f.query().recNo() - 1, 0);
    EXPECT_FALSE(f.DBGrid1->model()->setData(bm, QStringLiteral("01")));
    EXPECT_EQ(prompt.last().text, QStringLiteral("该编码已存在!"));
    EXPECT_EQ(code(f), QStringLiteral("03"));
    EXPECT_TRUE(f.DBGrid1->model()->setData(bm, QStringLiteral("09")));
    EXPECT_EQ(code(f), QStringLiteral("09"));
}

TEST_P(ZL_QXZFormTest, ARowWithoutCodeOrAFailedSaveWritesNothing) {
    TFormZL_QXZ f;
    f.FormCreate();
    f.navInsert();
    f.navInsert();
    f.query().setValue(QStringLiteral("BM"), QString());
    // Moves off the row without a code, so the save has to find it and make it current again.
    f.navFirst();
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("当前行[编码]还没有填呢！"));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(f.query().recNo(), 2);
    EXPECT_EQ(groups(), 0);

    // Two new rows with one code: the batch is refused as a whole.
    f.query().setValue(QStringLiteral("BM"), QStringLiteral("01"));
    f.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    EXPECT_EQ(groups(), 0);

    // Leaving with unsaved rows asks; No stays.
    prompt.answer(ID::NO);
    EXPECT_FALSE(f.FormCloseQuery());
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    // Removes one of the two rows with code 01; the other can then be saved.
    f.navDelete();
    f.tbSaveClick();
    EXPECT_EQ(groups(), 1);
    EXPECT_TRUE(f.FormCloseQuery());
}

INSTANTIATE_TEST_SUITE_P(Engines, ZL_QXZFormTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
