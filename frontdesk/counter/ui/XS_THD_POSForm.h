#pragma once

#include "frontdesk/counter/CounterReturn.h"
#include "frontdesk/counter/ui/CounterBillWindow.h"
#include "trade/ui/XS_THDForm.h"

class BillDialog;
class QCheckBox;

// "前台退货": the counter's window for the sales return. Products come in through the barcode
// box; the one button "审核通过(&T)" checks, splits the refund over the settlement methods, saves,
// audits, prints when asked and opens the next return. No separate save, delete, export or
// un-audit: an audited counter return is changed in the back office only.
class TFormXS_THD_POS : public TCounterBillWindow<TFormXS_THD> {
    Q_OBJECT
public:
    explicit TFormXS_THD_POS(QWidget* owner = nullptr);
    ~TFormXS_THD_POS() override;

    // A new return ([POS] DH: numbered at once) or the stored bill; the caller runs and frees
    // the dialog.
    static BillDialog* Create(QWidget* owner);
    static BillDialog* CreateForBill(QWidget* owner, const QString& billNo);

    CounterReturn& counter() { return static_cast<CounterReturn&>(document()); }
    // Layout, hot keys, print format and summary are the counter's own.
    QString windowKind() const override { return QStringLiteral("XTD_POS"); }

    void NewBill();
    void btOKClick() override;
    // The split of an audited bill, shown.
    void btAssignJEClick();
    void tbCKClick();
    void tbXFClick();
    void tbYGClick();
    void SQL_ZBDWBMSetText(const QString& text, bool typed = true) override;
    bool EnterProduct(const QString& code, int mode) override;
    void FormCreate() override;
    int FormKeyDown(QKeyEvent* event) override;
    void frReport1GetValue(const QString& name, QString& value) override;

    // [POS] DH, LJ, BX.
    bool autoNumber = true, addToLine = false, salespersonRequired = false;

    QPushButton* btAssignJE = nullptr;
    QPushButton* tbYG = nullptr;
    QCheckBox* CheckBox_Print = nullptr;

protected:
    void readSettings() override;
    void writeSettings() override;
    void newBillShown() override;
    void settlementMethodChosen() override {}
    bool kindCheckHeader() override;
    void headerFieldChanged(const QString& field) override;
    void kindAuditStateChanged(bool audited) override;
    bool kindHotKey(int action) override;
    double printAmount() const override;

private:
    bool audit();
    void memberCard();
    void wholeBillDiscount();
};
