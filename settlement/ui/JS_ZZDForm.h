#pragma once

#include "settlement/CashTransferBill.h"
#include "settlement/ui/MoneyBillForm.h"

class BillDialog;
class QLabel;

// The cash and bank transfer window "取现、存款、转帐单" over CashTransferBill: a modal bill of
// one header, a paying and a receiving account of the cash and bank roles, the amount and the
// cheque number. Every opening is a fresh window.
class TFormJS_ZZD : public TMoneyBillForm {
    Q_OBJECT
public:
    explicit TFormJS_ZZD(QWidget* owner = nullptr);

    CashTransferBill& bill() { return static_cast<CashTransferBill&>(document()); }

    // The dialog on the bill with that number; a new bill when it is empty.
    static BillDialog* CreateWithID(QWidget* owner, const QString& billNo);

    void FormCreate() override;
    void btOKClick() override;
    void btNotOKClick() override;
    void SQL_ZBZC_KMBMChange();
    void SQL_ZBZR_KMBMChange();

    QComboBox* ComboBox_ZC = nullptr;
    QComboBox* ComboBox_ZR = nullptr;
    QLabel* DBText_ZC_KMQC = nullptr;
    QLabel* DBText_ZR_KMQC = nullptr;
    QLineEdit* DBEdit_JE = nullptr;
    QLineEdit* DBEdit_ZPH = nullptr;
    QList<LedgerAccount> accounts;

protected:
    void declareLineColumns(DBGrid*) override {}
    QString defaultPartner() const override { return {}; }
    bool kindCheckHeader() override;
    void newBillShown() override;
    void billShown() override;
    void kindAuditStateChanged(bool audited) override;

private:
    void chooseAccount(bool paying);
    void showAccounts();
};
