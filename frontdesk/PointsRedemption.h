#pragma once

#include "trade/document/BusinessDocument.h"

// The points redemption "兑现积分单" (DFD): points a member exchanged for goods or a service
// named in DXNR. A header only. Its audit moves DXJF from the remaining points SYJF to the
// redeemed DXJF; the remaining points are checked again inside the audit, so points spent
// elsewhere since entry refuse it. Un-audit gives them back.
class PointsRedemption : public BusinessDocument {
public:
    explicit PointsRedemption(Connection& conn);

    // The remaining points of the bill's member (0 without one).
    double remainingPoints();
    // A typed DXJF above the remaining points is refused at entry.
    bool exceedsRemaining(double points);
    // The caption of the first empty required field ("会员", "部门", "经办人"), else "".
    QString checkHeader();

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
};

// A member's redemption history: audited sales and returns that redeemed points and the
// redemption bills, then a total row "合  计" that sorts first.
struct RedemptionRow {
    QString LX, ID, DXNR, JBRMC, BZ;
    QVariant RQ;
    double DXJF = 0;
    QVariant DXJE;
};
QList<RedemptionRow> RedemptionHistory(Connection& conn, const QString& memberCode);
