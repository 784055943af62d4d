/*
 * Keeps the lines, totals and customer advance of a sales order, and builds a replenishment bill
 * from the order lines that exceed their recorded stock. A line is filled from a product row, then
 * priced by the shared sales price search, and the totals are summed over the lines into the
 * header. Both bills share the product look-up and column copy at the top. The store, price column
 * and discount held on the order steer later look-ups and pricing, so they must be set before
 * lines are entered.
 */
#include "trade/document/SalesOrder.h"

#include "trade/document/SalesBill.h"

#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

namespace {

using DecimalRounding::money;

// The products of the order's and the replenishment bill's look-up, in LB, BM order.
void openProducts(Dataset& rows, const QString& code, int mode, const QString& store,
                  bool withStock) {
    const QString head =
        withStock ? QStringLiteral("select P.*,(select sum(K.KCSL) from KC_KCDTB K where "
                                   "K.SPBM=P.BM and K.BMBM=?) as KCSL from BM_SP P")
                  : QStringLiteral("select P.* from BM_SP P");
    // The store is bound first because its placeholder sits in the select list, ahead of those in
    // the where clause.
    QVariantList binds;
    if (withStock)
        binds << store;
    QString where;
    // Mode 1 takes the exact code only; any other mode also accepts an equal barcode or a JP that
    // contains the text, and so needs three binds.
    if (mode == 1) {
        where = QStringLiteral("P.BM=?");
        binds << code;
    } else {
        where = QStringLiteral("P.TM=? or P.BM=? or ") + Dialect::like(QStringLiteral("P.JP"));
        binds << code << code << Dialect::likeValue(code, Dialect::Match::Contains);
    }
    // The parentheses around the condition matter: without them the OR branches would let through
    // products whose QY_FLAG is not 'T'.
    rows.open(head + QStringLiteral(" where P.QY_FLAG='T' and (") + where +
                  QStringLiteral(") order by P.LB,P.BM"),
              binds);
}

// Expects the line to be in edit already. The quantity starts at 1, whatever the line held before.
void copyProductColumns(const Dataset& product, Dataset& line) {
    const std::pair<const char*, const char*> copied[] = {
        {"SPBM", "BM"},   {"SPMC", "MC"},   {"SX01", "SX01"}, {"SX02", "SX02"},
        {"SX03", "SX03"}, {"SX04", "SX04"}, {"JLDW", "JLDW"}};
    for (const auto& [to, from] : copied)
        line.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    line.setValue(QStringLiteral("SL"), 1);
}

// Everything other than exactly "T", an empty or null field included, becomes "F", so the line
// holds one of two values.
QString flag(const Dataset& product, const char* field) {
    return product.asString(QLatin1String(field)) == QLatin1String("T") ? QStringLiteral("T")
                                                                        : QStringLiteral("F");
}

QString replenishedRefusal(const QString& bhd, const QString& action) {
    return QStringLiteral("该单已生成销售补货单[") + bhd + QStringLiteral("]，不能") + action +
           QStringLiteral("！");
}

} // namespace

SalesOrder::SalesOrder(Connection& conn) : BusinessDocument(QStringLiteral("XDD"), conn) {}

void SalesOrder::newBillDefaults(Dataset& header) {
    // Starts at 100, no discount, so that a member discount left from an earlier customer does not
    // reach the new bill.
    discount = 100;
    header.setValue(QStringLiteral("ZDZK"), 100);
    header.setValue(QStringLiteral("LX"), salesType);
}

void SalesOrder::applyPriceKind(const Dataset& partner) {
    // This call sets member through its reference argument, so it must run before the discount is
    // worked out. A member with SYZK 88 gets 88; a member with 0, or a non-member, gets 100.
    priceColumn = SalesPriceColumnOf(partner, salesType, member);
    const double level = member ? partner.asFloat(QStringLiteral("SYZK")) : 0;
    discount = member && level != 0 ? level : 100;
}

void SalesOrder::findProducts(Dataset& rows, const QString& code, int mode) {
    openProducts(rows, code, mode, storeCode, true);
}

