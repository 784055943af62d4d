/*
 * Runs the same tests of the pinyin initials window on SQLite and on PostgreSQL, each starting
 * from two rows in GG_HZ. Edits go through the navigator methods and the form's query and stay
 * there until tbSaveClick writes them as one batch. The tests therefore compare the query, the
 * stored row count and the messages caught by the prompt. Later tests cover the question on
 * closing, the Enter key, and the window as made by open() and by the registry.
 */
#include "shell/ui/ZL_PYForm.h"
#include "shell/business/Pinyin.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/ShellForms.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAbstractItemModel>
#include <QAction>
#include <QTableView>
#include <QTest>
#include <QToolBar>
#include <gtest/gtest.h>

namespace {

class ZL_PYForm : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        if (GetParam() == Engine::Postgres)
            REQUIRE_PG();
        set = std::make_unique<TestAccountSet>(GetParam());
        set->db().exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values('麼','M')"));
        set->db().exec(QStringLiteral("insert into GG_HZ(HZ,SZM) values('丟','D')"));
    }
    // Counts in the database, so rows still pending in the form's query are not included.
    int rows() {
        return int(set->db().scalar(QStringLiteral("select count(*) from GG_HZ")).toInt());
    }

    // The forms are locals of the test bodies, so they are gone before this set and its database
    // are destroyed.
    std::unique_ptr<TestAccountSet> set;
    ScriptedPrompt prompt;
};

TEST_P(ZL_PYForm, EditsSavesAndFeedsTheShortCodes) {
    TFormZL_PY form;
    // The constructor leaves the query closed; FormCreate opens the list, so a test that builds
    // the form directly has to call it.
    form.FormCreate();
    EXPECT_EQ(form.windowTitle(), QStringLiteral("拼音首字"));
    QAbstractItemModel* model = form.DBGrid1->model();
    ASSERT_EQ(model->columnCount(), 2);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("汉字"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("首字母"));
    EXPECT_EQ(model->rowCount(), 2);
    // The starting point for the check after the save: a character without a row in the table adds
    // nothing to the result.
    EXPECT_EQ(PinyinInitials(QStringLiteral("國")), QString());

    form.navInsert();
    form.query().setValue(QStringLiteral("HZ"), QStringLiteral("國"));
    form.query().setValue(QStringLiteral("SZM"), QStringLiteral("G"));
    form.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(rows(), 3);
    // The save must reach the lookup as well: 國 gives G from the new row and 麼 gives M from SetUp.
    // With a stale lookup the result would lack the G.
    EXPECT_EQ(PinyinInitials(QStringLiteral("國麼")), QStringLiteral("GM"));
    // Saving again without changes reports success again.
    form.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));

    // Deleting asks nothing; the row goes with the next save.
    const int shown = prompt.count();
    form.navFirst();
    form.navDelete();
    EXPECT_EQ(prompt.count(), shown);
    EXPECT_EQ(rows(), 3);
    form.tbSaveClick();
    EXPECT_EQ(rows(), 2);
    form.FormClose();
}

// One save carries two new rows: 甲 is acceptable, 麼 collides with the row from SetUp. The count
// staying at 2 instead of 3 shows that the good insert was undone too, and the rows stay pending
// so that the user can correct them and save again.
TEST_P(ZL_PYForm, FailedSaveRollsBackAndReportsTheReason) {
    TFormZL_PY form;
    form.FormCreate();
    form.navInsert();
    form.query().setValue(QStringLiteral("HZ"), QStringLiteral("甲"));
    form.query().setValue(QStringLiteral("SZM"), QStringLiteral("J"));
    form.navInsert();
    form.query().setValue(QStringLiteral("HZ"), QStringLiteral("麼")); // already there
    form.query().setValue(QStringLiteral("SZM"), QStringLiteral("Y"));
    form.tbSaveClick();
    EXPECT_TRUE(prompt.last().text.startsWith(QStringLiteral("保存失败！原因：")));
    // Some reason must follow the fixed prefix; its wording is left open because it depends on the
    // engine.
    EXPECT_GT(prompt.last().text.size(), QStringLiteral("保存失败！原因：").size());
    EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
    EXPECT_EQ(rows(), 2);
    EXPECT_FALSE(set->db().inTransaction());
    EXPECT_TRUE(form.query().hasPendingChanges());
}

