/*
 * Runs a sales return from line entry to audit. Lines come from a product row or from an earlier
 * sale; either way calcTotals derives cost, margin, header totals and points sums from them, and
 * dueChanged then settles the header. The customer's terms are held in members such as priceColumn
 * and discount, so applyPartner has to run before lines are priced. Returns that refer to a sale
 * are checked against its quantities and its reduction when saved and again at the audit.
 */
#include "trade/document/SalesReturn.h"

#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/SalesBill.h"
#include "trade/document/SalesPricing.h"
#include "trade/document/SalesSettlement.h"

#include <QHash>

namespace {

using DecimalRounding::money;

// A null or empty flag counts as not set.
bool isT(const QVariant& v) {
    return v.toString() == QLatin1String("T");
}

} // namespace

SalesReturn::SalesReturn(Connection& conn) : BusinessDocument(QStringLiteral("XTD"), conn) {}

void SalesReturn::newBillDefaults(Dataset& header) {
    // The member and ZDZK are reset together, so a rate left from the bill before does not price
    // the new lines.
    discount = 100;
    header.setValue(QStringLiteral("ZDZK"), 100);
    header.setValue(QStringLiteral("JQH"), ComputerName);
    header.setValue(QStringLiteral("LX"), salesType);
    header.setValue(QStringLiteral("DY"), QStringLiteral("F"));
}

// Reads the member flag, so that must be set first. Lines already entered keep their prices until
// repriceAll runs.
void SalesReturn::applyPartner(const Dataset& partner) {
    const bool known = partner.isOpen() && !partner.isEmpty();
    priceColumn = SalesPriceColumnOf(partner, salesType, member);
    doublePoints = known && isT(partner.value(QStringLiteral("SB_FLAG")));
    const double level = member ? partner.asFloat(QStringLiteral("SYZK")) : 0;
    discount = level == 0 ? 100 : level;
}

// ---- lines ------------------------------------------------------------------------------------

void SalesReturn::findProducts(Dataset& rows, const QString& code, int mode) {
    const QString head = QStringLiteral("select * from BM_SP where QY_FLAG='T' and ");
    // Mode 1 takes the text as an exact product code and ends there, without trying barcode,
    // initials or suffix.
    if (mode == 1) {
        rows.open(head + QStringLiteral("BM=? order by LB,BM"), {code});
        return;
    }
    rows.open(head + QStringLiteral("(TM=? or BM=? or %1) order by LB,BM")
                         .arg(Dialect::like(QStringLiteral("JP"))),
              {code, code, Dialect::likeValue(code, Dialect::Match::Contains)});
    // As at the sale: the last digits of a barcode when nothing matches exactly.
    if (rows.isEmpty() && barcodeBySuffix)
        rows.open(head + Dialect::like(QStringLiteral("TM")) + QStringLiteral(" order by LB,BM"),
                  {Dialect::likeValue(code, Dialect::Match::Suffix)});
}

// The order matters: the flags must stand in the line before priceCurrentLine reads DZ, and SL
// must be set before the amounts are worked out.
void SalesReturn::fillLineFromProduct(const Dataset& product) {
    Dataset& line = SQL_MX;
    if (line.state() == Dataset::Browse)
        line.edit();
    const std::pair<const char*, const char*> copied[] = {
        {"SPBM", "BM"},    {"SPMC", "MC"},    {"SX01", "SX01"}, {"SX02", "SX02"},
        {"SX03", "SX03"},  {"SX04", "SX04"},  {"JLDW", "JLDW"}, {"JFGZ", "JFGZ"},
        {"JF", "JF_FLAG"}, {"ZP", "ZP_FLAG"}, {"DZ", "DZ_FLAG"}};
    for (const auto& [to, from] : copied)
        line.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    // Empty product flags become "F", so the line always holds a definite value for points, gift
    // and discount.
    for (const char* flag : {"JF", "ZP", "DZ"})
        if (line.asString(QLatin1String(flag)).isEmpty())
            line.setValue(QLatin1String(flag), QStringLiteral("F"));
    if (DefaultTaxRate > 0)
        line.setValue(QStringLiteral("RT"), DefaultTaxRate);
    line.setValue(QStringLiteral("SL"), 1);
    // Clears what an earlier product or a copied sale line left behind. Without XH_XSD the line is
    // no longer counted against a sale by checkReturnable and carriedReduction.
    line.setValue(QStringLiteral("YJ"), QVariant());
    line.setValue(QStringLiteral("YJ_HS"), QVariant());
    line.setValue(QStringLiteral("XH_XSD"), QVariant());
    // A hand-entered line comes back at the product's purchase price.
    line.setValue(QStringLiteral("CBJJ"), product.value(QStringLiteral("JJ")));
    priceCurrentLine(false);
}

