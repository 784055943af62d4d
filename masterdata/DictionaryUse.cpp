/*
 * Finds a table that still holds a given code, and the name to show the user for a table.
 * Candidates come from the data dictionary, so a table not listed there is not searched.
 */
#include "masterdata/DictionaryUse.h"

#include "platform/db/Connection.h"
#include "platform/db/SqlQuote.h"

#include <QSqlQuery>
#include <QStringList>

namespace DictionaryUse {

QString tableHolding(Connection& db, const QString& column, const QString& value,
                     const std::function<bool(const QString& table)>& accept) {
    // The column becomes part of the SQL text and has to be a plain identifier; the value itself
    // is bound.
    requirePlainIdentifier(column);
    QSqlQuery tables = db.exec(QStringLiteral("select distinct TableName from GG_TB_MX "
                                              "where upper(MC)=? order by TableName"),
                               {column.toUpper()});
    QStringList names;
    while (tables.next())
        names << tables.value(0).toString();
    for (const QString& table : std::as_const(names)) {
        // The caller's filter runs before the database is asked whether the table exists. An empty
        // filter accepts every table.
        if (!isPlainIdentifier(table) || (accept && !accept(table)) || !db.tableExists(table))
            continue;
        const QVariant hit = db.scalar(db.dialect().limit(QStringLiteral("select 1 from ") + table +
                                                              QStringLiteral(" where ") + column +
                                                              QStringLiteral("=?"),
                                                          1),
                                       {value});
        if (hit.isValid())
            return table;
    }
    return QString();
}

QString displayName(Connection& db, const QString& table) {
    const auto lookUp = [&db](const QString& name) {
        return db
            .scalar(QStringLiteral("select DisplayName from GG_TB_ZB where TableName=?"), {name})
            .toString();
    };
    QString name;
    // For a table X_MX the entry of X_ZB is tried first, then that of X_MX itself; if both lack a
    // display name, the raw table name is returned.
    if (table.endsWith(QLatin1String("_MX")))
        name = lookUp(table.left(table.size() - 3) + QStringLiteral("_ZB"));
    if (name.isEmpty())
        name = lookUp(table);
    return name.isEmpty() ? table : name;
}

} // namespace DictionaryUse
