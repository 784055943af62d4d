#pragma once

#include "settlement/LedgerAccounts.h"
#include "trade/document/BusinessDocument.h"

// The deferred expense bill "待摊费用发生单" (FSD): lines by deferred-expense account with the
// amount to amortise DTX, amortised so far ETX and still open WTX (DTX = ETX + WTX), paid
// through one settlement method. Audit only marks the bill; the amortisation bill moves the
// lines' amounts. Un-audit is refused while any stored line has an amortised amount, read
// under the header's lock, which every amortisation of its lines takes too.
class DeferredExpenseBill : public BusinessDocument {
public:
    explicit DeferredExpenseBill(Connection& conn);

    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }
    // The accounts under the role "待摊费用"; every enabled account when the role has none.
    QList<LedgerAccount> accountList() {
        return LedgerAccounts::ofRoles(connection(), {QStringLiteral("待摊费用")}, true);
    }
    void chooseAccount(const LedgerAccount& account) { LedgerAccounts::put(SQL_MX, account); }
    // The amount to amortise of the current line (in edit): DTX and WTX := amount.
    void setAmount(const QVariant& amount);

    struct Sums {
        double due = 0, amortised = 0, open = 0; // DTX, ETX, WTX
    };
    // The line sums; on an unaudited bill ZJE := the rounded DTX sum, and the settlement line
    // follows it.
    Sums calcTotals();
    // The settlement method's row into the header and the settlement line, with JSJE = ZJE.
    void chooseMethod(const Dataset& method);

    // Method, department and handler, in that order.
    BillRefusal checkHeader() const;
    // Drops lines without an account; a line without DTX refuses naming its row (from 1);
    // no line left refuses; the others are numbered, the first's account gives ZY.
    BillRefusal checkLines(int* row);

    static QString duplicateText();
    static QString amortisedText();

protected:
    QString kindUnauditRefusal(const Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
};
