#pragma once

#include <QString>
#include <QVariantList>

class Dialect;

// A search by a code's prefix ("expr like 'p%'") reads no index on either engine: the embedded
// engine's like ignores letter case where its indexes do not, and the server's indexes sort in
// the database's collation. The same texts are those from the prefix up to the prefix with its
// last character's next one, in code-point order; an index made with indexColumn serves that
// range on both engines.
namespace PrefixRange {

// " and expr>=? and expr<?" (the server compares in its "C" collation), the texts starting with
// prefix as typed, letter case included; where the prefix has no such bounds (it ends in a
// character without a simple next one) the like of the prefix. Its values are appended to binds.
QString condition(const Dialect& dialect, const QString& expr, const QString& prefix,
                  QVariantList& binds);
// Whether condition() gives the range.
bool hasRange(const QString& prefix);

// The column of an index that serves condition(): on the server in the "C" collation.
QString indexColumn(const Dialect& dialect, const QString& column);

// expr as a term the embedded engine's planner reads no index for. Its planner, without the
// values' statistics, rates a range of dates as narrow as a range of codes; a term written so
// beside condition() leaves it the code range. The server plans from its statistics: expr.
QString unindexed(const Dialect& dialect, const QString& expr);

} // namespace PrefixRange
