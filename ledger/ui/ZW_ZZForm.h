#pragma once

#include "ledger/ui/AccountLedgerForm.h"

// "总账": one line per voucher day of an account with the running balance.
class TFormZW_ZZ : public AccountLedgerForm {
    Q_OBJECT
public:
    explicit TFormZW_ZZ(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
};
