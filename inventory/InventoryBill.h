#pragma once

#include "trade/document/BusinessDocument.h"

#include <QStringList>

// What the stock bills share over the document cycle: no settlement lines, the remark BZ the
// one header column that may change after audit, lines of product, quantity SL, unit value DJ
// and amount JE (JE = SL x DJ rounded to the cent; a typed JE stays until SL or DJ changes),
// and the look-up of enabled products by code, barcode or short code.
class InventoryBill : public BusinessDocument {
public:
    InventoryBill(const QString& kind, Connection& conn);

    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }

    // Look-up modes: an exact code from a pick-list, text typed into the code cell, text from
    // the barcode box (which appends a line when the current one holds a product).
    enum class Match { Code = 1, Typed = 2, Barcode = 3 };
    // The enabled products the text finds, ordered by category, then code: the code alone, or
    // the barcode, the code or a short code containing the text. store is the bill's store
    // (the loss bill joins its stock).
    virtual void findProducts(Dataset& rows, const QString& text, Match mode, const QString& store);

    // The current line takes the product's code, name, attributes 1 to 4, unit and quantity 1
    // (where lines have a quantity).
    void copyProduct(const Dataset& product);
    // JE := SL x DJ of the current line, rounded to the cent (caption "金额").
    void lineChanged();
    // ZSL and ZJE from the lines, rounded to the cent.
    void calcTotals();
    // Every line goes (pending until the save).
    void removeLines();

protected:
    // The look-up of findProducts over the store's stock: only what the store holds unless
    // negative stock is allowed; each row carries the store's quantity as SL and cost as KC_CBJJ.
    static void findStockedProducts(Dataset& rows, const QString& text, Match mode,
                                    const QString& store);
    // Bills of one product in the header (split, assembly): the enabled product with that code
    // into SPBM, SPMC, SX01..SX04 and JLDW of the header; false, and nothing set, when there is
    // none.
    bool enterHeaderProduct(const QString& code, Dataset& product);
    // The header product (an empty field of productCaption) and its quantity above 0
    // ("[" + quantityCaption + "]不正确！").
    BillRefusal headerProductRefusal(const QString& productCaption,
                                     const QString& quantityCaption) const;
};

// The unit cost a line takes from a store: the stock row's cost, or the product's purchase
// price when negative stock is allowed and the store has no cost for it.
double StockCostOrPurchasePrice(double stockCost, double purchasePrice);

// The products whose codes are not in BM_SP, in the order given (each once).
QStringList UnknownProducts(Connection& conn, const QStringList& codes);