// Tries the customer's last price first, if lastPrice is on, and otherwise looks up the price for
// the store, price column and bill date. The discount is then set from the line's DZ flag and the
// row recalculated. A line without a product is left alone.
void SalesReturn::priceCurrentLine(bool repricing) {
    Dataset& line = SQL_MX;
    const QString product = line.asString(QStringLiteral("SPBM"));
    if (product.isEmpty())
        return;
    if (line.state() == Dataset::Browse)
        line.edit();
    bool ready = true;
    // A last price found here ends the pricing, so the discount and the promotion flags below are
    // not touched.
    if (lastPrice && FillLastSalePrice(SQL_ZB, line) > 0) {
        TFormDM::RecalcRowAfterChange(QStringLiteral("SL"), line, ready, false);
        return;
    }
    // Ten characters hold the yyyy-MM-dd part; a time behind it would make the ISO date parse
    // fail.
    const QDate date =
        QDate::fromString(SQL_ZB.asString(QStringLiteral("RQ")).left(10), Qt::ISODate);
    bool adjusted = false;
    const double price = SearchSalePrice(storeCode, product, priceColumn, date, adjusted);
    if (adjusted) {
        // A promotional price is neither discounted nor scored.
        line.setValue(QStringLiteral("DZ"), QStringLiteral("F"));
        line.setValue(QStringLiteral("JF"), QStringLiteral("F"));
    }
    // Must follow the promotion test, which may just have set DZ to "F". With a member discount of
    // 90, a discountable line gets 90 and a promotional one 100.
    line.setValue(QStringLiteral("ZK"), isT(line.value(QStringLiteral("DZ"))) ? discount : 100.0);
    line.setValue(SalePriceColumn(), price);
    if (repricing)
        TFormDM::CalcRowByPriceRule(QStringLiteral("SJ"), line, 0, 100, 0);
    else
        TFormDM::RecalcRowAfterChange(SalePriceColumn(), line, ready, false);
}

// priceCurrentLine works on the current row, so the cursor is moved through all lines and each is
// posted before the next. The old position is restored before the totals are rebuilt.
void SalesReturn::repriceAll() {
    if (!SQL_MX.isOpen())
        return;
    const int here = SQL_MX.recNo();
    for (int r = 1; r <= SQL_MX.recordCount(); ++r) {
        SQL_MX.setRecNo(r);
        priceCurrentLine(true);
        SQL_MX.post();
    }
    if (here > 0 && here <= SQL_MX.recordCount())
        SQL_MX.setRecNo(here);
    calcTotals();
}

// Prices, discounts and amounts are taken over from the sale without going through
// priceCurrentLine, so goods come back at what they were sold for. An unknown sale number changes
// nothing.
void SalesReturn::copyFromSale(const QString& saleNo) {
    Dataset sale(&connection());
    sale.open(QStringLiteral("select * from XSD_ZB where ID=?"), {saleNo});
    if (sale.isEmpty())
        return;
    for (const char* f : {"DWBM", "DWMC", "BMBM", "JBRBM"})
        SQL_ZB.setValue(QLatin1String(f), sale.value(QLatin1String(f)));
    SQL_ZB.setValue(QStringLiteral("ID_XSD"), saleNo);
    // The store follows the sale's department, since later price lookups use storeCode.
    storeCode = StoreOfDepartment(connection(), sale.asString(QStringLiteral("BMBM")));
    Dataset lines(&connection());
    lines.open(QStringLiteral("select * from XSD_MX where ID=? order by XH"), {saleNo});
    static const char* const copied[] = {
        "SPBM", "SPMC", "SX01",  "SX02", "SX03", "SX04", "JLDW", "JFGZ", "SL", "YJ", "YJ_HS",
        "ZK",   "DJ",   "DJ_HS", "JE",   "RT",   "SE",   "HJ",   "CBJJ", "ZP", "DZ", "JF"};
    for (int r = 0; r < lines.recordCount(); ++r) {
        // Only the first copied line may reuse an empty current line; the others are appended.
        const bool fillCurrent =
            r == 0 && !SQL_MX.isEmpty() && SQL_MX.asString(QStringLiteral("SPBM")).isEmpty();
        if (fillCurrent)
            SQL_MX.edit();
        else
            SQL_MX.append();
        for (const char* f : copied)
            SQL_MX.setValue(QLatin1String(f), lines.valueAt(r, QLatin1String(f)));
        // The sale's line number goes into XH_XSD, while XH stays this bill's own numbering. The
        // return limits are worked out by XH_XSD.
        SQL_MX.setValue(QStringLiteral("XH_XSD"), lines.valueAt(r, QStringLiteral("XH")));
        if (SQL_MX.isNull(QStringLiteral("XH")))
            SQL_MX.setValue(QStringLiteral("XH"), SQL_MX.recordCount());
        SQL_MX.post();
    }
    SQL_MX.first();
    calcTotals();
}

