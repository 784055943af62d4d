/*
 * Loads the lines of a purchase receipt for ticking, stores the ticks and passes the ticked lines
 * on to the label list. The ticks live in the FLAG column of the dataset that Open fills and the
 * other functions share. SelectAll changes that dataset only; SaveSelection is what brings the
 * ticks to the database, and Extract reads the dataset, so it also takes ticks that were not
 * saved.
 */
#include "frontdesk/ReceiptPick.h"

#include "frontdesk/LabelWorkList.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <cmath>

namespace ReceiptPick {

bool Open(Dataset& lines, Connection& conn, const QString& receiptNo) {
    lines.setConnection(&conn);
    lines.open(QStringLiteral("select M.ID,M.XH,M.FLAG,M.SPBM,S.TM,M.SPMC,M.SX01,M.SX02,M.SX03,"
                              "M.SX04,M.JLDW,M.SL from RKD_MX M inner join BM_SP S on "
                              "S.BM=M.SPBM inner join RKD_ZB Z on Z.ID=M.ID where M.ID=?") +
                   TFormDM::DeptFilter(QStringLiteral("Z.BMBM"), QStringLiteral("and")) +
                   QStringLiteral(" order by M.XH"),
               {receiptNo});
    // Anything but "T" becomes "F", and acceptChanges then makes this the starting state, so the
    // replacement does not count as an edit by the operator.
    for (int r = 0; r < lines.recordCount(); ++r)
        if (lines.valueAt(r, QStringLiteral("FLAG")).toString() != QLatin1String("T"))
            lines.setValueAt(r, lines.fieldIndex(QStringLiteral("FLAG")), QStringLiteral("F"));
    lines.acceptChanges();
    lines.first();
    return !lines.isEmpty();
}

void SelectAll(Dataset& lines, bool on) {
    const int flag = lines.fieldIndex(QStringLiteral("FLAG"));
    for (int r = 0; r < lines.recordCount(); ++r)
        lines.setValueAt(r, flag, on ? QStringLiteral("T") : QStringLiteral("F"));
}

bool SaveSelection(Dataset& lines, Connection& conn, const QString& receiptNo) {
    // A tick still being edited is posted first, or it would be missing from the updates below.
    if (lines.state() == Dataset::Edit || lines.state() == Dataset::Insert)
        lines.post();
    TransactionScope scope(conn);
    // The header is locked before SH is read, so the audit state tested here still holds while the
    // lines are written.
    conn.exec(conn.dialect().lockRow(QStringLiteral("RKD_ZB"), QStringLiteral("ID")), {receiptNo});
    if (conn.scalar(QStringLiteral("select SH from RKD_ZB where ID=?"), {receiptNo}).toString() ==
        QLatin1String("T"))
        return false;
    // Written by key: a stored empty FLAG reads "F", so the rows are not compared.
    for (int r = 0; r < lines.recordCount(); ++r)
        conn.exec(QStringLiteral("update RKD_MX set FLAG=? where ID=? and XH=?"),
                  {lines.valueAt(r, QStringLiteral("FLAG")), receiptNo,
                   lines.valueAt(r, QStringLiteral("XH"))});
    scope.commit();
    // The changes are accepted only after the commit; if a statement throws, they remain pending
    // in the dataset.
    lines.acceptChanges();
    return true;
}

int Extract(const Dataset& lines, Connection& conn, LabelWorkList& list, const QString& dept) {
    int added = 0;
    Dataset product(&conn);
    for (int r = 0; r < lines.recordCount(); ++r) {
        if (lines.valueAt(r, QStringLiteral("FLAG")).toString() != QLatin1String("T"))
            continue;
        product.open(QStringLiteral("select * from BM_SP where BM=?"),
                     {lines.valueAt(r, QStringLiteral("SPBM"))});
        if (product.isEmpty())
            continue;
        // The fraction is cut off, not rounded: a quantity of 2.7 asks for 2 copies. The returned
        // count is of products added, not of copies, and a line whose product has since
        // disappeared is not counted.
        list.appendProduct(product, dept,
                           int(std::trunc(lines.valueAt(r, QStringLiteral("SL")).toDouble())));
        ++added;
    }
    return added;
}

} // namespace ReceiptPick
