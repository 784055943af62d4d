/*
 * Opens the account pick-list, the auxiliary-item pick-list and the system options over the small
 * chart of AccountChartTest and checks what a choice hands back. Some tests build a form and call
 * its handlers directly, then read result() and the Chosen fields. Others go through TFormDM,
 * whose call does not return until the dialog is closed, so the answer has to be queued in prompt
 * beforehand. Operator, rights, department and the form registries are globals that the tests set.
 */
#include "masterdata/ui/ChoiceFzhsForm.h"
#include "masterdata/ui/ChoiceKMForm.h"
#include "masterdata/ui/MasterDataForms.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/ChooserWindows.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/ZT_OptionForm.h"
#include "tests/masterdata/AccountFixture.h"

#include <QAction>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QToolBar>

namespace {

class AccountChoiceTest : public AccountChartTest {
protected:
    void SetUp() override {
        AccountChartTest::SetUp();
        RegisterMasterDataForms();
    }
    // The registries outlive a single test, so they are emptied here. The staff chooser registered
    // further down captures a local list by reference; replacing it with an empty function keeps a
    // later test from writing to a list that no longer exists.
    void TearDown() override {
        FormRegistry::instance().clear();
        ChooserWindows::Register(QStringLiteral("TFormChoiceKM"), {});
        ChooserWindows::Register(QStringLiteral("TFormChoiceFzhs"), {});
        ChooserWindows::Register(QStringLiteral("TFormChoiceYG"), {});
    }
    // The next account pick-list: the node of key chosen from the tree.
    void chooseNode(const QString& key) {
        // The lambda runs later, on the open dialog, so key is captured by value: the caller's
        // temporary string is gone by then. For a dialog of another type it returns 0, the same as
        // a cancel.
        prompt.answerModal([key](QDialog* d) {
            auto* w = dynamic_cast<TFormChoiceKM*>(d);
            EXPECT_NE(w, nullptr);
            if (!w)
                return 0;
            select(w->panel, w->chart, key);
            w->chooseFromTree();
            return w->result();
        });
    }
    // isHidden reads the button's own state, while isVisible would also need the parent window on
    // screen. The name must belong to an existing QPushButton, because the result of findChild is
    // used without a null check.
    static bool toolShown(TFormChoiceKM& f, const char* name) {
        return !f.findChild<QPushButton*>(QLatin1String(name))->isHidden();
    }
};

TEST_P(AccountChoiceTest, OpensOnTheClassAndTheFirstLevelAccountAsked) {
    TFormChoiceKM f(nullptr, QStringLiteral("3"), QString());
    EXPECT_EQ(f.windowTitle(), QStringLiteral("<<会计科目>>选择"));
    // Class numbers start at 1 and tab indexes at 0, so class 3 is tab 2.
    EXPECT_EQ(f.chart->TabControl1->currentIndex(), 2);
    EXPECT_EQ(f.panel->tv->topLevelItem(0)->text(0), QStringLiteral("全部(权益类)"));
    EXPECT_EQ(f.chart->TQ_CK->text(), QStringLiteral("提取仓库或库房(&C)"));

    // Without a class the first tab opens, and the first-level account is found by its name: 现金 is
    // 1001, so the grid lists its sub-account 100101.
    TFormChoiceKM first(nullptr, QString(), QStringLiteral("现金"));
    EXPECT_EQ(first.chart->TabControl1->currentIndex(), 0);
    EXPECT_EQ(AccountChart::keyOf(first.panel->selectedNode()), QStringLiteral("1001"));
    EXPECT_EQ(listedCodes(first.query()), QStringList{QStringLiteral("100101")});

    // Neither class 9 nor the name exists, so the form falls back to the first tab and its class
    // root, whose rows are the first-level accounts.
    TFormChoiceKM none(nullptr, QStringLiteral("9"), QStringLiteral("库存现金"));
    EXPECT_EQ(none.chart->TabControl1->currentIndex(), 0);
    EXPECT_EQ(AccountChart::keyOf(none.panel->selectedNode()), QStringLiteral("1"));
    EXPECT_EQ(listedCodes(none.query()), (QStringList{"1001", "1131"}));
}

TEST_P(AccountChoiceTest, AClassRootOrAnUnsavedRowChoosesNothing) {
    TFormChoiceKM f(nullptr, QStringLiteral("1"), QString());
    // The form has opened on the class root, which is a heading and not an account, so the dialog
    // stays open with result 0.
    f.chooseFromTree();
    EXPECT_EQ(f.result(), 0);
    EXPECT_TRUE(f.ChosenPath.isEmpty());
    f.panel->navInsert();
    f.chooseFromGrid();
    EXPECT_EQ(f.result(), 0);

    // Selecting another node while a row is unsaved raises the question, so the answer must be
    // queued before select.
    prompt.answer(ID::NO); // the unsaved row is dropped
    select(f.panel, f.chart, QStringLiteral("1001"));
    EXPECT_EQ(prompt.last().text, QStringLiteral("数据没有保存，现在保存吗？"));
    // Accounts 1001 and 1131 remain. The class row itself is not counted, as its FL is '*'.
    EXPECT_EQ(count(QStringLiteral("select count(*) from BM_KM where FL='1'")), 2);
    f.chooseFromTree();
    EXPECT_EQ(f.result(), int(QDialog::Accepted));
    EXPECT_EQ(f.ChosenPath, QStringLiteral("1001"));
    EXPECT_EQ(f.ChosenFullName, QStringLiteral("现金"));
    EXPECT_EQ(f.ChosenAuxKind, QString());

    // From the grid: a saved sub-account with its auxiliary kind.
    TFormChoiceKM g(nullptr, QStringLiteral("1"), QString());
    // The fixture creates 1131 with FZ_DW set to T, which is where the kind DW comes from.
    ASSERT_TRUE(g.query().locate(QStringLiteral("BM"), QStringLiteral("1131")));
    g.chooseFromGrid();
    EXPECT_EQ(g.ChosenPath, QStringLiteral("1131"));
    EXPECT_EQ(g.ChosenAuxKind, QStringLiteral("DW"));
}

TEST_P(AccountChoiceTest, TheChoosersReturnTheCodeOrThePathOfTheChosenAccount) {
    QString code, fullName;
    // The key is the whole path, so select can load the tree level by level; ChooseAccount hands
    // back just its last code.
    chooseNode(QStringLiteral("1001,100101,10010101"));
    ASSERT_TRUE(TFormDM::ChooseAccount(QStringLiteral("1"), QString(), code, fullName));
    EXPECT_EQ(code, QStringLiteral("10010101"));
    EXPECT_EQ(fullName, QStringLiteral("现金 - 零用金 - 前台"));

    // The till has no auxiliary flag in the fixture. Setting FZ_YG before the second choice gives
    // auxKind a value to return.
    exec(QStringLiteral("update BM_KM set FZ_YG='T' where BM='10010101'"));
    QStringList path;
    QString auxKind;
    chooseNode(QStringLiteral("1001,100101,10010101"));
    ASSERT_TRUE(TFormDM::ChooseAccountPath(QStringLiteral("1"), path, fullName, auxKind));
    EXPECT_EQ(path, (QStringList{"1001", "100101", "10010101"}));
    EXPECT_EQ(auxKind, QStringLiteral("YG"));

    // Cancelled, nothing is copied out.
    code = QStringLiteral("x");
    // No dialog answer is queued here and the call returns false; the x shows that code was not
    // touched.
    EXPECT_FALSE(TFormDM::ChooseAccount(QStringLiteral("1"), QString(), code, fullName));
    EXPECT_EQ(code, QStringLiteral("x"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("<<会计科目>>选择"));
}

TEST_P(AccountChoiceTest, OnlyAnOperatorWithTheChartsMenuItemEditsTheChartHere) {
    LoginName = QStringLiteral("zw");
    // The rights are a comma-separated list of quoted menu names, and ZL_KM is the one that
    // decides about the chart.
    RightsMenu = QStringLiteral("'ZL_YG'");
    {
        TFormChoiceKM f(nullptr, QStringLiteral("1"), QString());
        EXPECT_FALSE(f.chart->editable());
        EXPECT_FALSE(toolShown(f, "tbSave"));
        EXPECT_TRUE(toolShown(f, "tbChoice"));
        EXPECT_FALSE(f.panel->DBNavigator1->actions().at(4)->isVisible());
        EXPECT_EQ(f.panel->DBGrid1->contextMenuPolicy(), Qt::NoContextMenu);
        EXPECT_TRUE(f.panel->DBGrid1->column(0).readOnly);
        // A YES is ready, yet the prompt count stays 0: without the right, the extraction command
        // does not even ask.
        prompt.answer(ID::YES);
        f.chart->TQ_KHClick();
        EXPECT_EQ(prompt.count(), 0);
    }
    // The form opened under the old rights is closed by the block above, so a new form is built to
    // check the new ones.
    RightsMenu = QStringLiteral("'ZL_YG','ZL_KM'");
    TFormChoiceKM f(nullptr, QStringLiteral("1"), QString());
    EXPECT_TRUE(f.chart->editable());
    EXPECT_TRUE(toolShown(f, "tbSave"));
    EXPECT_FALSE(f.panel->DBGrid1->column(0).readOnly);
    select(f.panel, f.chart, QStringLiteral("1001"));
    f.panel->navInsert();
    f.query().setValue(QStringLiteral("MC"), QStringLiteral("备用金"));
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    // The new row follows 100101, so its code is 100102 and its path 1001,100102.
    EXPECT_EQ(value(QStringLiteral("select QC from BM_KM where ID='1001,100102'")),
              QStringLiteral("现金 - 备用金"));
}

TEST_P(AccountChoiceTest, TheSystemOptionsTakeARolesAccountFromThePickList) {
    AccountSetEnabled = true;
    TFormZT_Option f;
    Dataset& roles = f.options().SQL_KM;
    ASSERT_TRUE(roles.locate(QStringLiteral("KMMC"), QStringLiteral("应收账款")));
    // recNo counts from 1 and model rows from 0. The edit button acts on the current grid row, so
    // it must match the dataset's record.
    f.DBGridEh2->setCurrentIndex(f.DBGridEh2->model()->index(roles.recNo() - 1, 1));
    chooseNode(QStringLiteral("1001,100101"));
    f.DBGridEh2Columns1EditButtonClick();
    EXPECT_EQ(roles.asString(QStringLiteral("KMMC")), QStringLiteral("应收账款"));
    // The role keeps its name and receives the last code, 100101, not the path 1001,100101.
    EXPECT_EQ(roles.asString(QStringLiteral("KMBM")), QStringLiteral("100101"));
}

TEST_P(AccountChoiceTest, TheAuxiliaryItemIsLookedUpOrPickedByItsKind) {
    department(QStringLiteral("01"), QStringLiteral("*"), QStringLiteral("自营"));
    exec(QStringLiteral(
        "insert into BM_YG(BM,MC,DLMC,BMBM,QY_FLAG) values('0101','张伟','ZW','01','T')"));
    {
        // The code passed in is looked up while the form opens, so the name is there at once and
        // no message appears.
        TFormChoiceFzhs f(nullptr, QStringLiteral("YG"), QStringLiteral("0101"));
        EXPECT_EQ(f.windowTitle(), QStringLiteral("辅助核算"));
        EXPECT_EQ(f.lbCaption->text(), QStringLiteral("员工："));
        EXPECT_EQ(f.stMC->text(), QStringLiteral("张伟"));
        EXPECT_EQ(prompt.count(), 0);

        // An unknown code clears both the box and the name, so the choice that follows has nothing
        // to accept and result stays 0.
        f.Edit_BM->setText(QStringLiteral("0199"));
        f.Edit_BMExit();
        EXPECT_EQ(prompt.last().text, QStringLiteral("无符合条件的员工！"));
        EXPECT_EQ(prompt.last().icon, PromptIcon::Warning);
        EXPECT_TRUE(f.Edit_BM->text().isEmpty());
        EXPECT_TRUE(f.stMC->text().isEmpty());
        f.btChoiceClick();
        EXPECT_EQ(f.result(), 0);

        // The staff pick-list is asked for the operator's own department.
        UserDept = QStringLiteral("01");
        QStringList asked;
        // This function takes the place of the staff window: it records what it was asked for,
        // fills in a code and name, and returns true for a choice made.
        ChooserWindows::Register(QStringLiteral("TFormChoiceYG"), [&asked](ChooserCall& c) {
            asked << c.caption << c.deptCode << c.filter;
            c.code = QStringLiteral("0101");
            c.name = QStringLiteral("张伟");
            return true;
        });
        f.btSelectClick();
        // Exactly three entries also prove that the chooser was called once.
        EXPECT_EQ(asked, (QStringList{"员工", "01", ""}));
        EXPECT_EQ(f.Edit_BM->text(), QStringLiteral("0101"));
        f.btChoiceClick();
        EXPECT_EQ(f.result(), int(QDialog::Accepted));
        EXPECT_EQ(f.ChosenName, QStringLiteral("张伟"));
    }

    // Through the data module: a department typed into the box.
    prompt.answerModal([](QDialog* d) {
        auto* w = dynamic_cast<TFormChoiceFzhs*>(d);
        EXPECT_EQ(w->lbCaption->text(), QStringLiteral("部门："));
        w->Edit_BM->setText(QStringLiteral("01"));
        // Edit_BMExit is not called here, so the click itself has to look up the typed code before
        // it accepts.
        w->btChoiceClick();
        return w->result();
    });
    QString code, name;
    ASSERT_TRUE(TFormDM::ChooseAuxAccounting(code, name, QStringLiteral("BM"), QString()));
    EXPECT_EQ(code, QStringLiteral("01"));
    EXPECT_EQ(name, QStringLiteral("部门01"));
}

// The TEST_P bodies above run only through this instantiation.
MASTERDATA_ENGINES(AccountChoiceTest);

} // namespace
