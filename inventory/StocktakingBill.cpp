/*
 * Fills a stock-taking bill's lines from the count sheet, from the store's stock rows or from one
 * looked-up product, and turns counted against booked quantity into a difference and an amount.
 * FLAG marks the lines that take part: the header sums read the marked ones and keepSelectedLines
 * deletes the rest. The price column set by readPriceColumn decides the price in all three ways of
 * filling, so it has to be set before them. Auditing posts each line's difference to the store's
 * stock, and undoing the audit posts it the other way.
 */
#include "inventory/StocktakingBill.h"

#include "inventory/StocktakingSheet.h"
#include "masterdata/ProductLookup.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "trade/document/StockPosting.h"

#include <QHash>
#include <QSet>

namespace {

// Limits the codes bound in one statement, so a long product list is spread over several: 1,200
// codes take three.
constexpr int kCodesPerStatement = 500;
const QString kDifference = QStringLiteral("盈亏金额");
// In the order of the first six columns copied from the count sheet; generateFromSheet pairs the
// two by index.
const char* const kProductColumns[] = {"SPMC", "SX01", "SX02", "SX03", "SX04", "JLDW"};

// Compares at the four stored places, so 0.1 + 0.2 equals 0.3 while 5.0001 and 5 differ.
bool sameQuantity(double a, double b) {
    return DecimalRounding::roundHalfAway(a - b, 4) == 0;
}

struct BookRow {
    double quantity = 0;
    double value = 0;
    double cost = 0;
};

// The store's stock rows of the products, by product.
QHash<QString, BookRow> bookRows(Connection& conn, const QString& store,
                                 const QStringList& products) {
    // A product without a stock row gets no entry, and the caller treats that as nothing held at
    // no cost. Null numbers in a row that exists are read as 0.
    QHash<QString, BookRow> out;
    ForEachBoundRun(products, kCodesPerStatement,
                    [&](const QString& marks, const QVariantList& binds) {
                        conn.query(QStringLiteral("select SPBM,KCSL,KCJE,CBJJ from KC_KCDTB where "
                                                  "BMBM=? and SPBM in (") +
                                       marks + QLatin1Char(')'),
                                   QVariantList{store} + binds, [&out](QSqlQuery& q) {
                                       while (q.next())
                                           out.insert(q.value(0).toString(),
                                                      {q.value(1).toDouble(), q.value(2).toDouble(),
                                                       q.value(3).toDouble()});
                                   });
                    });
    return out;
}

// The store's book quantities of the products, read under the rows' locks for the rest of the
// caller's transaction (on the server the missing rows are made empty first, so they are
// locked too; the embedded engine's write lock already keeps every other writer out).
// A product price column of the products, by product.
QHash<QString, double> productPrices(Connection& conn, const QString& column,
                                     const QStringList& products) {
    QHash<QString, double> out;
    // The column name becomes part of the statement's text and cannot be bound, so it is checked
    // before use.
    requirePlainIdentifier(column);
    ForEachBoundRun(
        products, kCodesPerStatement, [&](const QString& marks, const QVariantList& binds) {
            conn.query(QStringLiteral("select BM,") + column +
                           QStringLiteral(" from BM_SP where BM in (") + marks + QLatin1Char(')'),
                       binds, [&out](QSqlQuery& q) {
                           while (q.next())
                               out.insert(q.value(0).toString(), q.value(1).toDouble());
                       });
        });
    return out;
}

// The sign follows the quantity: 2 missing at 3.5 gives -7. Generating from the sheet and editing
// a line both come through here and so round alike.
double differenceAmount(double price, double quantity) {
    return TFormDM::RoundAmount(kDifference, price * quantity);
}

} // namespace

StocktakingBill::StocktakingBill(Connection& conn) : InventoryBill(QStringLiteral("PDD"), conn) {}

// The column found here decides where prices are read: CBJJ stands on the store's stock row, any
// other name is taken as a column of BM_SP.
void StocktakingBill::readPriceColumn() {
    const QVariant kind = connection().scalar(QStringLiteral("select DJ_PDD from GG_XTBL"));
    priceColumn_ = PriceFieldOf(kind.toString(), QStringLiteral("CBJJ"));
}

