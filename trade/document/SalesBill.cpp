/*
 * Takes a sales bill from product search through pricing, promotions, totals and settlement to the
 * audit. applyPriceKind sets priceColumn, member, doublePoints and discount from the customer, so
 * it has to run before lines are priced. calcTotals then sums the lines, leaves pointsBase and
 * extraPoints for checkSettlement, and calls receivableChanged, which resets the payment fields
 * when the due amount has moved. On audit applyEffects handles stock, the partner's balance and
 * member record, and the coupons; un-audit goes the same way with ctx.audit false.
 */
#include "trade/document/SalesBill.h"

#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/security/PasswordHash.h"
#include "trade/document/CashCoupon.h"
#include "trade/document/SalesPricing.h"
#include "trade/document/SalesPromotions.h"
#include "trade/document/SalesSettlement.h"
#include "trade/document/StockPosting.h"

#include <cmath>

namespace {

using DecimalRounding::money;

// Flags are stored as text; anything other than an upper-case T, null included, counts as false.
bool isT(const QVariant& v) {
    return v.toString() == QLatin1String("T");
}

} // namespace

// Names the line column that receives a found price, which is not the same as priceColumn, the
// product column the price is looked up in.
QString SalePriceColumn() {
    return SalePriceRule.isEmpty() ? QStringLiteral("DJ") : SalePriceRule;
}

QString SalesPriceColumnOf(const Dataset& partner, const QString& salesType, bool& member) {
    // Only a partner with DWLX 3 is a member. A closed or empty dataset is treated as an ordinary
    // customer, whose price depends on the sales type alone.
    member =
        partner.isOpen() && !partner.isEmpty() && partner.asInteger(QStringLiteral("DWLX")) == 3;
    if (!member)
        return salesType == QStringLiteral("批发") ? QStringLiteral("PFJ") : QStringLiteral("LSJ");
    const QString column =
        PriceFieldOf(partner.asString(QStringLiteral("SYJG")), QStringLiteral("LSJ"));
    // The result is used as a column name in the price look-ups, so a setting that does not name a
    // product price column falls back to LSJ.
    return IsProductPriceColumn(column) ? column : QStringLiteral("LSJ");
}

// Three sources are tried in turn: the adjusted price of the day, the department's price and the
// product's own column. The first one above 0 wins; with adjusted 0, department 0 and product 12
// the result is 12. The adjusted flag reports only the first source, and an invalid date is
// replaced by ServerDate.
double SearchSalePrice(const QString& store, const QString& product, const QString& column,
                       const QDate& date, bool& adjusted) {
    double price = GetAdjustedPrice(store, product, column, date.isValid() ? date : ServerDate);
    adjusted = price > 0;
    if (price <= 0)
        price = GetDeptPrice(store, product, column);
    if (price <= 0)
        price = GetProductFloat(column, product);
    return price;
}

SalesBill::SalesBill(Connection& conn)
    : BusinessDocument(QStringLiteral("XSD"), conn), promotions(&conn), optometry(&conn),
      optometryLines(&conn) {}

void SalesBill::openOptometryRecord() {
    // Both datasets are closed before anything else, so a new bill cannot go on showing the record
    // of the bill opened before it.
    optometry.close();
    optometryLines.close();
    if (!isOpen() || isNew())
        return;
    optometry.open(connection().dialect().limit(
                       QStringLiteral("select * from YGD_ZB where ID_XSD=? order by ID"), 1),
                   {billNo()});
    // Closing the empty result lets an open optometry dataset mean that the bill has a record.
    // With several records the one with the lowest ID is used.
    if (optometry.isEmpty()) {
        optometry.close();
        return;
    }
    optometryLines.open(QStringLiteral("select * from YGD_MX where ID=?"),
                        {optometry.value(QStringLiteral("ID"))});
}

double SalesBill::pageSubtotal(int recNo, int rowsPerPage) const {
    if (rowsPerPage <= 0 || recNo <= 0 || !SQL_MX.isOpen())
        return 0;
    const int last = qMin(recNo, SQL_MX.recordCount());
    double sum = 0;
    // Integer division finds the first row of the page that holds recNo, which counts from 1. With
    // 10 rows per page and recNo 23, 22 / 10 * 10 is 20, so rows 20 to 22 counted from 0 are
    // added. The sum therefore runs up to recNo and not to the end of the page.
    for (int r = (recNo - 1) / rowsPerPage * rowsPerPage; r < last; ++r)
        sum += SQL_MX.valueAt(r, QStringLiteral("HJ")).toDouble();
    return money(sum);
}

// A card number already on the bill goes first. Otherwise the customer's lowest card number is
// taken whatever its state, and a customer without cards gives an empty text.
QString SalesBill::memberCardForPrint() {
    if (!cardNumber.isEmpty() || !isOpen())
        return cardNumber;
    return connection()
        .scalar(connection().dialect().limit(
                    QStringLiteral("select CARD from HY_CARD where KHBM=? order by CARD"), 1),
                {SQL_ZB.value(QStringLiteral("DWBM"))})
        .toString();
}

// The first line of the method decides; amounts on further lines of the same method are not added.
// A closed settlement list gives 0.
double SalesBill::settledWith(const QString& methodCode) const {
    for (int r = 0; SQL_JS.isOpen() && r < SQL_JS.recordCount(); ++r)
        if (SQL_JS.valueAt(r, QStringLiteral("BM")).toString() == methodCode)
            return SQL_JS.valueAt(r, QStringLiteral("JSJE")).toDouble();
    return 0;
}

