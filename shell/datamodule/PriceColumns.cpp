/*
 * Decides from the cost right and a comma-separated list whether a price column stays visible.
 */
#include "shell/datamodule/PriceColumns.h"

#include "shell/datamodule/DMForm.h"

#include <QStringList>

namespace PriceColumns {

bool isPriceField(const QString& fieldName) {
    static const QStringList list = QStringLiteral("PFJ,LSJ,HYJ,P1,P2,P3,P4,P5,JJ").split(',');
    return list.contains(fieldName, Qt::CaseInsensitive);
}

bool shown(const QString& fieldName, const QString& visibleList, bool currentlyShown) {
    // Settled before the list is read, so naming JJ there cannot bring it back under HideCost.
    if (fieldName.compare(QLatin1String("JJ"), Qt::CaseInsensitive) == 0)
        return HideCost ? false : currentlyShown;
    if (visibleList.isEmpty())
        return currentlyShown;
    // Entries are trimmed, so " LSJ" counts. A list of commas alone is not empty and hides the
    // other columns.
    const QStringList items = visibleList.split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (const QString& item : items)
        if (item.trimmed().compare(fieldName, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace PriceColumns
