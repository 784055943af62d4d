/*
 * Builds the select that finds products by barcode, code or short code, with stock figures on
 * request, and runs it in stages until one finds something. query() only assembles text and bind
 * values; open() executes them. The binds must be added in the order their "?" stand in the
 * finished statement: the total in the column list, then the stock join, then the search terms.
 * Column aliases cannot be bound, so they are checked as plain identifiers before they enter the
 * text.
 */
#include "masterdata/ProductLookup.h"

#include "platform/db/Dataset.h"
#include "platform/db/Dialect.h"
#include "platform/db/SqlQuote.h"

#include <QStringList>

namespace ProductLookup {

namespace {

// A column name of the options: a plain identifier the code chose.
const QString& columnName(const QString& name) {
    requirePlainIdentifier(name);
    return name;
}

} // namespace

Query query(const QString& text, unsigned keys, const Options& options) {
    Query q;
    QString columns = QStringLiteral("P.*");
    // Sums the stock of one store or of all stores per product. A product without stock rows gets
    // null here, not 0.
    if (!options.totalAs.isEmpty()) {
        columns += QStringLiteral(",(select sum(T.KCSL) from KC_KCDTB T where T.SPBM=P.BM");
        if (!options.allStores) {
            columns += QStringLiteral(" and T.BMBM=?");
            q.binds << options.store;
        }
        columns += QStringLiteral(") as ") + columnName(options.totalAs);
    }
    QString from = QStringLiteral(" from BM_SP P");
    QStringList where;
    // The flag is compared as an expression: the planner then finds the product by the indexes
    // of its code and barcode instead of walking the enabled products' index.
    if (options.enabledOnly)
        where << QStringLiteral("P.QY_FLAG||''='T'");
    if (options.stock != Stock::NotJoined) {
        columns += QStringLiteral(",K.KCSL as %1,K.CBJJ as %2")
                       .arg(columnName(options.quantityAs), columnName(options.costAs));
        from +=
            options.stock == Stock::Held ? QStringLiteral(" join") : QStringLiteral(" left join");
        from += QStringLiteral(" KC_KCDTB K on K.SPBM=P.BM and K.BMBM=?");
        // The condition sits in the join, not in the where clause. With a left join, a product
        // whose stock is 0 therefore stays in the result with a null quantity, which lets
        // HeldOrOnOrder still find it through YD_FLAG.
        if (options.stock != Stock::Any)
            from += QStringLiteral(" and K.KCSL>0");
        q.binds << options.store;
        if (options.stock == Stock::HeldOrOnOrder)
            where << QStringLiteral("(K.KCSL>0 or P.YD_FLAG='T')");
    }
    QStringList terms;
    // The keys are bits, and each one set adds a term and a bind. Barcode and Code together give
    // "(P.TM=? or P.BM=?)" with the text bound twice. At least one must be set, since the
    // parentheses are written either way.
    if (keys & Barcode) {
        terms << QStringLiteral("P.TM=?");
        q.binds << text;
    }
    if (keys & Code) {
        terms << QStringLiteral("P.BM=?");
        q.binds << text;
    }
    if (keys & BarcodeEnd) {
        terms << Dialect::like(QStringLiteral("P.TM"));
        q.binds << Dialect::likeValue(text, Dialect::Match::Suffix);
    }
    if (keys & ShortCode) {
        terms << Dialect::like(QStringLiteral("P.JP"));
        q.binds << Dialect::likeValue(text, Dialect::Match::Contains);
    }
    where << QLatin1Char('(') + terms.join(QStringLiteral(" or ")) + QLatin1Char(')');
    q.sql = QStringLiteral("select ") + columns + from + QStringLiteral(" where ") +
            where.join(QStringLiteral(" and ")) + QStringLiteral(" order by P.LB,P.BM");
    return q;
}

void open(Dataset& rows, const QString& text, const Stages& stages, const Options& options) {
    // The order of the stages is their priority: later ones run only while the result is empty. If
    // none finds a product, rows keeps the empty result of the last stage.
    for (const unsigned keys : stages) {
        const Query q = query(text, keys, options);
        rows.open(q.sql, q.binds);
        if (!rows.isEmpty())
            return;
    }
}

} // namespace ProductLookup
