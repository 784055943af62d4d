#pragma once

#include <QString>
#include <QStringList>

// Where a master row's code may be referred to: columns that hold the code (looked up in every
// table of the data dictionary that has such a column) and permission-list columns that hold
// it single-quoted among others ('01','0101').
struct CodeUsage {
    QString caption;         // what the code is, in the refusal ("部门")
    QStringList columns;     // BMBM, JBRBM ...
    QStringList rightsLists; // QX_BM ...

    // True, after "该[caption]在[table]中已使用，不能删除！", when some table refers to code.
    bool inUse(const QString& code) const;
};
