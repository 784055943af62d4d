#pragma once

#include "frontdesk/TopUpBill.h"
#include "trade/ui/BillForm.h"

class BillDialog;

// "充值单": a member's top-up, a header and its one settlement line; the amount and gift come
// from the top-up type. Runs as a modal dialog.
class TFormJS_CZD : public TBillForm {
    Q_OBJECT
public:
    explicit TFormJS_CZD(QWidget* owner = nullptr);
    ~TFormJS_CZD() override;

    // A new bill for the member, or the stored bill; the caller runs and frees the dialog.
    static BillDialog* CreateForMember(QWidget* owner, const QString& memberCode);
    static BillDialog* CreateForBill(QWidget* owner, const QString& billNo);

    TopUpBill& topUp() { return static_cast<TopUpBill&>(document()); }
    void DBLookupComboboxEh_LXKeyValueChanged();

    QComboBox* DBLookupComboboxEh_LX = nullptr;
    QLineEdit* DBEdit_JE = nullptr;
    QLineEdit* DBEdit_ZS = nullptr;
    Dataset typeList;

protected:
    QString defaultPartner() const override { return {}; }
    void declareLineColumns(DBGrid*) override {}
    void settlementMethodChosen() override;
    bool kindCheckHeader() override;
    void afterPost(bool audit) override;
    void newBillShown() override { showType(); }
    void billShown() override { showType(); }
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;

private:
    void showType();
};
