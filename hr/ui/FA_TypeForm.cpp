/*
 * Edits the asset categories as a batch held in query. A new row gets a proposed code, and posting
 * a row checks its code for duplicates. Saving commits the open cell, posts the open row, looks
 * for rows without a code and only then writes; closing asks first while changes are pending.
 */
#include "hr/ui/FA_TypeForm.h"

#include "hr/assets/AssetTypes.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

using PromptCaption::kTip;

TFormFA_Type::TFormFA_Type(QWidget* owner)
    : ClosingDialog(owner), query(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormFA_Type"));
    setWindowTitle(QStringLiteral("固定资产分类"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tbSave = guardedPushButton(this, this, "tbSave", "保存[&S]", [this] { tbSaveClick(); });
    tools->addWidget(tbSave);
    tools->addWidget(guardedPushButton(this, this, "tbDC", "导出[&O]", [this] { tbDCClick(); }));
    tools->addWidget(
        guardedPushButton(this, this, "tbPrint", "打印[&P]", [this] { tbPrintClick(); }));
    tools->addWidget(guardedPushButton(this, this, "tbExit", "退出[&E]", [this] { reject(); }));
    tools->addStretch();
    root->addLayout(tools);

    // The handlers are in place before the rows are opened and the grid attached, so a row added
    // in the grid starts with a code worked out from this dataset and with the enabled flag at T.
    query.afterInsert = [this](Dataset& rows) {
        rows.setValue(QStringLiteral("BM"), AssetTypes::nextCode(rows));
        rows.setValue(QStringLiteral("QY_FLAG"), QStringLiteral("T"));
    };
    // A typed code that is taken already is refused with the code check's message.
    query.beforePost = [this](Dataset& rows) {
        // recNo counts from 1 and valueAt from 0, so record 3 is row 2; r keeps the row from being
        // compared with itself.
        const int r = rows.recNo() - 1;
        const QString code = rows.asString(QStringLiteral("BM"));
        // A row may be posted without a code, so the user can leave it half filled; tbSaveClick
        // stops at it later.
        if (code.isEmpty())
            return true;
        // Searches the loaded rows, which also finds a code typed in another row that is not saved
        // yet.
        for (int other = 0; other < rows.recordCount(); ++other)
            if (other != r && rows.valueAt(other, QStringLiteral("BM")).toString() == code) {
                Prompt::instance().warn(QStringLiteral("该编码已存在!"));
                return false;
            }
        // Only a new row is also looked up in the table: a loaded row's own code is stored there
        // already and would count as a duplicate.
        return rows.rowStatus(r) != Dataset::Inserted ||
               !TFormDM::CodeExists(this, QStringLiteral("FA_Type"), code);
    };
    // query may still be closed after this, so the button handlers test isOpen() before they use
    // it.
    runGuarded(this, [this] { AssetTypes::open(query); });

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&query);
    DBGridEh1->beginUpdate();
    DBGridEh1->addColumn(QStringLiteral("BM"), QStringLiteral("编码"), 80);
    DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("名称"), 200);
    DBGridColumn& flag = DBGridEh1->column(
        DBGridEh1->addColumn(QStringLiteral("QY_FLAG"), QStringLiteral("启用"), 50));
    flag.checkBox = true;
    DBGridEh1->endUpdate();
    root->addWidget(DBGridEh1, 1);
    resize(420, 360);
}

TFormFA_Type::~TFormFA_Type() {
    DisconnectChildren(this);
}

void TFormFA_Type::tbSaveClick() {
    if (!query.isOpen())
        return;
    // The order matters: the cell's text goes into the row first, then the post runs the duplicate
    // check on it.
    commitGridEditors(DBGridEh1);
    if (query.state() == Dataset::Edit || query.state() == Dataset::Insert)
        query.post();
    // The result is a record number counted from 1, with 0 for none, so 3 puts the cursor on the
    // third row and ends the save before anything is written.
    if (const int row = AssetTypes::rowWithoutCode(query)) {
        query.setRecNo(row);
        MsgBox(this, QStringLiteral("当前行[编码]还没有填呢！"), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    try {
        AssetTypes::save(query);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    MsgBox(this, QStringLiteral("保存成功！"), kTip, MB::OK | MB::ICONINFORMATION);
}

void TFormFA_Type::tbDCClick() {
    // Nothing is saved first, here or in printing, so the output can include changes that are not
    // stored yet.
    if (query.isOpen())
        DMWindows::ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormFA_Type::tbPrintClick() {
    if (query.isOpen())
        DMWindows::PrintDataSetTable(windowTitle(), QString(), QString(), query, 9, false, 1, 0);
}

bool TFormFA_Type::FormCloseQuery() {
    // A cell still being edited must reach the dataset first, or its change would not count as
    // pending. With changes pending only Yes lets the window close, and No is the default button.
    commitGridEditors(DBGridEh1);
    if (!query.isOpen() || !TFormDM::HasPendingChanges(query))
        return true;
    return MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), kTip,
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}