QString StocktakingBill::bookChangedText(double quantity) {
    return QStringLiteral("当前行商品的[帐面数量]发生变化，其值(即当前库存数量)为") +
           DecimalRounding::decimalText(quantity) + QStringLiteral("。") + QStringLiteral("\r\r") +
           QStringLiteral("建议在该盘点单中取消选择该商品或重新生成盘点单。");
}

// Takes both candidates so that the caller need not ask which applies; the one not chosen may be
// empty or 0.
double StocktakingBill::valueOf(const QVariant& price, const QVariant& cost) const {
    return priceColumn_ == QLatin1String("CBJJ") ? cost.toDouble() : price.toDouble();
}

// Replaces the bill's lines with one for each product whose count differs from the book, already
// marked, and returns how many were made. The sheet, the stock and the prices are read in full
// before the old lines go, so a failing read leaves them in place.
int StocktakingBill::generateFromSheet(const QString& store) {
    struct Counted {
        QString product;
        QVariantList columns; // SPMC, SX01..SX04, JLDW, HWBH
        double count = 0;
    };
    QList<Counted> counted;
    // Maps a product to its index in counted, so a repeated product is merged at its first
    // position and the sheet's order is kept.
    QHash<QString, int> at;
    connection().query(
        QStringLiteral("select SPBM,SPMC,SX01,SX02,SX03,SX04,JLDW,HWBH,SPSL from PDD_FB where "
                       "BMBM=? order by XH"),
        {store}, [&](QSqlQuery& q) {
            while (q.next()) {
                const QString product = q.value(0).toString();
                if (product.isEmpty())
                    continue;
                // A product counted on two rows is one count.
                const auto it = at.constFind(product);
                if (it != at.constEnd()) {
                    // The later row adds its count alone; its name, unit and shelf are dropped.
                    // Counts of 3 and 4 become one of 7.
                    counted[*it].count += q.value(8).toDouble();
                    continue;
                }
                Counted c{product, {}, q.value(8).toDouble()};
                for (int i = 1; i <= 7; ++i)
                    c.columns << q.value(i);
                // The size before the append is the index the new entry is about to take, so this
                // has to come first.
                at.insert(product, int(counted.size()));
                counted << c;
            }
        });
    QStringList products;
    for (const Counted& c : std::as_const(counted))
        products << c.product;
    const QHash<QString, BookRow> book = bookRows(connection(), store, products);
    QHash<QString, double> prices;
    // Under CBJJ the map stays empty, because valueOf then takes the cost from the stock row.
    if (priceColumn_ != QLatin1String("CBJJ"))
        prices = productPrices(connection(), priceColumn_, products);

    RemoveEveryRow(SQL_MX);
    const QString id = billNo();
    ControlsDisabled walk(SQL_MX);
    int made = 0;
    for (const Counted& c : std::as_const(counted)) {
        const auto row = book.constFind(c.product);
        // No stock row means 0 held, so a product counted as 0 that the store never stocked gets
        // no line either.
        const double held = row == book.constEnd() ? 0 : row->quantity;
        if (sameQuantity(held, c.count))
            continue;
        const double price =
            valueOf(prices.value(c.product), row == book.constEnd() ? 0.0 : row->cost);
        SQL_MX.append();
        SQL_MX.setValue(QStringLiteral("ID"), id);
        // Counts the lines made, not the sheet's rows, so the numbers run from 1 without gaps
        // where products were skipped.
        SQL_MX.setValue(QStringLiteral("XH"), ++made);
        SQL_MX.setValue(QStringLiteral("SPBM"), c.product);
        for (int i = 0; i < 6; ++i)
            SQL_MX.setValue(QLatin1String(kProductColumns[i]), c.columns.at(i));
        SQL_MX.setValue(QStringLiteral("HWBH"), c.columns.at(6));
        SQL_MX.setValue(QStringLiteral("FLAG"), QStringLiteral("T"));
        SQL_MX.setValue(QStringLiteral("DJ"), price);
        SQL_MX.setValue(QStringLiteral("SPSL"), c.count);
        // Counted less booked: 8 found where 10 are booked gives SL -2 and, at a price of 3.5, JE
        // -7.
        const double difference = c.count - held;
        SQL_MX.setValue(QStringLiteral("SL"), difference);
        SQL_MX.setValue(QStringLiteral("JE"), differenceAmount(price, difference));
        // A quantity other than 0 also proves that the stock row was found, which the use of row
        // below relies on. Otherwise ZMSL and KCJE are not set.
        if (held != 0) {
            SQL_MX.setValue(QStringLiteral("ZMSL"), held);
            SQL_MX.setValue(QStringLiteral("KCJE"), row->value);
        }
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    return made;
}

// Makes a line for each stock row that passes the filter, with the count preset to the book
// quantity and the mark off, and returns their number. SL and JE are not set here; countChanged
// works them out when a count is entered.
int StocktakingBill::generateFromStock(const QString& store, const StockFilter& filter) {
    const bool cost = priceColumn_ == QLatin1String("CBJJ");
    if (!cost)
        requirePlainIdentifier(priceColumn_);
    // The price is selected under one alias at a fixed position, so the copying below is the same
    // for a cost and for a product price. The left join keeps products that have no shelf of their
    // own in this store.
    QString sql = QStringLiteral("select S.BM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,S.HWBH,") +
                  (cost ? QStringLiteral("K.CBJJ") : QStringLiteral("S.") + priceColumn_) +
                  QStringLiteral(" as PDD_DJ,K.KCSL,K.KCJE,H.HWBH as BM_HWBH from KC_KCDTB K "
                                 "inner join BM_SP S on S.BM=K.SPBM left join SP_HWBH H on "
                                 "H.BMBM=K.BMBM and H.SPBM=K.SPBM where K.BMBM=?");
    QVariantList binds = {store};
    // Leaving negatives out also drops rows with a quantity of 0 or null; with withNegative set,
    // all of these come in.
    if (!filter.withNegative)
        sql += QStringLiteral(" and K.KCSL>0");
    if (!filter.shelf.isEmpty()) {
        const QString starts = Dialect::likeValue(filter.shelf, Dialect::Match::Prefix);
        sql += QStringLiteral(" and (") + Dialect::like(QStringLiteral("S.HWBH")) +
               QStringLiteral(" or ") + Dialect::like(QStringLiteral("H.HWBH")) + QLatin1Char(')');
        // The pattern is bound twice, once for the product's shelf and once for the store's, as
        // either may match.
        binds << starts << starts;
    }
    if (!filter.category.isEmpty() && filter.category != QLatin1String("%")) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
        binds << Dialect::likeValue(filter.category, Dialect::Match::Prefix);
    }
    sql += QStringLiteral(" order by S.LB,S.BM");
    Dataset rows(&connection());
    // Runs before the lines are removed, so a failing query leaves the bill's lines as they were.
    rows.open(sql, binds);

    RemoveEveryRow(SQL_MX);
    const QString id = billNo();
    // The statement's columns by position: BM, MC, SX01..SX04, JLDW, HWBH, PDD_DJ, KCSL, KCJE,
    // BM_HWBH.
    auto at = [this](const char* f) { return SQL_MX.fieldIndex(QLatin1String(f)); };
    // Pairs of target field and source position, looked up once for all rows. Position 9, the
    // stock quantity, goes to both ZMSL and SPSL, so a fresh line starts without a difference.
    const std::pair<int, int> copied[] = {
        {at("SPBM"), 0}, {at("SPMC"), 1}, {at("SX01"), 2}, {at("SX02"), 3}, {at("SX03"), 4},
        {at("SX04"), 5}, {at("JLDW"), 6}, {at("ZMSL"), 9}, {at("SPSL"), 9}, {at("KCJE"), 10}};
    const int lineId = at("ID"), xh = at("XH"), price = at("DJ"), shelf = at("HWBH");
    const int flag = at("FLAG");
    ControlsDisabled walk(SQL_MX);
    for (int r = 0; r < rows.recordCount(); ++r) {
        SQL_MX.append();
        SQL_MX.setValue(lineId, id);
        SQL_MX.setValue(xh, r + 1);
        for (const auto& [to, from] : copied)
            SQL_MX.setValue(to, rows.valueAt(r, from));
        SQL_MX.setValue(price, rows.valueAt(r, 8).toDouble());
        const QString own = rows.valueAt(r, 11).toString();
        // The store's own shelf wins; a missing or blank one falls back to the product's.
        SQL_MX.setValue(shelf, own.trimmed().isEmpty() ? rows.valueAt(r, 7) : QVariant(own));
        // Unmarked lines stay out of the header sums and are deleted by keepSelectedLines unless
        // they are marked first.
        SQL_MX.setValue(flag, QStringLiteral("F"));
        SQL_MX.post();
    }
    if (!SQL_MX.isEmpty())
        SQL_MX.first();
    return rows.recordCount();
}

