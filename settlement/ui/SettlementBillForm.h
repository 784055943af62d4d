#pragma once

#include "settlement/SettlementBill.h"
#include "settlement/ui/MoneyBillForm.h"
#include "trade/ui/BillForm.h"

class QCheckBox;
class QLabel;
class QLineEdit;
class QToolBar;

// The receipt "收款单" and payment "付款单" windows, thin over SettlementBill: the partner's
// open items are the lines (listed, never typed in), the amount ZJE and the reduction TJE with
// the allocated total, the advance and on-behalf boxes, automatic allocation and a new listing.
// There are no product, picture or barcode keys.
class TSettlementBillForm : public TBillForm {
    Q_OBJECT
public:
    TSettlementBillForm(const OpenItems::SettlementSide& side, QWidget* owner);

    SettlementBill& bill() { return static_cast<SettlementBill&>(document()); }
    const OpenItems::SettlementSide& side() const {
        return static_cast<const SettlementBill&>(document()).side();
    }

    void FormCreate() override;
    int FormKeyDown(QKeyEvent* event) override;
    void btOKClick() override;
    void btNotOKClick() override;
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    bool CheckLines() override;
    void CalcTotals() override;
    void tbAutoClick();
    void tbRefreshClick();
    void tbSaveClick();
    void CheckBox1Click();
    void CheckBox2Click();
    // Lists the open items again for the shown partner and department.
    void LoadOpenItems();
    // The four balances of the partner row, each blank while it is 0.
    void ShowPartnerBalances() override;
    // Audited advance bills only: the bills that settled this one.
    void btJSLCClick();

    QLineEdit* DBEdit_ZJE = nullptr;
    QLineEdit* DBEdit_TJE = nullptr;
    QLabel* Label_Total = nullptr;
    QCheckBox* CheckBox1 = nullptr; // advance
    QCheckBox* CheckBox2 = nullptr; // on behalf
    // Read-only balance boxes: YUSYE, YUFYE, YINSYE, YINFYE.
    QLineEdit* DBEdit_YUSYE = nullptr;
    QLineEdit* DBEdit_YUFYE = nullptr;
    QLineEdit* DBEdit_YINSYE = nullptr;
    QLineEdit* DBEdit_YINFYE = nullptr;
    PartnerBalanceBoxes balances;
    // First, prior, next, last line and delete; lines come from the listing only.
    QToolBar* DBNavigator1 = nullptr;

protected:
    QString defaultPartner() const override { return {}; }
    void declareLineColumns(DBGrid* grid) override;
    void settlementMethodChosen() override;
    bool kindCheckHeader() override;
    void billShown() override;
    void newBillShown() override;
    void headerFieldChanged(const QString& field) override;
    void kindAuditStateChanged(bool audited) override;
    void afterPost(bool audit) override;
    void readSettings() override;
    void writeSettings() override;

private:
    void post(AuditStep step);
    void showReductionBox();
    void showTotal();

    bool totalsEnabled_ = true;
    bool loading_ = false;
    bool keepAllLines_ = false;
    bool keepStoredAmounts_ = false;
};

class TFormJS_SKD : public TSettlementBillForm {
    Q_OBJECT
public:
    explicit TFormJS_SKD(QWidget* owner = nullptr);
};

class TFormJS_FKD : public TSettlementBillForm {
    Q_OBJECT
public:
    explicit TFormJS_FKD(QWidget* owner = nullptr);
};
