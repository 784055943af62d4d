/*
 * Lets the user edit the existing rows of one definition table and write them back together. The
 * constructor loads the table into query and binds the grid; a derived class supplies the table
 * name, the check and the write. Saving runs in a fixed order: commit the open cell, check, write,
 * then accept the changes. Until that last step the edits stay pending, which is what the question
 * on closing relies on.
 */
#include "ledger/ui/StatementDefinitionForm.h"

#include "masterdata/ui/GridTools.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QPushButton>
#include <QVBoxLayout>

StatementDefinitionForm::StatementDefinitionForm(QWidget* owner, const QString& caption,
                                                 const QString& table)
    : ClosingDialog(owner), query(&TFormDM::Instance().MainConnection) {
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tbSave = new QPushButton(QStringLiteral("保存[&S]"), this);
    tbSave->setObjectName(QStringLiteral("tbSave"));
    tbExit = new QPushButton(QStringLiteral("退出[&E]"), this);
    tbExit->setObjectName(QStringLiteral("tbExit"));
    for (QPushButton* b : {tbSave, tbExit}) {
        b->setAutoDefault(false);
        tools->addWidget(b);
    }
    tools->addStretch();
    root->addLayout(tools);
    connect(tbSave, &QPushButton::clicked, this, &StatementDefinitionForm::tbSaveClick);
    connect(tbExit, &QPushButton::clicked, this, &StatementDefinitionForm::tbExitClick);

    // The hooks refuse at the dataset, whichever control asks; eventFilter() also stops the keys
    // at the grid.
    query.beforeInsert = [](Dataset&) { return false; };
    query.beforeDelete = [](Dataset&) { return false; };
    query.setKeyFields({QStringLiteral("ID")});
    try {
        // The table name becomes part of the statement text, so it must be a plain table name. If
        // opening fails, the window is still built over a closed query, and saving, choosing an
        // account and the closing question all test for that.
        query.open(QStringLiteral("select * from ") + table + QStringLiteral(" order by ID"));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&query);
    DBGridEh1->installEventFilter(this);
    root->addWidget(DBGridEh1, 1);
}

StatementDefinitionForm::~StatementDefinitionForm() = default;

void StatementDefinitionForm::navInsert() {}
void StatementDefinitionForm::navDelete() {}

bool StatementDefinitionForm::eventFilter(QObject* watched, QEvent* event) {
    if (watched == DBGridEh1 && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        // The rows are fixed: the grid keys that insert or delete a row do nothing.
        if (key->key() == Qt::Key_Insert ||
            (key->key() == Qt::Key_Delete && key->modifiers() & Qt::ControlModifier))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

// Takes rows from 1, as the dataset does, while the model counts from 0: row 3 becomes model row
// 2. An unknown field or a row below 1 leaves the focus where it is.
void StatementDefinitionForm::focusCell(int row, const QString& field) {
    const int column = DBGridEh1->indexOfField(field);
    if (row < 1 || column < 0)
        return;
    query.setRecNo(row);
    DBGridEh1->setFocus();
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(row - 1, column));
}

// A cancelled choice leaves the row as it was. The chosen code is posted at once but reaches the
// table only through tbSaveClick().
void StatementDefinitionForm::chooseAccount(const QString& field) {
    if (!query.isOpen() || query.isEmpty())
        return;
    QString code, name;
    if (!TFormDM::ChooseAccount(QStringLiteral("1"), QString(), code, name))
        return;
    query.setValue(field, code);
    query.post();
}

void StatementDefinitionForm::tbSaveClick() {
    if (!query.isOpen())
        return;
    // Without this the value in an open cell editor would be missed by both check() and write().
    commitGridEditors(DBGridEh1);
    const QString refusal = check();
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    try {
        write();
    } catch (const DbError& e) {
        // The edits stay for another try.
        MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    // Only after a successful write do the edits stop counting as pending.
    query.acceptChanges();
    MsgBox(this, QStringLiteral("保存成功！"), PromptCaption::kTip, MB::OK | MB::ICONINFORMATION);
}

bool StatementDefinitionForm::FormCloseQuery() {
    commitGridEditors(DBGridEh1);
    if (!query.isOpen() || !TFormDM::HasPendingChanges(query))
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), PromptCaption::kTip,
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}