// Quantity and cost are requested under the names KC_KCSL and KC_CBJJ. Match::Code looks up by
// code; any other mode uses the typed search.
void StocktakingBill::findProducts(Dataset& rows, const QString& text, Match mode,
                                   const QString& store) {
    rows.setConnection(&connection());
    ProductLookup::Options options;
    options.store = store;
    options.stock = ProductLookup::Stock::Any;
    options.quantityAs = QStringLiteral("KC_KCSL");
    options.costAs = QStringLiteral("KC_CBJJ");
    ProductLookup::open(
        rows, text, mode == Match::Code ? ProductLookup::byCode : ProductLookup::typed, options);
}

// Writes the product into the current line and leaves that line unposted. The product row must
// carry the price column unless the price is CBJJ.
void StocktakingBill::fillFromProduct(const Dataset& product, const QString& store) {
    const QString code = product.asString(QStringLiteral("BM"));
    // A line already being inserted or edited keeps its state; only a browsed one is switched to
    // editing.
    if (SQL_MX.state() == Dataset::Browse)
        SQL_MX.edit();
    SQL_MX.setValue(QStringLiteral("SPBM"), code);
    SQL_MX.setValue(QStringLiteral("SPMC"), product.value(QStringLiteral("MC")));
    for (const char* f : {"SX01", "SX02", "SX03", "SX04", "JLDW"})
        SQL_MX.setValue(QLatin1String(f), product.value(QLatin1String(f)));
    SQL_MX.setValue(QStringLiteral("HWBH"), ShelfCodeOf(connection(), store, code,
                                                        product.asString(QStringLiteral("HWBH"))));
    SQL_MX.setValue(QStringLiteral("FLAG"), QStringLiteral("T"));
    Dataset row(&connection());
    // The book figures are read now from the stock row, not taken from the lookup's result, which
    // may be older.
    row.open(QStringLiteral("select KCSL,KCJE,CBJJ from KC_KCDTB where BMBM=? and SPBM=?"),
             {store, code});
    const bool held = !row.isEmpty();
    const double price = priceColumn_ == QLatin1String("CBJJ")
                             ? (held ? row.asFloat(QStringLiteral("CBJJ")) : 0.0)
                             : product.asFloat(priceColumn_);
    SQL_MX.setValue(QStringLiteral("ZMSL"), held ? row.value(QStringLiteral("KCSL")) : QVariant());
    // The count starts as the book quantity, so there is no difference yet: SL is cleared and JE
    // set to 0 until countChanged runs. Without a stock row, the quantities and the value are
    // cleared.
    SQL_MX.setValue(QStringLiteral("SPSL"), held ? row.value(QStringLiteral("KCSL")) : QVariant());
    SQL_MX.setValue(QStringLiteral("SL"), QVariant());
    SQL_MX.setValue(QStringLiteral("KCJE"), held ? row.value(QStringLiteral("KCJE")) : QVariant());
    SQL_MX.setValue(QStringLiteral("DJ"), price);
    SQL_MX.setValue(QStringLiteral("JE"), 0);
}

