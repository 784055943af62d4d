#pragma once

#include "settlement/LedgerAccounts.h"
#include "trade/document/BusinessDocument.h"

// What makes the other-income bill "收入单" (SRD) and the other-expense bill "支出单" (ZCD)
// differ; everything else is one design.
struct IncomeExpenseKind {
    QString kind;             // "SRD"
    QString title;            // "收入单"
    QStringList accountTypes; // BM_KM.LX of the account list's roots
    QString totalCaption;     // "应收金额"
    QString paidCaption;      // "本次现收"
    QString noLinesText;      // "还没有填写收入明细呢！"
    QString partnerChooser;   // "KH"
    QString balance;          // YINSYE
    QString itemCaption;      // "收入项目"
    int paidHotKey = 0;       // 321

    static const IncomeExpenseKind& income();
    static const IncomeExpenseKind& expense();
    static const IncomeExpenseKind& of(const QString& kind);
};

// The other income and expense bills: lines by ledger account (KM1BM..KM3BM, KMBM, KMQC, JE),
// a total ZJE, the part paid now XJS through one settlement line, and the open part WJS that
// becomes the partner's receivable (payable) on audit and is settled later by receipts,
// payments and write-offs. Un-audit refuses once any of them has settled a part (EJS <> XJS).
class IncomeExpenseBill : public BusinessDocument {
public:
    IncomeExpenseBill(const IncomeExpenseKind& kind, Connection& conn);
    static std::unique_ptr<IncomeExpenseBill> income(Connection& conn);
    static std::unique_ptr<IncomeExpenseBill> expense(Connection& conn);

    const IncomeExpenseKind& kindData() const { return kind_; }
    QStringList editableAfterAudit() const override { return {QStringLiteral("BZ")}; }

    // The accounts of the kind's types, each root followed by the accounts under it.
    QList<LedgerAccount> accountList() {
        return LedgerAccounts::ofTypes(connection(), kind_.accountTypes);
    }
    // The account into the current line (in edit).
    void chooseAccount(const LedgerAccount& account) { LedgerAccounts::put(SQL_MX, account); }

    // After a line amount changed: ZJE := the rounded sum of JE and, unaudited, XJS := ZJE.
    // Returns the sum (the footer's).
    double calcTotal();
    // After XJS changed: EJS := XJS, WJS := ZJE - XJS; the settlement line carries XJS with an
    // empty PH.
    void paidChanged();
    // The settlement method's row into the header and the settlement line, with JSJE = XJS.
    void chooseMethod(const Dataset& method);

    // The enabled method code of a cash or deposit kind into the new bill, as chosen; false
    // when there is none.
    bool presetMethod(const QString& code);
    // The methods offered: enabled, of kind cash or deposit, by code; extra adds conditions.
    static QString methodsSql(const QString& extra = {});

    // The header checks of a save: department, handler, method, then a total that did not fit
    // its column and paid now above the total.
    BillRefusal checkHeader() const;
    // Drops lines without an account; a line without amount refuses naming its row (from 1) in
    // row; no line left refuses; the others are numbered and the first's account gives ZY.
    BillRefusal checkLines(int* row);

    // "当前行的[金额]还没有填写呢！"
    static QString noAmountText();

protected:
    void applyEffects(PostContext& ctx) override;

private:
    const IncomeExpenseKind& kind_;
    bool overflow_ = false;
};
