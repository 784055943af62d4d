#pragma once

#include "trade/document/BusinessDocument.h"

// What the purchase receipt and the purchase return share: the whole-bill discount ZDZK (100 on
// a new bill, the default ZK of the lines the window prices), the discount amounts ZKJE / ZZK,
// and the settlement of the amount due at once:
//   YJS = ZHJ - TJE,  WJS = YJS - XJS,  EJS = XJS
// with the settlement lines carrying XJS (one per method; the multi-account method, kind 9,
// spreads over every other listed method and is split by the settlement dialog).
class PurchaseBill : public BusinessDocument {
public:
    PurchaseBill(const QString& kind, Connection& conn);

    // ZDZK of the open bill, 100 when none.
    double wholeDiscount() const;
    // Sets ZDZK from typed text: the number rounded to two places, 100 for text that is no
    // number.
    void setWholeDiscountText(const QString& text);
    // Every line gets ZK := ZDZK and is recomputed from it.
    void applyWholeDiscount();
    // ZKJE of every line (SL x YJ rounded, minus JE; empty when not above 0); returns the sum.
    double lineDiscounts();
    // YJS, WJS and EJS from ZHJ, TJE and XJS.
    void settleTotals();
    // XJS onto the first settlement line, the others emptied; nothing while the settlement
    // dialog holds the lines.
    void spreadPaidNow();
    // The settlement lines for the chosen method row of methods: one line for it, or for the
    // multi-account method one line per other listed method; the first carries XJS.
    void rebuildSettlementLines(Dataset& methods);

    // True while the settlement dialog holds the settlement lines.
    bool settlementHeld() const;

    // An entered product's line starts at the whole-bill discount.
    EntryPrice entryPrice(const Dataset& product) const override;

protected:
    void newBillDefaults(Dataset& header) override;
};

// Kind of the multi-account settlement method (BM_JSFS.LX).
constexpr int kMultiAccountMethod = 9;
