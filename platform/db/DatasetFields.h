#pragma once

#include "platform/db/Dataset.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QVector>
#include <functional>

// What a window declares about the fields of a dataset beyond their values: kind, decimal
// places, captions, display formats, visibility, a marker tag and a typed-text handler. The
// declarations belong to the dataset (they outlive open and close); a field that was never
// declared takes its kind from the values of the open dataset.
enum class FieldKind { Unknown, String, Integer, BCD, Float, Date, DateTime, Boolean };

struct FieldDef {
    QString name;
    FieldKind kind = FieldKind::Unknown;
    // The kind was read off the values: nobody declared it.
    bool kindFromValues = false;
    int size = 0;      // text length, or the decimal places of a BCD field
    int precision = 0; // total digits of a BCD field
    QString displayLabel;
    QString displayFormat;
    QString editFormat;
    int tag = 0;
    bool visible = true;
    int displayWidth = 0;
    bool readOnly = false;
    // Typed text for the field (grid edits); when set it decides what the field receives.
    std::function<void(Dataset& dataSet, const QString& field, const QString& text)> onSetText;
};

class DatasetFields : public QObject {
    Q_OBJECT
public:
    // The declarations of a dataset, made on first use.
    static DatasetFields& of(Dataset& dataSet);
    static DatasetFields* find(const Dataset& dataSet);

    // Declares a field (or returns the declaration that exists, its kind updated when given).
    FieldDef& define(const QString& name, FieldKind kind = FieldKind::Unknown);
    // The declaration of a field; for a field of the open dataset not yet declared one is made
    // with the kind its values show. nullptr when the field is neither declared nor present.
    FieldDef* field(const QString& name);
    // The dataset's fields in their order, then the declared fields it does not have.
    QStringList names() const;
    FieldKind kindOf(const QString& name);

    static bool isNumeric(FieldKind kind) {
        return kind == FieldKind::BCD || kind == FieldKind::Float;
    }
    static bool isDate(FieldKind kind) {
        return kind == FieldKind::Date || kind == FieldKind::DateTime;
    }
    // The caption: the display label, else the name.
    QString caption(const QString& name);
    // Value as shown with the field's display format.
    QString displayText(const QString& name, const QVariant& value);
    // Typed text for the current row: through the field's handler when it has one, else assigned.
    void setText(const QString& name, const QString& text);

    // "0.00" / "0." / "#,##0.00" style number formats and "YYYY-MM-DD" style date formats.
    static QString formatValue(const QVariant& value, const QString& format);
    // The decimal places a number format shows ("0.000" -> 3, "0." -> 0), -1 for none.
    static int decimalsOf(const QString& format);

private:
    explicit DatasetFields(Dataset* owner);
    FieldKind inferredKind(const QString& name) const;

    Dataset* dataset_;
    QVector<FieldDef> defs_;
};