void SalesBill::newBillDefaults(Dataset& header) {
    // Discounts are percentages of the price, so 100 means no discount. The customer's own rate
    // comes in later through applyPriceKind.
    discount = 100;
    header.setValue(QStringLiteral("ZDZK"), 100);
    header.setValue(QStringLiteral("JQH"), ComputerName);
    header.setValue(QStringLiteral("LX"), salesType);
    header.setValue(QStringLiteral("DY"), QStringLiteral("F"));
}

void SalesBill::loadPromotions() {
    Connection& c = connection();
    // The current day and both ends of the period pass through the same dateText, so like is
    // compared with like, and both ends are included. The gift and spend steps only scan this list
    // and do nothing while it is closed.
    const QString today = c.dialect().dateText(DateFuncSQL());
    promotions.open(QStringLiteral("select * from BM_ZPCX where QY_FLAG='T' and ") +
                    c.dialect().dateText(QStringLiteral("QSSJ")) + QStringLiteral("<=") + today +
                    QStringLiteral(" and ") + c.dialect().dateText(QStringLiteral("JZSJ")) +
                    QStringLiteral(">=") + today + QStringLiteral(" order by BM"));
}

// The results depend on the partner and on salesType, so a change of either calls for another run.
// Existing lines are not touched; they take the new column and discount only when priceCurrentLine
// runs on them.
void SalesBill::applyPriceKind(const Dataset& partner) {
    const bool known = partner.isOpen() && !partner.isEmpty();
    priceColumn = SalesPriceColumnOf(partner, salesType, member);
    doublePoints = known && isT(partner.value(QStringLiteral("SB_FLAG")));
    discount = SalesPricing::currentDiscount(
        member, known ? partner.asFloat(QStringLiteral("SYZK")) : 0, StoreDiscountRate);
}

// ---- lines ------------------------------------------------------------------------------------

void SalesBill::findProducts(Dataset& rows, const QString& code, int mode) {
    // The stock condition stands in the join and not in the where clause, so a product without
    // stock stays in the result with null K columns and can still pass the YD_FLAG test below.
    const QString join = AllowNegativeStock
                             ? QStringLiteral("left join KC_KCDTB K on K.SPBM=P.BM and K.BMBM=?")
                             : QStringLiteral("left join KC_KCDTB K on K.SPBM=P.BM and K.BMBM=? "
                                              "and K.KCSL>0");
    // The flag is compared as an expression: the planner then finds the product by the indexes
    // of its code and barcode instead of walking the enabled products' index.
    const QString head = QStringLiteral("select P.*,K.KCSL as SL,K.CBJJ as KC_CBJJ from BM_SP P ") +
                         join + QStringLiteral(" where P.QY_FLAG||''='T' and (");
    // Products with YD_FLAG T may be sold without stock; others need some in this store unless
    // negative stock is allowed.
    const QString stocked =
        AllowNegativeStock ? QString() : QStringLiteral(" and (K.KCSL>0 or P.YD_FLAG='T')");
    // Closes the bracket opened in head. Without the brackets the "or" between the search terms
    // would let disabled or unstocked products through.
    const QString tail = QLatin1Char(')') + stocked + QStringLiteral(" order by P.LB,P.BM");
    // Mode 1 accepts nothing but the exact code, as the gift look-up needs. In all three searches
    // the store is the first bind, because the join stands before the search terms.
    if (mode == 1) {
        rows.open(head + QStringLiteral("P.BM=?") + tail, {storeCode, code});
        return;
    }
    // An exact barcode or code ends the search. Only without such a hit does the wider one run, on
    // barcodes that end with the typed text or a JP that contains it, so the last digits of a
    // barcode are enough.
    rows.open(head + QStringLiteral("P.TM=? or P.BM=?") + tail, {storeCode, code, code});
    if (!rows.isEmpty())
        return;
    rows.open(head + Dialect::like(QStringLiteral("P.TM")) + QStringLiteral(" or ") +
                  Dialect::like(QStringLiteral("P.JP")) + tail,
              {storeCode, Dialect::likeValue(code, Dialect::Match::Suffix),
               Dialect::likeValue(code, Dialect::Match::Contains)});
}

// Fills the current line from a product row but leaves the selling price to the caller, which has
// to price the line afterwards.
void SalesBill::fillLineFromProduct(const Dataset& product) {
    Dataset& line = SQL_MX;
    const std::pair<const char*, const char*> copied[] = {
        {"SPBM", "BM"},    {"SPMC", "MC"},    {"SX01", "SX01"}, {"SX02", "SX02"}, {"SX03", "SX03"},
        {"SX04", "SX04"},  {"JLDW", "JLDW"},  {"JFGZ", "JFGZ"}, {"ZPCX", "ZPCX"}, {"JF", "JF_FLAG"},
        {"ZP", "ZP_FLAG"}, {"DZ", "DZ_FLAG"}, {"YD", "YD_FLAG"}};
    for (const auto& [to, from] : copied)
        if (product.hasField(QLatin1String(from)))
            line.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    // An empty flag is stored as F, so the line never keeps a null where T or F is expected.
    for (const char* flag : {"JF", "ZP", "DZ", "YD"})
        if (line.asString(QLatin1String(flag)).isEmpty())
            line.setValue(QLatin1String(flag), QStringLiteral("F"));
    const QString code = product.asString(QStringLiteral("BM"));
    line.setValue(QStringLiteral("HWBH"), shelfOf(code, product.value(QStringLiteral("HWBH"))));
    line.setValue(QStringLiteral("CBJJ"), stockCost(code, product.asFloat(QStringLiteral("JJ"))));
    if (DefaultTaxRate > 0)
        line.setValue(QStringLiteral("RT"), DefaultTaxRate);
    line.setValue(QStringLiteral("SL"), 1);
    // A line that held another product would otherwise keep that product's YJ, from which
    // calcTotals derives the discount amount.
    line.setValue(QStringLiteral("YJ"), QVariant());
    line.setValue(QStringLiteral("YJ_HS"), QVariant());
    line.setValue(QStringLiteral("DJ_LSJ"), product.value(QStringLiteral("LSJ")));
    line.setValue(QStringLiteral("DJ_ZDJ"), product.value(QStringLiteral("ZDJ")));
}

