#pragma once

#include "trade/document/PurchaseBill.h"
#include "trade/ui/BillForm.h"

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// What the purchase receipt and the purchase return windows share beyond the bill window: the
// payment or collection term with its due date, the invoice kind and number, the reduction and
// the amount settled at once with the settlement split, the whole-bill discount, the barcode
// box, the box of the supplier's last price and the copy from reference bills.
class TPurchaseBillForm : public TBillForm {
    Q_OBJECT
public:
    TPurchaseBillForm(std::unique_ptr<PurchaseBill> document, const QString& caption,
                      QWidget* owner);

    PurchaseBill& bill() { return static_cast<PurchaseBill&>(document()); }

    void btOKClick() override;
    void btNotOKClick() override;
    void btAssignJEClick();
    void CheckBox_PriceClick();
    void Edit_CodebarKeyPress();
    // Hot key 409: asks for the whole-bill discount.
    void AskWholeDiscount();

    QComboBox* ComboBox_QX = nullptr;   // payment / collection term
    QComboBox* ComboBox_PJLX = nullptr; // invoice kind
    QLineEdit* DBEdit_PJHM = nullptr;
    QLineEdit* DBEdit_TJE = nullptr;
    QLineEdit* DBEdit_XJS = nullptr;
    QLineEdit* DBEdit_YJS = nullptr;
    QLineEdit* DBEdit_ZHJ = nullptr;
    QLineEdit* Edit_Codebar = nullptr;
    QPushButton* btAssignJE = nullptr;
    QCheckBox* CheckBox_Price = nullptr;
    QLabel* Label_Due = nullptr;
    QLabel* Label_PaidNow = nullptr;
    QAction* PopupMenu1_First = nullptr;
    QAction* PopupMenu1_Second = nullptr;

protected:
    // ---- what the two kinds declare ----
    virtual QString termField() const = 0;    // FKQX / SKQX
    virtual QString dueDateField() const = 0; // FKQZ / SKQZ
    virtual QString paidNowCaption() const = 0;
    virtual QString dueCaption() const = 0;
    // The two reference items: (menu text, header table, picker caption, with the partner).
    struct Reference {
        QString text, table, caption;
        bool withPartner;
    };
    virtual Reference firstReference() const = 0;
    virtual Reference secondReference() const = 0;
    // Copies the chosen bill of the reference (0 first, 1 second).
    virtual void copyReference(int which, const QString& number) = 0;
    virtual QString settingsSection() const { return kind(); }

    void declareCommonColumns(DBGrid* grid);
    void settlementMethodChosen() override;
    bool kindCheckHeader() override;
    void kindTotals() override;
    void billShown() override;
    bool kindHotKey(int action) override;
    void readSettings() override;
    void writeSettings() override;
    void kindAuditStateChanged(bool audited) override;
    void headerFieldChanged(const QString& field) override;

    // Re-prices every line by the supplier's last price, else by fallback(product) at the
    // whole-bill discount.
    void repriceByLastPrice(const std::function<double(const QString& product)>& fallback);
    // The picker on a reference; the chosen number or "".
    QString pickReference(const Reference& ref);
    // A line to copy into: the current one while it holds no product, else a new one.
    void nextCopyLine();
    // Shows the header's number boxes again.
    void refreshAmounts() { showHeader(); }

private:
    void referenceClicked(int which);
    bool busy_ = false; // guards the header's follow-ups against re-entry
};
