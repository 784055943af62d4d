// The data side of the window services: hot keys of the bill windows and the pending-rows test
// of batch-edited lists. No widgets here; the window side is in shell/ui.
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/VirtualKeys.h"

void TFormDM::OpenHotKeys(const QString& range, Dataset& query) {
    // Ranges are comma-terminated bill names ("DHD,XDD,"): the name followed by its comma.
    query.close();
    query.setSql(QStringLiteral("select XH,MOD_VALUE,KEY_VALUE from GG_KEY_HOT where KEY_VALUE is "
                                "not null and ") +
                 Dialect::like(QStringLiteral("RANGE")) +
                 QStringLiteral(" order by MOD_VALUE,KEY_VALUE"));
    query.clearParams();
    query.addParam(Dialect::likeValue(range + QLatin1Char(','), Dialect::Match::Contains));
    query.open();
}

int TFormDM::FindHotKey(int key, Qt::KeyboardModifiers shift, Dataset& query) {
    const int sum = VirtualKeys::modifierSum(shift);
    if (!query.isOpen() || query.isEmpty())
        return 0;
    if (!query.locate(QStringLiteral("MOD_VALUE;KEY_VALUE"), {sum, key & 0xFFFF}))
        return 0;
    return query.asInteger(QStringLiteral("XH"));
}

bool TFormDM::HasPendingChanges(Dataset& query) {
    if (!query.isOpen())
        return false;
    // A row being typed is posted first, so it counts as pending.
    if (query.state() == Dataset::Edit || query.state() == Dataset::Insert)
        query.post();
    return query.pendingCount() > 0;
}
