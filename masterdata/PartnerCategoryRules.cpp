/*
 * Proposes codes for new partner categories and decides whether one may be deleted. A child's code
 * comes from GetNewCode, while a top code is counted here from the highest one of its kind and
 * stepped past codes already taken.
 */
#include "masterdata/PartnerCategoryRules.h"

#include "platform/db/Connection.h"
#include "shell/business/BLL_1.h"

#include <QVariant>

namespace PartnerCategoryRules {

namespace {

const QString kTable = QStringLiteral("BM_DWLB");

// The digit text one above digits, of the same width unless it grows; "" for other text.
QString nextDigits(const QString& digits) {
    // "09" gives "10" and "99" grows to "100". The conversion would accept a sign, so negative
    // numbers and "+" are refused separately.
    bool ok = false;
    const qlonglong n = digits.toLongLong(&ok);
    if (!ok || n < 0 || digits.contains(QLatin1Char('+')))
        return QString();
    return QString::number(n + 1).rightJustified(digits.size(), QLatin1Char('0'));
}

bool exists(Connection& db, const QString& code) {
    return db
        .scalar(db.dialect().limit(QStringLiteral("select 1 from BM_DWLB where BM=?"), 1), {code})
        .isValid();
}

} // namespace

QString newCode(Connection& db, int kind, const QString& parent, const QString& lastCode) {
    if (parent != Root) {
        QString code = lastCode;
        GetNewCode(code, parent, QStringLiteral("01"), kTable, QStringLiteral("fl"));
        return code;
    }
    const Dialect& d = db.dialect();
    // Length is ordered before text because "199" sorts above "1100" as text, although "1100" is
    // the later code.
    QString highest =
        db.scalar(d.limit(QStringLiteral("select BM from BM_DWLB where LX=? and FL=? order by ") +
                              d.length(QStringLiteral("BM")) + QStringLiteral(" desc, BM desc"),
                          1),
                  {kind, Root})
            .toString();
    // The last listed row may be unsaved and thus ahead of the database; it is compared by the
    // same order, length and then text.
    if (lastCode.size() > highest.size() ||
        (lastCode.size() == highest.size() && lastCode > highest))
        highest = lastCode;
    const QString prefix = QString::number(kind);
    QString code = highest.isEmpty() ? prefix + QStringLiteral("01") : highest;
    // Codes are unique over all kinds: step over those another kind took.
    for (int tries = 0; tries < 100; ++tries) {
        // The first pass skips a code equal to highest. Kind 2 with highest "205" moves on to
        // "206", while an empty kind can return "201" at once.
        if (code != highest && !exists(db, code))
            return code;
        // Counting behind the prefix keeps the kind's leading digits: "299" of kind 2 becomes
        // "2100", where counting the whole code would give "300".
        code = code.startsWith(prefix) && code.size() > prefix.size()
                   ? prefix + nextDigits(code.mid(prefix.size()))
                   : nextDigits(code);
        // A bare prefix means nextDigits found nothing to count.
        if (code.isEmpty() || code == prefix)
            return QString();
    }
    return QString();
}

// Sub-categories are tested first, so their message is shown when both reasons apply.
QString deleteRefusal(Connection& db, const QString& code) {
    const Dialect& d = db.dialect();
    if (db.scalar(d.limit(QStringLiteral("select 1 from BM_DWLB where FL=?"), 1), {code}).isValid())
        return QStringLiteral("请先删除该类别的下级类别！");
    if (db.scalar(d.limit(QStringLiteral("select 1 from BM_WLDW where LB=?"), 1), {code}).isValid())
        return QStringLiteral("该[往来单位类别]中还有往来单位，不能删除！");
    return QString();
}

} // namespace PartnerCategoryRules
