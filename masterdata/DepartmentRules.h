#pragma once

#include "masterdata/MasterEditor.h"

#include <QString>
#include <QStringList>

// The nesting of department kinds (BM_BM.LX) and the code and level rules of the department
// hierarchy. A parent kind "*" stands for the root of the tree.
namespace DepartmentRules {

inline const QString Root = QStringLiteral("*");
inline const QString HeadOffice = QStringLiteral("总部");
inline const QString OwnStore = QStringLiteral("自营");
inline const QString Franchise = QStringLiteral("加盟");
inline const QString Section = QStringLiteral("科室");

// The four kinds in the order of the kind list.
QStringList kinds();
// The kinds allowed directly under a parent of parentKind (none under a section).
QStringList allowedUnder(const QString& parentKind);
// The kind a new department gets: a section under a store, else an own store.
QString defaultKind(const QString& parentKind);
// Whether departments can be added under a parent of parentKind.
bool takesChildren(const QString& parentKind);

// Findings of the save walk for one row, "" when it passes. The code rule is the one of every
// coded hierarchy.
QString kindFinding(const QString& parentKind, const QString& kind);
inline QString codeFinding(const QString& parentCode, const QString& code) {
    return hierarchyCodeFinding(parentCode, code);
}

// The level CC of a department whose parent sits at depth parentDepth in the tree (the root 0):
// 1 for a top department, 2 for its children. The look-up lists indent by the same level.
int levelUnder(int parentDepth);

} // namespace DepartmentRules
