#pragma once

#include "ledger/ui/AccountLedgerForm.h"

// "明细账": one line per voucher line of an account with the running balance; a double-click
// opens the source document, the button of the voucher number cell the voucher.
class TFormZW_MXZ : public AccountLedgerForm {
    Q_OBJECT
public:
    explicit TFormZW_MXZ(QWidget* owner = nullptr);

    void FormCreate() override;
    void DBGridEh1DblClick() override;
    void OpenJZPZ();

protected:
    QList<ReportSummary::Field> fields() const override;

private:
    void placeVoucherButton();
};