// The shelf recorded for this store wins. A missing row and an empty HWBH both fall back to the
// product's own shelf.
QVariant SalesBill::shelfOf(const QString& product, const QVariant& productShelf) {
    const QVariant shelf = connection().scalar(
        QStringLiteral("select HWBH from SP_HWBH where BMBM=? and SPBM=?"), {storeCode, product});
    return shelf.isValid() && !shelf.toString().isEmpty() ? shelf : productShelf;
}

double SalesBill::stockCost(const QString& product, double purchasePrice) {
    const double cost =
        connection()
            .scalar(QStringLiteral("select CBJJ from KC_KCDTB where BMBM=? and SPBM=?"),
                    {storeCode, product})
            .toDouble();
    // A missing stock row also reads as 0. With negative stock allowed, goods can be sold before
    // they are received, so the purchase price stands in for the cost; otherwise the 0 stays.
    return cost == 0 && AllowNegativeStock ? purchasePrice : cost;
}

void SalesBill::copyReferenceLines(const QString& headerTable, const QString& billNo) {
    // The line table is derived from the header table: RKD_ZB gives RKD and then RKD_MX. A name
    // without an underscore is used whole, since left with -1 returns the full string.
    const QString kind = headerTable.left(headerTable.indexOf(QLatin1Char('_')));
    // The kind becomes part of the SQL text, so it is checked before the query is put together.
    if (!isPlainIdentifier(kind))
        throw DbError(QStringLiteral("无效的单据类型：") + kind);
    // A receipt carries purchase prices, so its lines are priced anew for the sale. Lines of other
    // kinds keep the prices they have.
    const bool receipt = kind == QLatin1String("RKD");
    Dataset source(&connection());
    source.open(QStringLiteral("select * from ") + kind +
                    QStringLiteral("_MX where ID=? order by XH"),
                {billNo});
    Dataset& line = SQL_MX;
    for (int r = 0; r < source.recordCount(); ++r) {
        // Line tables differ between bill kinds; a column the source lacks is read as null.
        auto v = [&](const QString& f) {
            return source.hasField(f) ? source.valueAt(r, f) : QVariant();
        };
        // A blank line at the cursor is used for the first source line. After that the current
        // line has a product, so each further one is appended.
        if (line.isEmpty() || !line.asString(QStringLiteral("SPBM")).isEmpty())
            line.append();
        line.edit();
        for (const char* f : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW", "SL", "DEF1",
                              "DEF2", "DEF3", "DEF4", "DEF5"})
            line.setValue(QLatin1String(f), v(QLatin1String(f)));
        line.setValue(QStringLiteral("YD"), QStringLiteral("F"));
        const QString code = v(QStringLiteral("SPBM")).toString();
        Dataset product(&connection());
        product.open(QStringLiteral("select * from BM_SP where BM=?"), {code});
        // A product that is gone from BM_SP gives nulls here, and the line is still copied with
        // the values of the source.
        auto p = [&](const char* f) {
            return product.isEmpty() ? QVariant() : product.value(QLatin1String(f));
        };
        line.setValue(QStringLiteral("HWBH"), shelfOf(code, p("HWBH")));
        if (receipt) {
            line.setValue(QStringLiteral("JFGZ"), p("JFGZ"));
            line.setValue(QStringLiteral("JF"), isT(p("JF_FLAG")) ? "T" : "F");
            line.setValue(QStringLiteral("ZP"), isT(p("ZP_FLAG")) ? "T" : "F");
            line.setValue(QStringLiteral("DZ"), isT(p("DZ_FLAG")) ? "T" : "F");
            if (DefaultTaxRate > 0)
                line.setValue(QStringLiteral("RT"), DefaultTaxRate);
            line.setValue(QStringLiteral("YJ"), QVariant());
            line.setValue(QStringLiteral("YJ_HS"), QVariant());
            line.setValue(QStringLiteral("DJ_LSJ"), p("LSJ"));
            line.setValue(QStringLiteral("DJ_ZDJ"), p("ZDJ"));
            // The receipt's DJ is what these goods cost, so it is taken as the line's cost instead
            // of the average in stock.
            line.setValue(QStringLiteral("CBJJ"), v(QStringLiteral("DJ")));
            priceCurrentLine(true, true);
        } else {
            // Prices and amounts are carried over as they stand, without recalculation; only the
            // cost is read fresh from the store's stock.
            for (const char* f : {"JFGZ", "YJ", "YJ_HS", "ZK", "DJ", "DJ_HS", "DJ_LSJ", "DJ_ZDJ",
                                  "JE", "RT", "SE", "HJ", "ZP", "DZ", "JF"})
                line.setValue(QLatin1String(f), v(QLatin1String(f)));
            line.setValue(QStringLiteral("CBJJ"), stockCost(code, p("JJ").toDouble()));
        }
        line.post();
    }
    if (!line.isEmpty())
        line.first();
}