// Recomputes everything from the lines each time instead of adjusting old sums, so it can be
// called repeatedly. Rows without a product count for nothing.
void SalesReturn::calcTotals() {
    Dataset& line = SQL_MX;
    double sl = 0, je = 0, se = 0, hj = 0, zk = 0, cb = 0, ml = 0;
    pointsBase = 0;
    extraPoints = 0;
    // A pending edit is posted first, so that the loop below reads it.
    if (line.isOpen() && line.state() != Dataset::Browse)
        line.post();
    for (int r = 0; line.isOpen() && r < line.recordCount(); ++r) {
        if (line.valueAt(r, QStringLiteral("SPBM")).toString().isEmpty())
            continue;
        auto v = [&](const char* f) { return line.valueAt(r, QLatin1String(f)).toDouble(); };
        const double qty = v("SL"), amount = v("JE");
        const double cost = TFormDM::RoundAmount(QStringLiteral("销售成本"), v("CBJJ") * qty);
        const double margin = TFormDM::RoundAmount(QStringLiteral("销售毛利"), amount - cost);
        const bool gift = isT(line.valueAt(r, QStringLiteral("ZP")));
        // With YJ 10, quantity 3 and amount 27 the discount is 3. A gift, or a line sold at or
        // above YJ, gets null, which adds 0 to the total.
        const double off = money(v("YJ") * qty) - amount;
        const QVariant offValue = (off > 0 && !gift) ? QVariant(money(off)) : QVariant();
        for (const auto& [field, value] : {std::pair<const char*, QVariant>{"XSCB", cost},
                                           {"XSML", margin},
                                           {"ZKJE", offValue}}) {
            const int at = line.fieldIndex(QLatin1String(field));
            const QVariant now = line.valueAt(r, at);
            // Null is compared separately because it also converts to 0. A value is written only
            // when it differs, so an unchanged line stays untouched.
            if (now.isNull() != value.isNull() || now.toDouble() != value.toDouble())
                line.setValueAt(r, at, value);
        }
        sl += qty;
        je += amount;
        se += v("SE");
        hj += v("HJ");
        zk += offValue.toDouble();
        cb += cost;
        ml += margin;
        // A line feeds one points sum at most. Rule "3-5" on an amount of 200 adds 10 to
        // extraPoints; a line whose rule text has no "-" adds its amount to pointsBase, which
        // billPoints divides by the bill's rate.
        if (isT(line.valueAt(r, QStringLiteral("JF")))) {
            const SalesPricing::PointsRule rule =
                SalesPricing::parsePointsRule(line.valueAt(r, QStringLiteral("JFGZ")).toString());
            if (rule.hasRule())
                extraPoints += SalesPricing::rulePoints(rule, amount, qty, margin, PointsDecimals);
            else if (!line.valueAt(r, QStringLiteral("JFGZ")).toString().contains(QLatin1Char('-')))
                pointsBase += amount;
        }
    }
    if (line.isOpen())
        line.post();
    // An audited bill keeps its stored header totals; the points sums are already set by now.
    if (!isOpen() || isAudited())
        return;
    const struct {
        const char* field;
        const char* caption;
        double sum;
    } totals[] = {{"ZSL", "总数量", sl}, {"ZJE", "总金额", je}, {"ZSE", "总税额", se},
                  {"ZHJ", "总合计", hj}, {"ZZK", "总折扣", zk}, {"ZCB", "总成本", cb},
                  {"ZML", "总毛利", ml}};
    for (const auto& t : totals)
        setIfChanged(SQL_ZB, QLatin1String(t.field),
                     TFormDM::RoundAmount(QString::fromUtf8(t.caption), t.sum));
    // The carried reduction depends on the lines, so it is refreshed with them, and before
    // dueChanged because YJS is taken from ZHJ less TJE. A return without a sale keeps its own
    // TJE.
    if (!SQL_ZB.asString(QStringLiteral("ID_XSD")).isEmpty() && line.isOpen()) {
        const double carried = carriedReduction(connection(), SQL_ZB, line);
        if (SQL_ZB.isNull(QStringLiteral("TJE")) ||
            money(SQL_ZB.asFloat(QStringLiteral("TJE"))) != carried)
            SQL_ZB.setValue(QStringLiteral("TJE"), carried);
    }
    dueChanged();
}

