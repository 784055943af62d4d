/*
 * Drives the rights setup window and its checkbox tree against a real account set, run once on
 * SQLite and once on PostgreSQL. The fixture seeds departments, employees and a rights group. The
 * tests then select a holder, tick boxes and press the toolbar handlers, and compare the stored
 * rights lists with the expected text. Further tests follow saved rights into the operator's
 * global variables and the main menu. The tree widget and the static menu tree are tested without
 * a database.
 */
#include "shell/ui/SetupQXForm.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/MainForm.h"
#include "shell/ui/MyTreeView.h"
#include "shell/ui/RightsForms.h"
#include "shell/ui/ShellForms.h"
#include "shell/ui/ZL_QXZForm.h"
#include "tests/support/AccountSetFixture.h"
#include "tests/support/ScriptedPrompt.h"

#include <QAction>
#include <QComboBox>
#include <QDialog>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabWidget>
#include <QTableWidget>
#include <QTest>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Searches level by level from the top nodes, matching the code held under Qt::UserRole in column
// 0 and not the visible text. Returns nullptr when no node carries the code, which the test of
// hidden menu items relies on.
QTreeWidgetItem* findNode(QTreeWidget* tree, const QString& code) {
    QList<QTreeWidgetItem*> pending;
    for (int i = 0; i < tree->topLevelItemCount(); ++i)
        pending << tree->topLevelItem(i);
    while (!pending.isEmpty()) {
        // Taking from the front while children are appended at the back gives the level order, so
        // of two nodes with the same code the shallower one is returned.
        QTreeWidgetItem* item = pending.takeFirst();
        if (item->data(0, Qt::UserRole).toString() == code)
            return item;
        for (int i = 0; i < item->childCount(); ++i)
            pending << item->child(i);
    }
    return nullptr;
}

// Gives each test a fresh account set on the engine named by the parameter, with the same small
// staff. Employee 004 has rights lists of its own and no group, while 005 belongs to group G1 and
// is inserted without lists.
class SetupQXFormTest : public ::testing::TestWithParam<Engine> {
protected:
    void SetUp() override {
        // This check comes before the account set is made. Without a server the test fails where
        // one is required and is skipped elsewhere; either way SetUp returns here, set stays null
        // and the test body does not run.
        if (GetParam() == Engine::Postgres && !PgServer::available()) {
            if (PgServer::required())
                FAIL() << "no PostgreSQL server for the tests";
            GTEST_SKIP() << "no PostgreSQL server";
        }
        set = std::make_unique<TestAccountSet>(GetParam());
        Connection& db = set->db();
        // FL names the parent department: '*' puts 01 at the top of the tree, and '01' puts 0101
        // beneath it.
        db.exec(QStringLiteral("insert into BM_BM(BM,MC,FL,QY_FLAG) values('01','总部','*','T')"));
        db.exec(
            QStringLiteral("insert into BM_BM(BM,MC,FL,QY_FLAG) values('0101','一店','01','T')"));
        // Rights lists are stored as quoted codes separated by commas, so the quotes are doubled
        // inside the SQL literal: '''RKD1''' stores 'RKD1' with its quotes. A bill right is the
        // bill kind followed by a digit from 1 to 7.
        db.exec(QStringLiteral("insert into BM_YG(BM,MC,BMBM,QY_FLAG,QXZ,QX_CD,QX_DJ,QX_BM,QX_QT) "
                               "values('004','赵六','0101','T','','''XT_Option''','''RKD1''',"
                               "'''0101''','')"));
        db.exec(QStringLiteral("insert into BM_YG(BM,MC,BMBM,QY_FLAG,QXZ) "
                               "values('005','钱七','01','T','G1')"));
        // All four lists of G1 differ from those of 004, so a copied list can be told from one
        // left alone.
        db.exec(QStringLiteral("insert into BM_QXZ(BM,MC,QY_FLAG,QX_CD,QX_DJ,QX_BM,QX_QT) "
                               "values('G1','店员','T','''ZL'',''ZL_BM''','''XSD1''','''01''',"
                               "'''SEE_CB''')"));
    }
    // Reads one field straight from the database, past the form's edit buffer. Table and field
    // names are put into the SQL text because they cannot be bound, while the code is bound. NULL
    // and an empty string both compare equal to QString().
    QString stored(const char* table, const char* code, const char* field) {
        return set->db()
            .scalar(QStringLiteral("select %1 from %2 where BM=?")
                        .arg(QLatin1String(field), QLatin1String(table)),
                    {QString::fromLatin1(code)})
            .toString();
    }
    // Makes the holder current in the tree, which loads its pages, and checks that the form took
    // it. A failed ASSERT leaves this helper but not the calling test, whose next lines still run.
    void select(TFormSetupQX& f, const char* code) {
        QTreeWidgetItem* item = f.findHolder(QString::fromLatin1(code));
        ASSERT_NE(item, nullptr) << code;
        f.tv->setCurrentItem(item);
        ASSERT_TRUE(f.holderSelected());
        ASSERT_EQ(f.holderCode(), QString::fromLatin1(code));
    }
    // Returns the index of a bill kind in billRows(), which is also its row in gridBill, or -1
    // when the kind is not listed.
    int billRow(TFormSetupQX& f, const char* kind) {
        for (int i = 0; i < f.billRows().size(); ++i)
            if (f.billRows()[i].DJLX == QLatin1String(kind))
                return i;
        return -1;
    }

