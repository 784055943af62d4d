/*
 * Hosts the chart of accounts: the window supplies the tool buttons and the tree panel, and
 * AccountChart does the listing inside them. The constructor only builds these parts; data is
 * first read in FormCreate.
 */
#include "masterdata/ui/ZL_KMForm.h"

#include "masterdata/AccountRules.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/ui/AccountChart.h"
#include "platform/db/DbError.h"
#include "shell/datamodule/DMForm.h"

TFormZL_KM::TFormZL_KM(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::Tree) {
    setObjectName(QStringLiteral("FormZL_KM"));
    setWindowTitle(QStringLiteral("会计科目"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });
    chart = new AccountChart(this, panel, false);
    resize(960, 600);
}

TFormZL_KM::~TFormZL_KM() = default;

void TFormZL_KM::FormCreate() {
    try {
        TFormDM::ApplyFieldFormats(query());
        // The class rows are ensured before the chart lists anything, so the first listing already
        // finds them. A database error in any of these steps skips the ones after it.
        AccountRules::ensureClassRows(TFormDM::Instance().MainConnection);
        chart->TabControl1Change();
    } catch (const DbError& e) {
        // The window opens all the same; the message tells why it lists nothing.
        warnOwner(this, e.text());
    }
}
