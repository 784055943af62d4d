#pragma once

#include "inventory/InventoryBill.h"

// The transfer bill "调拨单" (DBD) moves goods from the out department's store (DCBMBM) to the
// in department's (DRBMBM); a section books to its parent store on both sides. Each line keeps
// its unit cost CBJJ (fixed when the product enters the line), the transfer cost
// DBCB = CBJJ x SL and the difference DBCE = JE - DBCB; DJ and JE value the line at the bill's
// price kind SYJG.
//
// The audit takes every line out of the out store at DBCB. The in side (JE into the in store)
// is posted by the audit only while transfers need no confirmation, else later by the
// receiving department's confirmation. QR = "T" marks exactly the bills whose in side is
// posted: the audit sets it when it posts the in side, the un-audit reverses the in side
// exactly when the stored QR is "T" and clears it. While confirmation is required a confirmed
// bill cannot be un-audited.
class TransferBill : public InventoryBill {
public:
    explicit TransferBill(Connection& conn);

    static QString outSubject() { return QStringLiteral("调出仓库当前行商品"); }
    static QString inSubject() { return QStringLiteral("调入仓库当前行商品"); }
    static QString confirmedRefusal() {
        return QStringLiteral("该单已[确认调入]，取消审核前，请先取消[确认调入]！");
    }

    // The price kind new bills start at and the lines are valued at: its name and column (CBJJ
    // for "成本价", else the product's column).
    void setPriceKind(const QString& name);
    const QString& priceKindName() const { return priceKind_; }
    const QString& priceColumn() const { return priceColumn_; }

    // The stores of the header's departments.
    QString outStore();
    QString inStore();

    // Looks products up with the out store's stock, as the loss bill does.
    void findProducts(Dataset& rows, const QString& text, Match mode,
                      const QString& store) override;
    // The current line takes the product of a findProducts row: CBJJ the out store's cost (the
    // purchase price when negative stock is allowed and there is none), SL 1, DJ at the price
    // kind, JE = SL x DJ.
    void fillLine(const Dataset& product);
    // Every line valued afresh at the price kind: DJ the product's column, or for "成本价" the
    // out store's current cost (0 without a row); JE = SL x DJ. CBJJ stays.
    void revalue();

    // The four sums of the lines.
    struct Totals {
        double quantity = 0, amount = 0, cost = 0, difference = 0;
    };
    // DBCB and DBCE of every line from its CBJJ, SL and JE (on a bill that is not audited) and
    // ZSL, ZJE, ZCB, ZCE from the lines.
    Totals transferTotals();

    // Bulk fills; each appends lines (an empty current line is filled first) and returns the
    // number of lines filled. From every stock row of the out store holding stock, of the
    // category and its sub-categories ("%" all), by product code.
    int fillFromStock(const QString& category);
    // From the lines of a purchase receipt: at the price kind, or for "成本价" at the
    // receipt's DJ and JE; CBJJ the receipt's DJ.
    int fillFromReceipt(const QString& receiptNo);
    // From the lines of a transfer (DBD) or replenishment (BHD) bill, at the out store's cost.
    enum class Source { Transfer, Replenishment };
    int fillFromBill(Source source, const QString& billNo);

protected:
    void newBillDefaults(Dataset& header) override;
    QString kindUnauditRefusal(const Dataset& header) override;
    void applyEffects(PostContext& ctx) override;

private:
    // The line a fill writes next: the current one while it holds no product, else a new one.
    void nextFillLine();
    // The unit value at the price kind of a product whose price column holds price.
    double valueAtPriceKind(double cost, double price) const;

    QString priceKind_;
    QString priceColumn_;
};
