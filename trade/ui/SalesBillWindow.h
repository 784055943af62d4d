#pragma once

#include "trade/ui/BillForm.h"

// What the sales-side bill windows share over the common bill window: the customer as partner,
// the customer look-up, product entry, the barcode box, the line checks and the member card
// question of the audit. The document calls stay in the kinds; the steps around them are here.
class TSalesBillWindow : public TBillForm {
    Q_OBJECT
public:
    using TBillForm::TBillForm;
    ~TSalesBillWindow() override;

    // ---- published handlers ----
    // A quantity ("+3"), a price (when the price column is editable), a settlement method's short
    // code (where the kind takes one) or a product's barcode or code.
    void Edit_CodebarKeyPress(const QString& text);
    bool CheckLines() override;

    QLineEdit* Edit_Codebar = nullptr;

protected:
    QString partnerCaption() const override { return QStringLiteral("客户"); }
    QString partnerKind() const override { return QStringLiteral("KH"); }
    QString partnerNotFound() const override { return QStringLiteral("无符合条件的客户！"); }
    QString defaultPartner() const override;
    QStringList lineNumberFields() const override;
    QString acceptedPayKinds() const override;
    bool purchaseSide() const override { return false; }

    // The barcode box at that header cell; Enter hands its text to Edit_CodebarKeyPress.
    void addBarcodeBox(int row, int column);
    // A settlement method whose short code is text; code is its BM.
    virtual bool barcodeMethod(const QString& text, QString& code) {
        Q_UNUSED(text);
        Q_UNUSED(code);
        return false;
    }
    // After the lines passed CheckLines: the totals and the kind's settlement check.
    virtual bool settlementChecked() = 0;
    // Warns with the refusal; true when there is none.
    bool accepted(const QString& refusal);

    // Active customers for the text: typed matches code, pinyin, phone or mobile; else the code.
    void findCustomers(Dataset& rows, const QString& text, bool typed);
    // Name, department and handler of the customer row (the user's when it has none).
    void takeCustomerHeader(const Dataset& rows);
    // The partner row of the customer (closed for none) and its balances.
    void openCustomerRow(const Dataset& rows);
    // The product look-up and the new or current line it fills; Doc is the kind's document.
    template <class Doc> bool enterSalesProduct(Doc& b, const QString& code, int mode);
    // The whole-bill discount question (hot key 409) on the header's ZDZK: the answer rounded,
    // 100 for text that is no number; false when cancelled or without the right SJTZ.
    bool askWholeBillDiscount(double& value);
    // The member card's refusal and password question before the audit.
    bool memberCardPassed(const QString& refusal, bool checked, const QString& passwordDigest);
};