// ---- header settlement ------------------------------------------------------------------------

void SalesReturn::dueChanged() {
    settleHeaderSums();
}

// A newly entered XJS replaces any earlier split over settlement lines: DXJF, JSJE and PH are
// cleared in every row, then the first row takes the whole amount. The header is settled even when
// there are no settlement lines.
void SalesReturn::paidNowChanged() {
    if (SQL_JS.isOpen() && !SQL_JS.isEmpty()) {
        for (int r = 0; r < SQL_JS.recordCount(); ++r)
            for (const char* f : {"DXJF", "JSJE", "PH"})
                if (!SQL_JS.valueAt(r, QLatin1String(f)).isNull())
                    SQL_JS.setValueAt(r, SQL_JS.fieldIndex(QLatin1String(f)), QVariant());
        SQL_JS.setValueAt(0, SQL_JS.fieldIndex(QStringLiteral("JSJE")),
                          money(SQL_ZB.asFloat(QStringLiteral("XJS"))));
        SQL_JS.post();
    }
    dueChanged();
}

void SalesReturn::rebuildSettlementLines(const Dataset& methods, const QString& methodCode) {
    SalesSettlement::rebuildLines(SQL_JS, billNo(), methods, methodCode);
}

// ---- saving and audit -------------------------------------------------------------------------

QString SalesReturn::checkSettlement() {
    // The points sums come from the last calcTotals, so that has to have run since the lines last
    // changed.
    return SalesSettlement::checkSettlement(SQL_JS, SQL_ZB,
                                            {member, doublePoints, pointsBase, extraPoints});
}

// Compares, for each referenced sale line, the quantity returned now with the quantity sold less
// earlier audited returns. The first line that exceeds its rest gives the refusal; a bill without
// a sale passes.
QString SalesReturn::checkReturnable(Connection& conn, const Dataset& header,
                                     const Dataset& lines) const {
    const QString sale = header.asString(QStringLiteral("ID_XSD"));
    if (sale.isEmpty())
        return {};
    // Returned now per sale line, in the order the lines stand.
    QHash<int, double> wanted;
    // The hash has no fixed order, so this list makes the refusal name the first offending line of
    // the bill.
    QList<int> order;
    for (int r = 0; r < lines.recordCount(); ++r) {
        const QVariant xh = lines.valueAt(r, QStringLiteral("XH_XSD"));
        if (xh.isNull() || lines.valueAt(r, QStringLiteral("SPBM")).toString().isEmpty())
            continue;
        if (!wanted.contains(xh.toInt()))
            order << xh.toInt();
        // Several lines may return the same sale line, so they are added up. With 5 sold and 2
        // returned earlier, two lines of 2 make 4 against a rest of 3 and are refused, though each
        // would fit alone.
        wanted[xh.toInt()] += lines.valueAt(r, QStringLiteral("SL")).toDouble();
    }
    for (int xh : std::as_const(order)) {
        Dataset sold(&conn);
        sold.open(QStringLiteral("select SPMC,SL from XSD_MX where ID=? and XH=?"), {sale, xh});
        // Without earlier returns the sum is null and converts to 0. Returns that are saved but
        // not audited do not count.
        const double earlier =
            conn.scalar(QStringLiteral("select sum(M.SL) from XTD_MX M join XTD_ZB Z on Z.ID=M.ID "
                                       "where Z.ID_XSD=? and M.XH_XSD=? and Z.SH='T' and Z.ID<>?"),
                        {sale, xh, header.asString(QStringLiteral("ID"))})
                .toDouble();
        // Rounding removes binary noise: 0.3 less 0.1 comes out slightly below 0.2, and an exact
        // return of 0.2 would be refused. If the sale line is gone, 0 counts as sold.
        const double left = DecimalRounding::roundHalfAway(
            (sold.isEmpty() ? 0 : sold.asFloat(QStringLiteral("SL"))) - earlier, 4);
        if (DecimalRounding::roundHalfAway(wanted.value(xh) - left, 4) > 0)
            return QStringLiteral("商品[") + sold.asString(QStringLiteral("SPMC")) +
                   QStringLiteral("]的退货数量超出原销售单[") + sale +
                   QStringLiteral("]的可退数量，最多还可退") +
                   DecimalRounding::decimalText(qMax(left, 0.0)) + QStringLiteral("！");
    }
    return {};
}

