/*
 * Fills the lines of a transfer bill, values them and books its stock moves. The chosen price
 * column decides DJ and JE in the fills and in the revaluation, while CBJJ keeps a cost of its own
 * beside them. transferTotals turns CBJJ, SL and JE into DBCB and DBCE and sums the lines into the
 * header. applyEffects then posts DBCB and JE as they are stored, so totals belong after the last
 * line change and before an audit. The fills and the revaluation work through the current record
 * of SQL_MX, so they move it.
 */
#include "inventory/TransferBill.h"

#include "platform/db/SqlQuote.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "trade/document/StockPosting.h"

#include <QHash>

namespace {

const QString kCost = QStringLiteral("CBJJ");
// The limit on product codes in one select of revalue: 1200 different codes need three statements.
constexpr int kCodesPerStatement = 500;

// The receipt and bill fills copy these under the same names, so a column added here must also
// stand in the select lists of both.
const char* const kProductColumns[] = {"SX01", "SX02", "SX03", "SX04", "JLDW"};

// The JE of a line whenever it is computed, so that fills and revaluation round alike under one
// setting.
double amountOf(double quantity, double price) {
    return TFormDM::RoundAmount(QStringLiteral("金额"), quantity * price);
}

} // namespace

// Starting at cost gives priceColumn_ a value before any other method reads it.
TransferBill::TransferBill(Connection& conn) : InventoryBill(QStringLiteral("DBD"), conn) {
    setPriceKind(QStringLiteral("成本价"));
}

// A column name cannot be bound as a parameter, so it is joined into the SQL text and has to be
// checked here first. The name is kept as given even when the column falls back to CBJJ. Lines
// already on the bill keep their DJ and JE until revalue runs.
void TransferBill::setPriceKind(const QString& name) {
    priceKind_ = name;
    priceColumn_ = PriceFieldOf(name, kCost);
    // Only the cost or a product price column ever reaches a statement.
    if (priceColumn_ != kCost && !IsProductPriceColumn(priceColumn_))
        priceColumn_ = kCost;
}

// Read from the header on each call, so a changed DCBMBM counts at once. A closed bill or an empty
// department gives an empty store without a lookup.
QString TransferBill::outStore() {
    const QString dept = isOpen() ? SQL_ZB.asString(QStringLiteral("DCBMBM")) : QString();
    return dept.isEmpty() ? dept : StoreOfDepartment(connection(), dept);
}

QString TransferBill::inStore() {
    const QString dept = isOpen() ? SQL_ZB.asString(QStringLiteral("DRBMBM")) : QString();
    return dept.isEmpty() ? dept : StoreOfDepartment(connection(), dept);
}

// QR starts at "F" because nothing is posted yet. The in department is not preset.
void TransferBill::newBillDefaults(Dataset& header) {
    header.setValue(QStringLiteral("DCBMBM"), UserDept);
    header.setValue(QStringLiteral("JBRBM"), UserCode);
    header.setValue(QStringLiteral("SYJG"), priceKind_);
    header.setValue(QStringLiteral("QR"), QStringLiteral("F"));
}

void TransferBill::findProducts(Dataset& rows, const QString& text, Match mode,
                                const QString& store) {
    findStockedProducts(rows, text, mode, store);
}

// At cost the price argument is ignored, which lets callers pass 0 there: CBJJ is no product price
// column.
double TransferBill::valueAtPriceKind(double cost, double price) const {
    return priceColumn_ == kCost ? cost : price;
}

// JE uses the SL the line holds after copyProduct, so the copy has to come first. With a stock
// cost of 8, a product price of 12 and SL 1, the line gets CBJJ 8, DJ 12 and JE 12; at "成本价" DJ
// and JE are 8.
void TransferBill::fillLine(const Dataset& product) {
    copyProduct(product);
    const double cost = StockCostOrPurchasePrice(product.asFloat(QStringLiteral("KC_CBJJ")),
                                                 product.asFloat(QStringLiteral("JJ")));
    SQL_MX.setValue(kCost, cost);
    const double price = priceColumn_ == kCost ? cost : product.asFloat(priceColumn_);
    SQL_MX.setValue(QStringLiteral("DJ"), price);
    SQL_MX.setValue(QStringLiteral("JE"), amountOf(SQL_MX.asFloat(QStringLiteral("SL")), price));
}

