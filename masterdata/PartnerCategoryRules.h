#pragma once

#include <QString>

class Connection;

// The partner categories BM_DWLB: one tree per partner kind (LX), top categories under "*",
// a child's code beginning with its parent's.
namespace PartnerCategoryRules {

inline const QString Root = QStringLiteral("*");

// The code proposed for a new category under parent ("*" for a top one) after lastCode, the
// last listed row's code ("" for none). Top categories count from the top codes of the kind
// only (kind + "01" first), so a new one never looks like a child; children count from their
// siblings (parent + "01" first). "" when no free code follows.
QString newCode(Connection& db, int kind, const QString& parent, const QString& lastCode);

// The save walk checks codes as every coded hierarchy does (DepartmentRules::codeFinding).

// The message refusing the delete of a category: one with sub-categories, or one that still
// holds partners; "" when it may go.
QString deleteRefusal(Connection& db, const QString& code);

} // namespace PartnerCategoryRules
