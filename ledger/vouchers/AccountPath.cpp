/*
 * Turns an account's comma-separated path, with an optional auxiliary item, into the codes and
 * names a voucher line stores. ApplyAccountPath writes the result into a dataset row, using
 * levelColumns, bookedCode and shownName so that level codes, booked code and name agree.
 */
#include "ledger/vouchers/AccountPath.h"

#include "platform/db/Dataset.h"

namespace {
constexpr int kLevels = 3;
}

// Empty parts are skipped, so "1001,,100101," gives the two levels 1001 and 100101. No item is set
// here.
AccountPath AccountPath::fromId(const QString& id, const QString& fullName) {
    AccountPath p;
    p.levels = id.split(QLatin1Char(','), Qt::SkipEmptyParts);
    p.fullName = fullName;
    return p;
}

// Levels 1001 and 100101 with item 07 book 10010107; without an item the code is 100101.
QString AccountPath::bookedCode() const {
    const QString own = levels.isEmpty() ? QString() : levels.last();
    return hasItem() ? own + itemCode : own;
}

QString AccountPath::shownName() const {
    if (!hasItem())
        return fullName;
    return fullName + QStringLiteral(" - ") + itemName + QLatin1Char('(') + itemCode +
           QLatin1Char(')');
}

// Deeper levels are cut off first, then the sub-account takes the next free column, and empty
// strings pad the list so callers may index all three.
QStringList AccountPath::levelColumns() const {
    QStringList columns = levels.mid(0, kLevels);
    if (hasItem() && columns.size() < kLevels)
        columns << bookedCode();
    while (columns.size() < kLevels)
        columns << QString();
    return columns;
}

QString AccountPath::itemColumn(const QString& auxKind) {
    if (auxKind == QLatin1String("DW"))
        return QStringLiteral("DWBM");
    if (auxKind == QLatin1String("BM"))
        return QStringLiteral("BMBM");
    if (auxKind == QLatin1String("YG"))
        return QStringLiteral("YGBM");
    return {};
}

QString AuxKindOf(const Dataset& account) {
    QString kind;
    if (account.asString(QStringLiteral("FZ_DW")) == QLatin1String("T"))
        kind = QStringLiteral("DW");
    if (account.asString(QStringLiteral("FZ_BM")) == QLatin1String("T"))
        kind = QStringLiteral("BM");
    if (account.asString(QStringLiteral("FZ_YG")) == QLatin1String("T"))
        kind = QStringLiteral("YG");
    return kind;
}

void ApplyAccountPath(Dataset& line, const AccountPath& path) {
    const QStringList levels = path.levelColumns();
    for (int i = 0; i < kLevels; ++i)
        line.setValue(QStringLiteral("KM%1BM").arg(i + 1),
                      levels.at(i).isEmpty() ? QVariant() : QVariant(levels.at(i)));
    line.setValue(QStringLiteral("KMBM"), path.bookedCode());
    line.setValue(QStringLiteral("KMQC"), path.shownName());
    // Without an item the column name is empty and matches none, so the loop clears item codes
    // left from an earlier choice.
    const QString itemColumn = AccountPath::itemColumn(path.hasItem() ? path.auxKind : QString());
    for (const char* c : {"DWBM", "BMBM", "YGBM"}) {
        const QString column = QLatin1String(c);
        if (line.hasField(column))
            line.setValue(column, column == itemColumn ? QVariant(path.itemCode) : QVariant());
    }
}
