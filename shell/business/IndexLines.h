#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The indexes of an account set beyond the primary keys, as the dictionary's Indexes.txt lists
// them: "TABLE COLUMN" (named INDEX_<TABLE>_<COLUMN>), "TABLE C1,C2,... NAME" (several columns,
// named INDEX_<TABLE>_<NAME>), "TABLE COLUMN NAME contains" (an index of contained text) and
// "TABLE C1,C2,... NAME prefix" (C1 searched by prefix through PrefixRange).
struct IndexLine {
    QString table;
    QStringList columns;
    QString name;
    bool contains = false;
    bool prefix = false;
};

// The folder of the shipped dictionary.
QString DictionaryFolder();
// The lines of folder/Indexes.txt ("#" lines are comments); no file gives none. Throws DbError
// naming the line that is not made of plain identifiers.
QList<IndexLine> ReadIndexLines(const QString& folder);
// The name of the shipped index of contained text on table.column ("" none), read once.
QString ContainsIndexName(const QString& table, const QString& column);
