/*
 * Sets up a flat, editable grid over BM_CZLX and leaves saving, export, printing and the close
 * question to the shared editor base. The constructor declares columns, decimal fields and the
 * required code first and then calls FormCreate, which opens the query behind them.
 */
#include "masterdata/ui/ZL_CZLXForm.h"

#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

TFormZL_CZLX::TFormZL_CZLX(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::FlatList) {
    setObjectName(QStringLiteral("FormZL_CZLX"));
    setWindowTitle(QStringLiteral("充值类型"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 50);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 140);
    grid->addColumn(QStringLiteral("CZJE"), QStringLiteral("充值金额"), 90);
    grid->addColumn(QStringLiteral("ZSJE"), QStringLiteral("赠送金额"), 90);
    grid->column(grid->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 50)).checkBox =
        true;
    grid->endUpdate();

    panel->declareDecimals({QStringLiteral("CZJE"), QStringLiteral("ZSJE")}, 2);
    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_CZLX");
    e.closeQuestion = QStringLiteral("数据没有保存，您确信要退出吗");
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    resize(520, 420);
    // Loading starts here, inside the constructor, so the table name, required field and decimals
    // have to be set above this call.
    FormCreate();
}

TFormZL_CZLX::~TFormZL_CZLX() = default;

void TFormZL_CZLX::FormCreate() {
    TFormDM::ApplyFieldFormats(query());
    query().close();
    query().setSql(QStringLiteral("select * from BM_CZLX order by BM"));
    query().open();
    panel->hookDecimalText();
    panel->syncGrid();
}

void TFormZL_CZLX::reject() {
    // A refused close question ends the call here, before FormClose, so the dialog stays open with
    // its rows. Escape takes this path too, because QDialog routes that key to reject().
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
