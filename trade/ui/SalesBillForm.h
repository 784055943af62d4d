#pragma once

#include "trade/ui/BillForm.h"

#include <functional>

// What the sales-side bill windows share over the common bill window: the customer as partner,
// the customer look-up, product entry, the barcode box, the line checks and the member card
// question of the audit. The document calls stay in the kinds; the steps around them are here.
class TSalesBillForm : public TBillForm {
    Q_OBJECT
public:
    using TBillForm::TBillForm;
    ~TSalesBillForm() override;

    // ---- published handlers ----
    // A quantity ("+3"), a price (when the price column is editable), a settlement method's short
    // code (where the kind takes one) or a product's barcode or code.
    void Edit_CodebarKeyPress(const QString& text);
    bool CheckLines() override;
    void FormCreate() override;
    // A typed line discount: refused on a line that may not be discounted.
    void SQL_MXZKSetText(const QString& text);
    // Several products from the store's stock list (or the plain product list), one line each.
    void DBGridEh1Columns1EditButtonClick() override;
    // The customer's consumption and optometry records, when a customer is set.
    void tbXFClick();
    void tbYGClick();

    QLineEdit* Edit_Codebar = nullptr;

    // The counter's unpacking window for a department's store and a product, run modally by
    // "拆零"; after an audit its properties "PackCode" and "PieceCode" name the pack and the first
    // piece. Set by the counter windows; empty while they are not linked.
    static std::function<QDialog*(QWidget* owner, const QString& dept, const QString& product)>
        unpackingWindow;

protected:
    QString partnerCaption() const override { return QStringLiteral("客户"); }
    QString partnerKind() const override { return QStringLiteral("KH"); }
    QString partnerNotFound() const override { return QStringLiteral("无符合条件的客户！"); }
    QString defaultPartner() const override;
    QStringList lineNumberFields() const override;
    QString acceptedPayKinds() const override;
    bool purchaseSide() const override { return false; }

    // The BM_SP price column the pick-lists show.
    virtual QString pickPriceColumn() const { return QStringLiteral("LSJ"); }
    // The typed line discount goes through SQL_MXZKSetText.
    virtual bool guardsLineDiscount() const { return false; }
    // The product column's button offers the store's stock, not every product.
    virtual bool picksFromStock() const { return true; }
    // Product entry asks for the department first (not on the replenishment bill).
    virtual bool productNeedsDepartment() const { return true; }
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
    // The customers for the text into rows, the user choosing among several. A typed text that
    // finds none is refused (rows stay empty); false when a program-set code finds none.
    bool lookupCustomer(Dataset& rows, const QString& text, bool typed);
    // Each line with a product, in edit, handed to priceLine; the cursor returns.
    template <class Fn> void repriceEachLine(Fn&& priceLine);
    // The reference-bill picker over a header table for the bill's store (refused while audited
    // or without department): the chosen bill's number, or "".
    QString pickReference(const QString& table, const QString& title, const QString& partner);
    // ZDZK changed: the discount on every discountable line, every line recomputed from it.
    void applyWholeBillDiscount(double zdzk);
    // Name, department and handler of the customer row (the user's when it has none).
    void takeCustomerHeader(const Dataset& rows);
    // The partner row of the customer (closed for none) and its balances.
    void openCustomerRow(const Dataset& rows);
    // The product look-up and the new or current line it fills; Doc is the kind's document.
    template <class Doc> bool enterSalesProduct(Doc& b, const QString& code, int mode);
    // Hot key 409, the whole-bill discount question, into the header's ZDZK: the answer rounded,
    // 100 for text that is no number; false when cancelled or without the right SJTZ.
    bool askWholeBillDiscount();
    // After a customer was taken at the counter: the counter's department (with its store) and
    // salesperson put back where the customer's changed them.
    void keepCounterStaff(const QVariant& dept, const QVariant& salesperson, QString& storeCode);
    // The reduction TJE into its box as soon as the bill's own rules change it (a promotion, a
    // returned share of a sale's reduction); a reduction being typed stays as typed.
    void showReduction(QLineEdit* box);
    // The member card's refusal and password question before the audit.
    bool memberCardPassed(const QString& refusal, bool checked, const QString& passwordDigest);
};

template <class Fn> void TSalesBillForm::repriceEachLine(Fn&& priceLine) {
    Dataset& line = SQL_MX();
    const int here = line.recNo();
    ready = false;
    for (int r = 1; r <= line.recordCount(); ++r) {
        line.setRecNo(r);
        if (line.asString(QStringLiteral("SPBM")).isEmpty())
            continue;
        line.edit();
        priceLine();
        if (line.state() != Dataset::Browse)
            line.post();
    }
    if (!line.isEmpty())
        line.setRecNo(qMax(1, qMin(here, line.recordCount())));
    ready = true;
}
