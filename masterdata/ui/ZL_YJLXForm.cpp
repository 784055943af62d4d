/*
 * Edits the glasses types of BM_YJLX in a flat grid that is loaded by the constructor, so the
 * dialog is ready to run once created, and closing it passes through the editor's close check.
 */
#include "masterdata/ui/ZL_YJLXForm.h"

#include "platform/ui/qt/DBGrid.h"

TFormZL_YJLX::TFormZL_YJLX(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::FlatList) {
    setObjectName(QStringLiteral("FormZL_YJLX"));
    setWindowTitle(QStringLiteral("眼镜类型"));
    addListTools();
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 60);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 160);
    grid->column(grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 50)).checkBox =
        true;
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_YJLX");
    // The name first: a row missing both is reported for its code.
    e.addRequired(QStringLiteral("MC"), QStringLiteral("名称"));
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    resize(420, 460);
    FormCreate();
}

TFormZL_YJLX::~TFormZL_YJLX() = default;

// Disabled types are listed as well, so they can be enabled again here. Closing first lets the
// method serve as a reload.
void TFormZL_YJLX::FormCreate() {
    query().close();
    query().setSql(QStringLiteral("select * from BM_YJLX order by BM"));
    query().open();
    panel->syncGrid();
}

// Qt sends Esc and the window's close button here, so neither gets round the close check. If it
// refuses, the dialog stays open with its edits.
void TFormZL_YJLX::reject() {
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
