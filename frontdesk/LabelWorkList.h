#pragma once

#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"

#include <QString>

// The EAN-13 check digit of exactly 12 digits ("" otherwise).
QString ComputeEAN13CheckDigit(const QString& code12);
// The shop's own barcode of a product code: "20", the first ten characters of the code padded
// with "0", and the check digit; the code itself when it is not made of digits.
QString InStoreBarcode(const QString& productCode);
// A product may be given a barcode of the shop's own only when it has none or an in-store
// "20" code: a maker's barcode is never overwritten.
bool MayReplaceBarcode(const QString& barcode);

// The per-operator work list of the label window (SP_TMDY, with barcodes) or of the price-tag
// window (SP_JQDY): the rows whose ID is the operator's code, ordered by XH.
class LabelWorkList {
public:
    LabelWorkList(Connection& conn, bool labels);

    bool labels() const { return labels_; }
    QString table() const;
    Dataset list;

    void load(const QString& userCode);
    // Renumbers XH 1..n, sets ID and writes the list in one transaction. Throws DbError.
    void save(const QString& userCode);
    // Deletes the operator's whole list in one transaction. Throws DbError.
    void clear(const QString& userCode);

    // The prices of a product: the department's SP_PRICE row, else the product's own.
    void fillPrices(const QString& dept);
    // Appends a row of a BM_SP row (current row of product) with copies.
    void appendProduct(const Dataset& product, const QString& dept, int copies);
    // The same on the list's current row (which must be in edit or insert state or is put
    // into edit state).
    void fillRow(const Dataset& product, const QString& dept, int copies);
    // The active products a typed code names: barcode or code equal to it, or a short code
    // containing it; ordered by LB, BM.
    void findProducts(const QString& text, Dataset& products);
    // The copies of a typed or picked product: its stock in dept when above 0, else 1 (labels);
    // always 1 for price tags.
    int copiesFor(const QString& dept, const QString& productCode);
    // The department's stock of a product as a whole number.
    int stockOf(const QString& dept, const QString& productCode);
    // Labels: every active product with stock rows in dept, in category (code prefix; "%" all),
    // limited (when limit) to products without a barcode or with a "20" code; copies = stock.
    // Price tags: every active product in category, limited (when limit) to products with stock
    // above 0 in dept; copies 1. Returns the rows added.
    int extractFromStock(const QString& dept, const QString& category, bool limit);
    // The ticked lines (FLAG 'T') of a purchase receipt, copies = SL. Returns the rows added.
    int extractFromReceipt(const QString& receiptNo, const QString& dept);
    // The lines numbered lines (XH) of a purchase receipt, copies = SL.
    int extractReceiptLines(const QString& receiptNo, const QList<int>& lines, const QString& dept);
    // Gives every eligible row the in-store barcode, on the list and on the product, and saves
    // the list, all in one transaction. Returns the rows changed. Throws DbError.
    int generateBarcodes(const QString& userCode);
    // The print set: every row with SL > 0 repeated SL times. The caller owns the result.
    void fillPrintSet(Dataset& printSet) const;

private:
    void appendFrom(const Dataset& rows, const QString& dept, const QString& copiesField,
                    int fixed);

    Connection& conn_;
    bool labels_;
};

// The lines of a purchase receipt for the label window's receipt dialog: only receipts of the
// operator's departments are found; the ticks (FLAG) are stored only on unaudited receipts,
// whose lines may still change.
class ReceiptLines {
public:
    explicit ReceiptLines(Connection& conn);

    Dataset lines;
    // Loads the lines of the receipt (joined with the products, ordered by XH); an empty FLAG
    // shows "F". False when no such receipt is visible to the operator.
    bool load(const QString& receiptNo);
    const QString& receiptNo() const { return receiptNo_; }
    bool audited() const { return audited_; }
    void tickAll(bool ticked);
    // The XH of the ticked lines.
    QList<int> ticked() const;
    // Writes the ticks to RKD_MX in one transaction (nothing for an audited receipt).
    // Throws DbError.
    void storeTicks();

private:
    Connection& conn_;
    QString receiptNo_;
    bool audited_ = false;
};