// To be called after SPSL has been set on the current line. Entering a count also selects the
// line, which is how lines generated unmarked from stock come to take part.
void StocktakingBill::countChanged() {
    if (SQL_MX.state() == Dataset::Browse)
        SQL_MX.edit();
    SQL_MX.setValue(QStringLiteral("FLAG"), QStringLiteral("T"));
    const double difference =
        SQL_MX.asFloat(QStringLiteral("SPSL")) - SQL_MX.asFloat(QStringLiteral("ZMSL"));
    SQL_MX.setValue(QStringLiteral("SL"), difference);
    SQL_MX.setValue(QStringLiteral("JE"),
                    differenceAmount(SQL_MX.asFloat(QStringLiteral("DJ")), difference));
}

// Reprices the existing difference: with SL -2, a change of DJ from 3.5 to 4 moves JE from -7 to
// -8. The mark and the quantities stay as they are.
void StocktakingBill::priceChanged() {
    if (SQL_MX.state() == Dataset::Browse)
        SQL_MX.edit();
    SQL_MX.setValue(QStringLiteral("JE"), differenceAmount(SQL_MX.asFloat(QStringLiteral("DJ")),
                                                           SQL_MX.asFloat(QStringLiteral("SL"))));
}

// Writes just the rows whose mark differs. The header totals are not refreshed here; that is left
// to sumIntoHeader.
void StocktakingBill::selectAll(bool selected) {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const QString flag = selected ? QStringLiteral("T") : QStringLiteral("F");
    const int column = SQL_MX.fieldIndex(QStringLiteral("FLAG"));
    ControlsDisabled walk(SQL_MX);
    for (int r = SQL_MX.recordCount() - 1; r >= 0; --r)
        if (SQL_MX.valueAt(r, column).toString() != flag)
            SQL_MX.setValueAt(r, column, flag);
    SQL_MX.post();
}

