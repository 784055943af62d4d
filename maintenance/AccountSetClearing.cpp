/*
 * Builds and runs deletes on the open set, either emptying the ticked tables or removing disabled
 * products. The product path first turns the dictionary GG_TB_MX into one delete statement with a
 * not-exists test per referring table, so the decision and the removal are a single step on the
 * server.
 */
#include "maintenance/AccountSetClearing.h"

#include "platform/db/SqlQuote.h"
#include "platform/db/TransactionScope.h"

#include <QSet>

namespace AccountSetClearing {

QString RightCode() {
    return QStringLiteral("SJQL");
}

// A throw from one delete leaves before the commit, so the deletes already run are undone with it.
void Clear(Connection& conn, const QList<ListedTable>& rows, const TableProgress& progress) {
    TransactionScope tx(conn);
    TableChoice::ForEachTicked(rows, progress, [&](const ListedTable& t) {
        conn.run(QStringLiteral("delete from ") + t.TableName);
    });
    tx.commit();
}

QString UnusedProductsStatement(Connection& conn) {
    QStringList tables;
    QSet<QString> seen;
    conn.query(QStringLiteral("select distinct TableName from GG_TB_MX where MC=?"),
               {QStringLiteral("SPBM")}, [&](QSqlQuery& q) {
                   while (q.next())
                       tables << q.value(0).toString().trimmed();
               });
    QString sql = QStringLiteral("delete from BM_SP where QY_FLAG='F'");
    for (const QString& t : tables) {
        const QString key = t.toUpper();
        // The product table itself is no reference; a listed table the set lacks refers to
        // nothing.
        if (!isPlainIdentifier(t) || key == QLatin1String("BM_SP") || seen.contains(key) ||
            !conn.tableExists(t))
            continue;
        // Upper-cased names go into the set, so a table listed as both "AB" and "ab" adds one
        // test.
        seen.insert(key);
        // A table name cannot be bound, so it is spliced in as text; the identifier check above
        // has to come first.
        sql += QStringLiteral(" and not exists (select 1 from %1 r where r.SPBM=BM_SP.BM)").arg(t);
    }
    return sql;
}

int DeleteUnusedProducts(Connection& conn) {
    const QString sql = UnusedProductsStatement(conn);
    TransactionScope tx(conn);
    const int n = conn.run(sql);
    tx.commit();
    return n;
}

} // namespace AccountSetClearing