    // Constructed with the fixture, so it is in place before SetUp runs. Being declared before
    // set, it is also destroyed after it.
    ScriptedPrompt prompt;
    std::unique_ptr<TestAccountSet> set;
};

TEST_P(SetupQXFormTest, TheArrowOpensADepartmentAndEachBillKindIsListedOnce) {
    TFormSetupQX f;
    f.FormCreate();
    f.show();
    ASSERT_EQ(f.tv->topLevelItemCount(), 1);
    QTreeWidgetItem* head = f.tv->topLevelItem(0);
    // Children are not loaded with the form; they appear once the department is expanded.
    ASSERT_EQ(head->childCount(), 0);
    // The arrow expands without making the department current.
    const QRect arrow = f.tv->visualItemRect(head);
    // The arrow is drawn in the indentation to the left of the item's rectangle, so half an
    // indentation left of that edge hits it. The form must already be shown for the rectangle to
    // be valid.
    QTest::mouseClick(f.tv->viewport(), Qt::LeftButton, {},
                      QPoint(arrow.left() - f.tv->indentation() / 2, arrow.center().y()));
    ASSERT_TRUE(head->isExpanded());
    QStringList shown;
    for (int i = 0; i < head->childCount(); ++i)
        shown << head->child(i)->text(0);
    EXPECT_TRUE(shown.contains(QStringLiteral("005.钱七"))) << shown.join(',').toStdString();
    EXPECT_EQ(head->childCount(), 2) << shown.join(',').toStdString(); // 一店 and 钱七

    QStringList kinds;
    for (int r = 0; r < f.gridBill->rowCount(); ++r)
        kinds << f.gridBill->item(r, 0)->text();
    // This count has to come before removeDuplicates(), which changes the list and would reduce a
    // doubled entry to one. That call returns how many entries it removed, so 0 means that all
    // names differ.
    EXPECT_EQ(kinds.count(QStringLiteral("期初库存单")), 1) << kinds.join(',').toStdString();
    EXPECT_EQ(kinds.removeDuplicates(), 0) << kinds.join(',').toStdString();
}