// Values the earlier audited returns and this one at the sale's own HJ per unit, and takes the
// reduction share up to and including this bill less the share before it.
double SalesReturn::carriedReduction(Connection& conn, const Dataset& header,
                                     const Dataset& lines) const {
    const QString sale = header.asString(QStringLiteral("ID_XSD"));
    if (sale.isEmpty())
        return 0;
    const double reduction =
        money(conn.scalar(QStringLiteral("select TJE from XSD_ZB where ID=?"), {sale}).toDouble());
    if (reduction == 0)
        return 0;
    // Each sale line's quantity and amount: a returned quantity takes its part of the amount.
    struct Sold {
        double qty = 0, amount = 0;
    };
    QHash<int, Sold> sold;
    double total = 0;
    Dataset saleLines(&conn);
    saleLines.open(QStringLiteral("select XH,SL,HJ from XSD_MX where ID=?"), {sale});
    for (int r = 0; r < saleLines.recordCount(); ++r) {
        const Sold s{saleLines.valueAt(r, 1).toDouble(), saleLines.valueAt(r, 2).toDouble()};
        sold.insert(saleLines.valueAt(r, 0).toInt(), s);
        total += s.amount;
    }
    // Without a positive sale amount there is no proportion to take, and shareOf would divide by
    // zero.
    if (total <= 0)
        return 0;
    // Half the quantity takes half the line's amount: 2 of 4 sold for 100 give 50. A sale line
    // that is not found has quantity 0 and gives 0.
    const auto amountOf = [&sold](int xh, double qty) {
        const Sold s = sold.value(xh);
        return s.qty == 0 ? 0.0 : s.amount * qty / s.qty;
    };
    double earlier = 0;
    Dataset before(&conn);
    // The bill itself is left out by its ID, since its lines are added from the passed dataset
    // below and would otherwise count twice.
    before.open(QStringLiteral("select M.XH_XSD,sum(M.SL) from XTD_MX M join XTD_ZB Z on "
                               "Z.ID=M.ID where Z.ID_XSD=? and Z.SH='T' and Z.ID<>? and "
                               "M.XH_XSD is not null group by M.XH_XSD"),
                {sale, header.asString(QStringLiteral("ID"))});
    for (int r = 0; r < before.recordCount(); ++r)
        earlier += amountOf(before.valueAt(r, 0).toInt(), before.valueAt(r, 1).toDouble());
    double now = 0;
    for (int r = 0; r < lines.recordCount(); ++r) {
        const QVariant xh = lines.valueAt(r, QStringLiteral("XH_XSD"));
        if (!xh.isNull() && !lines.valueAt(r, QStringLiteral("SPBM")).toString().isEmpty())
            now += amountOf(xh.toInt(), lines.valueAt(r, QStringLiteral("SL")).toDouble());
    }
    // The parts are differences of rounded shares, so that all returns together carry the
    // whole reduction to the cent.
    const auto shareOf = [&](double amount) {
        // The small tolerance lets a complete return reach the full reduction despite
        // floating-point error, and a larger amount cannot go beyond it.
        return amount >= total - 0.00005 ? reduction : money(reduction * amount / total);
    };
    // For a reduction of 10 on a sale of 300, three returns of 100 have running shares 3.33, 6.67
    // and 10, so they carry 3.33, 3.34 and 3.33.
    return money(shareOf(earlier + now) - shareOf(earlier));
}

