#pragma once

#include <QString>
#include <functional>

class Connection;

// Where a code is used, found through the data dictionary of the account set (GG_TB_MX).
namespace DictionaryUse {

// The first table (in name order) that the dictionary lists with column, that the filter
// accepts, that exists and that holds value in that column; "" when none.
QString tableHolding(Connection& db, const QString& column, const QString& value,
                     const std::function<bool(const QString& table)>& accept);

// The name a refusal gives a table: a line table (_MX) is named by its bill (_ZB).
QString displayName(Connection& db, const QString& table);

} // namespace DictionaryUse