TEST_P(SetupQXFormTest, AnEmployeesPagesAreEditedAndSaved) {
    TFormSetupQX f;
    f.FormCreate();
    EXPECT_EQ(f.windowTitle(), QStringLiteral("操作权限设置"));
    ASSERT_EQ(f.tv->topLevelItemCount(), 1);
    // A department shows its name alone, while an employee shows code and name joined by a dot, as
    // in 004.赵六.
    EXPECT_EQ(f.tv->topLevelItem(0)->text(0), QStringLiteral("总部"));
    EXPECT_EQ(f.gridBill->horizontalHeaderItem(7)->text(), QStringLiteral("反审权"));

    // Saving before anyone is selected does nothing.
    f.tbSaveClick();
    EXPECT_EQ(prompt.count(), 0);

    select(f, "004");
    EXPECT_EQ(f.findHolder(QStringLiteral("004"))->text(0), QStringLiteral("004.赵六"));
    EXPECT_TRUE(f.cbQXZ->isEnabled());
    EXPECT_EQ(f.cbQXZ->currentText(), QStringLiteral("未分配权限组"));
    QTreeWidgetItem* top = f.tvMenu->topLevelItem(0);
    EXPECT_EQ(top->text(0), QStringLiteral("系统维护"));
    EXPECT_EQ(f.tvMenu->topLevelItem(f.tvMenu->topLevelItemCount() - 1)->text(0),
              QStringLiteral("前台"));
    EXPECT_TRUE(f.tvMenu->IsChecked(findNode(f.tvMenu, QStringLiteral("XT_Option"))));
    // The code of this top node is not in the stored list. Loading ticks the boxes from the codes
    // as stored and does not tick a parent on behalf of its children.
    EXPECT_FALSE(f.tvMenu->IsChecked(top));
    // QX is indexed from 0 while the digits in the codes start at 1, so RKD1 is QX[0]. In the grid
    // the same right is column 1, since column 0 holds the name.
    EXPECT_TRUE(f.billRows()[billRow(f, "RKD")].QX[0]);
    EXPECT_TRUE(f.tvDept->IsChecked(findNode(f.tvDept, QStringLiteral("0101"))));

    // Ticking the See right in the grid grants all seven; unticking it revokes them.
    const int xsd = billRow(f, "XSD");
    ASSERT_GE(xsd, 0);
    f.gridBill->item(xsd, 1)->setCheckState(Qt::Checked);
    for (int digit = 1; digit <= 7; ++digit)
        EXPECT_EQ(f.gridBill->item(xsd, digit)->checkState(), Qt::Checked);
    // Clearing a right other than the first affects that right alone: XSD keeps 1, 2, 4, 5, 6 and
    // 7, which is the list expected after saving.
    f.gridBill->item(xsd, 3)->setCheckState(Qt::Unchecked);
    const int rkd = billRow(f, "RKD");
    // Right 6 is ticked first so that clearing right 1 has something to revoke. The loaded RKD1
    // goes as well, and so the saved list holds no RKD code.
    f.gridBill->item(rkd, 6)->setCheckState(Qt::Checked);
    f.gridBill->item(rkd, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(f.gridBill->item(rkd, 6)->checkState(), Qt::Unchecked);

    QTreeWidgetItem* pos = findNode(f.tvMenu, QStringLiteral("QT_XS"));
    f.tvMenu->SetChecked(pos, true);
    // SetChecked changes one box without carrying the change further; CheckBoxClicked does the
    // carrying, as a real click would. Without this call the parent POS would be missing from the
    // saved list.
    f.tvMenu->CheckBoxClicked(pos);
    f.gridOther->item(0, 0)->setCheckState(Qt::Checked);
    f.tbSaveClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("保存成功！"));
    EXPECT_EQ(prompt.last().caption, QStringLiteral("提示："));
    EXPECT_EQ(prompt.last().icon, PromptIcon::Information);
    // The codes are written in tree order and not in the order of ticking, with the parent POS
    // ahead of its child QT_XS.
    EXPECT_EQ(stored("BM_YG", "004", "QX_CD"), QStringLiteral("'XT_Option','POS','QT_XS'"));
    EXPECT_EQ(stored("BM_YG", "004", "QX_DJ"),
              QStringLiteral("'XSD1','XSD2','XSD4','XSD5','XSD6','XSD7'"));
    EXPECT_EQ(stored("BM_YG", "004", "QX_BM"), QStringLiteral("'0101'"));
    // Ticking row 0 of the grid for other rights is what put SEE_CB here; the seeded list was
    // empty.
    EXPECT_EQ(stored("BM_YG", "004", "QX_QT"), QStringLiteral("'SEE_CB'"));

    // Selecting a department clears the pages and the selection.
    f.tv->setCurrentItem(f.tv->topLevelItem(0));
    EXPECT_FALSE(f.holderSelected());
    EXPECT_EQ(f.tvMenu->topLevelItemCount(), 0);

    // "全撤" on the visible page only, then saving writes empty lists where nothing is ticked.
    select(f, "004");
    // The button acts on the visible page, so every page must be made current before its rights
    // can be cleared.
    for (int page = 0; page < 4; ++page) {
        f.PageControl1->setCurrentIndex(page);
        f.btClearAllClick();
    }
    f.tbSaveClick();
    for (const char* field : {"QX_CD", "QX_DJ", "QX_BM", "QX_QT"})
        EXPECT_EQ(stored("BM_YG", "004", field), QString()) << field;
    // Page 2 is the department tree. Selecting all there must leave the menu page, cleared a
    // moment ago, without ticks.
    f.PageControl1->setCurrentIndex(2);
    f.btSelectAllClick();
    EXPECT_TRUE(f.tvDept->IsChecked(findNode(f.tvDept, QStringLiteral("01"))));
    EXPECT_FALSE(f.tvMenu->IsChecked(findNode(f.tvMenu, QStringLiteral("XT"))));
}

