#pragma once

#include <QList>
#include <QString>
#include <QStringList>

class Connection;
class Dataset;
struct Sheet;

// The saved column mapping of a list import (GG_IMPORT, one row per import key and grid field)
// and the import of sheet rows into a caller's dataset as pending rows.
namespace ImportMapping {

// A grid column offered for import.
struct GridField {
    QString field;
    QString caption;
    bool visible = true;
};

// Opens the saved mapping of key; without one, proposes a row for every visible column in
// column order (XH 1, 2, ..., nothing selected), pending until saved.
void open(Dataset& mapping, const QString& key, const QList<GridField>& columns);
// Writes the mapping rows in one transaction. Throws DbError.
void save(Dataset& mapping);

// The field filling each sheet column ("" where none), from the mapping rows in XH order with
// XZ "T" and a title; a later row naming the same column replaces the earlier one. A title the
// sheet lacks leaves the mapping on that row and sets missingTitle.
struct ColumnMap {
    QStringList fields;
    bool missingTitle = false;
    bool anyField() const;
};
ColumnMap columnMap(Dataset& mapping, const Sheet& sheet);

// Appends sheet rows from the row at index `from` to the end, each through the dataset's own
// insert hooks, with the mapped values converted by the fields' kinds, and posts them. On any
// error the rows this call appended are taken out again and the error (DbError) is thrown, so
// an import adds all its rows or none. Returns the number of rows appended.
int importRows(Dataset& target, const ColumnMap& map, const Sheet& sheet, int from);

} // namespace ImportMapping
