/*
 * Supplies the data for editing hot keys: the ranges to choose from, the key names, the commands
 * of one range, and the write back. openKeyNames has to run before keys are edited, because
 * openCommands installs a handler that calls recompute, which looks names up in that second
 * dataset. As the handler keeps the modifier sum and key text current on every relevant change,
 * save only posts and writes.
 */
#include "shell/datamodule/HotKeyRows.h"

#include "platform/db/Dataset.h"
#include "platform/db/TransactionScope.h"
#include "shell/datamodule/VirtualKeys.h"

#include <algorithm>

namespace HotKeyRows {

QVector<Range> ranges(Dataset& query, const QString& openedFor) {
    QVector<Range> out;
    query.close();
    query.setSql(QStringLiteral("select * from GG_PZ where ID<80"));
    query.open();
    for (query.first(); !query.eof(); query.next()) {
        Range r;
        r.id = query.asInteger(QStringLiteral("ID"));
        r.shortName = query.asString(QStringLiteral("ShortName"));
        r.label = query.asString(QStringLiteral("FullName")) +
                  query.asString(QStringLiteral("Attribute"));
        // Only the short name changes; id and label stay those of the CLD row.
        if (openedFor == QLatin1String("CLD_POS") && r.shortName == QLatin1String("CLD"))
            r.shortName = openedFor;
        out << r;
    }
    query.close();
    out << Range{0, QStringLiteral("%"), QStringLiteral("全部")}
        << Range{2, QStringLiteral("QCKCD"), QStringLiteral("期初库存单")}
        << Range{3, QStringLiteral("QCWLD"), QStringLiteral("期初往来单")}
        << Range{4, QStringLiteral("QCKMD"), QStringLiteral("期初科目单")};
    // The query sets no order, so the sort does. Being stable, it puts a GG_PZ row with ID 2
    // before the fixed QCKCD entry, which was added later.
    std::stable_sort(out.begin(), out.end(),
                     [](const Range& a, const Range& b) { return a.id < b.id; });
    return out;
}

void openKeyNames(Dataset& keyNames) {
    keyNames.close();
    keyNames.setSql(QStringLiteral("select * from GG_KEY_LIST order by XH"));
    keyNames.open();
}

void openCommands(Dataset& rows, Dataset& keyNames, const QString& range) {
    rows.close();
    rows.beforeInsert = nullptr;
    rows.beforeDelete = nullptr;
    rows.onFieldChange = nullptr;
    QString sql = QStringLiteral("select * from GG_KEY_HOT");
    if (range != QLatin1String("%"))
        sql += QStringLiteral(" where ") + Dialect::like(QStringLiteral("RANGE"));
    sql += QStringLiteral(" order by XH");
    rows.setSql(sql);
    // Must follow the same test as the where clause, or placeholder and parameter would not pair
    // up. The comma after the code keeps CLD from matching an entry "CLD_POS,".
    if (range != QLatin1String("%"))
        rows.addParam(Dialect::likeValue(range + QLatin1Char(','), Dialect::Match::Contains));
    rows.setUpdateTable(QStringLiteral("GG_KEY_HOT"));
    rows.setKeyFields({QStringLiteral("XH")});
    rows.open();
    rows.beforeInsert = [](Dataset&) { return false; };
    rows.beforeDelete = [](Dataset&) { return false; };
    // keyNames is captured by reference, so it must live as long as this handler can fire.
    rows.onFieldChange = [&keyNames](Dataset& ds, const QString& field) {
        static const QStringList watched = {QStringLiteral("CTRL"), QStringLiteral("ALT"),
                                            QStringLiteral("SHIFT"), QStringLiteral("KEY_VALUE")};
        // MOD_VALUE and KEY_LIST, which recompute writes, are not watched, so its own writes start
        // no further round.
        if (watched.contains(field, Qt::CaseInsensitive))
            recompute(ds, keyNames);
    };
}

void recompute(Dataset& rows, Dataset& keyNames) {
    const bool ctrl = rows.asString(QStringLiteral("CTRL")) == QLatin1String("T");
    const bool alt = rows.asString(QStringLiteral("ALT")) == QLatin1String("T");
    const bool shift = rows.asString(QStringLiteral("SHIFT")) == QLatin1String("T");
    rows.setValue(QStringLiteral("MOD_VALUE"), VirtualKeys::modifierSum(ctrl, alt, shift));
    // Without a key the modifier sum is still stored, but the key text is emptied.
    const QVariant key = rows.value(QStringLiteral("KEY_VALUE"));
    if (key.isNull() || key.toString().isEmpty()) {
        rows.setValue(QStringLiteral("KEY_LIST"), QString());
        return;
    }
    QString name;
    // Keys are compared as integers and the first match wins. An unlisted key leaves the name
    // empty, and the text is built all the same.
    for (int r = 0; r < keyNames.recordCount(); ++r)
        if (keyNames.valueAt(r, QStringLiteral("KEY_VALUE")).toInt() == key.toInt()) {
            name = keyNames.valueAt(r, QStringLiteral("KEY_NAME")).toString();
            break;
        }
    rows.setValue(QStringLiteral("KEY_LIST"), VirtualKeys::keyListText(ctrl, alt, shift, name));
}

// Posting first brings an edit still in progress into the write. The transaction runs on the
// connection of the rows themselves.
void save(Dataset& rows) {
    rows.post();
    TransactionScope tx(*rows.connection());
    rows.applyUpdates();
    tx.commit();
}

} // namespace HotKeyRows
