/*
 * Works out what a gift scheme gives for the quantities and amounts a bill hands in. fromRow loads
 * a scheme from a dataset row, and activeOn tells whether it applies on a day. The two
 * calculations divide the schemes between them by isCombined and give nothing for the other sort;
 * neither checks activeOn, so that is up to the caller.
 */
#include "masterdata/GiftPromotion.h"

#include "platform/db/Dataset.h"
#include "shell/datamodule/DecimalRounding.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// Quantities and amounts are stored with four decimals: as whole numbers of their last place
// they divide exactly, so 0.9 / 0.3 counts 3 and a quotient just below a whole number counts the
// times below it.
constexpr int kStoredPlaces = 4;
// Must stay ten to the power of kStoredPlaces.
constexpr double kUnitsPerWhole = 1e4;

qint64 storedUnits(double value) {
    // Rounding to a whole number after the multiplication removes binary residue: 0.9 becomes 9000
    // and 0.3 becomes 3000, which divide to exactly 3.
    return qint64(
        std::llround(DecimalRounding::roundHalfAway(value, kStoredPlaces) * kUnitsPerWhole));
}

// Whole multiples of step in value.
int wholeTimes(double value, double step) {
    const qint64 s = storedUnits(step);
    const qint64 v = storedUnits(value);
    // Also keeps the division below from dividing by zero.
    if (s <= 0 || v <= 0)
        return 0;
    // Capped before narrowing, since a tiny step can give a quotient beyond the range of int.
    return int(std::min<qint64>(v / s, std::numeric_limits<int>::max()));
}

// value reaches the threshold, both as stored.
bool reaches(double value, double threshold) {
    // A threshold of 0 means the trigger is not set; without this test every bill would reach it.
    return storedUnits(threshold) > 0 && storedUnits(value) >= storedUnits(threshold);
}

double amount(double value) {
    return DecimalRounding::roundHalfAway(value, 2);
}

} // namespace

GiftScheme GiftScheme::fromRow(const Dataset& row) {
    GiftScheme s;
    s.code = row.asString(QStringLiteral("BM"));
    s.kind = row.asString(QStringLiteral("LX"));
    // An empty LX counts as single product; isCombined would otherwise take it as combined.
    if (s.kind.isEmpty())
        s.kind = QStringLiteral("0");
    s.from = row.value(QStringLiteral("QSSJ")).toDate();
    s.to = row.value(QStringLiteral("JZSJ")).toDate();
    s.enabled = row.asString(QStringLiteral("QY_FLAG")) == QLatin1String("T");
    s.MZSL = row.asFloat(QStringLiteral("MZSL"));
    s.MZJE = row.asFloat(QStringLiteral("MZJE"));
    s.ZSSL = row.asFloat(QStringLiteral("ZSSL"));
    s.ZSJE = row.asFloat(QStringLiteral("ZSJE"));
    s.ZPBM = row.asString(QStringLiteral("ZPBM"));
    s.ZPSL = row.asFloat(QStringLiteral("ZPSL"));
    for (int i = 0; i < 3; ++i) {
        s.JE[i] = row.asFloat(QStringLiteral("JE%1").arg(i + 1));
        s.ZS[i] = row.asFloat(QStringLiteral("ZS%1").arg(i + 1));
    }
    return s;
}

bool GiftScheme::activeOn(const QDate& billDate) const {
    // A scheme lacking either date is not active on any day.
    if (!enabled || !from.isValid() || !to.isValid() || !billDate.isValid())
        return false;
    return from <= billDate && billDate <= to;
}

SingleProductGift SingleProductGiftOf(const GiftScheme& scheme, double quantity, double spent) {
    SingleProductGift gift;
    if (scheme.isCombined())
        return gift;
    // The amount is looked at only when the quantity trigger is not reached. With MZSL 3, ZSSL 1
    // and quantity 7, times is 2 and two units are free.
    if (reaches(quantity, scheme.MZSL))
        gift.times = wholeTimes(quantity, scheme.MZSL);
    else if (reaches(spent, scheme.MZJE))
        gift.times = wholeTimes(spent, scheme.MZJE);
    if (gift.times <= 0) {
        gift.times = 0;
        return gift;
    }
    if (scheme.ZSSL > 0) {
        gift.kind = SingleProductGift::SameProduct;
        gift.quantity = scheme.ZSSL * gift.times;
    } else if (scheme.ZSJE > 0) {
        gift.kind = SingleProductGift::MoneyBack;
        gift.amount = amount(scheme.ZSJE * gift.times);
    } else if (!scheme.ZPBM.isEmpty() && scheme.ZPSL > 0) {
        gift.kind = SingleProductGift::OtherProduct;
        gift.productCode = scheme.ZPBM;
        gift.quantity = scheme.ZPSL * gift.times;
    } else {
        // The trigger was reached but the scheme names no gift, so times goes back to 0 to match
        // kind None.
        gift.times = 0;
    }
    return gift;
}

double CombinedReductionOf(const GiftScheme& scheme, double spent) {
    if (!scheme.isCombined())
        return 0;
    const double total = amount(spent);
    // Tiers do not add up: the first one reached from tier 3 down decides. With thresholds 100,
    // 200, 300 and reductions 5, 12, 20, an amount of 250 gives 12. This relies on thresholds
    // rising with the tier number.
    for (int i = 2; i >= 0; --i)
        if (scheme.JE[i] > 0 && total >= amount(scheme.JE[i]))
            return amount(scheme.ZS[i]);
    return 0;
}
