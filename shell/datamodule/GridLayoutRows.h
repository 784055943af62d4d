#pragma once

#include <QString>
#include <QVector>

class Connection;
class Dataset;

// The operator's saved column layouts (GG_TB_GS, one row per operator, report and column) and
// frozen-column counts (GG_TB_LS), as the layout dialog edits them and the grids apply them.
namespace GridLayoutRows {

// A grid column as the layout dialog sees it.
struct Column {
    int index = 0;
    QString fieldName;
    QString caption;
    int width = 0;
    bool visible = true;
    int tag = 0;
};

// Cost columns hidden from an operator without the cost right.
QString costColumns();
// The cost columns whose display the layout dialog keeps locked (the list without [XSMLL]).
QString lockedCostColumns();
// True when "[" + field + "]" occurs in list.
bool listed(const QString& fieldName, const QString& list);

// LS of the operator (UserCode) and report, 0 without a row.
int frozenCount(Dataset& query, const QString& reportName);
// The operator's rows of a report, ordered by XH.
void openRows(Dataset& rows, const QString& reportName);
void openFrozen(Dataset& frozen, const QString& reportName);

// Opens both and proposes the grid as it is: a new layout gets one row per column whose tag is
// not 1; an existing one takes the columns' current widths. A missing frozen row is added with
// currentFrozen. From then on no row can be added. With hideCost the display of the locked
// cost columns (lockedCostColumns() + extraHidden) cannot be changed.
void prepare(Dataset& rows, Dataset& frozen, const QString& reportName,
             const QVector<Column>& columns, int currentFrozen, bool hideCost,
             const QString& extraHidden);
// Deletes the layout rows (pending until saved).
void clear(Dataset& rows);
// Writes rows and frozen count in one transaction; throws DbError after a rollback.
void save(Connection& conn, Dataset& rows, Dataset& frozen);
// Rows whose AllowDisplay is "T".
int displayedCount(Dataset& rows);

} // namespace GridLayoutRows
