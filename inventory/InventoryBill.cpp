/*
 * Holds the line and header handling the stock bills have in common: product look-up, copying a
 * product into a line, pricing, totals and clearing. A typical entry runs from findProducts to
 * copyProduct, then lineChanged once the unit value is set, then calcTotals. The methods work on
 * the current row of SQL_MX and on the header SQL_ZB, and those that walk the lines post a pending
 * edit first.
 */
#include "inventory/InventoryBill.h"

#include "masterdata/ProductLookup.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/datamodule/DMForm.h"

#include <QSet>

namespace {

// Codes per look-up statement: well inside every engine's limit of bound values.
constexpr int kCodesPerStatement = 500;

} // namespace

InventoryBill::InventoryBill(const QString& kind, Connection& conn)
    : BusinessDocument(kind, conn, Tables::Lines) {}

void InventoryBill::findProducts(Dataset& rows, const QString& text, Match mode,
                                 const QString& store) {
    Q_UNUSED(store);
    // Typed text and barcode text share the second query; only a picked code is matched on BM
    // alone.
    if (mode == Match::Code)
        rows.open(QStringLiteral("select * from BM_SP where QY_FLAG='T' and BM=? order by LB,BM"),
                  {text});
    else
        rows.open(QStringLiteral("select * from BM_SP where QY_FLAG='T' and (TM=? or BM=? or ") +
                      Dialect::like(QStringLiteral("JP")) + QStringLiteral(") order by LB,BM"),
                  {text, text, Dialect::likeValue(text, Dialect::Match::Contains)});
}

// With a stock cost of 0 and a purchase price of 12, the result is 12 when negative stock is
// allowed and 0 when it is not.
double StockCostOrPurchasePrice(double stockCost, double purchasePrice) {
    return AllowNegativeStock && stockCost == 0 ? purchasePrice : stockCost;
}

void InventoryBill::copyProduct(const Dataset& product) {
    // Each pair is the line's field first, then the product column it is filled from.
    const std::pair<const char*, const char*> copied[] = {
        {"SPBM", "BM"},   {"SPMC", "MC"},   {"SX01", "SX01"}, {"SX02", "SX02"},
        {"SX03", "SX03"}, {"SX04", "SX04"}, {"JLDW", "JLDW"}};
    // A row already being inserted or edited stays in that state. DJ and JE are not touched here,
    // so JE matches the new product only after DJ is set and lineChanged runs.
    if (SQL_MX.state() == Dataset::Browse)
        SQL_MX.edit();
    for (const auto& [to, from] : copied)
        SQL_MX.setValue(QLatin1String(to), product.value(QLatin1String(from)));
    if (SQL_MX.hasField(QStringLiteral("SL")))
        SQL_MX.setValue(QStringLiteral("SL"), 1);
}

void InventoryBill::lineChanged() {
    if (SQL_MX.state() == Dataset::Browse)
        SQL_MX.edit();
    // SL 3 at DJ 1.25 gives JE 3.75. The row is left unposted, so calcTotals posts it before
    // summing.
    SQL_MX.setValue(
        QStringLiteral("JE"),
        TFormDM::RoundAmount(QStringLiteral("金额"), SQL_MX.asFloat(QStringLiteral("SL")) *
                                                         SQL_MX.asFloat(QStringLiteral("DJ"))));
}

void InventoryBill::calcTotals() {
    // The totals of an audited bill stay as stored, and without an open bill there is nothing to
    // sum.
    if (!isOpen() || isAudited())
        return;
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    double sl = 0, je = 0;
    // Bills whose lines have no SL get only the amount total.
    const bool quantities = SQL_MX.hasField(QStringLiteral("SL"));
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        if (quantities)
            sl += SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble();
        je += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    }
    if (SQL_ZB.hasField(QStringLiteral("ZSL")))
        setIfChanged(SQL_ZB, QStringLiteral("ZSL"),
                     TFormDM::RoundAmount(QStringLiteral("总数量"), sl));
    setIfChanged(SQL_ZB, QStringLiteral("ZJE"), TFormDM::RoundAmount(QStringLiteral("总金额"), je));
}

void InventoryBill::removeLines() {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    ControlsDisabled walk(SQL_MX);
    // Record numbers start at 1, and counting down keeps the numbers of the remaining lines valid
    // after each removal.
    for (int r = SQL_MX.recordCount(); r >= 1; --r) {
        SQL_MX.setRecNo(r);
        SQL_MX.remove();
    }
}

void InventoryBill::findStockedProducts(Dataset& rows, const QString& text, Match mode,
                                        const QString& store) {
    ProductLookup::Options options;
    options.store = store;
    options.stock = AllowNegativeStock ? ProductLookup::Stock::Any : ProductLookup::Stock::Held;
    // These two names are a contract with the callers: AssemblyBill::unitValue reads the cost as
    // KC_CBJJ, so renaming it here breaks that.
    options.quantityAs = QStringLiteral("SL");
    options.costAs = QStringLiteral("KC_CBJJ");
    ProductLookup::open(
        rows, text, mode == Match::Code ? ProductLookup::byCode : ProductLookup::typed, options);
}

bool InventoryBill::enterHeaderProduct(const QString& code, Dataset& product) {
    // The caller may pass a bare Dataset, as AssemblyBill::enterProduct does, so it gets its
    // connection here. It stays open on the found row, from which the caller can read further
    // columns such as FY.
    product.setConnection(&connection());
    product.open(QStringLiteral("select * from BM_SP where QY_FLAG='T' and BM=?"), {code});
    if (product.isEmpty())
        return false;
    SQL_ZB.setValue(QStringLiteral("SPBM"), code);
    SQL_ZB.setValue(QStringLiteral("SPMC"), product.value(QStringLiteral("MC")));
    for (const char* f : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
        SQL_ZB.setValue(QLatin1String(f), product.value(QLatin1String(f)));
    return true;
}

BillRefusal InventoryBill::headerProductRefusal(const QString& productCaption,
                                                const QString& quantityCaption) const {
    // The product is tested before the quantity, so a header lacking both reports the product.
    if (SQL_ZB.asString(QStringLiteral("SPBM")).isEmpty())
        return BillRefusal::emptyField(productCaption);
    if (SQL_ZB.asFloat(QStringLiteral("SL")) <= 0)
        return BillRefusal::because(QLatin1Char('[') + quantityCaption +
                                    QStringLiteral("]不正确！"));
    return {};
}

QStringList UnknownProducts(Connection& conn, const QStringList& codes) {
    // Empty codes are dropped and repeats kept once, at their first place: A, empty, B, A becomes
    // A, B.
    QStringList wanted;
    QSet<QString> seen;
    for (const QString& c : codes)
        if (!c.isEmpty() && !seen.contains(c)) {
            seen.insert(c);
            wanted << c;
        }
    QSet<QString> known;
    // The codes are looked up in runs of at most 500, so 1200 codes take three statements; known
    // gathers the hits of all runs.
    ForEachBoundRun(wanted, kCodesPerStatement,
                    [&conn, &known](const QString& marks, const QVariantList& binds) {
                        conn.query(QStringLiteral("select BM from BM_SP where BM in (") + marks +
                                       QLatin1Char(')'),
                                   binds, [&known](QSqlQuery& q) {
                                       while (q.next())
                                           known.insert(q.value(0).toString());
                                   });
                    });
    QStringList out;
    // Walking wanted instead of the set keeps the caller's order, since a QSet has none. If only B
    // is known, A and B give A.
    for (const QString& c : std::as_const(wanted))
        if (!known.contains(c))
            out << c;
    return out;
}
