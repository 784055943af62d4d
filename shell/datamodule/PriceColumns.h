#pragma once

#include <QString>

// The price columns of product lists ("PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,JJ") and which of them a
// window shows; grids and datasets take the same rule.
namespace PriceColumns {

bool isPriceField(const QString& fieldName);
// Whether a price column stays shown: JJ is hidden for an operator without the cost right,
// the others are shown exactly when the Visible list names them; an empty list (and JJ for an
// operator with the right) keeps the current state.
bool shown(const QString& fieldName, const QString& visibleList, bool currentlyShown);

} // namespace PriceColumns
