/*
 * Puts the results of the shared list routines into widgets: page buttons, search boxes and
 * category trees. The tree builders turn node data into items through nodeItem and fillTree, which
 * leaves the root selected. The expand functions then work on the selected item and load its
 * children on demand, so a tree must be built before it is expanded. Each public function fetches
 * its data through a routine declared elsewhere and leaves the widget work to a shared helper.
 */
#include "shell/ui/BLL_1Windows.h"

#include "platform/db/Dataset.h"
#include "shell/business/BLL_1.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QLabel>
#include <QTreeWidget>

namespace {

// The new item has no parent yet: the caller must add it to a tree or to another item, which then
// owns it. Nodes that are not categories get no image roles.
QTreeWidgetItem* nodeItem(const CategoryNode& node) {
    auto* item = new QTreeWidgetItem(QStringList{node.caption});
    item->setData(0, CategoryTreeRoles::Data, node.data);
    if (node.isCategory) {
        item->setData(0, CategoryTreeRoles::Image, 3);
        item->setData(0, CategoryTreeRoles::SelectedImage, 4);
    }
    return item;
}

void fillTree(QTreeWidget* tree, const CategoryTreeData& data) {
    tree->clear();
    QTreeWidgetItem* root = nodeItem(data.root);
    tree->addTopLevelItem(root);
    for (const CategoryNode& n : data.children)
        root->addChild(nodeItem(n));
    // Action nodes stand beside the root at the top level, not below it.
    for (const CategoryNode& n : data.actions)
        tree->addTopLevelItem(nodeItem(n));
    root->setExpanded(true);
    tree->setCurrentItem(root);
}

// Adds children to the selected node (after removing them when reloading); load gets the
// parent code: the caller's, else the node's own.
template <typename Load>
void expandSelected(QObject* sender, QTreeWidget* tree, const QString& parentCode, Load load) {
    QTreeWidgetItem* item = tree->currentItem();
    if (!item)
        return;
    // takeChildren only detaches the items, so they must be deleted here. The node is then empty
    // and passes the childCount test below, which makes the reload happen.
    if (!sender)
        qDeleteAll(item->takeChildren());
    const QString code =
        parentCode.isEmpty() ? item->data(0, CategoryTreeRoles::Data).toString() : parentCode;
    // Children already present are kept without another query; a node that had none is asked for
    // again on each call.
    if (item->childCount() == 0)
        for (const CategoryNode& n : load(code))
            item->addChild(nodeItem(n));
    item->setExpanded(true);
}

void fillCombo(QComboBox* combo, const QStringList& items) {
    combo->clear();
    combo->addItems(items);
    combo->setCurrentIndex(0);
}

} // namespace

void ShowPageInfo(QWidget* firstButton, QWidget* priorButton, QWidget* nextButton,
                  QWidget* lastButton, QLabel* infoLabel, int pageSize, int pageNo, int pageCount,
                  int recordCount) {
    const PageInfo info = PageInfoOf(pageSize, pageNo, pageCount, recordCount);
    if (infoLabel) {
        infoLabel->setText(info.text);
        infoLabel->setVisible(info.labelVisible);
    }
    // Pairs each button with its state, so that a caller may pass null for a button its window
    // lacks.
    const struct {
        QWidget* button;
        bool enabled;
    } buttons[] = {{firstButton, info.firstEnabled},
                   {priorButton, info.priorEnabled},
                   {nextButton, info.nextEnabled},
                   {lastButton, info.lastEnabled}};
    for (const auto& b : buttons)
        if (b.button)
            b.button->setEnabled(b.enabled);
}

void FillPartnerSearchFields(QComboBox* combo, int kind) {
    fillCombo(combo, PartnerSearchFields(kind));
}

void FillProductSearchFields(QComboBox* combo, bool noAttr5) {
    fillCombo(combo, ProductSearchFields(noAttr5));
}

void BuildPartnerCategoryTree(QTreeWidget* tree, const QString& rootCaption, int partnerType,
                              int mode) {
    fillTree(tree, PartnerCategoryTree(rootCaption, partnerType, mode));
}

void ExpandPartnerCategory(QObject* sender, QTreeWidget* tree, int partnerType,
                           const QString& parentCode, bool onlyEnabled) {
    expandSelected(sender, tree, parentCode, [&](const QString& code) {
        return PartnerCategoryChildren(partnerType, code, onlyEnabled);
    });
}

void BuildCategoryTree(QTreeWidget* tree, const QString& rootData, const QString& rootCaption,
                       const QString& parentCode, bool onlyEnabled, bool showUnclassified,
                       const QString& table, const QString& where) {
    // Set before fillTree, because clearing the tree and selecting the root raise selection
    // events.
    tree->setProperty("Tag", ControlTag::Filling);
    try {
        fillTree(tree, CategoryTree(rootData, rootCaption, parentCode, onlyEnabled,
                                    showUnclassified, table, where));
    } catch (...) {
        // Without this reset a failing query would leave the tree marked as filling, and its
        // selection events would go on being ignored.
        tree->setProperty("Tag", ControlTag::None);
        throw;
    }
    tree->setProperty("Tag", ControlTag::None);
}

void ExpandCategory(QObject* sender, QTreeWidget* tree, const QString& parentCode, bool onlyEnabled,
                    const QString& table, const QString& where) {
    expandSelected(sender, tree, parentCode, [&](const QString& code) {
        return CategoryChildren(code, onlyEnabled, table, where);
    });
}

void StepRecord(QWidget* priorButton, QWidget* nextButton, Dataset* dataSet,
                const QString& direction) {
    if (!dataSet) {
        if (priorButton)
            priorButton->setVisible(false);
        if (nextButton)
            nextButton->setVisible(false);
        return;
    }
    // Another direction moves nothing and only refreshes the buttons for the current position.
    if (direction == QLatin1String("P"))
        dataSet->prior();
    else if (direction == QLatin1String("N"))
        dataSet->next();
    // Record numbers start at 1: on record 1 of 3 only the next button is enabled, on record 3
    // only the prior one, and with a single record neither.
    if (priorButton)
        priorButton->setEnabled(dataSet->recNo() != 1);
    if (nextButton)
        nextButton->setEnabled(dataSet->recNo() != dataSet->recordCount());
}
