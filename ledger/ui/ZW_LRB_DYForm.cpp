/*
 * Edits the stored rows of the income statement in a grid. The constructor replaces the grid's
 * columns with four editable ones, and write() turns the edited dataset back into a list of rows
 * for IncomeStatement::SaveDefinition. The base class gets the window title and the table name.
 */
#include "ledger/ui/ZW_LRB_DYForm.h"

#include "ledger/books/IncomeStatement.h"
#include "ledger/ui/VoucherCells.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

TFormZW_LRB_DY::TFormZW_LRB_DY(QWidget* owner)
    : StatementDefinitionForm(owner, QStringLiteral("利润表定义"), QStringLiteral("GG_LRB")) {
    setObjectName(QStringLiteral("FormZW_LRB_DY"));
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns(); // the columns below, not one per field
    DBGridEh1->addColumn(QStringLiteral("KMBM"), QStringLiteral("科目编码"), 110, true);
    DBGridEh1->addColumn(QStringLiteral("XM"), QStringLiteral("项目"), 212, true);
    const int line = DBGridEh1->addColumn(QStringLiteral("HC"), QStringLiteral("行次"), 50, true);
    DBGridEh1->column(line).alignment = Qt::AlignCenter;
    const int op = DBGridEh1->addColumn(QStringLiteral("YSF"), QStringLiteral("运算符"), 60, true);
    // The stored value and the displayed text are the same, so the operator list needs no
    // translation.
    for (const QString& o : IncomeStatement::Operators())
        DBGridEh1->column(op).lookup.append({o, o});
    DBGridEh1->endUpdate();
    // Column 0 is the account code because it was added first; putting another column before it
    // would move the picker button to the wrong field.
    DBGridEh1->setItemDelegateForColumn(
        0, new CellButtonDelegate(DBGridEh1, [this] { DBGridEh1Columns0EditButtonClick(); }));
    resize(560, 480);
}

// Collects the dataset's rows, counted from 0, and saves them in one call. Code and operator are
// trimmed, the item text is kept as typed, and HC is passed on without conversion, so an empty
// line number is not turned into 0 here.
void TFormZW_LRB_DY::write() {
    QList<IncomeStatement::Row> rows;
    for (int r = 0; r < query.recordCount(); ++r) {
        IncomeStatement::Row row;
        row.id = query.valueAt(r, QStringLiteral("ID")).toInt();
        row.item = query.valueAt(r, QStringLiteral("XM")).toString();
        row.line = query.valueAt(r, QStringLiteral("HC"));
        row.account = query.valueAt(r, QStringLiteral("KMBM")).toString().trimmed();
        row.op = query.valueAt(r, QStringLiteral("YSF")).toString().trimmed();
        rows.append(row);
    }
    IncomeStatement::SaveDefinition(TFormDM::Instance().MainConnection, rows);
}
