#pragma once

#include "inventory/SplitBill.h"

// The unpacking bill "拆零单" (CLD) at the counter: the split bill, in the store of the sale's
// department, handled by the operator. What differs from the back office: with negative stock
// allowed a pack the store does not hold may be unpacked (at its purchase price when it has no
// cost).
class UnpackingBill : public SplitBill {
public:
    explicit UnpackingBill(Connection& conn);

    // The store the bill posts to, and its name.
    QString storeCode, storeName;

    using SplitBill::enterPack;
    // Enters the pack product (an exact code) in the bill's store.
    QString enterPack(const QString& code) { return enterPack(code, storeCode); }

protected:
    void newBillDefaults(Dataset& header) override;
    bool packNeedsStock() const override;
};
