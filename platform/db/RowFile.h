#pragma once

#include "platform/db/Connection.h"

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>

// Rows of one table as a UTF-8 tab-separated text file: the first line holds the column names,
// then one line per row. A field that is "\N" alone is NULL; "\t", "\n", "\r" and "\\" are
// escapes. A field "\Fname" read from a file holds the bytes of the file name beside it.
// Seed data and table export/import share this format.
class RowFile {
public:
    QStringList columns;
    QList<QVariantList> rows; // one QVariant per column; a null QVariant is NULL

    // Reads a file. Throws DbError when it cannot be read or a line has the wrong field count.
    static RowFile read(const QString& path);
    static RowFile parse(const QByteArray& utf8, const QString& sourceName = QString());
    QByteArray toUtf8() const;
    // Throws DbError when the file cannot be written.
    void write(const QString& path) const;

    static QString escapeField(const QVariant& value);
    static QVariant unescapeField(const QString& field);

    // Appends every row to table, copying the fields whose names the table also has (letter case
    // ignored); the other fields are skipped. An empty field bound to a column that is not
    // character data becomes NULL. Runs inside the connection's current transaction (if any) and
    // returns the number of rows appended. Throws DbError. table must come from code or the
    // dictionary.
    int appendTo(Connection& connection, const QString& table) const;
};

// Multi-row INSERT of the given columns, a few hundred values per statement, so a server engine
// gets few round trips. rows hold one value per column. Throws DbError.
void insertRows(Connection& connection, const QString& table, const QStringList& columns,
                const QList<QVariantList>& rows);
