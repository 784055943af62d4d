#pragma once

#include <QDate>
#include <QString>

class Dataset;

// The audited purchase receipt lines (RKD) or sales bill lines (XSD) of one product within a
// date range and a department, newest first, with a total row. Read-only.
namespace ProductHistory {

enum Kind { Purchase, Sales };

// The ID of the total row.
inline const QString TotalRow = QStringLiteral("合  计");

// Opens the lines into rows (a client-side copy that is never written back): RQ, ID, BMMC,
// DWMC, SL, DJ, JE, SE, HJ, JBRMC, BZ. Both dates count whole days. deptKey "%" is every
// department the operator may see, else the department and those whose code begins with it.
// Appends the row ID "合  计" with the sums of SL, JE, SE, HJ and goes to the first row.
void open(Dataset& rows, Kind kind, const QString& productCode, const QString& deptKey,
          const QDate& from, const QDate& to);

// Shows only the rows whose DWMC contains text (all for an empty text) and the total row, whose
// sums follow the rows shown.
void filterByPartner(Dataset& rows, const QString& text);

} // namespace ProductHistory
