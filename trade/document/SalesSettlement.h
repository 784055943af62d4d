#pragma once

#include <QString>
#include <QStringList>

class Dataset;

// The settlement of the sales bill and the sales return alike: its lines and its checks before
// the audit.
namespace SalesSettlement {

// The settlement lines of a method: one line for it, or for kind 9 one for every other method
// that is not itself of kind 9 (methods in their order, XH from 1).
void rebuildLines(Dataset& settlement, const QString& billNo, const Dataset& methods,
                  const QString& methodCode);

// The bill's member state and the points sums of its lines.
struct Member {
    bool member = false;
    bool doublePoints = false;
    double pointsBase = 0, extraPoints = 0;
};

// Over the settlement lines that carry an amount: stored value (kind 2) and points for cash
// (kind 8) only for members, points for cash only with a points-per-yuan rate (a line's DXJF,
// when 0, becomes the points its amount takes); then the header's CZJE, DXJF and BCJF. Coupon
// numbers of kind 4 lines are added to coupons when given. Returns the refusal, or "".
QString checkSettlement(Dataset& settlement, Dataset& header, const Member& m,
                        QStringList* coupons = nullptr);

// The member card row for the audit and why it refuses; passwordDigest is the card's MM.
struct CardCheck {
    bool checked = false;
    QString refusal;
    QString passwordDigest;
};
// The check of a card row: expired before the server date, or not "在用". No row, no check.
CardCheck checkCard(const Dataset& card);

} // namespace SalesSettlement
