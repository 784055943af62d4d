/*
 * Keeps the mapping between sheet titles and grid fields, and uses it to add sheet rows to a
 * dataset. The steps build on each other: open loads or proposes the mapping rows, columnMap turns
 * the selected ones into a field per sheet column, and importRows converts and posts the cells by
 * that map. Imported rows are only posted to the target dataset here; saving them to the database
 * is left to the caller.
 */
#include "masterdata/ImportMapping.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"
#include "platform/db/DbError.h"
#include "platform/db/TransactionScope.h"
#include "platform/office/SheetReader.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QDateTime>
#include <cmath>

namespace ImportMapping {

namespace {

QString textOf(const QVariant& v) {
    // Numeric cells go through decimalText; the result is what a text field stores, what the size
    // check measures and what messages quote.
    if (v.typeId() == QMetaType::Double)
        return DecimalRounding::decimalText(v.toDouble());
    return v.toString();
}

QVariant converted(Dataset& target, const QString& field, const QVariant& cell) {
    DatasetFields& fields = DatasetFields::of(target);
    const FieldDef* def = fields.field(field);
    if (!def)
        throw DbError(QStringLiteral("字段[%1]不存在").arg(field));
    const QString text = textOf(cell);
    // A blank cell becomes null for every kind of field. This has to come before the parsing,
    // where blank text would be refused as a number or date.
    if (!cell.isValid() || text.trimmed().isEmpty())
        return QVariant();
    const QString caption = fields.caption(field);
    if (DatasetFields::isNumeric(def->kind) || def->kind == FieldKind::Integer) {
        // A numeric cell is taken as it is. Text is parsed with a decimal point and no group
        // separators: "12.5" passes, "1,234" is refused. The finite test also stops "nan" and
        // "inf", which parse successfully.
        bool ok = cell.typeId() == QMetaType::Double;
        double n = ok ? cell.toDouble() : text.trimmed().toDouble(&ok);
        if (!ok || !std::isfinite(n))
            throw DbError(QStringLiteral("[%1]的值[%2]不是合法的数字！").arg(caption, text));
        // Rounds half away from zero, so 2.5 is stored as 3.
        if (def->kind == FieldKind::Integer)
            return qlonglong(std::llround(n));
        return n;
    }
    // Text must be in ISO form such as yyyy-MM-dd; a date written with slashes is refused.
    if (DatasetFields::isDate(def->kind)) {
        const QDateTime when = QDateTime::fromString(text.trimmed(), Qt::ISODate);
        if (!when.isValid())
            throw DbError(QStringLiteral("[%1]的值[%2]不是合法的日期！").arg(caption, text));
        return when;
    }
    // Text that is too long is refused, not cut. A size of 0 means no limit.
    if (def->size > 0 && text.size() > def->size)
        throw DbError(QStringLiteral("[%1]的值[%2]超出允许范围！").arg(caption, text));
    return text;
}

} // namespace

bool ColumnMap::anyField() const {
    for (const QString& f : fields)
        if (!f.isEmpty())
            return true;
    return false;
}

void open(Dataset& mapping, const QString& key, const QList<GridField>& columns) {
    mapping.close();
    mapping.setSql(QStringLiteral("select * from GG_IMPORT where BBName=:bbname order by XH"));
    mapping.setParam(QStringLiteral("bbname"), key);
    mapping.open();
    // A saved mapping is used as it stands; columns are proposed only when the key has no row at
    // all.
    if (!mapping.isEmpty())
        return;
    // Counts proposed rows, not grid columns: with the second of three columns hidden, the others
    // get 1 and 2.
    int xh = 0;
    for (const GridField& c : columns) {
        if (!c.visible || c.field.isEmpty())
            continue;
        mapping.append();
        mapping.setValue(QStringLiteral("BBName"), key);
        mapping.setValue(QStringLiteral("XH"), ++xh);
        mapping.setValue(QStringLiteral("ZD"), c.field);
        mapping.setValue(QStringLiteral("ZDMC"), c.caption);
        mapping.setValue(QStringLiteral("XZ"), QStringLiteral("F"));
        mapping.post();
    }
    mapping.first();
}

void save(Dataset& mapping) {
    // An edit still open is posted first so that it is part of what gets written.
    if (mapping.state() != Dataset::Browse)
        mapping.post();
    TransactionScope transaction(*mapping.connection());
    mapping.applyUpdates();
    transaction.commit();
}

ColumnMap columnMap(Dataset& mapping, const Sheet& sheet) {
    ColumnMap map;
    // One entry per sheet title, so an index into fields is also the index of the sheet column.
    for (int i = 0; i < sheet.titles.size(); ++i)
        map.fields << QString();
    if (mapping.state() != Dataset::Browse)
        mapping.post();
    for (mapping.first(); !mapping.eof(); mapping.next()) {
        const QString title = mapping.asString(QStringLiteral("BL")).trimmed();
        if (mapping.asString(QStringLiteral("XZ")) != QLatin1String("T") || title.isEmpty())
            continue;
        const int column = sheet.column(title);
        if (column < 0) {
            map.missingTitle = true;
            return map;
        }
        map.fields[column] = mapping.asString(QStringLiteral("ZD"));
    }
    mapping.first();
    return map;
}

int importRows(Dataset& target, const ColumnMap& map, const Sheet& sheet, int from) {
    QList<int> appended;
    const ControlsDisabled walk(target);
    try {
        // A negative start counts as 0; a start past the last row imports nothing and returns 0.
        for (int r = qMax(0, from); r < sheet.rows.size(); ++r) {
            const int before = target.recordCount();
            target.append();
            // An append can leave the dataset without a new row and raise no error; going on would
            // write the values into whatever row is current.
            if (target.recordCount() == before)
                throw DbError(QStringLiteral("不能增加新行"));
            // Noted before any value is set, so a row that fails halfway is already on the list to
            // take out.
            appended << target.bookmark();
            const QVariantList& cells = sheet.rows.at(r);
            // A row with fewer cells than the map yields an invalid value for the rest, which is
            // converted to null.
            for (int c = 0; c < map.fields.size(); ++c)
                if (!map.fields.at(c).isEmpty())
                    target.setValue(map.fields.at(c),
                                    converted(target, map.fields.at(c), cells.value(c)));
            target.post();
        }
    } catch (...) {
        // The row in progress is cancelled first, so that the cursor can move to the rows already
        // posted.
        if (target.state() == Dataset::Insert || target.state() == Dataset::Edit)
            target.cancel();
        // Goes from the newest row to the oldest; a bookmark that can no longer be found, as for a
        // row just cancelled, is passed over.
        for (int i = int(appended.size()) - 1; i >= 0; --i)
            if (target.gotoBookmark(appended.at(i)))
                target.remove();
        throw;
    }
    return int(appended.size());
}

} // namespace ImportMapping
