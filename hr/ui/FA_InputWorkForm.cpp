/*
 * Shows one month's workload-method depreciation rows in a grid where the user types the month's
 * workload. Opening the window or leaving the year or month runs PeriodChanged, which generates
 * the month if it has no rows, loads it into SQL_1 and locks the workload column when the month is
 * audited. A typed workload passes through the dataset's change handler to the depreciation code,
 * which works on that row. Typed values reach the database through SaveWork, which export and
 * print also run first, stopping if it fails.
 */
#include "hr/ui/FA_InputWorkForm.h"

#include "hr/assets/AssetDepreciation.h"
#include "hr/assets/AssetLists.h"
#include "hr/assets/FixedAssetCard.h"
#include "hr/ui/FA_AssetListWindow.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

using PromptCaption::kTip;
namespace AD = AssetDepreciation;

TFormFA_InputWork::TFormFA_InputWork(QWidget* owner)
    : QDialog(owner), SQL_1(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormFA_InputWork"));
    setWindowTitle(QStringLiteral("月工作量输入"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(
        guardedPushButton(this, this, "tbSave", "保存[&S]", [this] { tbSaveClick(); }));
    tools->addWidget(guardedPushButton(this, this, "tbDC", "导出[&O]", [this] { tbDCClick(); }));
    tools->addWidget(
        guardedPushButton(this, this, "tbPrint", "打印[&P]", [this] { tbPrintClick(); }));
    tools->addWidget(guardedPushButton(this, this, "tbExit", "退出[&E]", [this] { reject(); }));
    tools->addStretch();
    root->addLayout(tools);
    root->addWidget(periodControls.build(
        this, [this] { PeriodChanged(); }, [this] { FilterChange(); }));

    // The rows come from the month's generation, so the grid may change them but not add or remove
    // any; returning false refuses the operation.
    SQL_1.beforeInsert = [](Dataset&) { return false; };
    SQL_1.beforeDelete = [](Dataset&) { return false; };
    // enterWork gets the whole row and may set further fields in it, which can call this handler
    // again; entering_ makes such nested calls return at once. A change of a field other than
    // CurWork is left alone.
    SQL_1.onFieldChange = [this](Dataset& rows, const QString& field) {
        if (entering_ || field.compare(QLatin1String("CurWork"), Qt::CaseInsensitive) != 0)
            return;
        entering_ = true;
        AD::enterWork(rows);
        entering_ = false;
    };
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&SQL_1);
    DBGridEh1->beginUpdate();
    const char* const columns[][2] = {{"FaCode", "资产编号"},
                                      {"FaName", "资产名称"},
                                      {"Specs", "规格型号"},
                                      {"UseDept", "使用部门"},
                                      {"WorkUnit", "工作量单位"},
                                      {"LifeSpan", "预计使用工作量"},
                                      {"PerValue", "单位工作量折旧额"},
                                      {"LastWork", "上月累计工作量"},
                                      {"CurWork", "本月工作量"},
                                      {"AccDepPerid", "累计工作量"},
                                      {"CurDepValue", "本月折旧额"},
                                      {"AccDepValue", "累计折旧"},
                                      {"RemainderValue", "净值"}};
    for (const auto& c : columns) {
        // CurWork is the one column added as editable, and its blue title tells the user where to
        // type.
        const bool work = qstrcmp(c[0], "CurWork") == 0;
        DBGridColumn& col = DBGridEh1->column(
            DBGridEh1->addColumn(QLatin1String(c[0]), QString::fromUtf8(c[1]), 90, work));
        if (work)
            col.titleColor = Qt::blue;
    }
    DBGridEh1->endUpdate();
    FormatAssetAmounts(DBGridEh1);
    DBGridEh1->installEventFilter(this);
    // Key presses go to the widget that has the focus, so the year and month controls are watched
    // too: F1 then works from them, while the Enter branch answers only to the grid.
    for (QWidget* w : {static_cast<QWidget*>(periodControls.Edit_Year),
                       static_cast<QWidget*>(periodControls.UpDown_Month)})
        w->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);
    resize(900, 480);
    // Comes last because PeriodChanged looks up the CurWork column and needs the grid's columns in
    // place.
    runGuarded(this, [this] { PeriodChanged(); });
}

TFormFA_InputWork::~TFormFA_InputWork() {
    // SQL_1 is a member and is destroyed before the base class deletes the child widgets, so their
    // handlers are cut while what they use still exists.
    DisconnectChildren(this);
}

bool TFormFA_InputWork::eventFilter(QObject* watched, QEvent* event) {
    // Enter goes to the next row, after the last back to the first.
    if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F1) {
        periodControls.Edit_Filter->setFocus();
        return true;
    }
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && SQL_1.isOpen() && !SQL_1.isEmpty()) {
            // The cell's text must be in its row before the cursor leaves it. recNo counts from 1:
            // of 3 rows, Enter on row 2 goes to row 3 and Enter on row 3 to row 1. Returning true
            // keeps the key from the grid's own handling.
            DBGridEh1->postEdit();
            if (SQL_1.recNo() >= SQL_1.recordCount())
                SQL_1.first();
            else
                SQL_1.next();
            syncGridToRow(DBGridEh1, SQL_1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFormFA_InputWork::PeriodChanged() {
    const QString period = periodControls.period(this);
    // period() has already shown the warning, and the rows of the earlier period stay on display.
    if (period.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    // A month that has rows is not generated again, so saved workloads survive a return to it. A
    // failed generation is only reported; the query below still runs and shows what the period
    // holds, possibly nothing.
    if (!AD::hasRows(conn, period)) {
        try {
            AD::generate(conn, period, ServerDate);
        } catch (const DbError& e) {
            MsgBoxWithReason(this, QStringLiteral("生成折旧失败！"), e.text(), kTip,
                             MB::OK | MB::ICONWARNING);
        }
    }
    SQL_1.open(QStringLiteral("select * from FA_Depreciation where Period=? and DepMode=? "
                              "order by UseDept,FaCode"),
               {period, AssetTexts::kWorkload});
    // An audited month's workload is carried into the cards already.
    bool audited = false;
    // One audited row locks the month: with Audit values F, T, F the flag turns true at the second
    // row and stays so. A month without rows counts as not audited.
    for (int r = 0; r < SQL_1.recordCount(); ++r)
        audited = audited || SQL_1.valueAt(r, QStringLiteral("Audit")).toString() == "T";
    // Set on every load in both directions, so going from an audited month to an open one unlocks
    // the column again.
    DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("CurWork"))).readOnly = audited;
    DBGridEh1->applyColumns();
    FilterChange();
}

void TFormFA_InputWork::FilterChange() {
    periodControls.applyFilter(SQL_1);
}

// A closed dataset gives false without a message, a failed write gives false with one; silent
// leaves out only the success message.
bool TFormFA_InputWork::SaveWork(bool silent) {
    if (!SQL_1.isOpen())
        return false;
    // The cell still being typed in would otherwise be missing from the save.
    commitGridEditors(DBGridEh1);
    try {
        AD::saveWork(SQL_1);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    return true;
}

void TFormFA_InputWork::tbSaveClick() {
    SaveWork(false);
}

void TFormFA_InputWork::tbDCClick() {
    if (SaveWork(true))
        AssetPeriodControls::exportRows(DBGridEh1,
                                        periodControls.title(QStringLiteral("固定资产工作量记录")));
}

void TFormFA_InputWork::tbPrintClick() {
    if (SaveWork(true))
        AssetPeriodControls::printRows(SQL_1,
                                       periodControls.title(QStringLiteral("固定资产工作量记录")));
}
