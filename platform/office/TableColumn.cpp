#include "platform/office/TableColumn.h"

#include "platform/db/Dataset.h"
#include "platform/db/DatasetFields.h"

#include <QDate>
#include <QDateTime>
#include <QTime>

QList<TableColumn> TableColumn::fromDataset(Dataset& dataSet) {
    QList<TableColumn> columns;
    DatasetFields& fields = DatasetFields::of(dataSet);
    for (const QString& name : fields.names()) {
        const FieldDef* def = fields.field(name);
        if (!def || !def->visible)
            continue;
        Kind kind = Text;
        switch (def->kind) {
        case FieldKind::Integer:
            kind = Integer;
            break;
        case FieldKind::BCD:
        case FieldKind::Float:
            kind = Float;
            break;
        case FieldKind::Date:
            kind = Date;
            break;
        case FieldKind::DateTime:
            kind = def->tag != 0 ? DateTimeSeconds : DateTime;
            break;
        case FieldKind::Unknown:
        case FieldKind::String:
        case FieldKind::Boolean:
            break;
        }
        columns << TableColumn{def->name, fields.caption(name), kind};
    }
    return columns;
}

QString TableColumn::displayText(const QVariant& value, Kind kind) {
    if (value.isNull())
        return {};
    switch (kind) {
    case Date:
    case DateTime: {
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
    case Float: {
        bool ok = false;
        const double d = value.toDouble(&ok);
        return ok ? QString::number(d, 'f', 2) : value.toString();
    }
    case Integer:
    case Text:
        break;
    }
    return value.toString();
}
