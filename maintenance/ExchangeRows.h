#pragma once

#include "platform/db/Connection.h"

#include <QHash>
#include <QList>
#include <QSet>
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

// On the embedded engine a transaction that reads before it writes cannot take the write lock
// once another writer went first: it writes first (a no-op update of no row, found by the key
// ID), then reads under the lock. Nothing on the server.
void WriteFirst(Connection& target, const QString& table);

// An insert into one table of the columns it shares with a source (by name, letter case
// ignored), values bound in the source's order; rows whose key the table holds already are left
// out. The embedded engine gets one kept statement per row (binding a long statement costs it
// more than it saves), the server a few hundred rows per statement. Empty values bound to a
// column that is not character data are NULL.
class ExchangeInsert {
public:
    // extra: target columns written from overrides even when the source lacks them.
    ExchangeInsert(Connection& target, const QString& table, const QStringList& sourceColumns,
                   const QStringList& extra = {});

    // The insert's column of name, -1 when it writes none.
    int columnOf(const QString& name) const;
    // A source row's values in the insert's order; overrides by insert column.
    QVariantList values(const QVariantList& row, const QHash<int, QVariant>& overrides = {}) const;
    // Inserts the rows; the number the target did not hold yet.
    int run(const QList<QVariantList>& rows);
    // The same, giving the keys (column key, trimmed) of the rows it added: a row another
    // workstation inserted meanwhile waits for that commit and is then left out.
    QSet<QString> runReturning(const QList<QVariantList>& rows, const QString& key);

private:
    void prepare(const QList<QVariantList>& rows);
    void bindRow(const QVariantList& row, QVariantList& binds) const;
    QString statement(qsizetype rows, const QString& tail) const;
    int perStatement() const;
    Connection& target_;
    QString table_, head_, one_;
    QStringList names_;
    QSet<QString> defaulted_;
    QList<int> used_;
    QList<int> source_;
    QList<bool> emptyIsNull_;
};