// Works in two passes: first the values of all products are read, then the lines are rewritten. A
// query that throws therefore leaves every DJ and JE as it was.
void TransferBill::revalue() {
    if (!isOpen() || SQL_MX.isEmpty())
        return;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    QStringList codes;
    for (int r = 0; r < SQL_MX.recordCount(); ++r)
        codes << SQL_MX.valueAt(r, QStringLiteral("SPBM")).toString();
    // Lines without a product need no value, and a product on several lines is asked for once.
    codes.removeAll(QString());
    codes.removeDuplicates();
    // The value of each product: its price column, or the out store's current cost.
    QHash<QString, double> values;
    const bool atCost = priceColumn_ == kCost;
    const QString store = outStore();
    ForEachBoundRun(codes, kCodesPerStatement, [&](const QString& marks, const QVariantList& b) {
        QVariantList binds = b;
        QString sql;
        if (atCost) {
            sql = QStringLiteral("select SPBM,CBJJ from KC_KCDTB where BMBM=? and SPBM in (") +
                  marks + QLatin1Char(')');
            // The store's mark stands before the code marks in the statement, so its value must
            // come first in the binds.
            binds.prepend(store);
        } else {
            sql = QStringLiteral("select BM,") + priceColumn_ +
                  QStringLiteral(" from BM_SP where BM in (") + marks + QLatin1Char(')');
        }
        connection().query(sql, binds, [&values](QSqlQuery& q) {
            while (q.next())
                values.insert(q.value(0).toString(), q.value(1).toDouble());
        });
    });
    const int current = SQL_MX.recNo();
    {
        ControlsDisabled walk(SQL_MX);
        for (int r = 1; r <= SQL_MX.recordCount(); ++r) {
            // setRecNo counts from 1, whereas valueAt in the loop above counts from 0.
            SQL_MX.setRecNo(r);
            const QString code = SQL_MX.asString(QStringLiteral("SPBM"));
            if (code.isEmpty())
                continue;
            // A product the query did not return is valued at 0. With a price of 12.5 and SL 3 the
            // line gets DJ 12.5 and JE 37.5.
            const double price = values.value(code, 0);
            SQL_MX.setValue(QStringLiteral("DJ"), price);
            SQL_MX.setValue(QStringLiteral("JE"),
                            amountOf(SQL_MX.asFloat(QStringLiteral("SL")), price));
            SQL_MX.post();
        }
    }
    SQL_MX.setRecNo(current);
}

