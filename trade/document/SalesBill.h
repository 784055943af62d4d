#pragma once

#include "trade/document/BusinessDocument.h"
#include "trade/document/ProductEntry.h"
#include "trade/document/SalesSettlement.h"

#include <QDate>
#include <QStringList>

// The line column a found sales price goes into (SalePriceRule, DJ when unset).
QString SalePriceColumn();
// The BM_SP price column of a customer row for a sales type: a member's level price kind (LSJ
// when unknown), else PFJ for wholesale and LSJ otherwise; member tells whether it is a member.
QString SalesPriceColumnOf(const Dataset& partner, const QString& salesType, bool& member);
// The sales price after the last price: the price adjustment in force on date, the store's own
// price, the product's column, whichever comes first above 0; adjusted tells whether it was the
// adjustment.
double SearchSalePrice(const QString& store, const QString& product, const QString& column,
                       const QDate& date, bool& adjusted);

// The sales bill "销售出库单" (XSD): goods leave a store for a customer or member. Beside the
// common cycle it prices lines (last price, adjustment, store price, product price), runs the
// gift and spend-tier promotions, sums cost, margin, discount and points, spreads the amount
// received over the settlement lines, and checks the settlement before saving. Its audit
// refuses prices below the minimum (and below cost without CanLowPrice), posts the lines out
// at their sales cost, adds WJS to the customer's receivable, posts the member account
// (points, card balance) and marks the bill's cash coupons used; un-audit reverses all of it.
class SalesBill : public BusinessDocument {
public:
    explicit SalesBill(Connection& conn);

    // ---- state kept while a bill is open ----
    QString storeCode;
    QString priceColumn = QStringLiteral("LSJ"); // the BM_SP column in force
    QString salesType = QStringLiteral("零售");
    double discount = 100; // the current discount
    bool member = false, doublePoints = false;
    QString cardNumber; // read by the card key
    bool lastPrice = false;
    bool canLowPrice = true;
    // Answered Yes to the below-cost question before the audit.
    bool belowCostConfirmed = false;
    // Summed by calcTotals for the settlement check.
    double pointsBase = 0, extraPoints = 0;
    // Coupon numbers collected by checkSettlement.
    QStringList couponList;
    // The promotions in force (BM_ZPCX), read by loadPromotions.
    Dataset promotions;

    void loadPromotions();
    // The member terms of a partner row: member flags, price column and current discount.
    void applyPriceKind(const Dataset& partner);

    // ---- lines ----
    // Enabled products for a code, with the store's stock (SL, KC_CBJJ), held or sold on order
    // unless negative stock is allowed: by code, the exact code; typed, an exact barcode or code
    // first, then barcodes ending with the text or pinyin initials holding it.
    void findProducts(Dataset& rows, const QString& code, ProductEntry how);
    // Fills the current line (in edit) from a product row of findProducts.
    void fillLineFromProduct(const Dataset& product) override;
    // The price search for the current line; repricing recomputes with CalcRowByPriceRule.
    void priceCurrentLine(bool repricing, bool fromReceipt = false);
    // Copies the lines of a purchase receipt, sales order or sales bill (its header table), each
    // onto the current line when that holds no product, else onto a new one: a receipt's lines
    // priced afresh at the receipt's cost, the others' prices as they stand. Then the first line
    // is current.
    void copyReferenceLines(const QString& headerTable, const QString& billNo);
    // Gift promotion of the current line; the cursor stays on it.
    void applyGiftPromotion();
    // Spend tiers over all lines; writes TJE.
    void applySpendPromotions();
    // Line cost, margin and discount amount, the header totals and the points sums.
    void calcTotals();

    // ---- header settlement ----
    // ZHJ or TJE changed: YJS = ZHJ - TJE; SK falls back to 0 when it was set.
    void receivableChanged();
    // SK changed: XJS, EJS, WJS, ZL and the first settlement line follow.
    void receivedChanged();
    // The settlement lines of a method: every active non-multi method for kind 9, else one.
    void rebuildSettlementLines(const Dataset& methods, const QString& methodCode);

    // ---- printing ----
    // The optometry record made for this sale (YGD_ZB by ID_XSD) and its lines; closed when the
    // bill has none.
    Dataset optometry, optometryLines;
    void openOptometryRecord();
    // The sum of HJ over the lines of the page that line recNo (from 1) lies on, up to it: the
    // page subtotal at a page's last line and at the bill's end.
    double pageSubtotal(int recNo, int rowsPerPage) const;
    // The card read for the bill, else the customer's first card.
    QString memberCardForPrint();
    // JSJE of the settlement line of a method, 0 when there is none.
    double settledWith(const QString& methodCode) const;

    // ---- saving and audit ----
    // The walk-in customer "30001 零散客户" the bill names is created with its save.
    bool createWalkIn = false;
    void takeWalkInCustomer();
    void save() override;
    void writeBeforeBill(Connection& conn) override;
    // The settlement check: CZJE, DXJF, BCJF and the coupon list. Returns the refusal, or "".
    QString checkSettlement();
    // The member card row for the audit and why it refuses.
    using CardCheck = SalesSettlement::CardCheck;
    CardCheck checkMemberCard();
    static bool cardPasswordMatches(const QString& stored, const QString& typed);
    // A non-gift line sells below the average cost of its stock row.
    bool sellsBelowCost();

protected:
    void newBillDefaults(Dataset& header) override;
    void applyEffects(PostContext& ctx) override;

private:
    // The product's shelf in the store, else its own.
    QVariant shelfOf(const QString& product, const QVariant& productShelf);
    // The store's average cost of the product; the purchase price when 0 and negative stock is
    // allowed.
    double stockCost(const QString& product, double purchasePrice);
    void postLinesOut(PostContext& ctx);
    QStringList storedCoupons(PostContext& ctx);
};
