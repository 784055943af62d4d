/*
 * Keeps what was declared about a dataset's fields, turns field values into display text and
 * passes typed text back to the dataset. The declarations live in a child object of the dataset,
 * found again by its object name, so they share the dataset's lifetime. Look-ups by name go
 * through field(), which adds a missing declaration with a kind read off the visible rows;
 * caption, kindOf, displayText and setText build on it and can therefore add declarations too.
 * formatValue needs no declaration: the format text alone decides between date and number output.
 */
#include "platform/db/DatasetFields.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>

DatasetFields::DatasetFields(Dataset* owner) : QObject(owner), dataset_(owner) {
    setObjectName(QStringLiteral("DatasetFields"));
}

DatasetFields& DatasetFields::of(Dataset& dataSet) {
    if (DatasetFields* f = find(dataSet))
        return *f;
    // The dataset is the parent and deletes the object, so callers must not delete it.
    return *new DatasetFields(&dataSet);
}

DatasetFields* DatasetFields::find(const Dataset& dataSet) {
    return dataSet.findChild<DatasetFields*>(QStringLiteral("DatasetFields"),
                                             Qt::FindDirectChildrenOnly);
}

// The reference points into defs_, and adding another name can move the entries, so use it before
// the next declaration. Names match without letter case and the first spelling stays.
FieldDef& DatasetFields::define(const QString& name, FieldKind kind) {
    for (FieldDef& d : defs_) {
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            // Unknown means the caller gave no kind, so the existing one is kept.
            if (kind != FieldKind::Unknown) {
                d.kind = kind;
                d.kindFromValues = false;
            }
            return d;
        }
    }
    FieldDef d;
    d.name = name;
    d.kind = kind;
    defs_.push_back(d);
    return defs_.back();
}

FieldDef* DatasetFields::field(const QString& name) {
    for (FieldDef& d : defs_)
        if (d.name.compare(name, Qt::CaseInsensitive) == 0) {
            // An Unknown kind is tried again at each call, so a field declared before the open
            // gets its kind once there are values. A kind found this way then stays, also after
            // another open.
            if (d.kind == FieldKind::Unknown) {
                d.kind = inferredKind(name);
                d.kindFromValues = true;
            }
            return &d;
        }
    if (!dataset_->hasField(name))
        return nullptr;
    // The new declaration takes the dataset's spelling of the name, not the caller's.
    const QString real = dataset_->fieldNames().at(dataset_->fieldIndex(name));
    FieldDef& d = define(real, inferredKind(real));
    d.kindFromValues = true;
    return &d;
}

QStringList DatasetFields::names() const {
    QStringList out = dataset_->fieldNames();
    for (const FieldDef& d : defs_) {
        bool known = false;
        for (const QString& o : out)
            known = known || o.compare(d.name, Qt::CaseInsensitive) == 0;
        if (!known)
            out << d.name;
    }
    return out;
}

FieldKind DatasetFields::kindOf(const QString& name) {
    const FieldDef* d = field(name);
    return d ? d->kind : FieldKind::Unknown;
}

FieldKind DatasetFields::inferredKind(const QString& name) const {
    const int c = dataset_->fieldIndex(name);
    if (c < 0 || !dataset_->isOpen())
        return FieldKind::Unknown;
    // The first value that says something decides; a whole number column stays Integer unless
    // any row holds a fraction.
    FieldKind seen = FieldKind::Unknown;
    // These are the visible rows, so an active filter can change the answer. A column with nothing
    // but nulls stays Unknown.
    for (int r = 0; r < dataset_->recordCount(); ++r) {
        const QVariant v = dataset_->valueAt(r, c);
        if (v.isNull() || !v.isValid())
            continue;
        switch (v.typeId()) {
        case QMetaType::Double:
        case QMetaType::Float:
            return FieldKind::Float;
        case QMetaType::Int:
        case QMetaType::LongLong:
        case QMetaType::UInt:
        case QMetaType::ULongLong:
            seen = FieldKind::Integer;
            break;
        case QMetaType::QDate:
            return FieldKind::Date;
        case QMetaType::QDateTime:
            return FieldKind::DateTime;
        case QMetaType::Bool:
            return FieldKind::Boolean;
        default:
            // Text after a whole number does not decide: the values 1, 'x', 2.5 give Float, while
            // 'x' in the first row gives String.
            if (seen == FieldKind::Unknown)
                return FieldKind::String;
        }
    }
    return seen;
}

QString DatasetFields::caption(const QString& name) {
    const FieldDef* d = field(name);
    return d && !d->displayLabel.isEmpty() ? d->displayLabel : name;
}

QString DatasetFields::displayText(const QString& name, const QVariant& value) {
    const FieldDef* d = field(name);
    if (!d || d->displayFormat.isEmpty())
        return value.toString();
    return formatValue(value, d->displayFormat);
}

void DatasetFields::setText(const QString& name, const QString& text) {
    const FieldDef* d = field(name);
    if (d && d->onSetText) {
        d->onSetText(*dataset_, d->name, text);
        return;
    }
    // Cleared text is stored as null, not as an empty string.
    dataset_->setValue(name, text.isEmpty() ? QVariant() : QVariant(text));
}

int DatasetFields::decimalsOf(const QString& format) {
    const qsizetype dot = format.indexOf(QLatin1Char('.'));
    // Without a point, a 0 still asks for a whole number: "#,##0" gives 0, while "#" gives -1.
    if (dot < 0)
        return format.contains(QLatin1Char('0')) ? 0 : -1;
    int n = 0;
    for (qsizetype i = dot + 1; i < format.size(); ++i)
        if (format.at(i) == QLatin1Char('0') || format.at(i) == QLatin1Char('#'))
            ++n;
    return n;
}

QString DatasetFields::formatValue(const QVariant& value, const QString& format) {
    if (value.isNull() || !value.isValid())
        return QString();
    const QString f = format.toLower();
    if (f.contains(QLatin1String("yy"))) {
        QDateTime dt;
        if (value.typeId() == QMetaType::QDate)
            dt = QDateTime(value.toDate(), QTime());
        else if (value.typeId() == QMetaType::QDateTime)
            dt = value.toDateTime();
        else {
            const QString s = value.toString();
            // The first 19 characters reach to the seconds, so a fraction after them is dropped. A
            // bare date fails here and is read from its 10 characters, with midnight as the time.
            dt = QDateTime::fromString(s.left(19), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
            if (!dt.isValid())
                dt =
                    QDateTime(QDate::fromString(s.left(10), QStringLiteral("yyyy-MM-dd")), QTime());
        }
        if (!dt.isValid())
            return value.toString();
        QString qt = f;
        // Months must become MM before nn becomes mm, or minutes would turn into months.
        // "YYYY-MM-DD hh:nn" is lowered to "yyyy-mm-dd hh:nn" and ends as "yyyy-MM-dd HH:mm".
        qt.replace(QLatin1String("mm"), QLatin1String("MM"))
            .replace(QLatin1String("hh"), QLatin1String("HH"));
        qt.replace(QLatin1String("nn"), QLatin1String("mm"));
        return dt.toString(qt);
    }
    bool ok = false;
    const double d = value.toDouble(&ok);
    const int decimals = decimalsOf(format);
    // A value that is no number, or a format without decimal places to read, leaves the value's
    // plain text.
    if (!ok || decimals < 0)
        return value.toString();
    if (format.contains(QLatin1Char(','))) {
        QLocale c = QLocale::c();
        return c.toString(d, 'f', decimals);
    }
    return QString::number(d, 'f', decimals);
}