// Adds the signed values unrounded, so gains and losses offset each other; sumIntoHeader does the
// rounding.
StocktakingBill::Sums StocktakingBill::selectedSums() const {
    Sums s;
    if (!SQL_MX.isOpen())
        return s;
    const int flag = SQL_MX.fieldIndex(QStringLiteral("FLAG"));
    const int quantity = SQL_MX.fieldIndex(QStringLiteral("SL"));
    const int amount = SQL_MX.fieldIndex(QStringLiteral("JE"));
    for (int r = 0; r < SQL_MX.recordCount(); ++r) {
        if (SQL_MX.valueAt(r, flag).toString() != QLatin1String("T"))
            continue;
        s.quantity += SQL_MX.valueAt(r, quantity).toDouble();
        s.amount += SQL_MX.valueAt(r, amount).toDouble();
    }
    return s;
}

// An audited bill keeps its header totals, and a closed one is ignored. With marked lines of 5 and
// -2 and an unmarked one of 4, ZSL becomes 3.
void StocktakingBill::sumIntoHeader() {
    if (!isOpen() || isAudited())
        return;
    // Posts a line still being edited before the sums are taken.
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const Sums s = selectedSums();
    setIfChanged(SQL_ZB, QStringLiteral("ZSL"),
                 TFormDM::RoundAmount(QStringLiteral("总数量"), s.quantity));
    setIfChanged(SQL_ZB, QStringLiteral("ZJE"),
                 TFormDM::RoundAmount(QStringLiteral("总金额"), s.amount));
}

// Deletes lines without a product or without the mark and returns how many are left, which can be
// 0.
int StocktakingBill::keepSelectedLines() {
    if (SQL_MX.state() != Dataset::Browse)
        SQL_MX.post();
    const int code = SQL_MX.fieldIndex(QStringLiteral("SPBM"));
    const int flag = SQL_MX.fieldIndex(QStringLiteral("FLAG"));
    ControlsDisabled walk(SQL_MX);
    // Goes from the last line up, so a deletion does not shift the lines still to be looked at.
    // The record number r counts from 1 while valueAt counts from 0, hence the separate row.
    for (int r = SQL_MX.recordCount(); r >= 1; --r) {
        const int row = r - 1;
        if (SQL_MX.valueAt(row, code).toString().isEmpty() ||
            SQL_MX.valueAt(row, flag).toString() != QLatin1String("T")) {
            SQL_MX.setRecNo(r);
            SQL_MX.remove();
        }
    }
    normaliseLines();
    return SQL_MX.recordCount();
}

