/*
 * Edits the staff positions of BM_ZW in a flat grid loaded by the constructor, with a close check
 * before the dialog ends.
 */
#include "masterdata/ui/ZL_ZWForm.h"

#include "platform/ui/qt/DBGrid.h"

TFormZL_ZW::TFormZL_ZW(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::FlatList) {
    setObjectName(QStringLiteral("FormZL_ZW"));
    setWindowTitle(QStringLiteral("职务资料"));
    addListTools();
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 60);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 180);
    grid->column(grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 50)).checkBox =
        true;
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_ZW");
    e.usage.caption = QStringLiteral("职务");
    // Employees keep their position's code in this column, which is what links a position to the
    // rows using it.
    e.usage.columns = {QStringLiteral("ZW")};
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    resize(420, 460);
    FormCreate();
}

TFormZL_ZW::~TFormZL_ZW() = default;

// Lists disabled positions too, so they can be enabled again; the staff form offers just the
// enabled ones.
void TFormZL_ZW::FormCreate() {
    query().close();
    query().setSql(QStringLiteral("select * from BM_ZW order by BM"));
    query().open();
    panel->syncGrid();
}

// A refused close check leaves the dialog open with its edits, also when Esc was pressed.
void TFormZL_ZW::reject() {
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
