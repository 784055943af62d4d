#include "trade/document/SalesPromotions.h"

#include <cmath>

namespace {

const SalesPromotions*& installed() {
    static const SalesPromotions* p = nullptr;
    return p;
}

} // namespace

SalesPromotions::GiftOutcome SalesPromotions::gift(const Gift& rule, double quantity,
                                                   double amount) const {
    GiftOutcome out;
    const bool byQuantity = rule.MZSL > 0 && quantity >= rule.MZSL;
    const bool byAmount = rule.MZJE > 0 && amount >= rule.MZJE;
    out.met = byQuantity || byAmount;
    if (byQuantity)
        out.times = std::trunc(quantity / rule.MZSL);
    else if (byAmount)
        out.times = std::trunc(amount / rule.MZJE);
    return out;
}

double SalesPromotions::spendReduction(const Tiers& t, double sum) const {
    if (sum <= 0)
        return 0;
    if (t.JE3 > 0 && sum >= t.JE3)
        return t.ZS3;
    if (t.JE2 > 0 && sum >= t.JE2)
        return t.ZS2;
    if (t.JE1 > 0 && sum >= t.JE1)
        return t.ZS1;
    return 0;
}

const SalesPromotions& SalesPromotions::instance() {
    static const SalesPromotions plain;
    return installed() ? *installed() : plain;
}

void SalesPromotions::install(const SalesPromotions* promotions) {
    installed() = promotions;
}
