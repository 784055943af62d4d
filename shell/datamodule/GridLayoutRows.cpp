/*
 * Loads one operator's stored column layout and frozen-column count for a report into two
 * datasets, lets them be edited there, and writes both back together. prepare comes first: it
 * opens both datasets, fills in what is missing and installs the handlers that restrict editing.
 * clear and displayedCount then work on those open rows, and save ends the round. A layout row is
 * tied to its grid column by the index in XH, and the reading queries select by UserCode and
 * report name.
 */
#include "shell/datamodule/GridLayoutRows.h"

#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/DMForm.h"

#include <QHash>
#include <memory>

namespace GridLayoutRows {

QString costColumns() {
    return QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML][XSMLL]");
}

QString lockedCostColumns() {
    return QStringLiteral("[JJ][GZJ][CBJJ][KCJE][XSCB][XSML]");
}

// The brackets make this a whole-name match: JJ is found as "[JJ]" but not inside "[CBJJ]". An
// empty name is refused first, since it would otherwise search for "[]".
bool listed(const QString& fieldName, const QString& list) {
    return !fieldName.isEmpty() &&
           list.contains(QLatin1Char('[') + fieldName + QLatin1Char(']'), Qt::CaseInsensitive);
}

// Whatever the borrowed query held before is lost, and it is left closed. The parameters are
// positional, so they must be added in the order of the question marks.
int frozenCount(Dataset& query, const QString& reportName) {
    query.close();
    query.setSql(QStringLiteral("select LS from GG_TB_LS where CZYBM=? and BBName=?"));
    query.addParam(UserCode);
    query.addParam(reportName);
    query.open();
    const int ls = query.isEmpty() ? 0 : query.asInteger(QStringLiteral("LS"));
    query.close();
    return ls;
}

void openRows(Dataset& rows, const QString& reportName) {
    rows.close();
    // Handlers from an earlier prepare come off before the reload; the insert handler would
    // otherwise refuse the rows that prepare appends to a new layout.
    rows.beforeInsert = nullptr;
    rows.onFieldChange = nullptr;
    rows.setSql(
        QStringLiteral("select * from GG_TB_GS where CZYBM=:czybm and BBName=:bn order by XH"));
    rows.setParam(QStringLiteral("czybm"), UserCode);
    rows.setParam(QStringLiteral("bn"), reportName);
    rows.setUpdateTable(QStringLiteral("GG_TB_GS"));
    rows.setKeyFields({QStringLiteral("CZYBM"), QStringLiteral("BBName"), QStringLiteral("XH")});
    rows.open();
}

void openFrozen(Dataset& frozen, const QString& reportName) {
    frozen.close();
    frozen.setSql(QStringLiteral("select * from GG_TB_LS where CZYBM=:czybm and BBName=:bn"));
    frozen.setParam(QStringLiteral("czybm"), UserCode);
    frozen.setParam(QStringLiteral("bn"), reportName);
    frozen.setUpdateTable(QStringLiteral("GG_TB_LS"));
    frozen.setKeyFields({QStringLiteral("CZYBM"), QStringLiteral("BBName")});
    frozen.open();
}

