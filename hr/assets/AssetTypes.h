#pragma once

#include <QString>

class Dataset;

// The asset categories FA_Type, edited as a batch.
namespace AssetTypes {

// "select * from FA_Type order by BM" on rows.
void open(Dataset& rows);
// The code a new row gets: the next free code after the last row's, "01" for an empty table.
QString nextCode(const Dataset& rows);
// The first row without a code: its position (from 1), or 0 when every row has one.
int rowWithoutCode(Dataset& rows);
// Writes the batch in one transaction (DbError).
void save(Dataset& rows);

} // namespace AssetTypes