// On a bill that is not audited this writes as well as sums; on an audited one it only adds up the
// stored DBCB and DBCE, so the booked figures stay untouched. For CBJJ 8, SL 3 and JE 30 the line
// gets DBCB 24 and DBCE 6.
TransferBill::Totals TransferBill::transferTotals() {
    Totals t;
    if (!isOpen() || !SQL_MX.isOpen())
        return t;
    // A pending edit is posted first, since the loop below moves through the lines and writes to
    // them.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const bool derive = !isAudited();
    const int sl = SQL_MX.fieldIndex(QStringLiteral("SL"));
    const int je = SQL_MX.fieldIndex(QStringLiteral("JE"));
    const int cbjj = SQL_MX.fieldIndex(kCost);
    const int dbcb = SQL_MX.fieldIndex(QStringLiteral("DBCB"));
    const int dbce = SQL_MX.fieldIndex(QStringLiteral("DBCE"));
    const int current = SQL_MX.recNo();
    {
        ControlsDisabled walk(SQL_MX);
        for (int r = 0; r < SQL_MX.recordCount(); ++r) {
            const double quantity = SQL_MX.valueAt(r, sl).toDouble();
            const double amount = SQL_MX.valueAt(r, je).toDouble();
            double cost = SQL_MX.valueAt(r, dbcb).toDouble();
            double difference = SQL_MX.valueAt(r, dbce).toDouble();
            if (derive) {
                cost = TFormDM::RoundAmount(QStringLiteral("调拨成本"),
                                            SQL_MX.valueAt(r, cbjj).toDouble() * quantity);
                // Taken from the rounded cost, not from CBJJ x SL, so that the difference matches
                // the DBCB stored beside it.
                difference = TFormDM::RoundAmount(QStringLiteral("调拨差额"), amount - cost);
                // A line that holds these already is not edited again.
                for (const auto& [column, value] : {std::pair{dbcb, cost}, {dbce, difference}}) {
                    // A null counts as different even when the new value is 0, so a fresh line
                    // gets a stored 0 instead of staying null.
                    const QVariant stored = SQL_MX.valueAt(r, column);
                    if (stored.isNull() || stored.toDouble() != value)
                        SQL_MX.setValueAt(r, column, value);
                }
                SQL_MX.post();
            }
            t.quantity += quantity;
            t.amount += amount;
            t.cost += cost;
            t.difference += difference;
        }
    }
    // Without a current record there is no position to go back to.
    if (current > 0)
        SQL_MX.setRecNo(current);
    // Each header sum is rounded under its own setting. The returned totals are the plain sums of
    // the lines, without this last rounding.
    if (derive) {
        setIfChanged(SQL_ZB, QStringLiteral("ZSL"),
                     TFormDM::RoundAmount(QStringLiteral("总数量"), t.quantity));
        setIfChanged(SQL_ZB, QStringLiteral("ZJE"),
                     TFormDM::RoundAmount(QStringLiteral("总金额"), t.amount));
        setIfChanged(SQL_ZB, QStringLiteral("ZCB"),
                     TFormDM::RoundAmount(QStringLiteral("总成本"), t.cost));
        setIfChanged(SQL_ZB, QStringLiteral("ZCE"),
                     TFormDM::RoundAmount(QStringLiteral("总差额"), t.difference));
    }
    return t;
}

// Leaves SQL_MX inserting or editing, so the caller can set fields at once and has to post
// afterwards. Only the current line is tested; an empty line elsewhere is not looked for. Once a
// fill has posted a line with a product, the next call appends.
void TransferBill::nextFillLine() {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    if (SQL_MX.isEmpty() || !SQL_MX.asString(QStringLiteral("SPBM")).isEmpty())
        SQL_MX.append();
    else
        SQL_MX.edit();
}

