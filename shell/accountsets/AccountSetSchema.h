#pragma once

#include "shell/accountsets/DataDictionary.h"

#include <QString>
#include <QStringList>

class Dialect;

// The SQL that builds an account set from the dictionary, per dialect.
namespace AccountSetSchema {

// The column type of the dialect: "identity" -> the dialect's identity column, "varchar" ->
// varchar(KD), "numeric" -> numeric(KD,XSW), "datetime" -> the dialect's date-time type, "int",
// "text", "image" -> the dialect's integer, long text and binary types.
QString columnType(const DictionaryColumn& column, const Dialect& dialect);

// The CREATE TABLE statement of one dictionary table: every column with its type, "not null" for
// the key columns, "null"/defaults for the others ("@@datetime" = the server's current
// date-time), and "constraint <T>_INDEX primary key(<not-null columns in XH order>)". A table
// without a not-null column gives an empty key list, which the engine refuses. Throws DbError
// when a table or column name is not a plain identifier.
QString GetSQL(const DictionaryTable& table, const Dialect& dialect);

// The ten fixed indexes of a new account set, in order.
const QStringList& fixedIndexes();
// The dictionary's further indexes (folder/Indexes.txt) as statements that creation and the
// upgrade both run. A line "TABLE COLUMN" gives "create index if not exists INDEX_<T>_<C> on T(C)";
// "TABLE C1,C2,... NAME" an index of several columns named INDEX_<T>_<NAME>; "TABLE COLUMN NAME
// contains" the dialect's index for searches by contained text, left out when dictionary is
// given and lacks the column. Throws DbError for a line that is not made of plain identifiers;
// no file gives none.
QStringList dictionaryIndexes(const QString& folder, const Dialect& dialect,
                              const DataDictionary* dictionary = nullptr);
// The 15 line tables that get CMFB and C1..Cn when [Public] CM_MAX is above 0, in order.
const QStringList& extraColumnTables();
// The statements that add the extra columns for CM_MAX = count (empty for 0).
QStringList extraColumnStatements(int count);
// The eleven master tables a formal account set is not seeded with.
const QStringList& masterTables();
bool isMasterTable(const QString& table);
// The two dictionary copies, never seeded from files.
const QStringList& dictionaryCopyTables();

} // namespace AccountSetSchema
