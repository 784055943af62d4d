#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QDate>
#include <QString>
#include <QStringList>

// Return visits (回访) and re-checks (复查) planned on audited sales bills.
namespace Reminders {

enum class Kind { ReturnVisit, Recheck };

// Advances the re-check schedule of the current row (FCZQ "7,30,90,", FCCS, FCQZ from RQ):
// after the last period FCCS becomes 0. False, changing nothing, when FCCS is 0 or the period
// list holds fewer periods than FCCS needs.
bool AdvanceRecheck(Dataset& row);

// The list statement of a reminder window, values bound. Tab 0 lists what is due by today (the
// server's date); tab 1 the rows whose dateColumn lies within from..to (both whole days).
struct Filter {
    int tab = 0;
    QDate today;
    QString dept = QStringLiteral("%");
    QString dateColumn;
    QDate from, to;
};
QString ListQuery(Kind kind, const Filter& filter, QVariantList& binds);

// Records a return-visit result on the current row: an empty text clears HFRQ, a text sets it
// to today when it was empty (a later correction keeps the first date).
void RecordVisit(Dataset& row, const QString& text, const QDate& today);

// Bulk notice: collects the mobile numbers of the listed rows (one per row, each number once)
// and marks the rows in the dataset only. The caller writes the marks only when the gateway
// accepted the message.
QStringList CollectAndMark(Kind kind, Dataset& rows, const QDate& today);

// Writes the changed rows of the list in one transaction; on a failure the transaction is
// rolled back, the rows' changes are dropped and the DbError reaches the caller.
void WriteRows(Connection& conn, Dataset& rows);

} // namespace Reminders
