/*
 * Exercises the helpers that fill and refresh the widgets of list windows: pager buttons,
 * search-field boxes, category trees and record stepping. The tests call the free functions on
 * bare Qt widgets and read the widget state back. The tree and record tests first create a
 * TestAccountSet and insert rows through it, so the order of inserts, selection and calls decides
 * what a tree or button shows.
 */
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "tests/support/AccountSetFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

QStringList childCaptions(QTreeWidgetItem* item) {
    QStringList out;
    for (int i = 0; i < item->childCount(); ++i)
        out << item->child(i)->text(0);
    return out;
}

TEST(ListWidgets, PageButtonsAndLabel) {
    QPushButton first, prior, next, last;
    QLabel label;
    // Page 3 of 3 holds the last 5 of 45 records at 20 a page, so only the backward buttons may
    // work.
    ShowPageInfo(&first, &prior, &next, &last, &label, 20, 3, 3, 45);
    EXPECT_EQ(label.text(), QStringLiteral("第3页 共3页 记录总数：45"));
    EXPECT_FALSE(label.isHidden());
    EXPECT_TRUE(first.isEnabled() && prior.isEnabled());
    EXPECT_FALSE(next.isEnabled() || last.isEnabled());
    // With no records, page 1 of 0 counts as both first and last, which turns all four off.
    ShowPageInfo(&first, &prior, &next, &last, &label, 20, 1, 0, 0);
    EXPECT_FALSE(first.isEnabled() || prior.isEnabled() || next.isEnabled() || last.isEnabled());
    // A page size of 0 hides the label and disables next, although page 1 of 3 would otherwise
    // have a successor.
    ShowPageInfo(&first, &prior, &next, &last, &label, 0, 1, 3, 45);
    EXPECT_TRUE(label.isHidden());
    EXPECT_FALSE(next.isEnabled());
}

TEST(ListWidgets, SearchFieldBoxes) {
    QComboBox combo;
    combo.addItem(QStringLiteral("旧"));
    FillPartnerSearchFields(&combo, 2);
    EXPECT_EQ(combo.count(), 9);
    EXPECT_EQ(combo.currentText(), QStringLiteral("全部"));
    EXPECT_EQ(combo.itemText(8), QStringLiteral("生日"));
    // Must be set before the fill, because the sixth caption is taken from this global.
    AttrLabel1 = QStringLiteral("球镜");
    FillProductSearchFields(&combo, true);
    EXPECT_EQ(combo.itemText(5), QStringLiteral("球镜"));
    EXPECT_EQ(combo.itemText(combo.count() - 1), QStringLiteral("货位编号"));
}

TEST(ListWidgets, CategoryTreesAndExpanding) {
    TestAccountSet set;
    set.db().exec("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('01','镜片','*','T')");
    set.db().exec("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('0101','单光','01','T')");
    set.db().exec("insert into BM_SP(BM,MC) values('P1','无类别')");
    QTreeWidget tree;
    int tagWhileBuilding = -1;
    // Records the tag seen by selection handlers: it is 1 while the tree is being built and 0
    // afterwards, so a handler can tell the two apart.
    QObject::connect(&tree, &QTreeWidget::currentItemChanged,
                     [&] { tagWhileBuilding = tree.property("Tag").toInt(); });
    BuildCategoryTree(&tree, "*", "全部商品", "*", true, true, "BM_SPLB", "");
    EXPECT_EQ(tagWhileBuilding, 1);
    EXPECT_EQ(tree.property("Tag").toInt(), 0);
    ASSERT_EQ(tree.topLevelItemCount(), 3);
    QTreeWidgetItem* root = tree.topLevelItem(0);
    EXPECT_EQ(tree.currentItem(), root);
    EXPECT_TRUE(root->isExpanded());
    EXPECT_EQ(childCaptions(root), QStringList({"01.镜片", "??.请归类"}));
    EXPECT_EQ(root->child(0)->data(0, CategoryTreeRoles::Image).toInt(), 3);
    EXPECT_EQ(tree.topLevelItem(1)->data(0, CategoryTreeRoles::Data).toString(),
              QStringLiteral("AddNewCode"));

    tree.setCurrentItem(root->child(0));
    QObject sender;
    // Works on the current item, so the selection comes first. A non-null sender loads children
    // only into an empty node, which is why 0102 stays missing until the call with nullptr.
    ExpandCategory(&sender, &tree, "", false, "BM_SPLB", "");
    EXPECT_EQ(childCaptions(root->child(0)), QStringList({"0101.单光"}));
    set.db().exec("insert into BM_SPLB(BM,MC,FL,QY_FLAG) values('0102','双光','01','T')");
    ExpandCategory(&sender, &tree, "", false, "BM_SPLB", ""); // has children: kept
    EXPECT_EQ(root->child(0)->childCount(), 1);
    ExpandCategory(nullptr, &tree, "", false, "BM_SPLB", ""); // reload
    EXPECT_EQ(childCaptions(root->child(0)), QStringList({"0101.单光", "0102.双光"}));

    BuildPartnerCategoryTree(&tree, "全部供应商", 1, 0);
    ASSERT_EQ(tree.topLevelItemCount(), 1);
    EXPECT_EQ(childCaptions(tree.topLevelItem(0)), QStringList({"101.第一类"}));
    set.db().exec("insert into BM_DWLB(BM,MC,LX,FL,QY_FLAG) values('10101','镜片商',1,'101','T')");
    tree.setCurrentItem(tree.topLevelItem(0)->child(0));
    ExpandPartnerCategory(&sender, &tree, 1, "", true);
    EXPECT_EQ(childCaptions(tree.topLevelItem(0)->child(0)), QStringList({"10101.镜片商"}));
}

TEST(ListWidgets, StepRecordEnablesByPosition) {
    TestAccountSet set;
    QPushButton prior, next;
    StepRecord(&prior, &next, nullptr, "N");
    EXPECT_TRUE(prior.isHidden() && next.isHidden());

    set.db().exec("insert into BM_SP(BM,MC) values('P1','一')");
    Dataset ds(&set.db());
    ds.open("select * from BM_SP order by BM");
    StepRecord(&prior, &next, &ds, "");
    EXPECT_FALSE(prior.isEnabled() || next.isEnabled()); // one record: both off

    set.db().exec("insert into BM_SP(BM,MC) values('P2','二')");
    ds.open("select * from BM_SP order by BM");
    // The move happens before the buttons are set: "N" goes from record 1 to 2, the last one, so
    // next goes off.
    StepRecord(&prior, &next, &ds, "N");
    EXPECT_EQ(ds.recNo(), 2);
    EXPECT_TRUE(prior.isEnabled());
    EXPECT_FALSE(next.isEnabled());
    StepRecord(&prior, &next, &ds, "P");
    EXPECT_FALSE(prior.isEnabled());
    EXPECT_TRUE(next.isEnabled());
}

} // namespace
