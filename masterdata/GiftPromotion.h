#pragma once

#include <QDate>
#include <QString>

class Dataset;

// A gift promotion scheme of BM_ZPCX as the sales documents and the counter apply it. No
// database and no window: the bill hands in what its lines add up to.
struct GiftScheme {
    QString code;
    QString kind = QStringLiteral("0"); // LX: "0" single product, "1" combined
    QDate from;                         // QSSJ
    QDate to;                           // JZSJ
    bool enabled = true;                // QY_FLAG "T"
    // Single product: trigger (quantity or amount) and what each trigger reached gives.
    double MZSL = 0, MZJE = 0, ZSSL = 0, ZSJE = 0, ZPSL = 0;
    QString ZPBM;
    // Combined: thresholds and reductions of tiers 1 to 3.
    double JE[3] = {0, 0, 0};
    double ZS[3] = {0, 0, 0};

    // The scheme of the current row of a BM_ZPCX query.
    static GiftScheme fromRow(const Dataset& row);

    bool isCombined() const { return kind != QLatin1String("0"); }
    // Enabled, and the bill's day lies from the start day through the whole end day.
    bool activeOn(const QDate& billDate) const;
};

// What a single-product scheme gives for the non-gift lines of one product on a bill.
struct SingleProductGift {
    enum Kind { None, SameProduct, MoneyBack, OtherProduct };
    Kind kind = None;
    int times = 0;       // how often the trigger was reached
    double quantity = 0; // free units (of the same product or of productCode)
    double amount = 0;   // money back
    QString productCode; // the other product given (OtherProduct)
};

// Quantity trigger first (MZSL > 0 and quantity >= MZSL), else the amount trigger; each full
// multiple of the trigger counts once. Free units of the product itself, else money back, else
// units of the other product.
SingleProductGift SingleProductGiftOf(const GiftScheme& scheme, double quantity, double amount);

// The reduction a combined scheme gives for the amount of all its products on a bill: the
// highest tier reached. A tier with no threshold above 0 is not in use.
double CombinedReductionOf(const GiftScheme& scheme, double amount);
