#pragma once

#include "inventory/InventoryBill.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>

struct Sheet;

// The stock-taking preparation sheet "盘点准备表" of one store: the rows of PDD_FB with its BMBM,
// ordered by XH, one counted product each (a product may stand on two rows). Rows come from
// scans, typed or picked products, a terminal's workbook or the list import; nothing reaches
// the database before save(), which stores the store's rows numbered 1..n.
//
// Two windows may count one store at once. A save keeps what the other stored meanwhile: the
// rows it added stay, numbered after this window's; a row this window edits or deletes must
// still be stored as this window read it, else the save refuses and changes nothing.
class StocktakingSheet {
public:
    explicit StocktakingSheet(Connection& conn);

    Connection& connection() { return conn_; }
    const QString& store() const { return store_; }

    // The rows of the store's sheet, batch-edited.
    Dataset SQL_FB;

    // Reads the store's sheet.
    void open(const QString& store);

    // The enabled products a text finds: the code alone (a pick-list's), else the barcode, the
    // code or a short code containing the text; by category, then code.
    void findProducts(Dataset& rows, const QString& text, InventoryBill::Match mode);
    // The product row into the sheet. A scan (Barcode) adds 1 to the row that holds the product
    // (its code compared without regard to case), else fills the last row when it holds no
    // product or a new one after it, at count 1; a pick or a typed code fills the current row
    // and leaves its count. The row it reached becomes current.
    void fillRow(const Dataset& product, InventoryBill::Match mode);

    // Deletes every row (pending until save).
    void clear();

    // A terminal's workbook (barcode in column 1, count in column 2, the first row titles),
    // checked whole before anything changes: "" when every barcode names a product (of any
    // state), and then its rows replace the sheet's (pending until save); else the first
    // unknown barcode, and the sheet stays as it was. A row without barcode is skipped.
    QString importTerminal(const Sheet& sheet);
    // A barcode cell as text: a number with all its digits, without ".0" or an exponent.
    static QString barcodeText(const QVariant& cell);
    // A count cell: its number, or 1 when empty, not a number or 0.
    static double countOf(const QVariant& cell);

    // Stores the sheet in one transaction: rows without product dropped, the others numbered
    // 1..n with the store's BMBM, the rows another window stored meanwhile kept after them.
    // Afterwards the rows shown are the rows stored. Throws DbError; then nothing is written
    // and the rows stay as they were, pending.
    void save();
    // "盘点准备表中商品[code]的行已被其他用户修改或删除，请重新打开盘点准备表！"
    static QString conflictText(const QString& product);

private:
    void rememberRows();

    Connection& conn_;
    QString store_;
    // The rows as read or last stored: row bookmark -> content.
    QHash<int, QString> read_;
};

// Deletes every row of rows, last to first (pending until its writer writes them); a row being
// edited is dropped first.
void RemoveEveryRow(Dataset& rows);

// A product's shelf code in a store: the store's own (SP_HWBH) when it is not empty, else the
// product's.
QString ShelfCodeOf(Connection& conn, const QString& store, const QString& product,
                    const QString& productShelf);
// The store's own shelf codes (SP_HWBH, not empty) of the products, by product.
QHash<QString, QString> StoreShelfCodes(Connection& conn, const QString& store,
                                        const QStringList& products);