void prepare(Dataset& rows, Dataset& frozen, const QString& reportName,
             const QVector<Column>& columns, int currentFrozen, bool hideCost,
             const QString& extraHidden) {
    openRows(rows, reportName);
    QVector<Column> listedColumns;
    for (const Column& c : columns)
        if (c.tag != 1)
            listedColumns << c;
    if (rows.isEmpty()) {
        for (const Column& c : listedColumns) {
            rows.append();
            rows.setValue(QStringLiteral("CZYBM"), UserCode);
            rows.setValue(QStringLiteral("BBName"), reportName);
            // XH takes the column's own index, not a running number, so a skipped column leaves a
            // gap: of indexes 0, 1, 2 with tag 1 on the second, rows 0 and 2 are made.
            rows.setValue(QStringLiteral("XH"), c.index);
            rows.setValue(QStringLiteral("DisplayName_Old"), c.caption);
            rows.setValue(QStringLiteral("DisplayWidth"), c.width);
            rows.setValue(QStringLiteral("AllowDisplay"),
                          c.visible ? QStringLiteral("T") : QStringLiteral("F"));
            rows.post();
        }
    } else {
        // Widths dragged in the grid become the proposal.
        rows.first();
        // Rows and columns are paired by position, not by XH, so this relies on the columns coming
        // in XH order with the same ones left out as when the rows were made. The shorter side
        // ends the loop.
        for (const Column& c : listedColumns) {
            if (rows.eof())
                break;
            rows.setValue(QStringLiteral("DisplayWidth"), c.width);
            rows.post();
            rows.next();
        }
    }
    rows.first();
    // Installed only now because the append loop above needs inserts to be allowed.
    rows.beforeInsert = [](Dataset&) { return false; };

    if (hideCost) {
        // The handler below outlives this call, so it shares ownership of the map. The map holds
        // the AllowDisplay each locked column had on opening, by XH; that value is kept, whether
        // shown or hidden.
        auto locked = std::make_shared<QHash<int, QVariant>>();
        const QString list = lockedCostColumns() + extraHidden;
        for (int r = 0; r < rows.recordCount(); ++r) {
            const int xh = rows.valueAt(r, QStringLiteral("XH")).toInt();
            for (const Column& c : columns)
                if (c.index == xh && listed(c.fieldName, list))
                    locked->insert(xh, rows.valueAt(r, QStringLiteral("AllowDisplay")));
        }
        rows.onFieldChange = [locked](Dataset& ds, const QString& field) {
            if (field.compare(QLatin1String("AllowDisplay"), Qt::CaseInsensitive) != 0)
                return;
            const auto it = locked->constFind(ds.asInteger(QStringLiteral("XH")));
            // The comparison also stops a loop: should writing the old value back call this
            // handler again, the values are equal and nothing more is written.
            if (it != locked->constEnd() && ds.value(field) != *it)
                ds.setValue(field, *it);
        };
    }

    openFrozen(frozen, reportName);
    // Only a missing row takes currentFrozen; a stored count stays as it is even when the grid now
    // differs.
    if (frozen.isEmpty()) {
        frozen.append();
        frozen.setValue(QStringLiteral("CZYBM"), UserCode);
        frozen.setValue(QStringLiteral("BBName"), reportName);
        frozen.setValue(QStringLiteral("LS"), currentFrozen);
        frozen.post();
    }
}

// The loop ends because each removal shrinks the set, so rows must not carry a beforeDelete
// handler that refuses.
void clear(Dataset& rows) {
    rows.post();
    rows.first();
    while (!rows.isEmpty())
        rows.remove();
}

void save(Connection& conn, Dataset& rows, Dataset& frozen) {
    rows.post();
    frozen.post();
    TransactionScope tx(conn);
    // The frozen row is written by hand and the layout rows last, so that a failure leaves
    // both datasets pending for another try (a dataset takes its rows as written when its own
    // write succeeds, even inside a transaction that is rolled back later).
    if (!frozen.isEmpty()) {
        frozen.first();
        // Deleting before inserting serves a new and an existing row alike. The key comes from the
        // row itself, not from UserCode.
        const QVariantList key = {frozen.value(QStringLiteral("CZYBM")),
                                  frozen.value(QStringLiteral("BBName"))};
        conn.exec(QStringLiteral("delete from GG_TB_LS where CZYBM=? and BBName=?"), key);
        conn.exec(QStringLiteral("insert into GG_TB_LS(CZYBM,BBName,LS) values(?,?,?)"),
                  key + QVariantList{frozen.value(QStringLiteral("LS"))});
    }
    rows.applyUpdates();
    tx.commit();
    // Must follow the commit: the dataset did not write this row itself, and marking it as saved
    // earlier would lose the pending state if a step above failed.
    frozen.acceptChanges();
}

// Reads by row number, so the current row does not move. Only an exact "T" counts.
int displayedCount(Dataset& rows) {
    int n = 0;
    for (int r = 0; r < rows.recordCount(); ++r)
        if (rows.valueAt(r, QStringLiteral("AllowDisplay")).toString() == QLatin1String("T"))
            ++n;
    return n;
}

} // namespace GridLayoutRows
