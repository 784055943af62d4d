#pragma once

#include "frontdesk/counter/CounterSale.h"
#include "tests/support/HelperProcess.h"

// A product typed into the till's barcode box: found, appended as a line (left current) and
// priced. A program driving the till refuses when there is no such product.
inline void enterProductAtTill(CounterSale& bill, const QString& code) {
    Dataset product(&bill.connection());
    bill.findProducts(product, code, ProductEntry::Typed);
    if (product.isEmpty())
        helper_process::refuse(QStringLiteral("无符合条件的商品：") + code);
    bill.SQL_MX.append();
    bill.SQL_MX.edit();
    bill.fillLineFromProduct(product);
    bill.priceCurrentLine(false);
    bill.SQL_MX.post();
    bill.calcTotals();
}
