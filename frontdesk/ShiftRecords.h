#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QList>
#include <QString>

// What the shift record windows list: past handovers, and the bills and products of the current
// operator's shift (audited by them, not yet stamped by a handover) or of today.
namespace ShiftRecords {

// Handovers with RQ between from and to; deptCode "%" means the user's allowed departments.
void openHandovers(Dataset& rows, const QDate& from, const QDate& to, const QString& deptCode);
// The settlement lines of one handover.
void openHandoverLines(Dataset& rows, const QString& handoverNo);

// The bill kinds of the shift lists, in their order: sales, returns, top-ups, receipts.
QString billTable(int kind);
// The operator's audited bills of a kind: the shift (today false) or today's; owingOnly adds
// WJS > 0 (sales and returns).
void openShiftBills(Dataset& rows, int kind, bool today, bool owingOnly);

struct ProductRow {
    QString SPBM, SPMC, SX01, SX02, SX03, JLDW;
    double XSSL = 0, XSJE = 0, THSL = 0, THJE = 0, SXSL = 0, SXJE = 0, XSCB = 0, XSML = 0;
    QVariant XSMLL; // empty without a positive net amount
    QVariant KCSL;
};
// Sales less returns per product, with stock, then the totals row "合计". categoryCode "%"
// for all categories.
QList<ProductRow> shiftProducts(Connection& conn, bool today, const QString& categoryCode);
// Margin rate in percent, 2 places, halves up; empty unless amount > 0.
QVariant marginRate(double margin, double amount);

} // namespace ShiftRecords
