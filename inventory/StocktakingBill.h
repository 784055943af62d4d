#pragma once

#include "inventory/InventoryBill.h"

#include <QString>

// The stock-taking bill "盘点单" (PDD) books a store's count into its stock rows: each line holds
// the book quantity ZMSL and the counted SPSL of a product, the difference SL = SPSL - ZMSL and
// its amount JE = DJ x SL at the account set's stock-taking price kind (GG_XTBL.DJ_PDD, the
// store's average cost CBJJ unless it names a sale price). Only lines selected (FLAG "T") count:
// in the totals, and at audit, whose save drops the others. The audit posts each line's SL and
// JE into the store's row, un-audit takes them out; with the re-check on, the audit refuses a
// line whose book quantity is no longer the row's, read under the posting's lock.
class StocktakingBill : public InventoryBill {
public:
    explicit StocktakingBill(Connection& conn);

    // The column that values a difference: "CBJJ" or a product price column.
    const QString& priceColumn() const { return priceColumn_; }
    // PriceFieldOf(GG_XTBL.DJ_PDD, "CBJJ").
    void readPriceColumn();
    void setPriceColumn(const QString& column) { priceColumn_ = column; }

    // Whether the audit compares each line's ZMSL with the row's KCSL.
    bool recheckBookQuantity = true;

    // The lines become the store's sheet compared with its book: one line per product (the
    // counts of its rows added), only where count and book differ, selected. Returns the number
    // of lines.
    int generateFromSheet(const QString& store);
    struct StockFilter {
        QString category; // "%" or empty: every category; else LB begins with it
        QString shelf;    // empty: every shelf; else the product's or the store's shelf code
                          // begins with it
        bool withNegative = false; // rows at 0 and below too
    };
    // The lines become the store's stock rows, counted as booked, unselected. Returns the number
    // of lines.
    int generateFromStock(const QString& store, const StockFilter& filter);

    // The enabled products a text finds, each with the store's KCSL and CBJJ where it has a row.
    void findProducts(Dataset& rows, const QString& text, Match mode,
                      const QString& store) override;
    // The current line takes the product, selected, counted at its book quantity (none without a
    // stock row), valued at the price kind; no difference yet.
    void fillFromProduct(const Dataset& product, const QString& store);

    // The line arithmetic of the current line: a typed count selects the line and gives SL and
    // JE; a typed DJ gives JE.
    void countChanged();
    void priceChanged();
    // Every line selected or none.
    void selectAll(bool selected);
    // SL and JE summed over the selected lines.
    struct Sums {
        double quantity = 0;
        double amount = 0;
    };
    Sums selectedSums() const;
    // ZSL and ZJE from the selected lines, rounded to the cent.
    void sumIntoHeader();
    // The audit's lines: those without product or not selected dropped, the rest numbered 1..n.
    // Returns how many are left.
    int keepSelectedLines();

    // The re-check's refusal: "当前行商品的[帐面数量]发生变化，其值(即当前库存数量)为" + KCSL +
    // "。" + CR CR + "建议在该盘点单中取消选择该商品或重新生成盘点单。"
    static QString bookChangedText(double quantity);
    // The line (from 1) the last refused audit failed on, 0 for none.

protected:
    void applyEffects(PostContext& ctx) override;

private:
    double valueOf(const QVariant& price, const QVariant& cost) const;

    QString priceColumn_ = QStringLiteral("CBJJ");
};

// The store's stocked products (its stock rows at any quantity) that a count lacks: the sheet
// (fromSheet) or the stored lines of the bill. category "%" or empty: all, else LB begins with
// it; shelf: the product's own shelf code begins with it. Ordered by category, then code; the
// columns of BM_SP with the row's KCSL, CBJJ and KCJE.
void MissedProducts(Connection& conn, Dataset& rows, bool fromSheet, const QString& store,
                    const QString& billNo, const QString& category, const QString& shelf);