void SalesBill::priceCurrentLine(bool repricing, bool fromReceipt) {
    Dataset& line = SQL_MX;
    const QString product = line.asString(QStringLiteral("SPBM"));
    if (product.isEmpty())
        return;
    const QString column = SalePriceColumn();
    bool ready = true;
    // Values can be set only on a line in edit, and one that is already being edited or inserted
    // must not be started again.
    if (line.state() == Dataset::Browse)
        line.edit();
    // With lastPrice on, a result above 0 ends the pricing here. Only the row's amounts are
    // recalculated, as after a change of SL, and neither an adjusted price nor the customer's
    // discount is applied.
    if (lastPrice && FillLastSalePrice(SQL_ZB, line) > 0) {
        TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, ready, false);
        return;
    }
    // RQ may carry a time, so only its first ten characters are read as the day. Text that is no
    // date gives an invalid one, which SearchSalePrice replaces by ServerDate.
    const QDate date =
        QDate::fromString(SQL_ZB.asString(QStringLiteral("RQ")).left(10), Qt::ISODate);
    bool adjusted = false;
    const double price = SearchSalePrice(storeCode, product, priceColumn, date, adjusted);
    // An adjusted price takes no further discount and earns no points. The flags must be cleared
    // before ZK is chosen, because DZ decides it on the next step. Lines from a receipt keep the
    // product's flags.
    if (adjusted && !fromReceipt) {
        line.setValue(QStringLiteral("DZ"), QStringLiteral("F"));
        line.setValue(QStringLiteral("JF"), QStringLiteral("F"));
    }
    // The customer's discount reaches only lines with DZ T: with discount 90 such a line gets ZK
    // 90, and others stay at 100.
    line.setValue(QStringLiteral("ZK"), isT(line.value(QStringLiteral("DZ"))) ? discount : 100.0);
    line.setValue(column, price);
    if (repricing)
        TFormDM::CalcRowByPriceRule(QStringLiteral("SJ"), line, 0, 100, 0);
    else
        TFormDM::RecalcRowAfterChange(column, line, ready, false);
}

