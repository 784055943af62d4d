/*
 * Edits the definition rows of the balance sheet in a grid with four columns per side: account
 * codes, item text, line number and formula. rowAt turns a grid row into the structure that
 * BalanceSheet works with, and both check and write read the rows through it, so what is validated
 * is also what is stored. The column order set up in the constructor ties the account pickers to
 * their cells.
 */
#include "ledger/ui/ZW_ZCFZB_DYForm.h"

#include "ledger/books/BalanceSheet.h"
#include "ledger/ui/VoucherCells.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

namespace {

// Side index 0 reads the fields ending in 1, and index 1 those ending in 2. The line number is
// passed on unconverted, so an empty cell is not turned into 0 here.
BalanceSheet::Row rowAt(const Dataset& query, int r) {
    BalanceSheet::Row row;
    row.id = query.valueAt(r, QStringLiteral("ID")).toInt();
    for (int s = 0; s < 2; ++s) {
        const QString n = QString::number(s + 1);
        BalanceSheet::Line& l = row.side[s];
        l.codes = query.valueAt(r, QStringLiteral("KMBM") + n).toString().trimmed();
        l.item = query.valueAt(r, QStringLiteral("KMMC") + n).toString();
        l.line = query.valueAt(r, QStringLiteral("HC") + n);
        l.formula = query.valueAt(r, QStringLiteral("GS") + n).toString().trimmed();
    }
    return row;
}

} // namespace

TFormZW_ZCFZB_DY::TFormZW_ZCFZB_DY(QWidget* owner)
    : StatementDefinitionForm(owner, QStringLiteral("资产负债表定义"), QStringLiteral("GG_ZCFZB")) {
    setObjectName(QStringLiteral("FormZW_ZCFZB_DY"));
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns(); // the columns below, not one per field
    for (const QString& side : {QStringLiteral("资产类"), QStringLiteral("负债及所有者权益类")}) {
        const QString n =
            side == QStringLiteral("资产类") ? QStringLiteral("1") : QStringLiteral("2");
        DBGridEh1->addColumn(QStringLiteral("KMBM") + n, side + QStringLiteral("|科目编码"), 100,
                             true);
        DBGridEh1->addColumn(QStringLiteral("KMMC") + n, side + QStringLiteral("|科目名称"), 170,
                             true);
        const int line = DBGridEh1->addColumn(QStringLiteral("HC") + n,
                                              side + QStringLiteral("|行次"), 45, true);
        DBGridEh1->column(line).alignment = Qt::AlignCenter;
        DBGridEh1->addColumn(QStringLiteral("GS") + n, side + QStringLiteral("|计算公式"), 150,
                             true);
    }
    DBGridEh1->endUpdate();
    // The indexes follow from the loop above: each side adds four columns, so the code columns
    // stand at 0 and 4. An added or moved column must shift these numbers too.
    DBGridEh1->setItemDelegateForColumn(
        0, new CellButtonDelegate(DBGridEh1, [this] { DBGridEh1Columns0EditButtonClick(); }));
    DBGridEh1->setItemDelegateForColumn(
        4, new CellButtonDelegate(DBGridEh1, [this] { DBGridEh1Columns4EditButtonClick(); }));
    resize(1000, 560);
}

// Stops at the first refused row. CheckRow reports the side from 0, so a line number at fault on
// side 1 focuses column HC2. An empty result means that every row passed.
QString TFormZW_ZCFZB_DY::check() {
    for (int r = 0; r < query.recordCount(); ++r) {
        int side = 0;
        bool lineAtFault = false;
        const QString refusal = BalanceSheet::CheckRow(rowAt(query, r), r + 1, &side, &lineAtFault);
        if (!refusal.isEmpty()) {
            focusCell(r + 1, (lineAtFault ? QStringLiteral("HC") : QStringLiteral("GS")) +
                                 QString::number(side + 1));
            return refusal;
        }
    }
    return {};
}

// Hands over the complete set of rows in grid order, not only the changed ones.
void TFormZW_ZCFZB_DY::write() {
    QList<BalanceSheet::Row> rows;
    for (int r = 0; r < query.recordCount(); ++r)
        rows.append(rowAt(query, r));
    BalanceSheet::SaveDefinition(TFormDM::Instance().MainConnection, rows);
}
