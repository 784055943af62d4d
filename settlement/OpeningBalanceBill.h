#pragma once

#include "trade/document/BusinessDocument.h"

#include <QStringList>

// The opening partner balances "期初往来余额单" (QCWLD): one line per opening item of a partner,
// of one of seven kinds. The audit writes every line's amounts straight to the partner row (the
// four balances, the member's stored value, points and spending) and recomputes WLYE; un-audit
// takes the lines' current amounts back. Afterwards the receivable, payable and advance items
// are open items of the settlement bills, found by DJID (the bill's own number for lines
// entered here), partner and kind.
class OpeningBalanceBill : public BusinessDocument {
public:
    explicit OpeningBalanceBill(Connection& conn);

    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }

    // The seven kinds, in the order of the window's pick-list.
    static const QStringList& itemKinds();
    // "期初往来余额单", the DJLX of lines entered here.
    static QString ownLineKind();
    // The numbers of every opening bill by date and number.
    QStringList billNumbers();

    // A line just appended: DJLX, DJID := the bill's number, DJRQ := the day.
    void lineAdded();
    // The partner row into the current line: code, name, the kind proposed by its DWLX (a
    // supplier's payable, anyone else's receivable) and its contact's name as handler.
    void takePartner(const Dataset& partner);
    // After KXLX changed: JSQZ := the day for the two due kinds, else empty.
    void kindChanged();
    // After YJS or EJS changed: WJS := YJS − EJS.
    void amountsChanged();
    double openTotal() const;

    // The save walk: lines without partner dropped; the first line lacking its kind,
    // department or handler refuses (BillRefusal::field names it, line() the row); the others
    // numbered, the header's summary from the first line. An empty bill refuses.
    BillRefusal checkLines(int* line);
    // The first partner name and kind entered twice among the bill's own lines, as the audit's
    // message, or "".
    QString duplicateRefusal();

protected:
    QString kindUnauditRefusal(const Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
};
