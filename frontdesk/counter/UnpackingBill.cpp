/*
 * Presets the header with the store and the operator, so storeCode and storeName must be set
 * before a new bill starts; a pack needs stock only while negative stock is not allowed.
 */
#include "frontdesk/counter/UnpackingBill.h"

#include "shell/datamodule/DMForm.h"

UnpackingBill::UnpackingBill(Connection& conn) : SplitBill(conn) {}

void UnpackingBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("BMBM"), storeCode);
    header.setValue(QStringLiteral("BMMC"), storeName);
    header.setValue(QStringLiteral("JBRBM"), UserCode);
    header.setValue(QStringLiteral("JBRMC"), OperatorName);
}

bool UnpackingBill::packNeedsStock() const {
    return !AllowNegativeStock;
}