TEST_P(SetupQXFormTest, ChoosingAGroupCopiesItsListsIntoTheEmployee) {
    TFormSetupQX f;
    f.FormCreate();
    select(f, "004");
    const int g1 = f.cbQXZ->findData(QStringLiteral("G1"));
    // Index 0 is the entry for no group and findData gives -1 for an unknown code, so a result
    // above 0 rules out both.
    ASSERT_GT(g1, 0);
    f.cbQXZ->setCurrentIndex(g1);
    f.cbQXZChange(g1);
    // The group's list replaces the employee's and is not merged with it: XT_Option, which 004
    // held before, is gone. The change is in the edit buffer until it is saved.
    EXPECT_EQ(f.editBuffer().QX_CD, QStringLiteral("'ZL','ZL_BM'"));
    EXPECT_TRUE(f.tvMenu->IsChecked(findNode(f.tvMenu, QStringLiteral("ZL_BM"))));
    EXPECT_FALSE(f.tvMenu->IsChecked(findNode(f.tvMenu, QStringLiteral("XT_Option"))));
    f.tbSaveClick();
    EXPECT_EQ(stored("BM_YG", "004", "QXZ"), QStringLiteral("G1"));
    EXPECT_EQ(stored("BM_YG", "004", "QX_QT"), QStringLiteral("'SEE_CB'"));

    // "未分配权限组" changes the group code only.
    f.cbQXZ->setCurrentIndex(0);
    f.cbQXZChange(0);
    EXPECT_EQ(f.editBuffer().QX_CD, QStringLiteral("'ZL','ZL_BM'"));
    f.tbSaveClick();
    // The group code is now empty, yet the lists copied from G1 stay with the employee. Leaving a
    // group does not bring back the rights held before joining it.
    EXPECT_EQ(stored("BM_YG", "004", "QXZ"), QString());
    EXPECT_EQ(stored("BM_YG", "004", "QX_CD"), QStringLiteral("'ZL','ZL_BM'"));
}

TEST_P(SetupQXFormTest, AGroupReachesItsMembersAsLastSaved) {
    TFormSetupQX f;
    f.FormCreate();
    f.rbGroup->setChecked(true);
    ASSERT_TRUE(f.groupMode());
    // A group cannot itself belong to a group, so the box is disabled in this mode and shows no
    // entry, not even the one for no group.
    EXPECT_FALSE(f.cbQXZ->isEnabled());
    ASSERT_EQ(f.tv->topLevelItemCount(), 1);
    EXPECT_EQ(f.tv->topLevelItem(0)->text(0), QStringLiteral("店员"));
    select(f, "G1");
    EXPECT_EQ(f.cbQXZ->currentIndex(), -1);

    // A change not saved is not pushed.
    f.PageControl1->setCurrentIndex(0);
    f.btSelectAllClick();
    f.btUpdateGroupClick();
    EXPECT_EQ(prompt.last().text, QStringLiteral("更新成功！"));
    // The push takes the group's stored record and not the ticks on the page: 005 receives the two
    // seeded codes although everything was ticked. Employee 004 is not a member and keeps its own
    // list.
    EXPECT_EQ(stored("BM_YG", "005", "QX_CD"), QStringLiteral("'ZL','ZL_BM'"));
    EXPECT_EQ(stored("BM_YG", "004", "QX_CD"), QStringLiteral("'XT_Option'"));

    f.PageControl1->setCurrentIndex(0);
    f.btClearAllClick();
    f.tbSaveClick();
    EXPECT_EQ(stored("BM_QXZ", "G1", "QX_CD"), QString());
    f.btUpdateGroupClick();
    EXPECT_EQ(stored("BM_YG", "005", "QX_CD"), QString());
    // The push covers the bill rights too. They came from G1, since 005 was inserted without any,
    // and clearing the menu page leaves them as they were.
    EXPECT_EQ(stored("BM_YG", "005", "QX_DJ"), QStringLiteral("'XSD1'"));
}