void SalesOrder::fillLineFromProduct(const Dataset& product) {
    Dataset& line = SQL_MX;
    copyProductColumns(product, line);
    line.setValue(QStringLiteral("JFGZ"), product.value(QStringLiteral("JFGZ")));
    line.setValue(QStringLiteral("JF"), flag(product, "JF_FLAG"));
    line.setValue(QStringLiteral("ZP"), flag(product, "ZP_FLAG"));
    line.setValue(QStringLiteral("DZ"), flag(product, "DZ_FLAG"));
    if (DefaultTaxRate > 0)
        line.setValue(QStringLiteral("RT"), DefaultTaxRate);
    // The former price is cleared, so a line whose product is replaced does not keep the YJ values
    // of the old one.
    line.setValue(QStringLiteral("YJ"), QVariant());
    line.setValue(QStringLiteral("YJ_HS"), QVariant());
    line.setValue(QStringLiteral("DJ_LSJ"), product.value(QStringLiteral("LSJ")));
    line.setValue(QStringLiteral("DJ_ZDJ"), product.value(QStringLiteral("ZDJ")));
    line.setValue(QStringLiteral("KCSL"), storeStock(product.asString(QStringLiteral("BM"))));
    // Reads DZ back from the line, so it must follow the flags above. With a discount of 95, a
    // product flagged "T" gets ZK 95 and one flagged "F" stays at 100.
    line.setValue(QStringLiteral("ZK"),
                  line.asString(QStringLiteral("DZ")) == QLatin1String("T") ? discount : 100.0);
}

void SalesOrder::priceCurrentLine(bool repricing) {
    Dataset& line = SQL_MX;
    const QString product = line.asString(QStringLiteral("SPBM"));
    // A line without a product has nothing to price and is left untouched, not even put into edit.
    if (product.isEmpty())
        return;
    if (line.state() == Dataset::Browse)
        line.edit();
    // Only the first ten characters of RQ are parsed, so a time part after the date does not spoil
    // it. The bill's date, not today's, decides which price adjustment applies.
    const QDate date =
        QDate::fromString(SQL_ZB.asString(QStringLiteral("RQ")).left(10), Qt::ISODate);
    bool adjusted = false;
    const double price = SearchSalePrice(storeCode, product, priceColumn, date, adjusted);
    // The price has to be in its column before either recalculation, since both derive the rest of
    // the row from it.
    line.setValue(SalePriceColumn(), price);
    bool ready = true;
    if (repricing)
        TFormDM::CalcRowByPriceRule(QStringLiteral("SJ"), line, 0, 100, 0);
    else
        TFormDM::RecalcRowAfterChange(SalePriceColumn(), line, ready, false);
}

void SalesOrder::openSalesRecord(Dataset& rows, const QString& customer, const QString& product) {
    if (customer.isEmpty() || product.isEmpty()) {
        rows.close();
        return;
    }
    // Being static, it has no bill to take a connection from and uses the one the result dataset
    // was created with. The limit counts lines, so a bill holding the product twice takes two of
    // the ten places; ID breaks ties within the same RQ.
    Connection& conn = *rows.connection();
    rows.open(conn.dialect().limit(
                  QStringLiteral("select Z.RQ,Z.ID,M.SL,M.DJ,M.JE,M.SE,M.HJ,Z.JBRMC,Z.BZ from "
                                 "XSD_ZB Z inner join XSD_MX M on M.ID=Z.ID where Z.DWBM=? and "
                                 "M.SPBM=? order by Z.RQ desc,Z.ID desc"),
                  10),
              {customer, product});
}

QVariant SalesOrder::storeStock(const QString& productCode) {
    Dataset rows(&connection());
    rows.open(QStringLiteral("select KCSL from KC_KCDTB where BMBM=? and SPBM=?"),
              {storeCode, productCode});
    // No stock row gives null, which stays distinct from a row holding 0. Several rows are added
    // up: 3 and 4 give 7.
    if (rows.isEmpty())
        return {};
    double sum = 0;
    for (int r = 0; r < rows.recordCount(); ++r)
        sum += rows.valueAt(r, QStringLiteral("KCSL")).toDouble();
    return sum;
}

void SalesOrder::copyFromOrder(const QString& orderNo) {
    Dataset lines(&connection());
    lines.open(QStringLiteral("select * from XDD_MX where ID=? order by XH"), {orderNo});
    static const char* const copied[] = {"SPBM", "SPMC",  "SX01",   "SX02",   "SX03",  "SX04",
                                         "JLDW", "JFGZ",  "SL",     "YJ",     "YJ_HS", "ZK",
                                         "DJ",   "DJ_HS", "DJ_LSJ", "DJ_ZDJ", "JE",    "RT",
                                         "SE",   "HJ",    "ZP",     "DZ",     "JF"};
    for (int r = 0; r < lines.recordCount(); ++r) {
        // Only the first copied line may reuse the current one, and only if that has no product;
        // otherwise an entered line would be overwritten.
        if (r == 0 && !SQL_MX.isEmpty() && SQL_MX.asString(QStringLiteral("SPBM")).isEmpty())
            SQL_MX.edit();
        else
            SQL_MX.append();
        for (const char* f : copied)
            SQL_MX.setValue(QLatin1String(f), lines.valueAt(r, QLatin1String(f)));
        // Stock is read afresh for storeCode rather than copied, because the source order's figure
        // dates from its own entry. Set storeCode before calling.
        const QVariant stock = storeStock(lines.valueAt(r, QStringLiteral("SPBM")).toString());
        SQL_MX.setValue(QStringLiteral("KCSL"), stock.isNull() ? 0.0 : stock.toDouble());
        if (SQL_MX.isNull(QStringLiteral("XH")))
            SQL_MX.setValue(QStringLiteral("XH"), SQL_MX.recordCount());
        SQL_MX.post();
    }
    SQL_MX.first();
    calcTotals();
}

