#pragma once

#include "trade/document/BusinessDocument.h"
#include "trade/document/ProductEntry.h"
#include "trade/document/SalesSettlement.h"

// The sales return "销售退货单" (XTD): goods come back from a customer into one store. Lines are
// priced like a sale's, or copied from a sales bill whose number the header keeps in ID_XSD
// (each copied line its sale line in XH_XSD). Its audit posts the lines in at their sales cost,
// raises the customer's payable YINFYE by WJS and takes the bill off the member account (points
// and spending back, stored value back onto the card); un-audit reverses all of it.
class SalesReturn : public BusinessDocument {
public:
    explicit SalesReturn(Connection& conn);

    // ---- state kept while a bill is open ----
    QString storeCode;
    QString priceColumn = QStringLiteral("LSJ");
    QString salesType = QStringLiteral("零售");
    double discount = 100; // the member discount
    bool member = false, doublePoints = false;
    bool lastPrice = false;
    QString cardNumber; // entered with the card key; forgotten with the customer
    double pointsBase = 0, extraPoints = 0;
    // Typed text finds a product by the end of its barcode (the counter's barcode box).
    bool barcodeBySuffix = false;
    // The audit puts goods back without the negative-stock check.
    bool stockMayGoNegative = false;

    // The customer's terms: member flags, price column and discount (SYZK, 100 when 0).
    void applyPartner(const Dataset& partner);

    // ---- lines ----
    // Enabled products whose code is code (by code) or whose barcode or code is the text or whose
    // pinyin initials hold it; then, with barcodeBySuffix, those whose barcode ends with it.
    void findProducts(Dataset& rows, const QString& code, ProductEntry how);
    // Fills the current line from a product row: flags, cost JJ, tax rate, SL 1, then the price.
    void fillLineFromProduct(const Dataset& product) override;
    // Last price, adjusted price, store price or product price into the current line.
    void priceCurrentLine(bool repricing);
    void repriceAll();
    // Copies the lines of the sales bill saleNo as they stand; the first into the current line
    // when it has no product. The header takes the sale's customer, store, handler and ID_XSD.
    void copyFromSale(const QString& saleNo);
    // Line cost, margin, discount amount, header totals and the points sums; a return of a sale
    // takes its carried reduction as TJE.
    void calcTotals();

    // ---- header settlement ----
    // ZHJ or TJE changed: YJS = ZHJ - TJE, WJS = YJS - XJS, EJS = XJS.
    void dueChanged();
    // XJS changed: the settlement lines are emptied and the first takes XJS.
    void paidNowChanged();
    void rebuildSettlementLines(const Dataset& methods, const QString& methodCode);

    // ---- saving and audit ----
    // FKQZ, the checks of a return's settlement and the member figures CZJE, DXJF, BCJF.
    // Returns the refusal or "".
    QString checkSettlement();
    // What each copied line may still take back: refusal text, or "" when every line fits.
    // otherThan: the bill itself does not count as an earlier return.
    QString checkReturnable(Connection& conn, const Dataset& header, const Dataset& lines) const;
    // The part of the referenced sale's reduction TJE this return carries: the reduction in
    // proportion to the share of the sale's amount its copied lines take back, counted on from
    // the audited returns before it so that the parts of all returns add up to the sale's
    // reduction. The refund thus never exceeds what was paid for the lines. 0 without a sale.
    double carriedReduction(Connection& conn, const Dataset& header, const Dataset& lines) const;
    // A reduction below the carried part: the refusal, else "".
    QString checkCarriedReduction(Connection& conn, const Dataset& header,
                                  const Dataset& lines) const;
    // The member card row for the audit and why it refuses.
    using CardCheck = SalesSettlement::CardCheck;
    CardCheck checkMemberCard();
    void save() override;

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;
};
