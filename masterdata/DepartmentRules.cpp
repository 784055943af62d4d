/*
 * Decides which department kinds may stand under which parent and words the message for a row that
 * breaks the nesting. takesChildren and kindFinding derive from allowedUnder; defaultKind is coded
 * separately, so a change to the nesting has to keep both in agreement.
 */
#include "masterdata/DepartmentRules.h"

namespace DepartmentRules {

QStringList kinds() {
    return {HeadOffice, OwnStore, Franchise, Section};
}

QStringList allowedUnder(const QString& parentKind) {
    if (parentKind == Root)
        return {HeadOffice, OwnStore, Franchise};
    if (parentKind == HeadOffice)
        return {OwnStore, Franchise, Section};
    if (parentKind == OwnStore || parentKind == Franchise)
        return {Section};
    // A section ends up here, and so does any unknown kind: nothing may be added below it.
    return {};
}

QString defaultKind(const QString& parentKind) {
    return parentKind == OwnStore || parentKind == Franchise ? Section : OwnStore;
}

bool takesChildren(const QString& parentKind) {
    return !allowedUnder(parentKind).isEmpty();
}

QString kindFinding(const QString& parentKind, const QString& kind) {
    if (kind.trimmed().isEmpty())
        return QStringLiteral("当前行[部门类型]还没有填呢！");
    const QStringList allowed = allowedUnder(parentKind);
    if (allowed.contains(kind))
        return QString();
    // "总部、自营或加盟": the last two joined by "或", the others by "、".
    QString names = allowed.value(0);
    // Under a head office this gives "自营、加盟或科室"; under a store the single name stays as it is.
    for (int i = 1; i < allowed.size(); ++i)
        names +=
            (i == allowed.size() - 1 ? QStringLiteral("或") : QStringLiteral("、")) + allowed.at(i);
    return QStringLiteral("当前行[部门类型]应该是[") + names + QStringLiteral("]");
}

int levelUnder(int parentDepth) {
    return parentDepth + 1;
}

} // namespace DepartmentRules
