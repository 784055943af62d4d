#pragma once

#include "maintenance/TableChoice.h"
#include "platform/db/Connection.h"

#include <QList>
#include <QString>

// Emptying whole classes of tables before a set goes into use, and removing the disabled
// products nothing refers to. Both are all-or-nothing: one transaction each.
namespace AccountSetClearing {

// The other-right both actions need.
QString RightCode(); // "SJQL"

// Empties every ticked table of rows in list order, all in one transaction; progress sees the
// position of each listed row. Throws DbError; on an error every table keeps its rows. The
// caller refuses an enabled set first.
void Clear(Connection& conn, const QList<ListedTable>& rows, const TableProgress& progress = {});

// The one statement that deletes the disabled products (QY_FLAG 'F') that no table of the set
// with a product column SPBM (by GG_TB_MX) refers to.
QString UnusedProductsStatement(Connection& conn);
// Runs it in one transaction and returns the number of products deleted. Throws DbError.
int DeleteUnusedProducts(Connection& conn);

} // namespace AccountSetClearing
