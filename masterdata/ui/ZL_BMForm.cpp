/*
 * Edits departments through a tree and a grid of the selected node's direct children. The
 * constructor sets up the columns and gives the shared MasterEditor its rules as callbacks;
 * FormCreate builds the tree and loads the first list. A change of node goes through tv_lbChange
 * to listChildren, which updates selectedKey and parentKind_ before it opens the rows. The insert
 * default and the row checks read these two when they run, so they apply to the parent listed at
 * that moment.
 */
#include "masterdata/ui/ZL_BMForm.h"

#include "masterdata/DepartmentRules.h"
#include "platform/db/Connection.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"

#include <QTreeWidget>

namespace {

const QString kTable = QStringLiteral("BM_BM");

} // namespace

TFormZL_BM::TFormZL_BM(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    setObjectName(QStringLiteral("FormZL_BM"));
    setWindowTitle(QStringLiteral("部门资料"));
    addListTools();
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 140);
    grid->addColumn(QStringLiteral("DZ"), QStringLiteral("地址"), 220);
    grid->addColumn(QStringLiteral("DH"), QStringLiteral("电话"), 110);
    grid->addColumn(QStringLiteral("LXR"), QStringLiteral("联系人"), 80);
    const int kind = grid->addColumn(QStringLiteral("LX"), QStringLiteral("部门类型"), 80);
    // Each kind is its own lookup text, so LX stores the same name that the list shows.
    for (const QString& k : DepartmentRules::kinds())
        grid->column(kind).lookup.append({k, k});
    const int enabled = grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 50);
    grid->column(enabled).checkBox = true;
    grid->endUpdate();

    MasterEditor& e = panel->editor();
    e.table = kTable;
    e.filterKind = QStringLiteral("fl");
    e.keyField = QStringLiteral("FL");
    e.selectedKey = DepartmentRules::Root;
    e.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗？");
    e.usage.caption = QStringLiteral("部门");
    e.usage.columns = {QStringLiteral("BMBM"), QStringLiteral("DCBMBM"), QStringLiteral("DRBMBM"),
                       QStringLiteral("LLBM")};
    e.usage.rightsLists = {QStringLiteral("QX_BM")};
    e.insertDefaults = [this](Dataset& rows) {
        rows.setValue(QStringLiteral("LX"), DepartmentRules::defaultKind(parentKind_));
    };
    e.prepareRow = [this](Dataset& rows) {
        // The level comes from the depth of the selected node. It is set only when missing or
        // different, so a row that already has the right CC is not touched.
        const int level = DepartmentRules::levelUnder(panel->selectedDepth());
        if (rows.isNull(QStringLiteral("CC")) || rows.asInteger(QStringLiteral("CC")) != level)
            rows.setValue(QStringLiteral("CC"), level);
    };
    e.addRowCheck([this](const Dataset& rows) {
        return DepartmentRules::kindFinding(parentKind_, rows.asString(QStringLiteral("LX")));
    });
    e.addRowCheck([this](const Dataset& rows) {
        return hierarchyCodeFinding(parentKey(), rows.asString(QStringLiteral("BM")));
    });
    // An empty text lets the deletion go on. One child is enough to refuse, hence the limit of 1;
    // without a child the scalar comes back invalid.
    e.deleteRefusal = [](const QString& code) {
        Connection& db = TFormDM::Instance().MainConnection;
        const QVariant child = db.scalar(
            db.dialect().limit(QStringLiteral("select 1 from BM_BM where FL=?"), 1), {code});
        return child.isValid() ? QStringLiteral("请先删除该部门的下级部门！") : QString();
    };
    e.afterSave = [this] {
        ExpandCategory(nullptr, panel->tv, QString(), false, kTable, QString());
    };

    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormZL_BM::tv_lbChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormZL_BM::tv_lbClick);
    resize(900, 560);
}

TFormZL_BM::~TFormZL_BM() = default;

void TFormZL_BM::FormCreate() {
    TFormDM::ApplyFieldFormats(query());
    BuildCategoryTree(panel->tv, DepartmentRules::Root, QStringLiteral("部门资料"),
                      DepartmentRules::Root, false, false, kTable, QString());
    // Called explicitly once the tree is built; with no node selected it falls back to the
    // departments under the root.
    listChildren();
}

void TFormZL_BM::tv_lbChange() {
    QTreeWidgetItem* node = panel->selectedNode();
    if (!node)
        return;
    const QString key = MasterEditorPanel::keyOf(node);
    // Reloading the parent already listed would drop rows being edited, so a repeated signal for
    // it is ignored; while the list is closed it is let through.
    if (key == parentKey() && query().isOpen())
        return;
    // This must come before listChildren, which closes the rows; on false the listed parent and
    // its rows stay as they are.
    if (!panel->offerSaveBeforeLeaving())
        return;
    listChildren();
}

void TFormZL_BM::tv_lbClick() {
    ExpandCategory(panel->tv, panel->tv, QString(), false, kTable, QString());
}

void TFormZL_BM::listChildren() {
    QTreeWidgetItem* node = panel->selectedNode();
    const QString key = node ? MasterEditorPanel::keyOf(node) : DepartmentRules::Root;
    editor().selectedKey = key;
    // The root counts as its own kind without a query; for another key the kind is the LX of the
    // row whose BM equals that key.
    parentKind_ = key == DepartmentRules::Root ? DepartmentRules::Root
                                               : TFormDM::SelectValue(kTable, QStringLiteral("LX"),
                                                                      QStringLiteral("BM"), key);
    Dataset& rows = query();
    rows.close();
    // The rows are closed before this test, so the former parent's list does not remain under a
    // kind that takes no children.
    if (!DepartmentRules::takesChildren(parentKind_))
        return;
    rows.setSql(QStringLiteral("select * from BM_BM where FL=:fl order by BM"));
    rows.setParam(QStringLiteral("fl"), key);
    rows.open();
    panel->syncGrid();
}
