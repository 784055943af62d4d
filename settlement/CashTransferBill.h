#pragma once

#include "settlement/LedgerAccounts.h"
#include "trade/document/BusinessDocument.h"

// The cash and bank transfer bill "取现、存款、转帐单" (ZZD): one header moving JE from a paying
// account (ZC_) to a receiving account (ZR_), both under the roles "现金" and "银行存款". Audit
// posts nothing but the header; the ledger books it. Numbered under "ZZD" with the assembly
// bill, so both share an operator's serial of the day.
class CashTransferBill : public BusinessDocument {
public:
    explicit CashTransferBill(Connection& conn);

    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }
    // The accounts of "现金", then of "银行存款".
    QList<LedgerAccount> accountList() {
        return LedgerAccounts::ofRoles(connection(),
                                       {QStringLiteral("现金"), QStringLiteral("银行存款")});
    }
    // The paying (true) or receiving account into the header.
    void chooseAccount(bool paying, const LedgerAccount& account);

    // The checks of a save in their order: both accounts, not the same, JE not zero, department,
    // handler; then ZY from the two account names.
    BillRefusal check();

    static QString sameAccountText();

protected:
    void newBillDefaults(Dataset& header) override;
};
