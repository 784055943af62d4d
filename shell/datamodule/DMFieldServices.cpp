// The data side of the grid and field services: number formats from the account set's decimal
// classes, attribute captions, run-time fields and the checks of typed numbers.
#include "shell/datamodule/DMForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/datamodule/LensPower.h"
#include "shell/datamodule/NumberFormats.h"
#include "shell/datamodule/PriceColumns.h"

namespace {

// A typed value refused: a warning, as every input check of the system gives.
void notice(const QString& text) {
    Prompt::instance().message(nullptr, text, QStringLiteral("提示："), MB::OK | MB::ICONWARNING);
}

// An empty caption falls back to the dataset's own caption for the field, so callers pass one only
// to override the name shown in messages.
QString captionOf(Dataset& dataSet, const QString& field, const QString& caption) {
    return caption.isEmpty() ? DatasetFields::of(dataSet).caption(field) : caption;
}

// The decimal places a typed number may carry in the field.
int decimalPlaces(Dataset& dataSet, const QString& field) {
    // The declared scale wins: a size above 0, or a BCD field of any size including 0, returns the
    // size itself. Otherwise the display format decides, and 2 applies when the field is unknown
    // or the format yields a negative count.
    const FieldDef* d = DatasetFields::of(dataSet).field(field);
    if (!d)
        return 2;
    if (d->size > 0 || d->kind == FieldKind::BCD)
        return d->size;
    const int fromFormat = DatasetFields::decimalsOf(d->displayFormat);
    return fromFormat >= 0 ? fromFormat : 2;
}

// The digit-limit checks shared by the decimal routines: true (after the message) when refused.
bool refuseDecimal(Dataset& dataSet, const QString& field, const QString& text,
                   const QString& caption, double* value) {
    double v = 0;
    QString message;
    if (!DecimalRounding::parseNumber(text, &v)) {
        message = QStringLiteral("[%1]的值[%2]不是合法的数字！");
    } else {
        const int size = decimalPlaces(dataSet, field);
        // The parts are measured on the text plainNumberText returns, not on the raw input.
        // Without a point the decimal part is empty and passes.
        const QString plain = DecimalRounding::plainNumberText(text, v);
        const qsizetype dot = plain.indexOf(QLatin1Char('.'));
        const QString integerPart = dot < 0 ? plain : plain.left(dot);
        const QString decimalPart = dot < 0 ? QString() : plain.mid(dot + 1);
        // Twelve places are shared by both parts: a field with 4 decimals leaves 8 for the integer
        // part, so "12345678.5" passes and "123456789" is refused. When both parts are too long,
        // the second test replaces the first message.
        if (integerPart.size() > 12 - size)
            message = QStringLiteral("对于[%1]的值[%2],其整数部分超出允许范围！");
        if (decimalPart.size() > size)
            message = QStringLiteral("对于[%1]的值[%2],其小数部分超出允许范围！");
    }
    if (!message.isEmpty()) {
        // One arg() call fills both markers, so a "%1" inside the typed text is not substituted
        // again.
        notice(message.arg(captionOf(dataSet, field, caption), text));
        return true;
    }
    // Written only on acceptance, so a refused text leaves the caller's variable as it was.
    // CheckDecimalText passes null because it wants the verdict alone.
    if (value)
        *value = v;
    return false;
}

} // namespace

// Needs a live FormDM, since the decimal classes are read over its main connection. One
// NumberFormats object serves the whole loop.
void TFormDM::ApplyFieldFormats(Dataset& dataSet) {
    Dataset classes(&FormDM->MainConnection);
    NumberFormats formats(classes);
    DatasetFields& fields = DatasetFields::of(dataSet);
    for (const QString& name : fields.names()) {
        FieldDef* d = fields.field(name);
        if (!d)
            continue;
        // Only a null caption leaves the label alone; an empty but non-null one would still
        // replace it.
        const QString label = attributeCaption(name);
        if (!label.isNull())
            d->displayLabel = label;
        if (DatasetFields::isNumeric(d->kind))
            formats.applyTo(*d);
    }
}

void TFormDM::ShowPriceFields(Dataset& dataSet, const QString& visibleList) {
    DatasetFields& fields = DatasetFields::of(dataSet);
    for (const QString& name : fields.names()) {
        if (!PriceColumns::isPriceField(name))
            continue;
        FieldDef* d = fields.field(name);
        // The present visibility is an input to the decision, so a repeated call starts from the
        // last result.
        d->visible = PriceColumns::shown(name, visibleList, d->visible);
    }
}

void TFormDM::HookBCDSetText(Dataset& query, const SetTextHandler& handler) {
    DatasetFields& fields = DatasetFields::of(query);
    for (const QString& name : fields.names()) {
        FieldDef* d = fields.field(name);
        // The test is isNumeric, so each kind it accepts gets the handler, not BCD alone. A tag of
        // 2 or more opts a field out and keeps the handler it has.
        if (d && DatasetFields::isNumeric(d->kind) && d->tag < 2)
            d->onSetText = handler;
    }
}

