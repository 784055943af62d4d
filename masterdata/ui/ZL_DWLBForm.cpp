/*
 * Edits a category tree per partner kind, where the tab chooses the kind, the tree node chooses
 * the parent and the grid holds that parent's direct children. The editor's selectedKey and kind_
 * are the shared state: the query, the code proposal and the row check all read them. Every change
 * of tab or node first commits the open cell and offers to save, and only then replaces the rows.
 * If that offer is turned down, the old tab or node is selected again so that the controls still
 * match the listed rows.
 */
#include "masterdata/ui/ZL_DWLBForm.h"

#include "masterdata/DepartmentRules.h"
#include "masterdata/PartnerCategoryRules.h"
#include "masterdata/PartnerRules.h"
#include "platform/db/Connection.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"

#include <QLabel>
#include <QTabBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("BM_DWLB");

} // namespace

TFormZL_DWLB::TFormZL_DWLB(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    setObjectName(QStringLiteral("FormZL_DWLB"));
    setWindowTitle(QStringLiteral("往来单位类别"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    TC = new QTabBar(this);
    TC->setObjectName(QStringLiteral("TC"));
    // Tab order carries meaning, because TCChange takes the kind as tab index plus one: the first
    // tab, index 0, is read as kind 1.
    for (int k = PartnerRules::Supplier; k <= PartnerRules::Customer; ++k)
        TC->addTab(PartnerRules::kindCaption(k) + QStringLiteral("类别"));
    static_cast<QVBoxLayout*>(layout())->insertWidget(0, TC);
    // Connected only after the tabs exist. Adding the first tab to an empty QTabBar emits
    // currentChanged, which would run TCChange before the grid and the editor are set up.
    connect(TC, &QTabBar::currentChanged, this,
            [this] { MasterEditorPanel::guarded(this, [this] { TCChange(); }); });
    auto* help = new QLabel(
        QStringLiteral(
            "下级类别的编码必须以上级类别的编码开头；有下级类别或往来单位的类别不能删除。"),
        this);
    layout()->addWidget(help);

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 90);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 180);
    grid->column(grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 50)).checkBox =
        true;
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = kTable;
    e.keyField = QStringLiteral("FL");
    e.selectedKey = PartnerCategoryRules::Root;
    e.addRowCheck([this](const Dataset& rows) {
        return DepartmentRules::codeFinding(parentKey(), rows.asString(QStringLiteral("BM")));
    });
    e.insertDefaults = [this](Dataset& rows) {
        // The code proposal of the hierarchy: top categories within their kind only.
        Connection& db = *rows.connection();
        // Steps back past the new row to the one before it: a count of 4 gives index 2, while a
        // count of 1 gives -1 and so an empty last code.
        const int before = rows.recordCount() - 2;
        const QString last =
            before >= 0 ? rows.valueAt(before, QStringLiteral("BM")).toString() : QString();
        rows.setValue(QStringLiteral("BM"),
                      PartnerCategoryRules::newCode(db, kind_, parentKey(), last));
        rows.setValue(QStringLiteral("LX"), kind_);
    };
    // CC keeps the depth of the selected tree node. It is written only when null or different, so
    // a row that already has the right depth is not touched again.
    e.prepareRow = [this](Dataset& rows) {
        const int depth = panel->selectedDepth();
        if (rows.isNull(QStringLiteral("CC")) || rows.asInteger(QStringLiteral("CC")) != depth)
            rows.setValue(QStringLiteral("CC"), depth);
    };
    e.deleteRefusal = [](const QString& code) {
        return PartnerCategoryRules::deleteRefusal(TFormDM::Instance().MainConnection, code);
    };
    panel->listTitle = [this] {
        return windowTitle() + QLatin1Char('-') + TC->tabText(TC->currentIndex());
    };
    e.afterSave = [this] { ExpandPartnerCategory(nullptr, panel->tv, kind_, QString(), false); };
    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormZL_DWLB::tv_lbChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormZL_DWLB::tv_lbClick);
    resize(760, 520);
}

TFormZL_DWLB::~TFormZL_DWLB() = default;

void TFormZL_DWLB::FormCreate() {
    TFormDM::ApplyFieldFormats(query());
    kind_ = 1;
    TCChange();
}

void TFormZL_DWLB::TCChange() {
    // The cell still being typed in is committed first, so that the save offer covers its text as
    // well.
    panel->commitOpenEditor();
    if (query().isOpen() && !editor().offerSave(this)) {
        // The tab bar has already moved when this runs, so it is set back from kind_, which still
        // holds the old kind: kind 2 returns to index 1. Without the blocker the move back would
        // emit currentChanged and enter TCChange again.
        const QSignalBlocker block(TC);
        TC->setCurrentIndex(kind_ - 1);
        return;
    }
    // Closing before the rebuild matters: tv_lbChange skips a node whose key equals parentKey()
    // while the query is open, so the rows of the old kind could otherwise stay listed under the
    // new root.
    query().close();
    kind_ = TC->currentIndex() + 1;
    editor().selectedKey = PartnerCategoryRules::Root;
    BuildPartnerCategoryTree(panel->tv, TC->tabText(TC->currentIndex()), kind_, 0);
}

void TFormZL_DWLB::tv_lbChange() {
    QTreeWidgetItem* node = panel->selectedNode();
    if (!node)
        return;
    // Choosing the node whose children are already listed must not reload them, as that would ask
    // about pending rows for no reason.
    if (MasterEditorPanel::keyOf(node) == parentKey() && query().isOpen())
        return;
    panel->commitOpenEditor();
    if (!editor().offerSave(this)) {
        // The rows that could not be saved stay listed under their own parent.
        for (QTreeWidgetItemIterator it(panel->tv); *it; ++it)
            if (MasterEditorPanel::keyOf(*it) == parentKey()) {
                panel->selectQuietly(*it);
                break;
            }
        return;
    }
    listChildren();
}

void TFormZL_DWLB::tv_lbClick() {
    ExpandPartnerCategory(panel->tv, panel->tv, kind_, QString(), false);
}

bool TFormZL_DWLB::selectCategory(const QString& key) {
    // Looks through the items now in the tree and returns false when none has the key. The click
    // handler is called by hand because setting the current item is no mouse click.
    for (QTreeWidgetItemIterator it(panel->tv); *it; ++it)
        if (MasterEditorPanel::keyOf(*it) == key) {
            panel->tv->setCurrentItem(*it);
            tv_lbClick();
            return true;
        }
    return false;
}

void TFormZL_DWLB::listChildren() {
    const QString key = MasterEditorPanel::keyOf(panel->selectedNode());
    // The root's key is "*" in this window's tree (all categories, enabled or not).
    editor().selectedKey = key.isEmpty() ? PartnerCategoryRules::Root : key;
    Dataset& rows = query();
    rows.close();
    rows.setSql(QStringLiteral("select * from BM_DWLB where LX=:lx and FL=:fl order by BM"));
    rows.setParam(QStringLiteral("lx"), kind_);
    rows.setParam(QStringLiteral("fl"), editor().selectedKey);
    rows.open();
    panel->syncGrid();
}
