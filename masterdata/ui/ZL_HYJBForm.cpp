/*
 * Edits the member levels in a flat grid and can copy the saved terms of those levels to the
 * member records. Editing and saving go through the shared editor, while tbUpdateClick works
 * directly on the main connection. The two paths meet only in the database, so a level changed in
 * the grid but not yet saved has no part in the update.
 */
#include "masterdata/ui/ZL_HYJBForm.h"

#include "masterdata/MemberLevelRules.h"
#include "platform/db/Connection.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/datamodule/DMForm.h"

#include <QApplication>

TFormZL_HYJB::TFormZL_HYJB(QWidget* owner) : MasterEditorHost(owner, MasterEditorPanel::FlatList) {
    setObjectName(QStringLiteral("FormZL_HYJB"));
    setWindowTitle(QStringLiteral("会员级别"));
    panel->addToolButton("tbSave", "保存[&S]", [this] { tbSaveClick(); });
    panel->addToolButton("tbDC", "导出[&O]", [this] { tbDCClick(); });
    panel->addToolButton("tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    panel->addToolButton("tbUpdate", "更新[&U]", [this] { tbUpdateClick(); });
    panel->addToolButton("tbExit", "退出[&E]", [this] { tbExitClick(); });

    DBGrid* grid = panel->DBGrid1;
    grid->beginUpdate();
    grid->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 50);
    grid->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 120);
    grid->addColumn(QStringLiteral("SX"), QStringLiteral("会员标准|最低积分"), 80);
    grid->addColumn(QStringLiteral("XX"), QStringLiteral("会员标准|最高积分"), 80);
    const int price = grid->addColumn(QStringLiteral("JG"), QStringLiteral("适用价格"), 80);
    // Key and shown text are the same string here, so the cell stores the price name itself and
    // not a code.
    for (const QString& k : MemberLevelRules::priceKinds())
        grid->column(price).lookup.append({k, k});
    grid->addColumn(QStringLiteral("ZK"), QStringLiteral("适用折扣(%)"), 80);
    for (const char* flag : {"SB_FLAG", "SJ_FLAG", "QY_FLAG"}) {
        // The flag is wrapped in QByteArray to compare its characters; two plain const char
        // pointers would be compared by address.
        const char* title = QByteArray(flag) == "SB_FLAG"   ? "双倍积分"
                            : QByteArray(flag) == "SJ_FLAG" ? "自动升级"
                                                            : "启用";
        grid->column(grid->addColumn(QLatin1String(flag), QString::fromUtf8(title), 60)).checkBox =
            true;
    }
    grid->endUpdate();

    panel->declareDecimals({QStringLiteral("SX"), QStringLiteral("XX"), QStringLiteral("ZK")}, 2);
    MasterEditor& e = editor();
    e.table = QStringLiteral("BM_HYJB");
    e.seed = QStringLiteral("1");
    e.addRequired(QStringLiteral("BM"), QStringLiteral("编码"));
    // A new level starts with the retail price and 100 in the percent column, with double points
    // and automatic upgrade off. The code and the enabled flag are not set in this function.
    e.insertDefaults = [](Dataset& rows) {
        rows.setValue(QStringLiteral("ZK"), 100);
        rows.setValue(QStringLiteral("JG"), QStringLiteral("零售价"));
        rows.setValue(QStringLiteral("SB_FLAG"), QStringLiteral("F"));
        rows.setValue(QStringLiteral("SJ_FLAG"), QStringLiteral("F"));
    };
    resize(760, 420);
    // Called last, because FormCreate hooks the decimal fields and fills the grid declared above.
    FormCreate();
}

TFormZL_HYJB::~TFormZL_HYJB() = default;

void TFormZL_HYJB::FormCreate() {
    query().close();
    query().setSql(QStringLiteral("select  *  from BM_HYJB  order by BM"));
    query().open();
    panel->hookDecimalText();
    panel->syncGrid();
}

void TFormZL_HYJB::tbUpdateClick() {
    // The second button, No, is the default, so pressing Enter by habit does not start an update
    // of the member records. Any answer but Yes leaves before anything is committed.
    if (Prompt::instance().message(
            this,
            QStringLiteral("您确信要更新会员资料中的[适用价格]、[适用折扣]及[双倍积分]等信息吗?"),
            QStringLiteral("提示："), MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // Brings a cell still being edited into the rows, so that the check for pending changes below
    // can count it.
    panel->commitOpenEditor();
    int changed = 0;
    try {
        // Lives only inside the try block, so the normal cursor is back before either the failure
        // warning or the result message waits for the user.
        const WaitCursor wait;
        changed = MemberLevelRules::pushTermsToMembers(TFormDM::Instance().MainConnection);
    } catch (const DbError& e) {
        warnOwner(this, QStringLiteral("更新失败！原因：") + e.text());
        return;
    }
    // The saved terms were pushed; rows still pending say so.
    QString text = QStringLiteral("更新成功！共有%1个会员的资料被更新。").arg(changed);
    if (editor().hasPendingChanges())
        text += QStringLiteral("\r\r未保存的会员级别没有更新到会员资料中，请先保存。");
    Prompt::instance().message(this, text, QStringLiteral("提示："), MB::OK);
}

void TFormZL_HYJB::reject() {
    // FormClose runs only after the close question is accepted; otherwise the dialog and its rows
    // stay as they are.
    if (FormCloseQuery()) {
        FormClose();
        QDialog::reject();
    }
}
