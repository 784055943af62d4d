/*
 * Builds a select over stock and product rows from a request, totals the rows it yields, and
 * changes stock rows in two ways: a bulk delete and a guarded update of a single row. ListQuery
 * and ProductCount take their conditions from the same department and category helpers, so the
 * list and the footer's count cover the same scope. Condition text and bind values grow together,
 * which makes the order of the appends matter. SaveCorrection calls ReadRow under its locks and
 * compares the result with the values handed in as opened.
 */
#include "inventory/StockList.h"

#include "inventory/StockRounding.h"
#include "platform/db/Connection.h"
#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DecimalRounding.h"

namespace StockList {

namespace {

using MovementSources::Departments;
using MovementSources::Statement;

// A null KCSL satisfies none of these comparisons, so a row without a quantity appears in the
// unfiltered list alone. An index outside the enum falls to the default and filters nothing, like
// AllRows.
const char* displayCondition(int type) {
    switch (type) {
    case NonZeroQuantity:
        return " and K.KCSL<>0";
    case ZeroQuantity:
        return " and K.KCSL=0";
    case NegativeQuantity:
        return " and K.KCSL<0";
    case ZeroQuantityWithValue:
        return " and K.KCSL=0 and K.KCJE<>0";
    case ValueZeroQuantityNot:
        return " and K.KCSL<>0 and K.KCJE=0";
    default:
        return "";
    }
}

// The bind is appended as the text is returned, so the call must stand where the text joins the
// statement. The match is by prefix: category 01 also takes in 0102.
QString categoryCondition(const QString& category, QVariantList& binds) {
    if (category.isEmpty() || category == QLatin1String("%"))
        return QString();
    binds << Dialect::likeValue(category, Dialect::Match::Prefix);
    return QStringLiteral(" and ") + Dialect::like(QStringLiteral("S.LB"));
}

// Rounding per row makes the footer the sum of rounded row amounts: two rows of 0.333 x 1 at two
// decimals give 0.33 + 0.33 = 0.66, where rounding the sum would give 0.67.
double worth(const Dataset& list, int row, int price, int quantity, int decimals) {
    return StockRounding::round(
        list.valueAt(row, price).toDouble() * list.valueAt(row, quantity).toDouble(), decimals);
}

} // namespace

QString ListColumns() {
    // The grid's columns in its order, then what the row actions and the quick filter read.
    return QStringLiteral("S.BM,S.TM,S.MC,S.SX01,S.SX02,S.SX03,S.SX04,S.JLDW,K.KCSL,K.CBJJ,K.KCJE,"
                          "S.PFJ,S.LSJ,S.HYJ,S.HWBH,K.BMBM,K.SPBM,S.JP");
}

Statement ListQuery(const Request& r) {
    Statement st;
    st.sql = QStringLiteral("select ") + ListColumns() +
             QStringLiteral(" from KC_KCDTB K,BM_SP S where K.SPBM=S.BM") +
             QLatin1String(displayCondition(r.displayType));
    // The display condition carries no bind, so the department's values come first and the
    // category's after them, as their marks stand in the text.
    st.sql += Departments::forLogin(r.department).condition(QStringLiteral("K.BMBM"), st.binds);
    st.sql += categoryCondition(r.category, st.binds);
    st.sql += QStringLiteral(" order by K.BMBM,S.LB,S.BM");
    return st;
}

void Open(Dataset& list, const Request& request) {
    const Statement st = ListQuery(request);
    list.open(st.sql, st.binds);
}

Totals Sum(const Dataset& list, int priceDecimals) {
    Totals t;
    if (!list.isOpen())
        return t;
    const int sl = list.fieldIndex(QStringLiteral("KCSL"));
    const int je = list.fieldIndex(QStringLiteral("KCJE"));
    const int pfj = list.fieldIndex(QStringLiteral("PFJ"));
    const int lsj = list.fieldIndex(QStringLiteral("LSJ"));
    const int hyj = list.fieldIndex(QStringLiteral("HYJ"));
    const int four = 4; // the stored places: sums of stored values stay exact
    for (int row = 0; row < list.recordCount(); ++row) {
        // Rounding after each addition drops the binary residue before it can build up: 0.1 + 0.2
        // is kept as 0.3.
        t.quantity = StockRounding::round(t.quantity + list.valueAt(row, sl).toDouble(), four);
        t.value = StockRounding::round(t.value + list.valueAt(row, je).toDouble(), four);
        t.wholesale =
            StockRounding::round(t.wholesale + worth(list, row, pfj, sl, priceDecimals), four);
        t.retail = StockRounding::round(t.retail + worth(list, row, lsj, sl, priceDecimals), four);
        t.member = StockRounding::round(t.member + worth(list, row, hyj, sl, priceDecimals), four);
    }
    return t;
}

// The request's display type is not applied: a list of negative rows still shows the count of
// products in stock. A product held by several departments counts once.
int ProductCount(Connection& conn, const Request& r) {
    QVariantList binds;
    QString sql = QStringLiteral(
        "select count(distinct K.SPBM) from KC_KCDTB K,BM_SP S where K.SPBM=S.BM and K.KCSL>0");
    sql += Departments::forLogin(r.department).condition(QStringLiteral("K.BMBM"), binds);
    sql += categoryCondition(r.category, binds);
    return conn.scalar(sql, binds).toInt();
}

// The sums come from the open list and the count from a new query, so the two agree only if the
// list was opened with this same request.
Totals Summarise(Connection& conn, const Dataset& list, const Request& request, int priceDecimals) {
    Totals t = Sum(list, priceDecimals);
    t.products = ProductCount(conn, request);
    return t;
}

QString ProductCountText(int products) {
    return QStringLiteral("共[") + QString::number(products) + QStringLiteral("]个品种");
}

QString PrintTitle(const Request& request, const QString& departmentText) {
    const QString title = QStringLiteral("库存商品明细表");
    if (request.department.isEmpty() || request.department == QLatin1String("%"))
        return title;
    return departmentText.trimmed() + title;
}

int DeleteEmptyRows(Connection& conn, const QString& department) {
    QVariantList binds;
    // A row whose KCSL or KCJE is null does not match and stays.
    QString sql = QStringLiteral("delete from KC_KCDTB where KCSL=0 and KCJE=0");
    // An empty department is turned into "%", the login's whole range, before the condition is
    // built.
    sql += Departments::forLogin(department.isEmpty() ? QStringLiteral("%") : department)
               .condition(QStringLiteral("BMBM"), binds);
    TransactionScope scope(conn);
    const int n = conn.run(sql, binds);
    scope.commit();
    return n;
}

// A missing row is no error here: exists stays false and the three values stay null.
RowValues ReadRow(Connection& conn, const QString& department, const QString& product) {
    RowValues v;
    conn.query(QStringLiteral("select KCSL,CBJJ,KCJE from KC_KCDTB where BMBM=? and SPBM=?"),
               {department, product}, [&v](QSqlQuery& q) {
                   if (!q.next())
                       return;
                   v.exists = true;
                   // Compared as stored: four places, a null kept apart from 0.
                   auto read = [&q](int i) {
                       const QVariant x = q.value(i);
                       return x.isNull()
                                  ? QVariant()
                                  : QVariant(DecimalRounding::roundHalfAway(x.toDouble(), 4));
                   };
                   v.KCSL = read(0);
                   v.CBJJ = read(1);
                   v.KCJE = read(2);
               });
    return v;
}

// For example, 2.5 at a cost of 1.25 is 3.125 and gives 3.13.
double ProposedValue(double quantity, double cost) {
    return DecimalRounding::money(cost * quantity);
}

void SaveCorrection(Connection& conn, const QString& department, const QString& product,
                    const RowValues& opened, const RowValues& corrected) {
    TransactionScope scope(conn);
    // The lock order of postings: the product, then its stock row.
    conn.lockRow(QStringLiteral("BM_SP"), QStringLiteral("BM"), product);
    const QVariantList key = {department, product};
    // Setting KCSL to itself changes nothing but takes the write lock, so the values read next
    // cannot be altered by another writer before the commit. With no such row it touches nothing,
    // and the read finds the row gone.
    conn.run(QStringLiteral("update KC_KCDTB set KCSL=KCSL where BMBM=? and SPBM=?"), key);
    const RowValues now = ReadRow(conn, department, product);
    if (!now.exists)
        throw DbError(kRowGone);
    // The comparison includes exists and keeps null apart from 0, so opened has to come from
    // ReadRow or be rounded to four places in the same way.
    if (!(now == opened))
        throw DbError(kChangedElsewhere);
    // An empty box writes a null number, typed so that every engine binds it as one.
    auto number = [](const QVariant& v) {
        return v.isNull() ? QVariant(QMetaType::fromType<double>()) : QVariant(v.toDouble());
    };
    conn.run(QStringLiteral("update KC_KCDTB set KCSL=?,CBJJ=?,KCJE=? where BMBM=? and SPBM=?"),
             QVariantList{number(corrected.KCSL), number(corrected.CBJJ), number(corrected.KCJE)} +
                 key);
    scope.commit();
}

} // namespace StockList
