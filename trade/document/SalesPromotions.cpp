/*
 * Hands the sales bill's promotion rules to the shared gift routines by copying them into a
 * GiftScheme, and lets one installed object replace this arithmetic for every caller of
 * instance().
 */
#include "trade/document/SalesPromotions.h"

#include "masterdata/GiftPromotion.h"

namespace {

// Returns the pointer by reference so that install can assign it.
const SalesPromotions*& installed() {
    static const SalesPromotions* p = nullptr;
    return p;
}

} // namespace

SalesPromotions::GiftOutcome SalesPromotions::gift(const Gift& rule, double quantity,
                                                   double amount) const {
    GiftScheme scheme;
    scheme.MZSL = rule.MZSL;
    scheme.MZJE = rule.MZJE;
    scheme.ZSSL = rule.ZSSL;
    scheme.ZSJE = rule.ZSJE;
    scheme.ZPSL = rule.ZPSL;
    scheme.ZPBM = rule.ZPBM;
    const SingleProductGift given = SingleProductGiftOf(scheme, quantity, amount);
    GiftOutcome out;
    // A rule counts as met once it applies at least one time.
    out.met = given.times > 0;
    out.times = given.times;
    return out;
}

double SalesPromotions::spendReduction(const Tiers& t, double sum) const {
    GiftScheme scheme;
    scheme.kind = QStringLiteral("1");
    scheme.JE[0] = t.JE1;
    scheme.ZS[0] = t.ZS1;
    scheme.JE[1] = t.JE2;
    scheme.ZS[1] = t.ZS2;
    scheme.JE[2] = t.JE3;
    scheme.ZS[2] = t.ZS3;
    return CombinedReductionOf(scheme, sum);
}

const SalesPromotions& SalesPromotions::instance() {
    static const SalesPromotions plain;
    // The installed object must outlive its use here, since only its address is kept.
    return installed() ? *installed() : plain;
}

void SalesPromotions::install(const SalesPromotions* promotions) {
    installed() = promotions;
}
