#pragma once

#include "settlement/IncomeExpenseBill.h"
#include "settlement/ui/MoneyBillForm.h"

// The other-income "收入单" and other-expense "支出单" windows, one design over
// IncomeExpenseBill: lines by ledger account from the kind's account list, the total ZJE, the
// part paid now XJS through one settlement method, the open part left to the partner (who may
// stay empty).
class TIncomeExpenseForm : public TMoneyBillForm {
    Q_OBJECT
public:
    TIncomeExpenseForm(const IncomeExpenseKind& kind, QWidget* owner);

    IncomeExpenseBill& bill() { return static_cast<IncomeExpenseBill&>(document()); }
    const IncomeExpenseKind& kindData() const { return kind_; }

    void FormCreate() override;
    bool CheckLines() override;
    void CalcTotals() override;
    void btOKClick() override;
    void btNotOKClick() override;
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    void ShowPartnerBalances() override;

    QLineEdit* DBEdit_ZJE = nullptr;
    QLineEdit* DBEdit_XJS = nullptr;
    PartnerBalanceBoxes balances;
    // The account list, built once.
    QList<LedgerAccount> accounts;

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString defaultPartner() const override { return {}; }
    void settlementMethodChosen() override;
    bool kindCheckHeader() override;
    void newBillShown() override;
    void billShown() override;
    void headerFieldChanged(const QString& field) override;

private:
    void lineChanged(const QString& field);
    void showTotal(double sum);

    const IncomeExpenseKind& kind_;
    bool choosing_ = false;
    bool keepStored_ = false;
};

class TFormJS_SRD : public TIncomeExpenseForm {
    Q_OBJECT
public:
    explicit TFormJS_SRD(QWidget* owner = nullptr);
};

class TFormJS_ZCD : public TIncomeExpenseForm {
    Q_OBJECT
public:
    explicit TFormJS_ZCD(QWidget* owner = nullptr);
};