// Brings the gift lines in step with what is bought of the current line's product. It can run
// after each change, because gift lines already there are found and given the full gift again, not
// increased.
void SalesBill::applyGiftPromotion() {
    Dataset& line = SQL_MX;
    if (line.isEmpty() || !promotions.isOpen())
        return;
    // Pending input is posted first so that the sums below include it. The position is kept
    // because the steps that follow move the cursor.
    if (line.state() != Dataset::Browse)
        line.post();
    const int here = line.recNo();
    const QString code = line.asString(QStringLiteral("ZPCX"));
    const QString product = line.asString(QStringLiteral("SPBM"));
    // A gift line cannot earn a gift itself, so the cursor standing on one ends the run.
    if (code.isEmpty() || product.isEmpty() || isT(line.value(QStringLiteral("ZP"))))
        return;
    int promo = -1;
    for (int r = 0; r < promotions.recordCount(); ++r)
        if (promotions.valueAt(r, QStringLiteral("BM")).toString() == code &&
            promotions.valueAt(r, QStringLiteral("LX")).toString() == QLatin1String("0"))
            promo = r;
    if (promo < 0)
        return;
    auto p = [&](const char* f) { return promotions.valueAt(promo, QLatin1String(f)).toDouble(); };
    SalesPromotions::Gift rule{p("MZSL"), p("MZJE"), p("ZSSL"), p("ZSJE"), p("ZPSL")};
    rule.ZPBM = promotions.valueAt(promo, QStringLiteral("ZPBM")).toString();
    // A rule with neither a quantity nor an amount to reach has no threshold and gives nothing.
    if (rule.MZSL + rule.MZJE == 0)
        return;
    double qty = 0, amount = 0;
    // All bought lines of the product count together: lines of 2 and 3 pieces enter the rule as 5.
    // Gift lines are left out, or a gift would help to earn the next one.
    for (int r = 0; r < line.recordCount(); ++r)
        if (line.valueAt(r, QStringLiteral("SPBM")).toString() == product &&
            !isT(line.valueAt(r, QStringLiteral("ZP")))) {
            qty += line.valueAt(r, QStringLiteral("SL")).toDouble();
            amount += line.valueAt(r, QStringLiteral("JE")).toDouble();
        }
    const SalesPromotions::GiftOutcome out = SalesPromotions::instance().gift(rule, qty, amount);
    const QString giftProduct = promotions.valueAt(promo, QStringLiteral("ZPBM")).toString();
    // Gives a position from 1 as setRecNo takes it, with 0 for none.
    auto findGift = [&](const QString& field, const QString& value) {
        for (int r = 0; r < line.recordCount(); ++r)
            if (line.valueAt(r, field).toString() == value &&
                isT(line.valueAt(r, QStringLiteral("ZP"))))
                return r + 1;
        return 0;
    };
    const int sameGift = findGift(QStringLiteral("SPBM"), product);
    // A gift line of another product carries the buying product in SSSP.
    auto otherGift = [&] {
        for (int r = 0; r < line.recordCount(); ++r)
            if (line.valueAt(r, QStringLiteral("SSSP")).toString() == product &&
                line.valueAt(r, QStringLiteral("SPBM")).toString() != product &&
                isT(line.valueAt(r, QStringLiteral("ZP"))))
                return r + 1;
        return 0;
    };
    const bool sameProductGiven = rule.ZSSL > 0 || rule.ZSJE > 0;
    // The promotion may name a product that no longer exists in BM_SP; no gift line is made for it
    // then.
    const bool otherGiven =
        !giftProduct.isEmpty() &&
        connection()
            .scalar(QStringLiteral("select BM from BM_SP where BM=?"), {giftProduct})
            .isValid();
    if (!out.met) {
        // Without the threshold no gift of this product stays.
        for (int at : {otherGift(), sameGift}) {
            if (at > 0) {
                line.setRecNo(at);
                line.remove();
            }
        }
        int stay = 0;
        for (int r = 0; r < line.recordCount() && !stay; ++r)
            if (line.valueAt(r, QStringLiteral("SPBM")).toString() == product)
                stay = r + 1;
        if (stay)
            line.setRecNo(qMin(here, line.recordCount()));
        return;
    }
    if (sameProductGiven) {
        int at = sameGift;
        if (at == 0) {
            // The new gift line starts as a copy of the bought line, without its ID. The values
            // are collected first because bought and gift line live in the same dataset, where
            // setValue writes to the appended row.
            QVariantMap copy;
            for (const QString& f : line.fieldNames())
                if (line.isDataField(f) && f.compare(QLatin1String("ID"), Qt::CaseInsensitive) != 0)
                    copy.insert(f, line.valueAt(here - 1, f));
            line.append();
            for (auto it = copy.begin(); it != copy.end(); ++it)
                line.setValue(it.key(), it.value());
            line.setValue(QStringLiteral("ZP"), QStringLiteral("T"));
            line.post();
            at = line.recNo();
        }
        line.setRecNo(at);
        line.edit();
        // ZSSL gives free pieces and ZSJE gives money off; when both are set, the pieces win. ZSSL
        // 1 reached twice gives SL 2.
        if (rule.ZSSL > 0) {
            line.setValue(QStringLiteral("SL"),
                          TFormDM::RoundTo(QtyDecimals, QString(), rule.ZSSL * out.times));
            // With the amounts empty, free pieces count in calcTotals as quantity and cost but
            // bring no revenue, so their margin is the cost below zero.
            for (const char* f : {"JE", "SE", "HJ"})
                line.setValue(QLatin1String(f), QVariant());
        } else {
            // Money off becomes a negative line without quantity: ZSJE 5 reached 3 times puts -15
            // into JE and HJ, which lowers the bill's totals.
            const double off =
                -DecimalRounding::roundHalfAway(rule.ZSJE * out.times, AmountDecimals);
            line.setValue(QStringLiteral("SL"), QVariant());
            line.setValue(QStringLiteral("JE"), off);
            line.setValue(QStringLiteral("SE"), QVariant());
            line.setValue(QStringLiteral("HJ"), off);
        }
        line.post();
    }
    if (otherGiven) {
        int at = otherGift();
        if (at == 0) {
            Dataset gift(&connection());
            findProducts(gift, giftProduct, 1);
            // The search leaves out products that are disabled or not in stock. The gift is still
            // due, so the product is then read by its code alone.
            if (gift.isEmpty())
                gift.open(QStringLiteral("select P.*,0 as KC_CBJJ from BM_SP P where P.BM=?"),
                          {giftProduct});
            line.append();
            fillLineFromProduct(gift);
            line.setValue(QStringLiteral("SSSP"), product);
            // These values follow fillLineFromProduct, which copies the product's own flags. The
            // gift earns no points, takes no discount and belongs to no promotion.
            line.setValue(QStringLiteral("JF"), QStringLiteral("F"));
            line.setValue(QStringLiteral("ZP"), QStringLiteral("T"));
            line.setValue(QStringLiteral("DZ"), QStringLiteral("F"));
            line.setValue(QStringLiteral("ZPCX"), QVariant());
            line.setValue(QStringLiteral("ZK"), 100);
            line.setValue(SalePriceColumn(), gift.value(priceColumn));
            TFormDM::CalcRowByPriceRule(QStringLiteral("SJ"), line, 0, 100, 0);
            line.post();
            at = line.recNo();
        }
        // The quantity is written on each run, also to a line found again, so it follows the
        // purchase up and down: ZPSL 2 reached 3 times gives 6.
        line.setRecNo(at);
        line.edit();
        line.setValue(QStringLiteral("SL"),
                      TFormDM::RoundTo(QtyDecimals, QString(), out.times * rule.ZPSL));
        line.post();
    }
    // On this path lines were added or changed but none removed, so the kept position still points
    // to the bought line.
    line.setRecNo(here);
}

