#pragma once

#include "trade/document/BusinessDocument.h"

// The member top-up "充值单" (CZD): money a member pays into stored value (JE), with a gift
// from the top-up type (ZS). A header and one settlement line carrying JE only. Its audit
// credits HJ = JE + ZS to CARD_CZ, CARD_YE and the advance received YUSYE of a member (kind 3);
// un-audit takes it back and is refused when the card balance would go below zero.
class TopUpBill : public BusinessDocument {
public:
    explicit TopUpBill(Connection& conn);

    // The top-up type's name, amount and gift; a gift locks the amount (the window's editors).
    void applyTopUpType(const QString& typeCode);
    bool amountLocked() const;
    // A change of JE follows into the settlement line.
    void copyAmountToSettlement();
    // The first save check that fails: the caption of the field ("会员", "充值金额" for a zero
    // amount, "结算方式", "部门", "经办人"), its column and whether it is the zero warning;
    // empty when all pass. Also puts HJ := JE + ZS.
    struct Check {
        QString caption;
        QString field;
        bool zero = false;
        bool passed() const { return caption.isEmpty(); }
    };
    Check checkHeader();
    // The credited amount A of the audit.
    double credited() const;

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
};
