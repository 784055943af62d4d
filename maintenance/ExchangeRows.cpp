#include "maintenance/ExchangeRows.h"

#include "platform/db/RowFile.h"

#include <QSqlQuery>
#include <QSqlRecord>

ExchangeRows ExchangeRows::read(Connection& conn, const QString& sql, const QVariantList& binds) {
    ExchangeRows out;
    conn.query(sql, binds, [&](QSqlQuery& q) {
        const QSqlRecord record = q.record();
        for (int i = 0; i < record.count(); ++i)
            out.columns << record.fieldName(i);
        const int n = int(out.columns.size());
        while (q.next()) {
            QVariantList row;
            row.reserve(n);
            for (int i = 0; i < n; ++i)
                row << q.value(i);
            out.rows << row;
        }
    });
    out.buildIndex();
    return out;
}

void ExchangeRows::buildIndex() {
    index_.clear();
    for (int i = 0; i < columns.size(); ++i)
        index_.insert(columns.at(i).toUpper(), i);
}

int ExchangeRows::column(const QString& name) const {
    return index_.value(name.toUpper(), -1);
}

QVariant ExchangeRows::value(int row, const QString& name) const {
    const int c = column(name);
    return c < 0 ? QVariant() : rows.at(row).at(c);
}

QString ExchangeRows::text(int row, const QString& name) const {
    return value(row, name).toString().trimmed();
}

double ExchangeRows::number(int row, const QString& name) const {
    return value(row, name).toDouble();
}

int ExchangeRows::appendTo(Connection& conn, const QString& table,
                           const QList<int>& rowIndexes) const {
    if (rowIndexes.isEmpty())
        return 0;
    RowFile file;
    file.columns = columns;
    file.rows.reserve(rowIndexes.size());
    for (int r : rowIndexes)
        file.rows << rows.at(r);
    return file.appendTo(conn, table);
}

int ExchangeRows::appendAll(Connection& conn, const QString& table) const {
    if (rows.isEmpty())
        return 0;
    RowFile file;
    file.columns = columns;
    file.rows = rows;
    return file.appendTo(conn, table);
}