int TransferBill::fillFromStock(const QString& category) {
    // The KC_ aliases keep the stock columns apart from those of S.*. The inner join leaves out
    // stock whose product no longer exists, and stock of zero or below is not transferred.
    QString sql = QStringLiteral("select S.*,K.KCSL as KC_KCSL,K.CBJJ as KC_CBJJ from KC_KCDTB K "
                                 "inner join BM_SP S on S.BM=K.SPBM where K.BMBM=? and K.KCSL>0");
    QVariantList binds = {outStore()};
    if (!category.isEmpty() && category != QLatin1String("%")) {
        // The category is matched as a prefix: "01" becomes "01%" and finds "01" as well as
        // "0102".
        sql += QStringLiteral(" and S.LB like ?");
        binds << category + QLatin1Char('%');
    }
    Dataset rows(&connection());
    rows.open(sql + QStringLiteral(" order by S.BM"), binds);
    ControlsDisabled walk(SQL_MX);
    for (rows.first(); !rows.eof(); rows.next()) {
        nextFillLine();
        copyProduct(rows);
        const double quantity = rows.asFloat(QStringLiteral("KC_KCSL"));
        const double cost = StockCostOrPurchasePrice(rows.asFloat(QStringLiteral("KC_CBJJ")),
                                                     rows.asFloat(QStringLiteral("JJ")));
        // At cost priceColumn_ is CBJJ, which is not read from the product row; the 0 is a filler
        // that valueAtPriceKind ignores.
        const double price =
            valueAtPriceKind(cost, priceColumn_ == kCost ? 0 : rows.asFloat(priceColumn_));
        SQL_MX.setValue(QStringLiteral("SL"), quantity);
        SQL_MX.setValue(kCost, cost);
        SQL_MX.setValue(QStringLiteral("DJ"), price);
        SQL_MX.setValue(QStringLiteral("JE"), amountOf(quantity, price));
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    // Counts the source rows, each of which filled one line; 0 means that nothing matched.
    return rows.recordCount();
}

int TransferBill::fillFromReceipt(const QString& receiptNo) {
    const bool atCost = priceColumn_ == kCost;
    Dataset rows(&connection());
    // At cost a constant 0 takes the place of the price column, so the result has a PRICE field
    // either way. The left join keeps receipt lines whose product is gone.
    rows.open(QStringLiteral("select M.SPBM,M.SPMC,M.SX01,M.SX02,M.SX03,M.SX04,M.JLDW,M.SL,M.DJ,"
                             "M.JE,") +
                  (atCost ? QStringLiteral("0") : QStringLiteral("S.") + priceColumn_) +
                  QStringLiteral(" as PRICE from RKD_MX M left join BM_SP S on S.BM=M.SPBM "
                                 "where M.ID=? order by M.XH"),
              {receiptNo});
    ControlsDisabled walk(SQL_MX);
    for (rows.first(); !rows.eof(); rows.next()) {
        nextFillLine();
        for (const char* f : {"SPBM", "SPMC"})
            SQL_MX.setValue(QLatin1String(f), rows.value(QLatin1String(f)));
        for (const char* f : kProductColumns)
            SQL_MX.setValue(QLatin1String(f), rows.value(QLatin1String(f)));
        const double quantity = rows.asFloat(QStringLiteral("SL"));
        const double receiptPrice = rows.asFloat(QStringLiteral("DJ"));
        SQL_MX.setValue(QStringLiteral("SL"), quantity);
        SQL_MX.setValue(kCost, receiptPrice);
        if (atCost) {
            SQL_MX.setValue(QStringLiteral("DJ"), receiptPrice);
            // The receipt's amount is copied, not computed: 3 pieces booked at 10.00 with a DJ of
            // 3.33 would otherwise come out as 9.99.
            SQL_MX.setValue(QStringLiteral("JE"), rows.asFloat(QStringLiteral("JE")));
        } else {
            const double price = rows.asFloat(QStringLiteral("PRICE"));
            SQL_MX.setValue(QStringLiteral("DJ"), price);
            SQL_MX.setValue(QStringLiteral("JE"), amountOf(quantity, price));
        }
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    return rows.recordCount();
}

// Only products and quantities come from the source bill. Costs and prices are read anew, so the
// new lines can differ in value from the bill they were copied from.
int TransferBill::fillFromBill(Source source, const QString& billNo) {
    const QString table =
        source == Source::Transfer ? QStringLiteral("DBD_MX") : QStringLiteral("BHD_MX");
    const bool atCost = priceColumn_ == kCost;
    Dataset rows(&connection());
    // The store condition belongs to the join, not to the where clause: a product without a stock
    // row in the out store still yields its line, and its cost is then worked out from JJ. The
    // store is bound first because its mark comes first.
    rows.open(QStringLiteral("select M.SPBM,M.SPMC,M.SX01,M.SX02,M.SX03,M.SX04,M.JLDW,M.SL,S.JJ,") +
                  (atCost ? QStringLiteral("0") : QStringLiteral("S.") + priceColumn_) +
                  QStringLiteral(" as PRICE,K.CBJJ as KC_CBJJ from ") + table +
                  QStringLiteral(" M left join BM_SP S on S.BM=M.SPBM left join KC_KCDTB K on "
                                 "K.SPBM=M.SPBM and K.BMBM=? where M.ID=? order by M.XH"),
              {outStore(), billNo});
    ControlsDisabled walk(SQL_MX);
    for (rows.first(); !rows.eof(); rows.next()) {
        nextFillLine();
        for (const char* f : {"SPBM", "SPMC"})
            SQL_MX.setValue(QLatin1String(f), rows.value(QLatin1String(f)));
        for (const char* f : kProductColumns)
            SQL_MX.setValue(QLatin1String(f), rows.value(QLatin1String(f)));
        const double quantity = rows.asFloat(QStringLiteral("SL"));
        const double cost = StockCostOrPurchasePrice(rows.asFloat(QStringLiteral("KC_CBJJ")),
                                                     rows.asFloat(QStringLiteral("JJ")));
        const double price = valueAtPriceKind(cost, rows.asFloat(QStringLiteral("PRICE")));
        SQL_MX.setValue(QStringLiteral("SL"), quantity);
        SQL_MX.setValue(kCost, cost);
        SQL_MX.setValue(QStringLiteral("DJ"), price);
        SQL_MX.setValue(QStringLiteral("JE"), amountOf(quantity, price));
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    return rows.recordCount();
}

// An empty text means no objection. When no confirmation is required, a posted in side is no
// obstacle, because applyEffects takes it back itself.
QString TransferBill::kindUnauditRefusal(const Dataset& header) {
    if (TransferNeedsConfirm && header.asString(QStringLiteral("QR")) == QLatin1String("T"))
        return confirmedRefusal();
    return {};
}

// An audit of a line with SL 3, DBCB 24 and JE 30 takes 3 out of the out store at 24 and, if the
// in side is due, puts 3 into the in store at 30. The un-audit posts the same figures in the
// opposite directions.
void TransferBill::applyEffects(PostContext& ctx) {
    const QString out = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("DCBMBM")));
    const QString in = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("DRBMBM")));
    // The in side moves with the audit only while no confirmation is required; the un-audit
    // takes back exactly what is posted, as the stored QR says.
    const bool inSide = ctx.audit ? !ctx.options.TransferNeedsConfirm
                                  : ctx.header.asString(QStringLiteral("QR")) == QLatin1String("T");
    LineMoves moves(ctx.lines);
    for (int r = ctx.lines.recordCount() - 1; r >= 0; --r) {
        const QString product = ctx.lines.valueAt(r, QStringLiteral("SPBM")).toString();
        if (product.isEmpty())
            continue;
        const double quantity = ctx.lines.valueAt(r, QStringLiteral("SL")).toDouble();
        // The out side uses the transfer cost and the in side below uses JE; the gap between them
        // is the line's DBCE.
        moves.add(r, {.store = out,
                      .product = product,
                      .direction = ctx.audit ? StockMove::Out : StockMove::In,
                      .quantity = quantity,
                      .amount = ctx.lines.valueAt(r, QStringLiteral("DBCB")).toDouble(),
                      .subject = outSubject()});
        if (inSide)
            moves.add(r, {.store = in,
                          .product = product,
                          .direction = ctx.audit ? StockMove::In : StockMove::Out,
                          .quantity = quantity,
                          .amount = ctx.lines.valueAt(r, QStringLiteral("JE")).toDouble(),
                          .subject = inSubject()});
    }
    moves.post(ctx);
    // QR changes only after the moves are posted, so a refused posting does not touch it. An
    // un-audit ends at "F", as does an audit that leaves the in side to a later confirmation.
    ctx.header.edit();
    ctx.header.setValue(QStringLiteral("QR"),
                        ctx.audit && inSide ? QStringLiteral("T") : QStringLiteral("F"));
}