TEST_P(SetupQXFormTest, ClosingReloadsTheOperatorsOwnRights) {
    LoginName = QStringLiteral("zl");
    UserCode = QStringLiteral("004");
    // The globals start with values that differ from what is stored for 004, so the checks after
    // closing can pass only if they were read again.
    RightsMenu = QStringLiteral("'XT_QX'");
    RightsDept = QStringLiteral("'01','0101'");
    HideCost = true;
    auto* f = new TFormSetupQX;
    f->showInMainWindow();
    select(*f, "004");
    f->gridOther->item(0, 0)->setCheckState(Qt::Checked);
    f->tbSaveClick();
    f->tbExitClick();
    EXPECT_EQ(RightsMenu, QStringLiteral("'XT_Option'"));
    EXPECT_EQ(RightsOther, QStringLiteral("'SEE_CB'"));
    // HideCost follows from the other rights: once SEE_CB is granted, costs are no longer hidden.
    EXPECT_FALSE(HideCost);
}

TEST_P(SetupQXFormTest, TheMainWindowOpensItAndTakesTheNewMenuRights) {
    FormRegistry& registry = FormRegistry::instance();
    // The registry is a single instance shared by the whole process, so it is emptied before and
    // after the test to keep registrations from reaching other tests.
    registry.clear();
    RegisterRightsForms();
    registry.registerModal(QStringLiteral("ZL_PY"),
                           [](QWidget* owner) { return new QDialog(owner); });
    LoginName = QStringLiteral("zl");
    UserCode = QStringLiteral("004");
    // XT_QX is what lets this operator open the window. ZL_PY is left out, so its menu item starts
    // disabled.
    RightsMenu = QStringLiteral("'XT','XT_QX'");
    RightsDept = QStringLiteral("'01','0101'");
    TransferNeedsConfirm = false;
    auto* main = new TFormMain;
    FormMain = main;
    main->show();
    EXPECT_FALSE(main->menuItem(QStringLiteral("ZL_PY"))->isEnabled());

    main->XT_QXClick();
    // The cast gives nullptr both when no such window is open and when the open one has another
    // type, so the ASSERT covers the two cases.
    auto* f = qobject_cast<TFormSetupQX*>(registry.liveChild(QStringLiteral("XT_QX")));
    ASSERT_NE(f, nullptr);
    select(*f, "004");
    // A menu item the main window hides is not offered.
    EXPECT_EQ(findNode(f->tvMenu, QStringLiteral("KC_DRQR")), nullptr);
    EXPECT_NE(findNode(f->tvMenu, QStringLiteral("KC_DBD")), nullptr);
    QTreeWidgetItem* py = findNode(f->tvMenu, QStringLiteral("ZL_PY"));
    f->tvMenu->SetChecked(py, true);
    f->tvMenu->CheckBoxClicked(py);
    f->tbSaveClick();
    f->tbExitClick();
    EXPECT_EQ(registry.liveChild(QStringLiteral("XT_QX")), nullptr);
    // The new list is the stored list of 004 with ZL_PY and its parent ZL added. XT_QX is gone
    // because it was a right of the session and was never stored for this employee.
    EXPECT_EQ(RightsMenu, QStringLiteral("'XT_Option','ZL','ZL_PY'"));
    EXPECT_TRUE(main->menuItem(QStringLiteral("ZL_PY"))->isEnabled());
    delete main;
    registry.clear();
}

// The engine name becomes the suffix of the test name, so it must be unique and consist of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Engines, SetupQXFormTest,
                         ::testing::Values(Engine::Sqlite, Engine::Postgres),
                         [](const auto& info) { return engineName(info.param).toStdString(); });

