#pragma once

#include <QString>
#include <functional>

class Dataset;
class QWidget;

// How the master-data windows pick products: the product pick-list in single choice and the
// row-pick window over rows already found. RegisterMasterDataForms points both at the data
// module's pick-lists; tests may use fakes. Unset, the pick-list gives nothing and the row pick
// counts as cancelled.
struct ProductPicker {
    // The chosen product code, "" when cancelled.
    static inline std::function<QString(QWidget* owner)> chooseProduct;
    // Moves rows to the row the user chose; false when cancelled.
    static inline std::function<bool(QWidget* owner, Dataset& rows)> pickProductRow;

    // The enabled products whose code is text or whose short code contains it (exactCode: only
    // the code), ordered by category and code, read into rows with the given columns ("*" all).
    // True with rows on the product taken: the only one found, or the one picked among several.
    // None found shows "无符合条件的商品！"; a cancelled pick returns false.
    static bool find(QWidget* owner, Dataset& rows, const QString& columns, const QString& text,
                     bool exactCode);
};
