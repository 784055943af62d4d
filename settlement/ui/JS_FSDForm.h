#pragma once

#include "settlement/DeferredExpenseBill.h"
#include "settlement/ui/MoneyBillForm.h"

// The deferred expense window "待摊费用发生单" over DeferredExpenseBill: lines by deferred-expense
// account with the amount to amortise, one settlement method paying the whole, no partner.
// "摊销历程(&C)" shows the amortisations of the current line of an audited bill.
class TFormJS_FSD : public TMoneyBillForm {
    Q_OBJECT
public:
    explicit TFormJS_FSD(QWidget* owner = nullptr);

    DeferredExpenseBill& bill() { return static_cast<DeferredExpenseBill&>(document()); }

    void FormCreate() override;
    bool CheckLines() override;
    void CalcTotals() override;
    void btOKClick() override;
    void btNotOKClick() override;
    // The amortisation history of the current line, on an audited bill.
    void btTXLCClick();

    QLineEdit* DBEdit_ZJE = nullptr;
    QList<LedgerAccount> accounts;

protected:
    void declareLineColumns(DBGrid* grid) override;
    QString defaultPartner() const override { return {}; }
    void settlementMethodChosen() override;
    bool kindCheckHeader() override;
    bool kindAuditChecks() override;
    void newBillShown() override;
    void kindAuditStateChanged(bool audited) override;

private:
    void lineChanged(const QString& field);
    bool busy_ = false;
};
