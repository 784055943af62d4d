#pragma once

#include "trade/document/BusinessDocument.h"

// The counter receipt "收款单" (SKD): the unpaid rest of one counter sale paid when the customer
// comes back. One detail line points to the sale, one settlement line holds the cash or deposit
// method. Confirming stores the receipt audited and books it on the sale (EJS, WJS) and on the
// customer's receivable in the same transaction, so a receipt never exists without its effect.
class CounterReceipt : public BusinessDocument {
public:
    explicit CounterReceipt(Connection& conn);

    // Starts receipt billNo for the sale: the whole rest proposed, the detail line copied from
    // the sale. False when the sale is not there.
    bool startForSale(const QString& billNo, const QString& saleNo);
    // The settlement method chosen (a BM_JSFS row): JSFSBM, JSFSMC and the settlement line.
    void chooseMethod(const Dataset& method);
    // The refusal of the entered receipt, or "".
    QString check() const;
    // Stores and books the receipt in one transaction. Throws DbError; then nothing is written.
    void confirm();

    // Enabled methods of kind cash (0) or deposit (1).
    static QString methodsSql();

protected:
    void newBillDefaults(Dataset& header) override;
    void writeWithBill(Connection& conn, const QString& billNo) override;

private:
    bool booking_ = false;
};
