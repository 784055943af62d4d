#pragma once

#include "maintenance/TableChoice.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// Whole tables written to, or read from, one file per table in a folder. An import runs in one
// transaction over every ticked table; an export writes each file under a temporary name and
// puts it in place only when complete. Values in files are data only: each becomes a bound
// value of its column by the dictionary's type, and table and column names come from the
// dictionary, never from a file.
namespace TableTransfer {

// The file kinds in the order of the dialog's choice.
enum class Kind { Dbf = 0, Xls = 1, Dat = 2 };

// "SJOUT" to export, "SJIN" to import.
QString RightCode(bool exporting);

// The refusal of a folder that does not exist, or "" when it does.
QString FolderRefusal(const QString& folder);
// The file a table is exported to: folder/TABLE.dbf, .xlsx or .dat.
QString ExportFile(const QString& folder, const QString& table, Kind kind);
// The file a table is imported from, or "" when there is none (an .xlsx, else an .xls).
QString ImportFile(const QString& folder, const QString& table, Kind kind);

// Writes every ticked table to its file; progress sees the position of each listed row.
// Throws DbError; files written before stay, and a failed file leaves the one it was to replace.
void Export(Connection& conn, const QString& folder, const QList<ListedTable>& rows, Kind kind,
            const TableProgress& progress = {});

// Reads every ticked table that has a file in one transaction; with replace each table is
// emptied first. A ticked table without a file is skipped. Returns the number of tables read.
// Throws DbError naming the table, the file row and the column; nothing is then imported.
int Import(Connection& conn, const QString& folder, const QList<ListedTable>& rows, Kind kind,
           bool replace, const TableProgress& progress = {});

} // namespace TableTransfer