// TJE may be above the carried part but not below it, because a smaller reduction would refund
// more than was paid.
QString SalesReturn::checkCarriedReduction(Connection& conn, const Dataset& header,
                                           const Dataset& lines) const {
    const double carried = carriedReduction(conn, header, lines);
    if (money(header.asFloat(QStringLiteral("TJE"))) >= carried)
        return {};
    return QStringLiteral("[调减]不能少于原销售单[") + header.asString(QStringLiteral("ID_XSD")) +
           QStringLiteral("]按退货金额分摊的调减额") + QString::number(carried, 'f', 2) +
           QStringLiteral("！");
}

// A bill with no stored-value amount and no entered card needs no card, so the default result is
// returned without a query. An entered number takes precedence; otherwise the customer's first
// card in use, by card number, is checked.
SalesReturn::CardCheck SalesReturn::checkMemberCard() {
    if (SQL_ZB.asFloat(QStringLiteral("CZJE")) <= 0 && cardNumber.isEmpty())
        return {};
    Dataset card(&connection());
    if (!cardNumber.isEmpty())
        card.open(QStringLiteral("select * from HY_CARD where CARD=?"), {cardNumber});
    else
        card.open(
            connection().dialect().limit(
                QStringLiteral("select * from HY_CARD where KHBM=? and STATE=? order by CARD"), 1),
            {SQL_ZB.asString(QStringLiteral("DWBM")), QStringLiteral("在用")});
    return SalesSettlement::checkCard(card);
}

// Pending edits are posted first so the checks see what will be stored. A refusal is thrown before
// BusinessDocument::save is reached. The quantity check comes first, so the reduction is judged
// only on quantities that fit.
void SalesReturn::save() {
    if (isOpen() && !isAudited()) {
        for (Dataset* ds : {&SQL_ZB, &SQL_MX})
            if (ds->state() != Dataset::Browse)
                ds->post();
        QString refusal = checkReturnable(connection(), SQL_ZB, SQL_MX);
        if (refusal.isEmpty())
            refusal = checkCarriedReduction(connection(), SQL_ZB, SQL_MX);
        if (!refusal.isEmpty())
            throw DbError(refusal);
    }
    BusinessDocument::save();
}

// Runs for both audit and un-audit. The checks belong to the audit only, while the postings below
// them are made in both directions.
void SalesReturn::applyEffects(PostContext& ctx) {
    if (ctx.audit) {
        const QString sale = ctx.header.asString(QStringLiteral("ID_XSD"));
        if (!sale.isEmpty()) {
            // Two returns of one sale audit one after the other.
            ctx.conn.lockRow(QStringLiteral("XSD_ZB"), QStringLiteral("ID"), sale);
            // The checks from save are repeated under the lock, since another return of this sale
            // may have been audited after this bill was saved. Checking before the lock would let
            // two returns both claim the same rest.
            QString refusal = checkReturnable(ctx.conn, ctx.header, ctx.lines);
            if (refusal.isEmpty())
                refusal = checkCarriedReduction(ctx.conn, ctx.header, ctx.lines);
            if (!refusal.isEmpty())
                throw DbError(refusal);
        }
    }
    // The lines are valued at XSCB, the cost calcTotals stored in them. With stockMayGoNegative
    // unset, a negative stock is refused.
    postLines(ctx, StockMove::In, QStringLiteral("XSCB"),
              stockMayGoNegative ? StockMove::AcceptNegative : StockMove::RefuseNegative);
    // Only the unsettled rest goes to the partner balance; a fully settled return leaves it alone.
    const double open = money(ctx.header.asFloat(QStringLiteral("WJS")));
    if (open != 0)
        adjustPartner(ctx, QStringLiteral("YINFYE"), open);
    Dataset partner(&ctx.conn);
    partner.open(QStringLiteral("select * from BM_WLDW where BM=?"),
                 {ctx.header.asString(QStringLiteral("DWBM"))});
    // The last argument tells audit (0) from un-audit (1). applyUpdates has to follow, as it
    // writes the customer row's changes to the database.
    TFormDM::PostMemberBill(partner, ctx.header, ctx.audit ? 0 : 1);
    partner.applyUpdates();
}