TEST_P(ZL_PYForm, ClosingWithUnsavedRowsAsks) {
    TFormZL_PY form;
    form.FormCreate();
    form.show();
    // Nothing changed: closes without a question.
    EXPECT_TRUE(form.FormCloseQuery());
    EXPECT_EQ(prompt.count(), 0);

    form.query().setValue(QStringLiteral("SZM"), QStringLiteral("Z"));
    // The answer is queued before the click because the question is asked and answered inside
    // tbExitClick.
    prompt.answer(ID::NO);
    form.tbExitClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据还没有保存，您确信要退出吗？"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示"));
    // The mask ignores the other flag bits. With the second button as default, a hasty Enter does
    // not discard the rows.
    EXPECT_EQ(prompt.last().flags & MB::DEFBUTTON2, MB::DEFBUTTON2);
    EXPECT_TRUE(form.isVisible());

    // Esc goes the same way.
    prompt.answer(ID::YES);
    QTest::keyClick(&form, Qt::Key_Escape);
    EXPECT_FALSE(form.isVisible());
    // QDialog answers Esc with reject() by itself, so a count of 2 proves that this path asks as
    // well.
    EXPECT_EQ(prompt.count(), 2);
}

TEST_P(ZL_PYForm, EnterMovesToTheNextColumn) {
    TFormZL_PY form;
    form.FormCreate();
    form.show();
    QTableView* grid = form.DBGrid1;
    // Enter walks the two columns and then wraps: (0,0) to (0,1), then (1,0).
    grid->setCurrentIndex(grid->model()->index(0, 0));
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().row(), 0);
    EXPECT_EQ(grid->currentIndex().column(), 1);
    QTest::keyClick(grid, Qt::Key_Return);
    EXPECT_EQ(grid->currentIndex().row(), 1);
    EXPECT_EQ(grid->currentIndex().column(), 0);
}

TEST_P(ZL_PYForm, OpenRunsItModallyAndFreesIt) {
    // QPointer turns null when its object is deleted, which lets the last check see the deletion
    // without touching the dead dialog.
    QPointer<QDialog> seen;
    prompt.answerModal([&](QDialog* d) {
        seen = d;
        auto* form = qobject_cast<TFormZL_PY*>(d);
        // ASSERT_NE cannot be used in a lambda that returns a value, so the failure is recorded
        // and the if guards the access.
        EXPECT_NE(form, nullptr);
        if (form) {
            EXPECT_EQ(form->query().recordCount(), 2);
        }
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(TFormZL_PY::open(nullptr), int(QDialog::Rejected));
    EXPECT_EQ(prompt.last().kind, QStringLiteral("modal"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("拼音首字"));
    EXPECT_TRUE(seen.isNull());
}

// The menu item's window is made by the registry: "+" then closing must neither throw nor ask.
TEST_P(ZL_PYForm, TheMenuItemsWindowIsLoadedAndPlusAddsARow) {
    // The registry is one shared instance, so the test clears it again at its end.
    RegisterShellForms();
    // No row count can be -1, so this value surviving would mean the click was never reached.
    int rowsSeen = -1;
    prompt.answerModal([&](QDialog* d) {
        auto* form = qobject_cast<TFormZL_PY*>(d);
        EXPECT_NE(form, nullptr);
        if (!form)
            return int(QDialog::Rejected);
        d->show();
        QAction* plus = form->DBNavigator1->actions().at(4);
        EXPECT_EQ(plus->text(), QStringLiteral("+"));
        QTest::mouseClick(form->DBNavigator1->widgetForAction(plus), Qt::LeftButton);
        rowsSeen = form->query().recordCount();
        // Drops the added row so that close() finds nothing pending; a question would raise the
        // prompt count to 2.
        form->query().cancel();
        d->close();
        return d->result();
    });
    EXPECT_TRUE(FormRegistry::instance().runModal(QStringLiteral("ZL_PY"), nullptr));
    EXPECT_EQ(rowsSeen, 3);
    EXPECT_EQ(prompt.count(), 1); // the modal window only, no error
    FormRegistry::instance().clear();
}

// A window whose list is not open keeps its navigator inert instead of failing.
TEST_P(ZL_PYForm, NavigatorWithoutAnOpenListDoesNothing) {
    // FormCreate is not called, so the query stays closed while each button is clicked.
    TFormZL_PY form;
    form.show();
    for (QAction* a : form.DBNavigator1->actions())
        QTest::mouseClick(form.DBNavigator1->widgetForAction(a), Qt::LeftButton);
    EXPECT_FALSE(form.query().isOpen());
    EXPECT_EQ(prompt.count(), 0);
    form.close();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(prompt.count(), 0);
}

// The lambda puts the engine's name into the test name, so a failure shows which database it came
// from.
INSTANTIATE_TEST_SUITE_P(Engines, ZL_PYForm, ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

} // namespace
