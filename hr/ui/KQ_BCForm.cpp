/*
 * Sets up a flat list editor for the KQ_BC table. The constructor must first give the shared
 * editor its table and required code, then it loads the rows itself. Typed codes and closing both
 * go through the editor's own checks.
 */
#include "hr/ui/KQ_BCForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

TFormKQ_BC::TFormKQ_BC(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::FlatList) {
    setObjectName(QStringLiteral("FormKQ_BC"));
    setWindowTitle(QStringLiteral("基础资料－考勤班次"));
    addListTools();
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 50);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 140);
    grid->addColumn(QStringLiteral("SBSJ"), QStringLiteral("上班时间"), 80);
    grid->addColumn(QStringLiteral("XBSJ"), QStringLiteral("下班时间"), 80);
    grid->endUpdate();

    MasterEditor& e = editor();
    e.table = QStringLiteral("KQ_BC");
    e.seed = QStringLiteral("1");
    e.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    resize(480, 380);
    FormCreate();
}

TFormKQ_BC::~TFormKQ_BC() = default;

void TFormKQ_BC::FormCreate() {
    query().close();
    query().setSql(QStringLiteral("select * from KQ_BC order by BM"));
    query().open();
    // The handler passes each typed code on, which refuses one already in the table.
    DatasetFields::of(query()).define(QStringLiteral("BM")).onSetText =
        [this](Dataset&, const QString&, const QString& text) { SQL_BCBMSetText(text); };
    panel->syncGrid();
}

// QDialog sends both Escape and the close box here, so either way out asks first; a refusal leaves
// the dialog open.
void TFormKQ_BC::reject() {
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
