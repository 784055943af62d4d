#pragma once

#include "settlement/OpenItems.h"
#include "trade/document/BusinessDocument.h"

// The receipt "收款单" (SKD) and the payment "付款单" (FKD): one class, the side's data decides.
// A bill either settles the partner's open items, one line per item with the amount XJS it
// settles, or (BJ = "T") is an advance that raises the partner's advance balance and becomes an
// open item itself (EJS, WJS of its header).
//
// The lines are a snapshot of the open items as listed; nothing is reserved on the sources. The
// audit locks and reads each source again and refuses when it is gone, no longer audited or no
// longer open enough for its line, so two bills can never drive a WJS past zero. The partner's
// balances fall by the stored lines' sums (due and advance parts), raised on un-audit; the
// reduction TJE is settled on the sources without being received and posts nowhere else.
class SettlementBill : public BusinessDocument {
public:
    SettlementBill(const OpenItems::SettlementSide& side, Connection& conn);
    static std::unique_ptr<SettlementBill> receipt(Connection& conn);
    static std::unique_ptr<SettlementBill> payment(Connection& conn);

    const OpenItems::SettlementSide& side() const { return side_; }
    bool isAdvance() const;
    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }

    // The operator may enter the reduction TJE (other-right "JETJ"); set by the window.
    bool reductionAllowed = false;

    // ---- totals ----
    double dueAmount() const { return duePart_; }
    double advanceAmount() const { return advancePart_; }
    double allocatedTotal() const { return allocated_; }
    // The sums of XJS over the due and the advance lines; YSE and YFE rounded; on an unaudited
    // bill, when resetAmount, TJE empty and ZJE := the allocated total.
    void calcTotals(bool resetAmount = true);

    // Replaces the lines by the partner's open items (none for an advance bill or without
    // partner or department). onBehalf lists every department's.
    void loadOpenItems(const QString& dept, bool onBehalf, const QDate& billDate);
    // ZJE over the lines in order (ZJE 0: every open amount, and ZJE their sum), then totals.
    void allocate();
    // After ZJE changed: the settlement line's JSJE; an advance's open part; with the right and
    // an allocation, TJE := allocated − ZJE.
    void amountChanged();
    // After TJE changed: ZJE := allocated − TJE (not on an advance).
    void reductionChanged();
    // Switches between an advance and a bill against open items (header and summary); the
    // caller lists the open items again.
    void setAdvance(bool advance);
    // The settlement method's row into the settlement line, with JSJE = ZJE.
    void chooseMethod(const Dataset& method);

    // The amount checks of a save: empty amounts, ZJE above the total, ZJE + TJE below it. The
    // refusal names the amount box by its caption.
    BillRefusal checkAmounts() const;
    // The first line (from 1) whose XJS breaks the amount rule against its listed WJS, else 0;
    // numbers the others.
    int checkLines();
    // Silent save's step: lines settling nothing are dropped, the others numbered.
    void dropUnallocatedLines();
    // ZY: "收款：" / "预收：" + partner name, through the kind's full name.
    void setSummary();

    // Called before a save: an advance keeps no reduction and is open by its whole amount; a
    // bill against open items keeps no open part of its own.
    void prepareSave();

protected:
    void newBillDefaults(Dataset& header) override;
    bool isSettled(const Dataset& header) const override;
    void applyEffects(PostContext& ctx) override;

private:
    // The settlement line's JSJE := ZJE.
    void mirrorAmount();

    const OpenItems::SettlementSide& side_;
    double duePart_ = 0, advancePart_ = 0, allocated_ = 0;
};