void TFormDM::AddField(Dataset& dataSet, const QString& fieldName, const QString& displayLabel,
                       int fieldType, int size, int displayWidth, bool visible) {
    FieldKind kind;
    switch (fieldType) {
    case 1:
        kind = FieldKind::String;
        break;
    case 3:
        kind = FieldKind::Integer;
        break;
    case 8:
        kind = FieldKind::BCD;
        break;
    case 9:
        kind = FieldKind::Date;
        break;
    case 11:
        kind = FieldKind::DateTime;
        break;
    // An unknown type code leaves before define(), so the dataset stays unchanged and no error is
    // raised.
    default:
        return;
    }
    FieldDef& d = DatasetFields::of(dataSet).define(fieldName, kind);
    if (kind == FieldKind::String)
        d.size = size;
    // The size argument is ignored for BCD: type 8 with size 2 still gives scale 4, which
    // decimalPlaces then uses as the limit for typed decimals.
    if (kind == FieldKind::BCD) {
        d.precision = 16;
        d.size = 4;
    }
    // For a date-time, size is no length but a switch: 10 selects the date-only display. A
    // positive displayWidth further down still overrides the width of 10.
    if (kind == FieldKind::DateTime && size == 10) {
        d.displayWidth = 10;
        d.displayFormat = QStringLiteral("yyyy-mm-dd");
    }
    d.visible = visible;
    if (!displayLabel.isEmpty())
        d.displayLabel = displayLabel;
    if (displayWidth > 0)
        d.displayWidth = displayWidth;
    // An open dataset is also told to add the field at once; a closed one gets the definition
    // only.
    if (dataSet.isOpen())
        dataSet.addField(fieldName);
}

// Empty text stores null, and refused text leaves the field's old value in place after the
// message.
void TFormDM::SetDecimalFieldText(Dataset& dataSet, const QString& field, const QString& text,
                                  const QString& caption) {
    if (text.isEmpty()) {
        dataSet.setValue(field, QVariant());
        return;
    }
    double value = 0;
    if (!refuseDecimal(dataSet, field, text, caption, &value))
        dataSet.setValue(field, value);
}

bool TFormDM::CheckDecimalText(Dataset& dataSet, const QString& field, const QString& text,
                               const QString& caption) {
    if (text.isEmpty())
        return false;
    return refuseDecimal(dataSet, field, text, caption, nullptr);
}

bool TFormDM::ParseDecimalField(Dataset& dataSet, const QString& field, const QString& text,
                                const QString& caption, double& value) {
    // Empty text is accepted as 0, whereas SetDecimalFieldText stores null for it.
    if (text.isEmpty()) {
        value = 0;
        return false;
    }
    return refuseDecimal(dataSet, field, text, caption, &value);
}

void TFormDM::SetIntegerFieldText(Dataset& dataSet, const QString& field, const QString& text,
                                  const QString& caption) {
    if (text.isEmpty()) {
        dataSet.setValue(field, QVariant());
        return;
    }
    bool ok = false;
    const qlonglong v = text.toLongLong(&ok);
    QString message;
    // Both length and value are limited: "2147483648" has ten characters but changes when cast to
    // int, and "00000000001" has eleven, so both are refused.
    if (!ok)
        message = QStringLiteral("[%1]的值[%2]不是合法的整数！");
    else if (text.size() > 10 || v != qlonglong(int(v))) // integer fields hold 32 bits
        message = QStringLiteral("[%1]的值[%2]超出允许范围！");
    if (!message.isEmpty()) {
        notice(message.arg(captionOf(dataSet, field, caption), text));
        return;
    }
    dataSet.setValue(field, v);
}

// Works on the text the field already holds. True means refused, with the field left as it was; an
// empty field is accepted untouched.
bool TFormDM::NormaliseSignedField(Dataset& query, const QString& fieldName,
                                   const QString& caption) {
    const QString trimmed = query.asString(fieldName).trimmed();
    if (trimmed.isEmpty())
        return false;
    const std::optional<QString> stored = LensPower::normalise(trimmed);
    if (!stored) {
        notice(QStringLiteral("[%1]的值[%2]不是合法的数字！").arg(caption, trimmed));
        return true;
    }
    query.setValue(fieldName, *stored);
    return false;
}

// The result has the opposite sense to NormaliseSignedField: true means the value was stored,
// false that it was refused.
bool TFormDM::NormaliseSignedValue(Dataset& query, const QString& field, const QString& text) {
    const std::optional<QString> stored = LensPower::normalise(text);
    if (!stored) {
        notice(QStringLiteral("[%1]的值[%2]不是合法的数字！")
                   .arg(DatasetFields::of(query).caption(field), text));
        return false;
    }
    // An empty normalised text is stored as null rather than as an empty string.
    query.setValue(field, stored->isEmpty() ? QVariant() : QVariant(*stored));
    return true;
}

// Zero gives an empty text unless force is set. The test is on the exact value, so 0.001 with 2
// decimals still prints "0.00".
QString TFormDM::FormatNumber(int width, int decimals, bool force, double value) {
    if (value == 0 && !force)
        return QString();
    QString s = QString::asprintf("%*.*f", width, decimals, value);
    // The blanks that width added are stripped again: width 8 and 2 decimals turn 3.5 into "
    // 3.50" and then "3.50".
    qsizetype i = 0;
    while (i < s.size() && s.at(i) == QLatin1Char(' '))
        ++i;
    return s.mid(i);
}

bool TFormDM::IsNumber(const QString& text) {
    return !text.isEmpty() && DecimalRounding::parseNumber(text, nullptr);
}

// A point is required, so "12" fails although IsNumber may accept it; the point counts towards the
// 12 characters.
bool TFormDM::IsDecimalText(const QString& text) {
    return text.contains(QLatin1Char('.')) && text.size() <= 12 && IsNumber(text);
}

// The sign is removed before the length test, so 13 characters may be typed in all. A lone "+"
// fails because IsNumber refuses empty text.
bool TFormDM::IsPlusNumber(const QString& text) {
    if (!text.startsWith(QLatin1Char('+')))
        return false;
    const QString rest = text.mid(1);
    return rest.size() <= 12 && IsNumber(rest);
}

// Unreadable text and a typed "0" both give 0, so a caller that must tell them apart needs
// IsNumber first.
int TFormDM::StrToIntOrZero(const QString& text) {
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? v : 0;
}
