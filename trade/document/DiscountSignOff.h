#pragma once

#include "trade/document/SalesBill.h"

// The store manager's sign-off of price changes on a saved sales bill: the lines' prices are
// edited on the bill, and written only after a signer of the bill's department has proven the
// price-change right SJTZ with the login password. The signer's name goes into QDR; lines and
// the recomputed totals are written with it in one transaction, never on an audited bill.
class DiscountSignOff {
public:
    DiscountSignOff(Connection& conn, const QString& billNo);

    SalesBill bill;

    // Employees of the bill's department whose code is text or whose login name holds it.
    void findSigners(Dataset& rows, const QString& text);
    // Why the signer may not sign ("" when they may); name receives the signer's name.
    QString checkSigner(const QString& code, const QString& password, QString& name);
    // Writes QDR, lines and totals. Throws DbError (an audited bill among its reasons).
    void sign(const QString& signerName);
};
