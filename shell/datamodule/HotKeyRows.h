#pragma once

#include <QString>
#include <QVector>

class Dataset;

// The hot-key definitions (GG_KEY_HOT) as the hot-key dialog edits them: the bill ranges it
// offers, the commands of a range, and the key text kept in step with the flags and the key.
namespace HotKeyRows {

struct Range {
    int id = 0;
    QString shortName;
    QString label;
};

// The bill kinds of GG_PZ (ID < 80) plus "%" 全部, QCKCD, QCWLD and QCKMD, by ID. Opened for
// "CLD_POS", the CLD row stands for CLD_POS.
QVector<Range> ranges(Dataset& query, const QString& openedFor);
// GG_KEY_LIST by XH.
void openKeyNames(Dataset& keyNames);
// The commands of a range ("%" all) by XH; rows can be neither added nor removed, and every
// change of CTRL, ALT, SHIFT or KEY_VALUE recomputes MOD_VALUE and KEY_LIST.
void openCommands(Dataset& rows, Dataset& keyNames, const QString& range);
// MOD_VALUE and KEY_LIST of the current row.
void recompute(Dataset& rows, Dataset& keyNames);
// Writes the changed rows in one transaction; throws DbError after a rollback.
void save(Dataset& rows);

} // namespace HotKeyRows
