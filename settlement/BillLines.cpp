/*
 * Line handling shared by the settlement bills: emptying a line table, numbering it, and checking
 * it before a save. walk posts a pending edit, puts each row to a judge, then removes or numbers
 * that row, and stops at the first refusal. checkAccountLines runs walk with a judge for account
 * lines and afterwards writes the header's summary. valueAt and setValueAt take rows from 0, while
 * setRecNo and the row reported to the caller count from 1.
 */
#include "settlement/BillLines.h"

#include "shell/datamodule/DecimalRounding.h"

namespace BillLines {

BillRefusal requireFilled(const Dataset& header, const QList<std::pair<QString, QString>>& fields) {
    for (const auto& [field, caption] : fields)
        if (header.asString(field).trimmed().isEmpty())
            return BillRefusal::emptyField(caption);
    return {};
}

void removeAll(Dataset& lines) {
    if (lines.state() != Dataset::Browse)
        lines.post();
    ControlsDisabled walk(lines);
    // Going down leaves the numbers of the records still to be removed unchanged.
    for (int r = lines.recordCount(); r >= 1; --r) {
        lines.setRecNo(r);
        lines.remove();
    }
}

void number(Dataset& lines, int row, int xh, const QString& billNo) {
    const int xhColumn = lines.fieldIndex(QStringLiteral("XH"));
    const int idColumn = lines.fieldIndex(QStringLiteral("ID"));
    // Lines that already carry the right values are not written, so a second walk changes nothing.
    if (lines.valueAt(row, xhColumn).toInt() != xh)
        lines.setValueAt(row, xhColumn, xh);
    if (lines.valueAt(row, idColumn).toString() != billNo)
        lines.setValueAt(row, idColumn, billNo);
}

BillRefusal walk(Dataset& lines, const QString& billNo,
                 const std::function<QString(int row, bool* drop)>& judge, int* row) {
    if (row)
        *row = 0;
    if (lines.state() != Dataset::Browse)
        lines.post();
    ControlsDisabled frozen(lines);
    int r = 0;
    while (r < lines.recordCount()) {
        bool drop = false;
        const QString refusal = judge(r, &drop);
        if (!refusal.isEmpty()) {
            // A refusal does not undo the walk: rows before this one stay numbered and dropped
            // rows stay removed.
            lines.post();
            if (row)
                *row = r + 1;
            return BillRefusal::because(refusal);
        }
        if (drop) {
            // r is not advanced, because the next line moves up into its place: of A, B, C with B
            // dropped at r = 1, C is judged next at r = 1 and gets XH 2.
            lines.setRecNo(r + 1);
            lines.remove();
            continue;
        }
        number(lines, r, r + 1, billNo);
        ++r;
    }
    lines.post();
    return {};
}

BillRefusal checkAccountLines(BusinessDocument& bill, const QString& amountColumn,
                              const QString& noAmount, const QString& noLines, int* row) {
    if (row)
        *row = 0;
    if (!bill.isOpen() || bill.isAudited())
        return {};
    Dataset& lines = bill.SQL_MX;
    const BillRefusal refused = walk(
        lines, bill.billNo(),
        [&](int r, bool* drop) {
            if (lines.valueAt(r, QStringLiteral("KMBM")).toString().trimmed().isEmpty()) {
                *drop = true;
                return QString();
            }
            // An amount that rounds to zero as money counts as not filled in.
            return DecimalRounding::money(lines.valueAt(r, amountColumn).toDouble()) == 0
                       ? noAmount
                       : QString();
        },
        row);
    if (refused)
        return refused;
    // Also reached when walk has dropped every line for want of an account.
    if (lines.isEmpty())
        return BillRefusal::because(noLines);
    if (bill.SQL_ZB.state() == Dataset::Browse)
        bill.SQL_ZB.edit();
    TFormDM::SetSummaryFromBillName(bill.kind(), bill.SQL_ZB,
                                    lines.valueAt(0, QStringLiteral("KMQC")).toString());
    return {};
}

void chooseMethod(BusinessDocument& bill, const Dataset& method, double amount) {
    if (!bill.isOpen() || bill.isAudited())
        return;
    Dataset& header = bill.SQL_ZB;
    if (header.state() == Dataset::Browse)
        header.edit();
    header.setValue(QStringLiteral("JSFSBM"), method.value(QStringLiteral("BM")));
    header.setValue(QStringLiteral("JSFSMC"), method.value(QStringLiteral("MC")));
    bill.mirrorSettlementMethod(method, amount);
}

} // namespace BillLines