void SalesOrder::calcTotals() {
    // Posts the pending edit first, which takes the line out of edit before the rows are summed.
    if (SQL_MX.isOpen() && SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    double sl = 0, je = 0, se = 0, hj = 0;
    for (int r = 0; SQL_MX.isOpen() && r < SQL_MX.recordCount(); ++r) {
        // A blank entry line without a product does not count towards the totals.
        if (SQL_MX.valueAt(r, QStringLiteral("SPBM")).toString().isEmpty())
            continue;
        sl += SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble();
        je += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
        se += SQL_MX.valueAt(r, QStringLiteral("SE")).toDouble();
        hj += SQL_MX.valueAt(r, QStringLiteral("HJ")).toDouble();
    }
    // The header of a closed or audited bill is not written; the sums are simply dropped.
    if (!isOpen() || isAudited())
        return;
    setIfChanged(SQL_ZB, QStringLiteral("ZSL"), TFormDM::RoundAmount(QStringLiteral("总数量"), sl));
    setIfChanged(SQL_ZB, QStringLiteral("ZJE"), TFormDM::RoundAmount(QStringLiteral("总金额"), je));
    setIfChanged(SQL_ZB, QStringLiteral("ZSE"), TFormDM::RoundAmount(QStringLiteral("总税额"), se));
    setIfChanged(SQL_ZB, QStringLiteral("ZHJ"), TFormDM::RoundAmount(QStringLiteral("总合计"), hj));
}

void SalesOrder::advanceChanged() {
    if (!SQL_JS.isOpen() || SQL_JS.isEmpty())
        return;
    SQL_JS.first();
    // Writes only the first settlement line, rounded by money as the other advance amounts are;
    // with no settlement line the method does nothing.
    SQL_JS.setValueAt(0, SQL_JS.fieldIndex(QStringLiteral("JSJE")),
                      money(SQL_ZB.asFloat(QStringLiteral("YJS"))));
    SQL_JS.post();
}

QString SalesOrder::checkAdvance() const {
    // Both sides are rounded before comparing, so a tiny floating-point remainder cannot cause a
    // refusal. An advance equal to the total passes.
    if (money(SQL_ZB.asFloat(QStringLiteral("YJS"))) > money(SQL_ZB.asFloat(QStringLiteral("ZHJ"))))
        return QStringLiteral("[预收]不能大于[总合计]！");
    return {};
}

QString SalesOrder::replenishmentOf(Connection& conn, const QString& orderNo) {
    if (orderNo.isEmpty())
        return {};
    return conn
        .scalar(conn.dialect().limit(
                    QStringLiteral("select ID from BHD_ZB where ID_XDD=? order by ID"), 1),
                {orderNo})
        .toString();
}

bool SalesOrder::isSettled(const Dataset& header) const {
    // The audit sets WJS equal to YJS, so a difference means the open amount has moved since. With
    // YJS 200, WJS 200 is unsettled and WJS 50 counts as settled; an order without an advance
    // compares 0 with 0.
    return money(header.asFloat(QStringLiteral("WJS"))) !=
           money(header.asFloat(QStringLiteral("YJS")));
}

QString SalesOrder::kindUnauditRefusal(const Dataset& header) {
    // An empty result lets the un-audit go on; otherwise the text names the replenishment bill
    // that blocks it.
    const QString bhd = replenishmentOf(connection(), header.asString(QStringLiteral("ID")));
    return bhd.isEmpty() ? QString() : replenishedRefusal(bhd, QStringLiteral("取消审核"));
}

QString SalesOrder::kindDeleteRefusal(const QString& billNo) {
    const QString bhd = replenishmentOf(connection(), billNo);
    return bhd.isEmpty() ? QString() : replenishedRefusal(bhd, QStringLiteral("删除"));
}

void SalesOrder::applyEffects(PostContext& ctx) {
    const double advance = money(ctx.header.asFloat(QStringLiteral("YJS")));
    ctx.header.edit();
    // Cleared first, so an advance of 0 or less leaves WJS null and the customer's balance
    // unchanged. An advance of 200 puts the same rounded 200 into WJS and YUSYE.
    ctx.header.setValue(QStringLiteral("WJS"), QVariant());
    if (advance > 0) {
        ctx.header.setValue(QStringLiteral("WJS"), advance);
        adjustPartner(ctx, QStringLiteral("YUSYE"), advance);
    }
}

// ---- replenishment bill -----------------------------------------------------------------------

ReplenishmentBill::ReplenishmentBill(Connection& conn)
    : BusinessDocument(QStringLiteral("BHD"), conn, Tables::Lines) {}

void ReplenishmentBill::generateFromOrder(const QString& orderNo) {
    Dataset lines(&connection());
    // An empty KCSL has to become 0 here, because a comparison with null would drop the line. The
    // filter also guarantees that each quantity computed below is above 0.
    lines.open(QStringLiteral("select * from XDD_MX where ID=? and SL>") +
                   connection().dialect().isNull(QStringLiteral("KCSL"), QStringLiteral("0")) +
                   QStringLiteral(" order by XH"),
               {orderNo});
    SQL_ZB.setValue(QStringLiteral("ID_XDD"), orderNo);
    for (int r = 0; r < lines.recordCount(); ++r) {
        auto v = [&](const char* f) { return lines.valueAt(r, QLatin1String(f)); };
        SQL_MX.append();
        SQL_MX.setValue(QStringLiteral("ID"), billNo());
        // Lines are numbered anew from 1, so the gaps left by order lines with enough stock do not
        // carry over.
        SQL_MX.setValue(QStringLiteral("XH"), r + 1);
        for (const char* f : {"SPBM", "SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW"})
            SQL_MX.setValue(QLatin1String(f), v(f));
        // An order line with SL 10 and KCSL 4 gives 6; at DJ_LSJ 12.5 its JE is 75. A null KCSL
        // converts to 0, in agreement with the query.
        const double qty = v("SL").toDouble() - v("KCSL").toDouble();
        SQL_MX.setValue(QStringLiteral("SL"), qty);
        SQL_MX.setValue(QStringLiteral("DJ"), v("DJ_LSJ"));
        SQL_MX.setValue(QStringLiteral("JE"), money(v("DJ_LSJ").toDouble() * qty));
        SQL_MX.post();
    }
    // When no order line is short, nothing was appended and there may be no row to move to; the
    // totals are still computed.
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    calcTotals();
}

void ReplenishmentBill::findProducts(Dataset& rows, const QString& code, int mode) {
    openProducts(rows, code, mode, storeCode, false);
}

void ReplenishmentBill::fillLineFromProduct(const Dataset& product) {
    // JE is not set here; it follows when priceCurrentLine calls lineChanged, so call that after
    // filling.
    copyProductColumns(product, SQL_MX);
    SQL_MX.setValue(QStringLiteral("DJ"), product.value(QStringLiteral("LSJ")));
}

// Opens the line for edit when needed and leaves it unposted; calcTotals posts it and brings the
// new amount into the header. DJ 12.5 with SL 3 gives 37.5 before rounding.
void ReplenishmentBill::lineChanged() {
    if (SQL_MX.state() == Dataset::Browse)
        SQL_MX.edit();
    SQL_MX.setValue(
        QStringLiteral("JE"),
        TFormDM::RoundAmount(QStringLiteral("金额"), SQL_MX.asFloat(QStringLiteral("DJ")) *
                                                         SQL_MX.asFloat(QStringLiteral("SL"))));
}

void ReplenishmentBill::calcTotals() {
    if (SQL_MX.isOpen() && SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    double sl = 0, je = 0;
    // Unlike the order's totals, this sum takes in lines without a product too.
    for (int r = 0; SQL_MX.isOpen() && r < SQL_MX.recordCount(); ++r) {
        sl += SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble();
        je += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    }
    if (!isOpen() || isAudited())
        return;
    setIfChanged(SQL_ZB, QStringLiteral("ZSL"), TFormDM::RoundAmount(QStringLiteral("总数量"), sl));
    setIfChanged(SQL_ZB, QStringLiteral("ZJE"), TFormDM::RoundAmount(QStringLiteral("总金额"), je));
}
