/*
 * Reads the dictionary's table list for the dialogs and walks its ticked rows, reporting progress
 * on the way.
 */
#include "maintenance/TableChoice.h"

#include "platform/db/SqlQuote.h"

namespace TableChoice {

QList<ListedTable> Read(Connection& conn, bool withSystemTables) {
    QList<ListedTable> rows;
    const QString sql = QStringLiteral("select TableName,DisplayName,IsType from GG_TB_ZB") +
                        (withSystemTables ? QString() : QStringLiteral(" where IsType<>'5'")) +
                        QStringLiteral(" order by IsType,ID");
    conn.query(sql, {}, [&](QSqlQuery& q) {
        while (q.next()) {
            ListedTable t;
            t.TableName = q.value(0).toString().trimmed();
            t.DisplayName = q.value(1).toString();
            t.IsType = q.value(2).toString().trimmed();
            if (isPlainIdentifier(t.TableName))
                rows << t;
        }
    });
    return rows;
}

void ForEachTicked(const QList<ListedTable>& rows, const TableProgress& progress,
                   const std::function<void(const ListedTable&)>& fn) {
    for (int i = 0; i < rows.size(); ++i) {
        // Progress comes before the tick test, so skipped rows count too: with only the second of
        // two rows ticked the calls are progress(1), progress(2), fn(second).
        if (progress)
            progress(i + 1);
        const ListedTable& t = rows.at(i);
        if (!t.IsExecute)
            continue;
        // Tested again because rows come from the caller, not necessarily from Read.
        requirePlainIdentifier(t.TableName);
        fn(t);
    }
}

} // namespace TableChoice
