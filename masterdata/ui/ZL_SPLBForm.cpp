/*
 * Edits product categories one level at a time: the tree on the left picks a parent, and the grid
 * lists the rows whose FL equals that parent's key. The constructor hands the shared editor its
 * table, key field and row rules; FormCreate then builds the tree and loads the first list. A tree
 * change goes through an offer to save before listChildren replaces the rows. The editor's
 * selectedKey ties these together: it filters the query and is the parent against which codes are
 * checked.
 */
#include "masterdata/ui/ZL_SPLBForm.h"

#include "masterdata/CategoryRules.h"
#include "platform/db/Connection.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"

#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

const QString kTable = QStringLiteral("BM_SPLB");

} // namespace

TFormZL_SPLB::TFormZL_SPLB(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    setObjectName(QStringLiteral("FormZL_SPLB"));
    setWindowTitle(QStringLiteral("商品类别"));
    addListTools();
    panel->addToolButton("tbUpdate", "更新[&U]", [this] { tbUpdateClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"BM", "编码", 70},
                   {"MC", "名称", 130},
                   {"FD_PFJ", "所属商品价格生成幅度(%)|批发价", 60},
                   {"FD_LSJ", "所属商品价格生成幅度(%)|零售价", 60},
                   {"FD_HYJ", "所属商品价格生成幅度(%)|会员价", 60},
                   {"FD1", "所属商品价格生成幅度(%)|售价一", 60},
                   {"FD2", "所属商品价格生成幅度(%)|售价二", 60},
                   {"FD3", "所属商品价格生成幅度(%)|售价三", 60},
                   {"FD4", "所属商品价格生成幅度(%)|售价四", 60},
                   {"FD5", "所属商品价格生成幅度(%)|售价五", 60},
                   {"TCL_LR", "所属商品提成率(额)|毛利(%)", 60},
                   {"TCL_JE", "所属商品提成率(额)|销售额(%)", 60},
                   {"TCL_SL", "所属商品提成率(额)|数量", 60},
                   {"JFGZ", "所属商品积分规则", 90},
                   {"QY_FLAG", "启用", 45}};
    // Field names are plain ASCII, while the titles are Chinese text in char arrays and so must be
    // decoded as UTF-8.
    for (const auto& c : columns)
        grid->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
    grid->column(grid->indexOfField(QStringLiteral("QY_FLAG"))).checkBox = true;
    grid->endUpdate();

    auto* help = new QPlainTextEdit(this);
    help->setReadOnly(true);
    help->setMaximumHeight(60);
    help->setPlainText(QStringLiteral("在左侧选择一个类别后增加行，即是在该类别下建立下级类别；"
                                      "下级类别的编码必须以上级类别的编码开头。"));
    // The cast is unchecked, so the host must already have installed a QVBoxLayout on this window.
    static_cast<QVBoxLayout*>(layout())->addWidget(help);

    MasterEditor& e = editor();
    e.table = kTable;
    e.filterKind = QStringLiteral("fl");
    e.keyField = QStringLiteral("FL");
    e.selectedKey = CategoryRules::Root;
    // CC holds the depth of the selected tree node. It is written when null or different, so a row
    // already at the right depth is not touched.
    e.prepareRow = [this](Dataset& rows) {
        const int level = panel->selectedDepth();
        if (rows.isNull(QStringLiteral("CC")) || rows.asInteger(QStringLiteral("CC")) != level)
            rows.setValue(QStringLiteral("CC"), level);
    };
    // The check reads parentKey() when it runs, so it follows the current selection. Below
    // category 01, for example, 0101 meets the prefix rule given in the help text, while 0201 does
    // not.
    e.addRowCheck([this](const Dataset& rows) {
        return hierarchyCodeFinding(parentKey(), rows.asString(QStringLiteral("BM")));
    });
    e.deleteRefusal = [](const QString& code) {
        return CategoryRules::deleteRefusal(TFormDM::Instance().MainConnection, code);
    };
    e.afterSave = [this] {
        ExpandCategory(nullptr, panel->tv, QString(), false, kTable, QString());
    };
    connect(panel, &MasterEditorPanel::treeChanged, this, &TFormZL_SPLB::tv_lbChange);
    connect(panel, &MasterEditorPanel::treeClicked, this, &TFormZL_SPLB::tv_lbClick);
    resize(1000, 560);
}

TFormZL_SPLB::~TFormZL_SPLB() = default;

void TFormZL_SPLB::FormCreate() {
    editor().declareFields();
    TFormDM::ApplyFieldFormats(query());
    TFormDM::HookBCDSetText(query(), [](Dataset& ds, const QString& field, const QString& text) {
        TFormDM::SetDecimalFieldText(ds, field, text, QString());
    });
    BuildCategoryTree(panel->tv, CategoryRules::Root, QStringLiteral("商品类别"),
                      CategoryRules::Root, false, false, kTable, QString());
    // Listing explicitly fills the grid whether or not building the tree raised a selection
    // change.
    listChildren();
}

void TFormZL_SPLB::tv_lbChange() {
    QTreeWidgetItem* node = panel->selectedNode();
    if (!node)
        return;
    // Selecting the parent already listed must not reload, as that would close the query and its
    // rows for nothing. The isOpen test still lets the first load through.
    if (MasterEditorPanel::keyOf(node) == parentKey() && query().isOpen())
        return;
    if (!panel->offerSaveBeforeLeaving())
        return;
    listChildren();
}

void TFormZL_SPLB::tv_lbClick() {
    ExpandCategory(panel->tv, panel->tv, QString(), false, kTable, QString());
}

void TFormZL_SPLB::listChildren() {
    QTreeWidgetItem* node = panel->selectedNode();
    // Without a selected node the top level is listed. The key is stored before the query opens
    // because it is also the value bound to :fl.
    editor().selectedKey = node ? MasterEditorPanel::keyOf(node) : CategoryRules::Root;
    Dataset& rows = query();
    rows.close();
    rows.setSql(QStringLiteral("select * from BM_SPLB where FL=:fl order by BM"));
    rows.setParam(QStringLiteral("fl"), editor().selectedKey);
    rows.open();
    panel->syncGrid();
}

void TFormZL_SPLB::tbUpdateClick() {
    panel->commitOpenEditor();
    Dataset& rows = query();
    if (!rows.isOpen())
        return;
    // The second button is the default, so pressing Enter straight away does not start the update.
    if (Prompt::instance().message(
            this, QStringLiteral("您确信要更新商品资料中的[价格生成幅度]和[提成率]吗?"),
            QStringLiteral("提示："), MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // A row still being edited or inserted is posted first, so that pushDown reads the values just
    // typed.
    if (rows.state() != Dataset::Browse)
        rows.post();
    try {
        CategoryRules::pushDown(TFormDM::Instance().MainConnection, rows);
    } catch (const DbError& e) {
        // Returning here keeps the success message from following a failed update.
        warnOwner(this, QStringLiteral("更新失败！原因：") + e.text());
        return;
    }
    Prompt::instance().message(this, QStringLiteral("更新成功！"), QStringLiteral("提示："),
                               MB::OK);
}
