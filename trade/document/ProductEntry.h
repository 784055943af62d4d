#pragma once

// How a product's code reaches a bill line.
enum class ProductEntry {
    // A code from a pick-list or the program: the product of that code, into the current line.
    ByCode,
    // Typed into the line's code cell: a barcode, code or short code; a refusal steps back out
    // of the cell.
    Typed,
    // Entered in the barcode box: a barcode, code or short code, into a new line unless the
    // current line holds no product.
    Scanned,
};
