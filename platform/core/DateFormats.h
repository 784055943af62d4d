#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

// The process-wide date and time formats: "yyyy-mm-dd", "hh:nn:ss", "yyyy-mm-dd hh:nn:ss".
namespace DateFormats {

inline const QString& date() {
    static const QString f = QStringLiteral("yyyy-MM-dd");
    return f;
}
inline const QString& time() {
    static const QString f = QStringLiteral("hh:mm:ss");
    return f;
}
inline const QString& dateTime() {
    static const QString f = QStringLiteral("yyyy-MM-dd hh:mm:ss");
    return f;
}
inline QString toText(const QDate& d) {
    return d.toString(date());
}
inline QString toText(const QDateTime& dt) {
    return dt.toString(dateTime());
}

// The binds of "RQ between ? and ?" for the days from..to whatever the bills' times: the first
// day alone (a date stored without time by the embedded engine sorts before its "00:00:00",
// and the server reads it as midnight) and the last day's "23:59:59".
inline QVariantList dayRangeBinds(const QDate& from, const QDate& to) {
    return {toText(from), toText(to) + QStringLiteral(" 23:59:59")};
}

// A date-time as the databases give it back: a QDateTime, or text in the shared formats.
QDateTime fromDbValue(const QVariant& v);
// Its day and time of day without a time zone's conversion (fast for a walk over many rows);
// false when the value is neither a date-time nor text in "yyyy-MM-dd[ hh:mm:ss]".
bool dbParts(const QVariant& v, QDate& day, QTime& time);

} // namespace DateFormats
