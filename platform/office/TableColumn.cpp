/*
 * Derives the columns of a table from a dataset's field definitions and turns single values into
 * the text shown for them. Both list builders skip fields the dataset lacks and share columnOf for
 * label, kind and format; they differ in which fields they take and in what order. displayText
 * works from a value, a kind and a format alone, so it also serves columns built by hand.
 */
#include "platform/office/TableColumn.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QTime>

namespace {

// Never yields Time: that kind comes from a lookup or from a column built by the caller. Kinds
// without a case of their own end as Text.
TableColumn::Kind kindOf(const FieldDef& def) {
    switch (def.kind) {
    case FieldKind::Integer:
        return TableColumn::Integer;
    case FieldKind::BCD:
    case FieldKind::Float:
        return TableColumn::Float;
    case FieldKind::Date:
        return TableColumn::Date;
    case FieldKind::DateTime:
        // A nonzero tag asks for the time to be shown along with the date.
        return def.tag != 0 ? TableColumn::DateTimeSeconds : TableColumn::DateTime;
    case FieldKind::Unknown:
    case FieldKind::String:
    case FieldKind::Boolean:
        break;
    }
    return TableColumn::Text;
}

bool isFloating(const QVariant& value) {
    return value.typeId() == QMetaType::Double || value.typeId() == QMetaType::Float;
}

// The label is the first nonempty one of the display label, the name found by the lookup and the
// field name.
TableColumn columnOf(const FieldDef& def, const TableColumn::Lookup& lookup) {
    TableColumn column{def.name, def.displayLabel, kindOf(def), def.displayFormat};
    // The declared kind is not used for such a field. Without a lookup, or when it finds nothing,
    // the column becomes Text.
    if (def.kindFromValues) {
        const std::optional<TableColumn::Known> known = lookup ? lookup(def.name) : std::nullopt;
        column.kind = known ? known->kind : TableColumn::Text;
        if (known && column.label.isEmpty())
            column.label = known->name;
    }
    if (column.label.isEmpty())
        column.label = def.name;
    return column;
}

} // namespace

// Takes the visible fields in the order of the field list.
QList<TableColumn> TableColumn::fromDataset(Dataset& dataSet, const Lookup& lookup) {
    QList<TableColumn> columns;
    DatasetFields& fields = DatasetFields::of(dataSet);
    for (const QString& name : fields.names()) {
        if (!dataSet.hasField(name))
            continue;
        const FieldDef* def = fields.field(name);
        if (def && def->visible)
            columns << columnOf(*def, lookup);
    }
    return columns;
}

// Follows the caller's list and order, so an invisible field is included and one listed twice
// gives two columns. A nonempty label or format from the list replaces that of the definition.
QList<TableColumn> TableColumn::fromFields(Dataset& dataSet, const QList<Shown>& shown,
                                           const Lookup& lookup) {
    QList<TableColumn> columns;
    DatasetFields& fields = DatasetFields::of(dataSet);
    for (const Shown& s : shown) {
        if (!dataSet.hasField(s.field))
            continue;
        const FieldDef* def = fields.field(s.field);
        if (!def)
            continue;
        TableColumn column = columnOf(*def, lookup);
        if (!s.label.isEmpty())
            column.label = s.label;
        if (!s.format.isEmpty())
            column.format = s.format;
        columns << column;
    }
    return columns;
}

QString TableColumn::displayText(const QVariant& value, Kind kind, const QString& format) {
    if (value.isNull())
        return {};
    // A format of its own takes precedence over the kind, whatever the value's type.
    if (!format.isEmpty())
        return DatasetFields::formatValue(value, format);
    switch (kind) {
    case Date:
    case DateTime: {
        // Only the first ten characters of a string count: "2024-03-05 14:07:09" gives
        // "2024-03-05". Text that is no date is returned unchanged.
        const QDate d = value.typeId() == QMetaType::QString
                            ? QDate::fromString(value.toString().left(10), Qt::ISODate)
                            : value.toDate();
        return d.isValid() ? d.toString(QStringLiteral("yyyy-MM-dd")) : value.toString();
    }
    case DateTimeSeconds: {
        const QDateTime t = value.typeId() == QMetaType::QString
                                ? QDateTime::fromString(value.toString().left(19),
                                                        QStringLiteral("yyyy-MM-dd hh:mm:ss"))
                                : value.toDateTime();
        return t.isValid() ? t.toString(QStringLiteral("yyyy-MM-dd hh:mm:ss")) : value.toString();
    }
    case Time: {
        const QTime t =
            value.typeId() == QMetaType::QTime ? value.toTime() : value.toDateTime().time();
        return t.isValid() ? t.toString(QStringLiteral("hh:mm:ss")) : value.toString();
    }
    case Float:
    case Integer: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        // Strings are normalized as well, so "12.50" becomes "12.5", and 'f' avoids exponents.
        // Integer variants go to toString below instead, because a double cannot hold every 64-bit
        // value: 9007199254740993 would end in 2.
        if (ok && (isFloating(value) || value.typeId() == QMetaType::QString))
            return QString::number(d, 'f', QLocale::FloatingPointShortest);
        break;
    }
    case Text:
        // Strings are left alone here, so a code such as "007" keeps its zeros, where an Integer
        // column would show "7".
        if (isFloating(value))
            return QString::number(value.toDouble(), 'f', QLocale::FloatingPointShortest);
        break;
    }
    return value.toString();
}