TEST(MyTreeView, AClickCarriesToTheSubtreeAndTheDirectParent) {
    TMyTreeView tree;
    tree.setNodes({{QStringLiteral("A"),
                    QStringLiteral("A"),
                    false,
                    {{QStringLiteral("A1"),
                      QStringLiteral("A1"),
                      false,
                      {{QStringLiteral("A11"), QStringLiteral("A11"), false, {}}}},
                     {QStringLiteral("A2"), QStringLiteral("A2"), false, {}}}}});
    QTreeWidgetItem* a = tree.topLevelItem(0);
    QTreeWidgetItem* a1 = a->child(0);
    QTreeWidgetItem* a11 = a1->child(0);
    QTreeWidgetItem* a2 = a->child(1);
    // Both calls accept a null item: reading gives false and setting does nothing.
    EXPECT_FALSE(tree.IsChecked(nullptr));
    tree.SetChecked(nullptr, true);

    // A grandchild checks its parent only.
    tree.SetChecked(a11, true);
    tree.CheckBoxClicked(a11);
    EXPECT_TRUE(tree.IsChecked(a1));
    // The change climbs one level per click. A stays clear although its grandchild A11 and its
    // child A1 are ticked.
    EXPECT_FALSE(tree.IsChecked(a));
    // Checking a child checks the parent; unchecking the last checked child unchecks it.
    tree.SetChecked(a2, true);
    tree.CheckBoxClicked(a2);
    EXPECT_TRUE(tree.IsChecked(a));
    tree.SetChecked(a2, false);
    tree.CheckBoxClicked(a2);
    EXPECT_TRUE(tree.IsChecked(a)); // A1 is still checked
    // Clearing A1 works both ways: it clears A11 below, and A above as well, because A2 is already
    // clear and no ticked child remains.
    tree.SetChecked(a1, false);
    tree.CheckBoxClicked(a1);
    EXPECT_FALSE(tree.IsChecked(a11));
    EXPECT_FALSE(tree.IsChecked(a));
    // A parent carries its state to the whole subtree.
    tree.SetChecked(a, true);
    tree.CheckBoxClicked(a);
    EXPECT_TRUE(tree.IsChecked(a1) && tree.IsChecked(a11) && tree.IsChecked(a2));
    // The codes come out depth first, parent before children: A11 precedes A2, whereas a walk by
    // levels would give A2 first.
    EXPECT_EQ(RightsEditing::checkedCodes(tree.nodes()),
              (QStringList{QStringLiteral("A"), QStringLiteral("A1"), QStringLiteral("A11"),
                           QStringLiteral("A2")}));
}

TEST(MyTreeView, AMouseClickOnACheckBoxPropagates) {
    TMyTreeView tree;
    tree.setNodes({{QStringLiteral("A"),
                    QStringLiteral("A"),
                    false,
                    {{QStringLiteral("A1"), QStringLiteral("A1"), false, {}}}}});
    // A child of a collapsed node has no visible rectangle, so the tree is expanded before the
    // position of the box is worked out.
    tree.expandAll();
    tree.resize(300, 200);
    tree.show();
    QTreeWidgetItem* a1 = tree.topLevelItem(0)->child(0);
    QStyleOptionViewItem option;
    option.initFrom(&tree);
    option.rect = tree.visualItemRect(a1);
    // The style returns a rectangle for the check box when the option says the item has one.
    // Taking the position from the style keeps the click on the box under any style or font size.
    option.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QPoint box = tree.style()
                           ->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, &tree)
                           .center();
    QTest::mouseClick(tree.viewport(), Qt::LeftButton, {}, box);
    EXPECT_TRUE(tree.IsChecked(a1));
    EXPECT_TRUE(tree.IsChecked(tree.topLevelItem(0)));
}

TEST(SetupQXForm, TheMenuTreeFollowsTheMainMenuAndIsRegistered) {
    // The tree is built without a form or database from a list in the stored format, and the
    // listed code comes back ticked.
    const QList<RightsNode> tree = TFormSetupQX::MenuRightsTree(QStringLiteral("'XT_QCJZ'"));
    ASSERT_GE(tree.size(), 2);
    EXPECT_EQ(tree.first().code, QStringLiteral("XT"));
    EXPECT_EQ(tree.first().children.first().caption, QStringLiteral("帐套选项"));
    const RightsNode& opening = tree.first().children.at(1);
    EXPECT_EQ(opening.code, QStringLiteral("XT_QCJZ"));
    EXPECT_TRUE(opening.checked);
    EXPECT_EQ(opening.children.first().code, QStringLiteral("ZT_Clear"));
    EXPECT_EQ(tree.last().code, QStringLiteral("POS"));

    FormRegistry::instance().clear();
    RegisterShellForms();
    EXPECT_EQ(FormRegistry::instance().mode(QStringLiteral("XT_QX")), FormRegistry::Mode::MdiChild);
    FormRegistry::instance().clear();
}

} // namespace
