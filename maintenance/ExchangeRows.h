#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// The rows of one query held in memory, columns found by name ignoring letter case: what an
// exchange reads on one side and writes on the other, copied by column name.
class ExchangeRows {
public:
    QStringList columns;
    QList<QVariantList> rows;

    // Runs sql with binds on conn and keeps every row. Throws DbError.
    static ExchangeRows read(Connection& conn, const QString& sql, const QVariantList& binds = {});

    int column(const QString& name) const; // -1 when absent
    bool has(const QString& name) const { return column(name) >= 0; }
    QVariant value(int row, const QString& name) const;
    QString text(int row, const QString& name) const;
    double number(int row, const QString& name) const;
    int size() const { return int(rows.size()); }

    // Appends the rows of rowIndexes (appendAll: every row) to table on conn,
    // copying the columns the table also has; the others are left out. A value bound to a
    // column that is not character data is NULL when empty. Returns the rows written.
    int appendTo(Connection& conn, const QString& table, const QList<int>& rowIndexes) const;
    int appendAll(Connection& conn, const QString& table) const;

private:
    QHash<QString, int> index_;
    void buildIndex();
};
