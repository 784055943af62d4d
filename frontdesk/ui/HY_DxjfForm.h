#pragma once

#include <QDialog>

class QTableWidget;

// "兑现积分历程 - " + member: the member's audited redemptions over sales, sales returns and
// redemption bills, the total row first. Read-only; a modal dialog.
class TFormHY_Dxjf : public QDialog {
    Q_OBJECT
public:
    TFormHY_Dxjf(QWidget* owner, const QString& memberName, const QString& memberCode);
    ~TFormHY_Dxjf() override;

    QTableWidget* DBGridEh1;
};
