/*
 * Turns database values into dates and times. dbParts reads the fixed stored layout by position,
 * and fromDbValue tries it first before falling back on Qt's slower format parsers.
 */
#include "platform/core/DateFormats.h"

#include <QVariant>

namespace DateFormats {

// On false, day and time may be untouched or partly set, so callers must check the result first.
bool dbParts(const QVariant& v, QDate& day, QTime& time) {
    if (v.typeId() == QMetaType::QDateTime) {
        const QDateTime dt = v.toDateTime();
        day = dt.date();
        time = dt.time();
        return dt.isValid();
    }
    if (v.typeId() == QMetaType::QDate) {
        day = v.toDate();
        time = QTime(0, 0);
        return day.isValid();
    }
    const QString s = v.toString().trimmed();
    // The stored form is read often (every server-time look-up); the format parser is slow.
    if (s.size() < 10)
        return false;
    // Accepts ASCII digits only; the caller guarantees that from + n lies within s.
    auto digits = [&s](int from, int n, int& out) {
        out = 0;
        for (int i = from; i < from + n; ++i) {
            const char16_t c = s.at(i).unicode();
            if (c < u'0' || c > u'9')
                return false;
            out = out * 10 + (c - u'0');
        }
        return true;
    };
    int y, mo, d;
    if (!digits(0, 4, y) || s.at(4) != u'-' || !digits(5, 2, mo) || s.at(7) != u'-' ||
        !digits(8, 2, d))
        return false;
    // QDate checks the calendar: "2024-02-30" has the right shape but is invalid and ends in
    // false.
    day = QDate(y, mo, d);
    if (day.isValid() && s.size() == 10) {
        time = QTime(0, 0);
        return true;
    }
    int h, mi, sec;
    if (day.isValid() && s.size() == 19 && (s.at(10) == u' ' || s.at(10) == u'T') &&
        digits(11, 2, h) && s.at(13) == u':' && digits(14, 2, mi) && s.at(16) == u':' &&
        digits(17, 2, sec)) {
        time = QTime(h, mi, sec);
        return time.isValid();
    }
    return false;
}

QDateTime fromDbValue(const QVariant& v) {
    if (v.typeId() == QMetaType::QDateTime)
        return v.toDateTime();
    QDate day;
    QTime time;
    if (dbParts(v, day, time))
        return QDateTime(day, time);
    // Cutting to 19 characters drops fractions: "2024-05-06 07:08:09.123" fails in dbParts for its
    // length but is read here as 07:08:09.
    const QString s = v.toString().trimmed();
    QDateTime dt = QDateTime::fromString(s.left(19), dateTime());
    if (!dt.isValid())
        dt = QDateTime::fromString(s.left(19), Qt::ISODate);
    if (!dt.isValid()) {
        // An unreadable time still leaves the day, at midnight.
        const QDate d = QDate::fromString(s.left(10), date());
        if (d.isValid())
            dt = QDateTime(d, QTime(0, 0));
    }
    return dt;
}

} // namespace DateFormats