// Each promotion with LX 1 sums the JE of the lines that carry its code, and the reductions of
// several promotions add up in TJE.
void SalesBill::applySpendPromotions() {
    if (SQL_MX.isEmpty() || !promotions.isOpen())
        return;
    double reduction = 0;
    for (int r = 0; r < promotions.recordCount(); ++r) {
        if (promotions.valueAt(r, QStringLiteral("LX")).toString() != QLatin1String("1"))
            continue;
        const QString code = promotions.valueAt(r, QStringLiteral("BM")).toString();
        double sum = 0;
        for (int l = 0; l < SQL_MX.recordCount(); ++l)
            if (SQL_MX.valueAt(l, QStringLiteral("ZPCX")).toString() == code)
                sum += SQL_MX.valueAt(l, QStringLiteral("JE")).toDouble();
        auto p = [&](const char* f) { return promotions.valueAt(r, QLatin1String(f)).toDouble(); };
        // The sum is rounded first, because added fractions could end at 99.999999 and miss a step
        // of 100.
        reduction += SalesPromotions::instance().spendReduction(
            {p("JE1"), p("ZS1"), p("JE2"), p("ZS2"), p("JE3"), p("ZS3")}, money(sum));
    }
    // The header is written only when the value differs. Null needs its own test, since it reads
    // as 0 and would pass for a reduction of 0.
    if (SQL_ZB.asFloat(QStringLiteral("TJE")) != reduction || SQL_ZB.isNull(QStringLiteral("TJE")))
        SQL_ZB.setValue(QStringLiteral("TJE"), reduction);
}

// Goes through the lines once, writing cost, margin and discount back to each while summing for
// the header.
void SalesBill::calcTotals() {
    Dataset& line = SQL_MX;
    double sl = 0, je = 0, se = 0, hj = 0, zk = 0, cb = 0, ml = 0, saved = 0;
    // Both are built up again below, so without the reset each further call would count the points
    // twice.
    pointsBase = 0;
    extraPoints = 0;
    for (int r = 0; r < line.recordCount(); ++r) {
        if (line.valueAt(r, QStringLiteral("SPBM")).toString().isEmpty())
            continue;
        auto v = [&](const char* f) { return line.valueAt(r, QLatin1String(f)).toDouble(); };
        const double qty = v("SL"), amount = v("JE");
        // With CBJJ 6, SL 2 and JE 20 the cost is 12 and the margin 8. Both are rounded per line,
        // and the header sums add the rounded values.
        const double cost = TFormDM::RoundAmount(QStringLiteral("销售成本"), v("CBJJ") * qty);
        const double margin = TFormDM::RoundAmount(QStringLiteral("销售毛利"), amount - cost);
        const bool gift = isT(line.valueAt(r, QStringLiteral("ZP")));
        // The discount is measured from YJ: 12 times 2 less JE 20 gives 4. A gift line, or one
        // sold at or above YJ, gets null and not 0 or a negative amount.
        double off = TFormDM::RoundAmount(QString(), v("YJ") * qty) - amount;
        const QVariant offValue = (off > 0 && !gift) ? QVariant(money(off)) : QVariant();
        const int xscb = line.fieldIndex(QStringLiteral("XSCB"));
        const int xsml = line.fieldIndex(QStringLiteral("XSML"));
        const int zkje = line.fieldIndex(QStringLiteral("ZKJE"));
        // A value is written only when it differs, so repeated totals do not change the lines
        // again. The null test is separate because null reads as 0.
        if (line.valueAt(r, xscb).toDouble() != cost || line.valueAt(r, xscb).isNull())
            line.setValueAt(r, xscb, cost);
        if (line.valueAt(r, xsml).toDouble() != margin || line.valueAt(r, xsml).isNull())
            line.setValueAt(r, xsml, margin);
        if (line.valueAt(r, zkje) != offValue)
            line.setValueAt(r, zkje, offValue);
        sl += qty;
        je += amount;
        se += v("SE");
        hj += v("HJ");
        zk += offValue.toDouble();
        cb += cost;
        ml += margin;
        // Compares with DJ_LSJ instead of YJ and has no lower limit: gift lines count too, and a
        // line sold above DJ_LSJ reduces the sum.
        saved += TFormDM::RoundAmount(QString(), v("DJ_LSJ") * qty) - amount;
        if (isT(line.valueAt(r, QStringLiteral("JF")))) {
            const SalesPricing::PointsRule rule =
                SalesPricing::parsePointsRule(line.valueAt(r, QStringLiteral("JFGZ")).toString());
            // A line counts in one place only. Its own rule in JFGZ turns it into points at once;
            // without one its amount joins pointsBase for the settlement check.
            if (rule.hasRule())
                extraPoints += SalesPricing::rulePoints(rule, amount, qty, margin, PointsDecimals);
            else
                pointsBase += amount;
        }
    }
    // For an audited bill the line values and point sums are refreshed, but the header and its
    // payment fields stay as they were audited.
    if (isAudited())
        return;
    const struct {
        const char* field;
        const char* caption;
        double sum;
    } totals[] = {{"ZSL", "总数量", sl}, {"ZJE", "总金额", je},   {"ZSE", "总税额", se},
                  {"ZHJ", "总合计", hj}, {"ZZK", "总折扣", zk},   {"ZCB", "总成本", cb},
                  {"ZML", "总毛利", ml}, {"YHE", "优惠额", saved}};
    for (const auto& t : totals) {
        setIfChanged(SQL_ZB, QLatin1String(t.field),
                     TFormDM::RoundAmount(QString::fromUtf8(t.caption), t.sum));
    }
    // Comes after the header totals are written, so that the payment fields follow the new sums.
    receivableChanged();
}

// ---- header settlement ------------------------------------------------------------------------

