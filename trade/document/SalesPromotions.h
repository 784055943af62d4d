#pragma once

#include <QString>

// The promotion arithmetic the sales bill calls: gift promotions (LX "0") and spend tiers
// (LX "1") of BM_ZPCX. The default is the master data's shared routine; a test may install its
// own.
class SalesPromotions {
public:
    struct Gift {
        double MZSL = 0, MZJE = 0; // quantity and amount thresholds
        double ZSSL = 0, ZSJE = 0; // same product given: quantity, amount off
        double ZPSL = 0;           // quantity of another product ZPBM given
        QString ZPBM;
    };
    struct GiftOutcome {
        bool met = false;
        double times = 0; // N
    };
    struct Tiers {
        double JE1 = 0, ZS1 = 0, JE2 = 0, ZS2 = 0, JE3 = 0, ZS3 = 0;
    };

    virtual ~SalesPromotions() = default;
    // Q and A: quantity and amount of the non-gift lines of the product.
    virtual GiftOutcome gift(const Gift& rule, double quantity, double amount) const;
    // The reduction of a spend sum; tiers are tested from the third down, a tier whose
    // threshold is 0 is never reached.
    virtual double spendReduction(const Tiers& tiers, double sum) const;

    static const SalesPromotions& instance();
    // Takes no ownership; nullptr restores the plain arithmetic.
    static void install(const SalesPromotions* promotions);
};
