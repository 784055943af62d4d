#pragma once

#include "platform/db/Connection.h"

#include <QList>
#include <QString>
#include <functional>

// One row of the table list the clearing and import/export dialogs tick: a dictionary table.
struct ListedTable {
    QString TableName;
    QString DisplayName;
    QString IsType;
    bool IsExecute = false; // ticked; held in the dialog only, never written back
};

// Called with the 1-based position of the listed row being worked on; the dialogs drive their
// progress bars with it.
using TableProgress = std::function<void(int position)>;

namespace TableChoice {

// The dictionary's tables (GG_TB_ZB) ordered by class and ID, every tick cleared; without the
// system class 5 when withSystemTables is false. Names that are not plain identifiers are left
// out: they never reach SQL. Throws DbError.
QList<ListedTable> Read(Connection& conn, bool withSystemTables);
// Runs fn for every ticked row in list order after progress has seen each listed row's
// position; a name that is not a plain identifier is refused with DbError before fn.
void ForEachTicked(const QList<ListedTable>& rows, const TableProgress& progress,
                   const std::function<void(const ListedTable&)>& fn);

} // namespace TableChoice
