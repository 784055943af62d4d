#pragma once

#include "ledger/ui/StatementDefinitionForm.h"

// "资产负债表定义": code lists (the picker replaces a list by one account's code; several codes
// are typed, separated by ","), item texts, line numbers and formulas of both sides of the
// balance sheet's fixed rows. A formula that is not "H" + line number terms joined by "+" and
// "-", or a negative line number, is refused at the save with its cell focused.
class TFormZW_ZCFZB_DY : public StatementDefinitionForm {
    Q_OBJECT
public:
    explicit TFormZW_ZCFZB_DY(QWidget* owner = nullptr);

    void DBGridEh1Columns0EditButtonClick() { chooseAccount(QStringLiteral("KMBM1")); }
    void DBGridEh1Columns4EditButtonClick() { chooseAccount(QStringLiteral("KMBM2")); }

protected:
    QString check() override;
    void write() override;
};
