#pragma once

#include <QList>
#include <QString>
#include <QVariant>
#include <functional>
#include <optional>

class Dataset;

// One shown column of a list: the field it reads, its title and how its values are written.
struct TableColumn {
    enum Kind { Text, Date, DateTime, DateTimeSeconds, Time, Float, Integer };

    QString field;
    QString label;
    Kind kind = Text;
    // The field's display format ("0.0000", "yyyy-mm-dd"); empty: shown by kind.
    QString format;

    // What is known of a field its window did not declare (from the data dictionary): the
    // column's name as written there, which titles it, and its kind.
    struct Known {
        QString name;
        Kind kind = Text;
    };
    using Lookup = std::function<std::optional<Known>(const QString& field)>;

    // The visible fields the dataset has, in field order. A declared field keeps its caption,
    // kind and format (a date-time field with a non-zero tag shows its seconds); a field whose
    // kind nobody declared asks the look-up and is text when the look-up does not know it, so
    // the kind never depends on what the engine hands back. Declared fields the query lacks
    // get no column.
    static QList<TableColumn> fromDataset(Dataset& dataSet, const Lookup& lookup = {});
    // The named fields in the given order, each under its label (the field's caption when the
    // label is empty), with kinds and formats as fromDataset finds them, hidden or not. A field
    // the dataset lacks gets no column.
    struct Shown {
        QString field;
        QString label;
        QString format; // empty: the field's own
    };
    static QList<TableColumn> fromFields(Dataset& dataSet, const QList<Shown>& shown,
                                         const Lookup& lookup = {});
    // The value as it is shown in a list or a printed table: with the format when there is
    // one, else dates as "yyyy-mm-dd", date-times with seconds only for DateTimeSeconds, and
    // numbers in full without an exponent.
    static QString displayText(const QVariant& value, Kind kind, const QString& format = {});
};