// FLAG is not read here: each line with a product is posted, so unwanted lines must have been
// removed by keepSelectedLines beforehand.
void StocktakingBill::applyEffects(PostContext& ctx) {
    const QString store = StoreOfDepartment(ctx.conn, ctx.header.asString(QStringLiteral("BMBM")));
    // The book quantity is checked on auditing alone; when the audit is undone, the stock already
    // contains the bill's own difference.
    const bool recheck = ctx.audit && recheckBookQuantity;
    const Dataset& lines = ctx.lines;
    const int code = lines.fieldIndex(QStringLiteral("SPBM"));
    const int difference = lines.fieldIndex(QStringLiteral("SL"));
    const int amount = lines.fieldIndex(QStringLiteral("JE"));
    const int booked = lines.fieldIndex(QStringLiteral("ZMSL"));
    LineMoves moves(lines);
    for (int r = lines.recordCount() - 1; r >= 0; --r) {
        const QString product = lines.valueAt(r, code).toString();
        if (product.isEmpty())
            continue;
        // The signed difference is passed on in both directions. A line of -2 posted In lowers the
        // stock by 2 on auditing, and the same -2 posted Out raises it by 2 when the audit is
        // undone.
        StockMove move{.store = store,
                       .product = product,
                       .direction = ctx.audit ? StockMove::In : StockMove::Out,
                       .quantity = lines.valueAt(r, difference).toDouble(),
                       .amount = lines.valueAt(r, amount).toDouble()};
        // The book quantity is compared as the row holds it under the posting's lock; a second
        // line of the product sees the row as the first leaves it.
        if (recheck)
            move.checkQuantity = [expected = lines.valueAt(r, booked).toDouble()](double held) {
                // The expected quantity was copied into the check, so it does not depend on the
                // loop when it runs. Throwing here refuses the posting.
                if (!sameQuantity(held, expected))
                    throw DbError(bookChangedText(held));
            };
        moves.add(r, move);
    }
    // The loop merely gathers the moves; the stock is changed here.
    moves.post(ctx);
}

// Lists the store's stocked products that the sheet or the bill does not contain. No condition is
// put on the quantity, so rows holding 0 or less are listed too.
void MissedProducts(Connection& conn, Dataset& rows, bool fromSheet, const QString& store,
                    const QString& billNo, const QString& category, const QString& shelf) {
    QString sql = QStringLiteral("select S.*,K.KCSL,K.CBJJ,K.KCJE from BM_SP S inner join "
                                 "KC_KCDTB K on S.BM=K.SPBM where K.BMBM=?");
    QVariantList binds = {store};
    if (!shelf.isEmpty()) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.HWBH"));
        binds << Dialect::likeValue(shelf, Dialect::Match::Prefix);
    }
    if (!category.isEmpty() && category != QLatin1String("%")) {
        sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
        binds << Dialect::likeValue(category, Dialect::Match::Prefix);
    }
    // The sheet is compared through the stock row's department and needs no further bind. The
    // bill's lines are looked up in the PDD_MX table by number, so lines not yet saved there still
    // count as missed.
    if (fromSheet) {
        sql += QStringLiteral(" and not exists (select 1 from PDD_FB F where F.BMBM=K.BMBM and "
                              "F.SPBM=S.BM)");
    } else {
        sql += QStringLiteral(" and not exists (select 1 from PDD_MX M where M.ID=? and "
                              "M.SPBM=S.BM)");
        // Added last because its mark stands after those of the store, the shelf and the category.
        binds << billNo;
    }
    rows.setConnection(&conn);
    rows.open(sql + QStringLiteral(" order by S.LB,S.BM"), binds);
}
