#pragma once

#include "settlement/OpeningBalanceBill.h"
#include "trade/ui/BillForm.h"

class QComboBox;
class QPlainTextEdit;
class QToolBar;

// "期初往来余额单": the opening partner balances window, thin over OpeningBalanceBill. A list of
// the bill numbers takes the number box's place; lines are entered freely, each with its
// partner, kind, amounts, department and handler; there is no print and no voucher.
class TFormQC_WLD : public TBillForm {
    Q_OBJECT
public:
    explicit TFormQC_WLD(QWidget* owner = nullptr);

    OpeningBalanceBill& bill() { return static_cast<OpeningBalanceBill&>(document()); }

    void FormCreate() override;
    int FormKeyDown(QKeyEvent* event) override;
    bool CheckLines() override;
    void CalcTotals() override;
    // Text typed into the partner cell (typed) or a code from the pick-list.
    void SQL_MXDWBMSetText(const QString& text, bool typed = true);
    void SQL_MXBMBMSetText(const QString& text);
    void SQL_MXJBRMCSetText(const QString& text);
    void DWBMEditButtonClick();
    void BMBMEditButtonClick();
    void JBRMCEditButtonClick();

    QComboBox* ComboBox1 = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    // First, prior, next, last line, insert and delete.
    QToolBar* DBNavigator1 = nullptr;
    void insertLine();
    void deleteLine();

protected:
    QString defaultPartner() const override { return {}; }
    void declareLineColumns(DBGrid* grid) override;
    bool kindAuditChecks() override;
    void afterSave() override;
    void newBillShown() override { addWindowFields(); }
    void billShown() override { addWindowFields(); }

private:
    // The header has no department or handler of its own: the window's common steps read
    // them as empty.
    void addWindowFields();
    void focusColumn(const QString& field);
    void fillNumbers();
};
