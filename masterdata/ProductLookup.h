#pragma once

#include <QList>
#include <QString>
#include <QVariantList>

class Dataset;

// The products (BM_SP as P) that a typed text or a code the program holds names, with every
// value bound: the code BM, the barcode TM and the short code JP. A look-up tries its stages in
// turn until one finds a product; rows come in category and code order (LB, BM).
namespace ProductLookup {

// What the text may be of a product; a stage finds the products matching any of its keys.
enum Key : unsigned {
    Code = 1,       // BM equal to the text
    Barcode = 2,    // TM equal to the text
    ShortCode = 4,  // JP containing the text
    BarcodeEnd = 8, // TM ending in the text (the last digits of a barcode)
    // A text typed into a code cell or scanned: barcode, code or short code alike.
    AnyCode = Barcode | Code | ShortCode,
};
using Stages = QList<unsigned>;
// A code from a pick-list or the program.
inline const Stages byCode = {Code};
// A typed text, in one stage.
inline const Stages typed = {AnyCode};

// Which products a join of a store's stock rows (KC_KCDTB as K) keeps.
enum class Stock {
    NotJoined,
    Any,           // every product, with the store's row where it has one
    Held,          // only the products the store holds (KCSL above 0)
    HeldOrOnOrder, // those, and the products sold on order (YD_FLAG) without stock
};

struct Options {
    bool enabledOnly = true; // QY_FLAG = 'T'
    // The store whose stock the look-up shows.
    QString store;
    // The store's stock row beside each product, its KCSL and CBJJ under these names.
    Stock stock = Stock::NotJoined;
    QString quantityAs = QStringLiteral("KCSL");
    QString costAs = QStringLiteral("CBJJ");
    // The product's stock summed (KCSL) under this name: in the store, or in every store with
    // allStores. No column when the name is empty.
    QString totalAs;
    bool allStores = false;
};

// One statement and its bound values.
struct Query {
    QString sql;
    QVariantList binds;
};

// The statement of one stage: the products matching any of keys.
Query query(const QString& text, unsigned keys, const Options& options = {});
// Opens rows on the first stage that finds a product (empty after the last when none does).
void open(Dataset& rows, const QString& text, const Stages& stages, const Options& options = {});

} // namespace ProductLookup
