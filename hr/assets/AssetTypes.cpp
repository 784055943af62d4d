/*
 * Loads the asset categories in code order, numbers new rows, finds rows still without a code and
 * writes the batch back. The code order set by open matters to nextCode, which continues from the
 * last filled code it meets.
 */
#include "hr/assets/AssetTypes.h"

#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/business/BLL_1.h"

namespace AssetTypes {

void open(Dataset& rows) {
    rows.setKeyFields({QStringLiteral("BM")});
    rows.open(QStringLiteral("select * from FA_Type order by BM"));
}

QString nextCode(const Dataset& rows) {
    QString last;
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString code = rows.valueAt(r, QStringLiteral("BM")).toString();
        if (!code.isEmpty())
            last = code;
    }
    // Rows not yet saved count too: the batch numbers on from its own last row.
    bool digits = !last.isEmpty();
    for (const QChar c : last)
        digits = digits && c.isDigit();
    if (digits) {
        // The old length is kept by zero padding: "007" gives 8 and then "008", while "99" grows
        // to "100". A last code with a letter in it, or none, goes to GetNewCode instead.
        const QString next = QString::number(last.toLongLong() + 1);
        return next.rightJustified(last.size(), QLatin1Char('0'));
    }
    QString code = last;
    GetNewCode(code, QString(), QStringLiteral("01"), QStringLiteral("FA_Type"), QString());
    return code;
}

int rowWithoutCode(Dataset& rows) {
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.valueAt(r, QStringLiteral("BM")).toString().trimmed().isEmpty())
            return r + 1;
    return 0;
}

void save(Dataset& rows) {
    if (rows.state() == Dataset::Edit || rows.state() == Dataset::Insert)
        rows.post();
    TransactionScope scope(*rows.connection());
    rows.applyUpdates();
    scope.commit();
}

} // namespace AssetTypes
