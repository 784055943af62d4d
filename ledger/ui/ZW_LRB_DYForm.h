#pragma once

#include "ledger/ui/StatementDefinitionForm.h"

// "利润表定义": account code (with the account picker), item text, line number and operator
// ("+", "-", "=") of the income statement's fixed rows.
class TFormZW_LRB_DY : public StatementDefinitionForm {
    Q_OBJECT
public:
    explicit TFormZW_LRB_DY(QWidget* owner = nullptr);

    void DBGridEh1Columns0EditButtonClick() { chooseAccount(QStringLiteral("KMBM")); }

protected:
    void write() override;
};
