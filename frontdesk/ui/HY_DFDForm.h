#pragma once

#include "frontdesk/PointsRedemption.h"
#include "trade/ui/BillForm.h"

class BillDialog;

// "兑现积分单": points a member exchanged for goods or a service, a header only. Runs as a
// modal dialog; "兑现历程(&H)" shows the member's redemption history.
class TFormHY_DFD : public TBillForm {
    Q_OBJECT
public:
    explicit TFormHY_DFD(QWidget* owner = nullptr);
    ~TFormHY_DFD() override;

    static BillDialog* CreateForMember(QWidget* owner, const QString& memberCode);
    static BillDialog* CreateForBill(QWidget* owner, const QString& billNo);

    PointsRedemption& redemption() { return static_cast<PointsRedemption&>(document()); }
    void btDXLCClick();
    // The history window of a member, set at start-up.
    using HistoryWindow =
        std::function<void(QWidget* owner, const QString& memberName, const QString& memberCode)>;
    static inline HistoryWindow historyWindow;

    QLineEdit* DBEdit_DXJF = nullptr;
    QComboBox* DBComboBox_DXNR = nullptr;
    QPushButton* btDXLC = nullptr;

protected:
    QString defaultPartner() const override { return {}; }
    void declareLineColumns(DBGrid*) override {}
    bool kindCheckHeader() override;
    void newBillShown() override { shownPoints_ = 0; }
    void billShown() override;
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;

private:
    void fillContents();
    double shownPoints_ = 0;
    bool restoring_ = false;
};
