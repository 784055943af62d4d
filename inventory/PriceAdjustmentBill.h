#pragma once

#include "inventory/InventoryBill.h"

#include <QList>

// The price-adjustment bill "调价(促销)单" (TJD): new selling prices of products for a department
// and a validity SSSJ1..SSSJ2 (both days included). Each line keeps the eight prices the product
// had when it was filled (PFJ_OLD .. P5_OLD) beside the eight new ones, which start equal to
// them, and the purchase price JJ the generated prices start from. The audit posts nothing: it
// writes SH and SHR alone, and the prices apply through GetAdjustedPrice while SH is "T".
class PriceAdjustmentBill : public InventoryBill {
public:
    explicit PriceAdjustmentBill(Connection& conn);

    // The new-price columns with their old-price column, the price-column choice of the
    // generation and the label of its range message, in the order they are offered.
    struct PriceColumn {
        QString column;
        QString oldColumn;
        QString choice; // "零售价生成幅度"
        QString label;  // "零售价"
    };
    static const QList<PriceColumn>& priceColumns();

    // The current line takes the product's code, name, attributes, unit, purchase price and its
    // eight prices, old and new alike.
    void fillLine(const Dataset& product);
    // Every enabled product that may be discounted of the category and its sub-categories
    // ("%": of all), by category then code, into the lines: the current line when it holds no
    // product, else a new one each. Products already on the bill come again.
    void extract(const QString& category);
    // The chosen new price of every line, last to first, := JJ x (percent / 100 + 1), rounded to
    // PriceDecimals (a value out of range becomes 0 after its message). False for an unknown
    // choice.
    bool generate(const QString& choice, double percent);
    // The line checks of a save: lines without product dropped, the others numbered, the
    // summary from the first; "还没有填写商品明细呢！" without lines.
    BillRefusal checkLines();
};
