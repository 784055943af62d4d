#pragma once

#include <QList>
#include <QString>
#include <QVariant>

class Dataset;

// One shown column of a list: the field it reads, its title and how its values are written.
struct TableColumn {
    enum Kind { Text, Date, DateTime, DateTimeSeconds, Time, Float, Integer };

    QString field;
    QString label;
    Kind kind = Text;

    // The visible fields of the dataset in field order, titled by their captions, the kind
    // from the field declarations (DatasetFields); a date-time field with a non-zero tag shows
    // its seconds.
    static QList<TableColumn> fromDataset(Dataset& dataSet);
    // The value as it is shown in a list or a printed table ("0.00" for Float, dates as
    // "yyyy-mm-dd", date-times with seconds only for DateTimeSeconds).
    static QString displayText(const QVariant& value, Kind kind);
};
