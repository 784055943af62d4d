#pragma once

#include "inventory/InventoryBill.h"

// The cost-difference adjustment bill "库存成本差额调整单" (TZD) clears the residual value of
// stock rows whose quantity came down to exactly 0: its lines are generated from the store's
// rows with KCSL = 0 and KCJE <> 0, each with the residual as JE (title "成本差额"). The audit
// takes each line's JE out of KCJE of the store's row; un-audit puts it back. Quantity and
// average cost are never touched and nothing is checked against the stock, so the bill never
// fails on stock; a row that holds stock again by the audit still loses the stored JE.
class CostDifferenceBill : public InventoryBill {
public:
    explicit CostDifferenceBill(Connection& conn);

    // Replaces the lines by the residual values of store's rows (by category, then product),
    // numbered 1..n, and sets ZJE to their sum. Returns the name of the first line's product,
    // "" when the store has no residual value.
    QString generate(const QString& store);

protected:
    void applyEffects(PostContext& ctx) override;
};