void SalesBill::receivableChanged() {
    if (!isOpen() || isAudited())
        return;
    const double due = dueAmount();
    // An unchanged due amount leaves the payment alone; otherwise each refresh of the totals would
    // wipe what was already entered.
    if (!SQL_ZB.isNull(QStringLiteral("YJS")) &&
        money(SQL_ZB.asFloat(QStringLiteral("YJS"))) == due)
        return;
    SQL_ZB.setValue(QStringLiteral("YJS"), due);
    // A new due amount cancels the payment entered so far: SK goes to 0 and receivedChanged clears
    // the settlement lines with it. If nothing was received, the whole amount is open, so a due
    // amount of 80 gives WJS 80.
    if (SQL_ZB.asFloat(QStringLiteral("SK")) != 0) {
        SQL_ZB.setValue(QStringLiteral("SK"), 0);
        receivedChanged();
    } else {
        SQL_ZB.setValue(QStringLiteral("XJS"), 0);
        SQL_ZB.setValue(QStringLiteral("EJS"), 0);
        SQL_ZB.setValue(QStringLiteral("WJS"), due);
    }
}

// Splits SK into the settled part, the open rest and the change. YJS has to be up to date before
// the call, which is why receivableChanged sets it first.
void SalesBill::receivedChanged() {
    const double received = SQL_ZB.asFloat(QStringLiteral("SK"));
    const SalesPricing::Spread s =
        SalesPricing::spreadReceived(received, SQL_ZB.asFloat(QStringLiteral("YJS")));
    SQL_ZB.setValue(QStringLiteral("XJS"), s.settled);
    SQL_ZB.setValue(QStringLiteral("EJS"), s.settled);
    SQL_ZB.setValue(QStringLiteral("WJS"), s.open);
    SQL_ZB.setValue(QStringLiteral("ZL"), s.change);
    if (!SQL_JS.isOpen() || SQL_JS.isEmpty())
        return;
    // All settlement lines are emptied and the whole amount is put on the first, so a split over
    // several methods has to be entered after SK and not before.
    for (int r = 0; r < SQL_JS.recordCount(); ++r)
        for (const char* f : {"PH", "SK", "ZL", "JSJE", "DXJF"})
            if (!SQL_JS.valueAt(r, QLatin1String(f)).isNull())
                SQL_JS.setValueAt(r, SQL_JS.fieldIndex(QLatin1String(f)), QVariant());
    SQL_JS.setValueAt(0, SQL_JS.fieldIndex(QStringLiteral("SK")), received);
    SQL_JS.setValueAt(0, SQL_JS.fieldIndex(QStringLiteral("ZL")), s.change);
    SQL_JS.setValueAt(0, SQL_JS.fieldIndex(QStringLiteral("JSJE")), s.lineSettled);
    SQL_JS.post();
}

void SalesBill::rebuildSettlementLines(const Dataset& methods, const QString& methodCode) {
    SalesSettlement::rebuildLines(SQL_JS, billNo(), methods, methodCode);
}

// ---- saving and audit -------------------------------------------------------------------------

void SalesBill::takeWalkInCustomer() {
    // Nothing is stored yet; the customer row is written with the bill, so a bill that is given up
    // leaves none behind.
    createWalkIn = true;
    SQL_ZB.setValue(QStringLiteral("DWBM"), QStringLiteral("30001"));
    SQL_ZB.setValue(QStringLiteral("DWMC"), QStringLiteral("零散客户"));
}

// Written inside the bill's own save transaction, so a failed save leaves no customer behind
// and a failed commit never leaves the bill believing it was stored.
void SalesBill::writeBeforeBill(Connection& c) {
    if (!createWalkIn)
        return;
    // An existing customer with this code is kept as it is, so the step can be repeated while the
    // flag is still set.
    if (!c.scalar(QStringLiteral("select BM from BM_WLDW where BM=?"), {QStringLiteral("30001")})
             .isValid())
        c.exec(QStringLiteral(
                   "insert into BM_WLDW(BM,MC,JP,DWLX,QY_FLAG,YUSYE,YUFYE,YINSYE,YINFYE,WLYE) "
                   "values(?,?,?,4,'T',0,0,0,0,0)"),
               {QStringLiteral("30001"), QStringLiteral("零散客户"), QStringLiteral("LSKH")});
}

void SalesBill::save() {
    // The flag is cleared only after the save has returned. If it throws, the flag stays and the
    // next attempt creates the customer again.
    BusinessDocument::save();
    createWalkIn = false;
}

// Works with the point sums of the last calcTotals, so that must have run on the present lines.
// couponList is emptied first and holds just the coupons of this check.
QString SalesBill::checkSettlement() {
    couponList.clear();
    return SalesSettlement::checkSettlement(
        SQL_JS, SQL_ZB, {member, doublePoints, pointsBase, extraPoints}, &couponList);
}

SalesBill::CardCheck SalesBill::checkMemberCard() {
    const bool paysFromAccount =
        SQL_ZB.asFloat(QStringLiteral("CZJE")) > 0 || SQL_ZB.asFloat(QStringLiteral("DXJF")) > 0;
    // Without a card on the bill and without payment through CZJE or DXJF there is nothing to
    // check, and the default result is returned.
    if (!paysFromAccount && cardNumber.isEmpty())
        return {};
    Dataset card(&connection());
    // A card given on the bill is the one checked. Otherwise the customer's lowest card number in
    // state 在用 is taken.
    if (!cardNumber.isEmpty()) {
        card.open(QStringLiteral("select * from HY_CARD where CARD=?"), {cardNumber});
    } else {
        const QString customer = SQL_ZB.asString(QStringLiteral("DWBM"));
        card.open(
            connection().dialect().limit(
                QStringLiteral("select * from HY_CARD where KHBM=? and STATE=? order by CARD"), 1),
            {customer, QStringLiteral("在用")});
        // A member whose cards are all lost or stopped may not pay from the account.
        if (card.isEmpty())
            card.open(connection().dialect().limit(
                          QStringLiteral("select * from HY_CARD where KHBM=? order by CARD"), 1),
                      {customer});
    }
    return SalesSettlement::checkCard(card);
}

