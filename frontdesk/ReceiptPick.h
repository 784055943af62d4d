#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QString>

class LabelWorkList;

// The purchase-receipt picker of the label window ("从[采购入库单]中选取商品"): the lines of one
// receipt with their selection FLAG. A receipt is found only in the departments the operator may
// see; the selection is stored in the lines of an unaudited receipt only, since an audited bill
// is never changed, and the extraction takes the ticked lines as shown.
namespace ReceiptPick {

// Opens the lines of receiptNo (XH, FLAG, SPBM, the product's TM, SPMC, SX01..SX04, JLDW, SL)
// whose product still exists, ordered by XH; an empty FLAG reads "F". False (no lines) when the
// receipt does not exist or belongs to a department outside RightsDept.
bool Open(Dataset& lines, Connection& conn, const QString& receiptNo);
// Ticks (on) or unticks every line.
void SelectAll(Dataset& lines, bool on);
// Writes the FLAG changes of an unaudited receipt in one transaction and returns true; on an
// audited receipt writes nothing and returns false. Throws DbError (then nothing is written).
bool SaveSelection(Dataset& lines, Connection& conn, const QString& receiptNo);
// Appends the ticked lines to the work list, copies = SL as a whole number, prices of dept.
// Returns the rows added.
int Extract(const Dataset& lines, Connection& conn, LabelWorkList& list, const QString& dept);

} // namespace ReceiptPick
