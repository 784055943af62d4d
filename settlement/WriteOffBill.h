#pragma once

#include "settlement/OpenItems.h"
#include "trade/document/BusinessDocument.h"

// The write-off "核销单" (HXD): offsets open items of one partner against each other, no money
// moving. Its lines HXD_MX hold two sides told apart by POS (1 upper, 2 lower), each listed by
// the open-item rules of the kind LX (0..4); both sides together must balance. The audit settles
// every line on its source through the open-item rules, so a write-off and a receipt can never
// drive one WJS past zero, and for kinds 0..2 lowers two partner balances by the first total.
//
// Lines are stored numbered XH 1..n over the whole bill, the first side first (the line key is
// ID and XH): the window shows a side's own row numbers.
class WriteOffBill : public BusinessDocument {
public:
    explicit WriteOffBill(Connection& conn);

    // "预收冲应收" ... "应付冲应付", by LX.
    static const QStringList& kindCaptions();
    int writeOffKind() const;
    // LX of the open bill; the caller lists both sides again.
    void setWriteOffKind(int kind);
    const OpenItems::SettlementSide& side(int pos) const {
        return OpenItems::SettlementSide::writeOff(writeOffKind(), pos);
    }
    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }

    // The rows (0-based, in list order) of side pos.
    QList<int> rowsOf(int pos) const;
    // The sum of XJS over side pos, in money's places.
    double total(int pos) const;

    // Replaces the lines of side pos by the partner's open items; none without a partner or a
    // department. perDept lists only the department's items.
    void loadSide(int pos, const QString& dept, bool perDept, const QDate& billDate);
    void loadSides(const QString& dept, bool perDept, const QDate& billDate);

    // An amount typed on row (0-based): the row takes it and, when the other side has exactly
    // one row, that row too.
    void typeAmount(int row, double amount);
    // Target over side pos in list order: 0 gives every row its open amount; otherwise rows take
    // their open amounts until one whose open amount is above the rest takes the rest. Kinds 3
    // and 4 allocate magnitudes, the lower side holding negative amounts.
    void allocateSide(int pos, double target);
    // "自动分配" above side pos: that side by the other side's total, then the other side by
    // this one's when the other was empty.
    void autoAllocate(int pos);

    // The audit's checks on the totals: a side with nothing written off, then the balance.
    BillRefusal checkTotals() const;
    // Drops lines writing off nothing; returns the row (from 1) of the first line whose XJS
    // breaks the amount rule against its listed WJS, else 0.
    int checkLines();
    // ZY: the kind's full name + "[" kind caption + "：" + partner name + "]".
    void setSummary();

    // Numbers the lines first side first, then saves.
    void save() override;

    // "[本次核销金额]不平！"
    static QString unbalancedText();
    static QString emptyText();

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;

private:
    void numberLines();
};