bool SalesBill::cardPasswordMatches(const QString& stored, const QString& typed) {
    if (PasswordHash::isHash(stored))
        return PasswordHash::verify(stored, typed);
    return PasswordHash::sameText(stored, typed);
}

// Tells before the audit whether a line, gifts aside, has a DJ under the store's current cost. A
// product without a stock row has cost 0 and does not count at a normal price. Stock may move
// afterwards, so postLinesOut compares again during the audit.
bool SalesBill::sellsBelowCost() {
    const QString store = StoreOfDepartment(connection(), SQL_ZB.asString(QStringLiteral("BMBM")));
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        if (isT(SQL_MX.valueAt(r, QStringLiteral("ZP"))))
            continue;
        const double cost =
            connection()
                .scalar(QStringLiteral("select CBJJ from KC_KCDTB where BMBM=? and SPBM=?"),
                        {store, SQL_MX.valueAt(r, QStringLiteral("SPBM"))})
                .toDouble();
        if (cost > SQL_MX.valueAt(r, QStringLiteral("DJ")).toDouble())
            return true;
    }
    return false;
}

// Un-audit walks the same lines with the direction turned to In. The amount is the line's cost
// XSCB and not its sale value, so the stock changes by what the goods cost.
void SalesBill::postLinesOut(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        auto v = [&](const char* f) { return ctx.lines.valueAt(r, QLatin1String(f)); };
        const QString product = v("SPBM").toString();
        if (product.isEmpty())
            continue;
        // Stays empty for gift lines and on un-audit, where no price limit applies.
        std::function<void(double)> checkCost;
        if (ctx.audit && !isT(v("ZP"))) {
            const double price = v("DJ").toDouble();
            const double floor = v("DJ_ZDJ").toDouble();
            // A DJ_ZDJ of 0 or null sets no limit, since it cannot exceed a normal price. The
            // exception ends the posting at this line.
            if (floor > price)
                throw DbError(QStringLiteral("当前行商品的售价低于最低售价(") +
                              DecimalRounding::decimalText(floor) + QStringLiteral(")！"));
            // The cost is the one read under the stock row's lock.
            checkCost = [this, price, warn = ctx.options.WarnBelowCost](double cost) {
                // Without canLowPrice a cost above the price is refused outright. With it, the
                // refusal comes only when the warning is on and nobody has confirmed: cost 10 at
                // price 9 passes once belowCostConfirmed is set.
                if (cost > price && (!canLowPrice || (warn && !belowCostConfirmed)))
                    throw DbError(QStringLiteral("当前行商品的售价低于成本均价！"));
            };
        }
        PostStockLine(ctx, {.store = store,
                            .product = product,
                            .direction = ctx.audit ? StockMove::Out : StockMove::In,
                            .quantity = v("SL").toDouble(),
                            .amount = v("XSCB").toDouble(),
                            .checkCost = checkCost});
    }
}

// The numbers come from the stored settlement lines with LX 4 and not from couponList, so an
// un-audit finds them although no settlement check ran on this object.
QStringList SalesBill::storedCoupons(PostContext& ctx) {
    Dataset lines(&ctx.conn);
    lines.open(QStringLiteral("select PH,JSJE from XSD_JS where ID=? and LX=4 order by XH"),
               {ctx.header.asString(QStringLiteral("ID"))});
    QStringList out;
    // Audit takes only the lines that paid something. Un-audit takes them all, and one line may
    // hold several numbers in PH.
    for (int r = 0; r < lines.recordCount(); ++r)
        if (!ctx.audit || lines.valueAt(r, QStringLiteral("JSJE")).toDouble() != 0)
            out << CashCoupon::numbers(lines.valueAt(r, QStringLiteral("PH")).toString());
    return out;
}

void SalesBill::applyEffects(PostContext& ctx) {
    // Stock comes first: a refused price or cost throws here, before the partner's balance or a
    // coupon is touched.
    postLinesOut(ctx);
    const double open = money(ctx.header.asFloat(QStringLiteral("WJS")));
    if (open != 0)
        adjustPartner(ctx, QStringLiteral("YINSYE"), open);
    // Read after adjustPartner, so that PostMemberBill works on the partner as it stands after
    // that step.
    Dataset partner(&ctx.conn);
    partner.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                 {ctx.header.asString(QStringLiteral("DWBM"))});
    TFormDM::PostMemberBill(partner, ctx.header, ctx.audit ? 1 : 0);
    partner.applyUpdates();
    const QStringList coupons = storedCoupons(ctx);
    if (!coupons.isEmpty()) {
        // Both calls carry the bill's ID along with the numbers, so a coupon is used and released
        // under the same bill.
        if (ctx.audit)
            CashCoupon::use(ctx.conn, coupons, ctx.header.asString(QStringLiteral("ID")), ctx.date);
        else
            CashCoupon::release(ctx.conn, coupons, ctx.header.asString(QStringLiteral("ID")));
    }
}
