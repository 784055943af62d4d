/*
 * Reads a birthday text into a kind, year, month and day, and finds the next solar day it falls
 * on. A "-" in the text selects the solar form, and plain digits select the lunar one. Typed text
 * goes through normalise, which pads it and lets parse decide, so both accept the same dates.
 * nextOccurrence then works from kind, month and day, and describe adds its result to the readable
 * text.
 */
#include "masterdata/MemberBirthday.h"

#include "shell/business/LunarCalendar.h"

#include <QRegularExpression>
#include <QStringList>

namespace {

// Accepts ASCII digits alone, since QChar's own digit test would let other scripts through. Empty
// text fails, which rejects parts such as the middle of "1985--05".
bool allDigits(const QString& text) {
    for (const QChar c : text)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return !text.isEmpty();
}

// A full year for the calendar checks: two-digit years count from 1900 (as the lunar table
// begins there), 0 stays 0.
int fullYear(int year, int digits) {
    return digits == 2 ? 1900 + year : year;
}

} // namespace

MemberBirthday MemberBirthday::parse(const QString& raw) {
    const QString text = raw.trimmed();
    MemberBirthday b;
    if (text.contains(QLatin1Char('-'))) {
        const QStringList parts = text.split(QLatin1Char('-'));
        if (parts.size() < 2 || parts.size() > 3)
            return {};
        for (const QString& p : parts)
            if (!allDigits(p))
                return {};
        const int yearDigits = parts.size() == 3 ? int(parts.at(0).size()) : 0;
        if (parts.size() == 3 && yearDigits != 2 && yearDigits != 4)
            return {};
        // Month and day are counted from the end, so the same test serves texts with and without a
        // year.
        if (parts.at(parts.size() - 2).size() != 2 || parts.last().size() != 2)
            return {};
        b.year = parts.size() == 3 ? parts.at(0).toInt() : 0;
        b.month = parts.at(parts.size() - 2).toInt();
        b.day = parts.last().toInt();
        // Without a year 29 February stands: a leap year checks it.
        const int check = b.year ? fullYear(b.year, yearDigits) : 2000;
        // QDate knows the month lengths: "85-02-29" is checked as 1985 and rejected, while "02-29"
        // is checked in 2000 and passes.
        if (!QDate(check, b.month, b.day).isValid())
            return {};
        b.kind = Solar;
        return b;
    }
    if (!allDigits(text) || (text.size() != 8 && text.size() != 6 && text.size() != 4))
        return {};
    // The last four digits are month and day, so 8, 6 or 4 characters leave 4, 2 or 0 for the
    // year.
    const int yearDigits = int(text.size()) - 4;
    b.year = yearDigits ? text.left(yearDigits).toInt() : 0;
    b.month = text.mid(yearDigits, 2).toInt();
    b.day = text.right(2).toInt();
    // Lunar months have at most 30 days, so 31 is refused whatever the year.
    if (b.month < 1 || b.month > 12 || b.day < 1 || b.day > 30)
        return {};
    const int year = fullYear(b.year, yearDigits);
    // A text without a year gives 0, which lies before the table, so its day is held to the limit
    // of 30 alone.
    if (year >= LunarCalendar::kFirstYear && year <= LunarCalendar::kLastYear) {
        // A day 30 is fine when the month or its leap month has 30 days that year.
        const bool fits = b.day <= LunarCalendar::monthDays(year, b.month) ||
                          (LunarCalendar::leapMonth(year) == b.month &&
                           b.day <= LunarCalendar::monthDays(year, b.month, true));
        if (!fits)
            return {};
    }
    b.kind = Lunar;
    return b;
}

QString MemberBirthday::normalise(const QString& raw) {
    const QString text = raw.trimmed();
    if (text.contains(QLatin1Char('-'))) {
        QStringList parts = text.split(QLatin1Char('-'));
        // Begins at the month and ends at the day, leaving the year untouched: "3-5" has two
        // parts, starts at index 0 and becomes "03-05".
        for (int i = parts.size() - 2; i >= 0 && i < parts.size(); ++i)
            if (parts[i].size() == 1)
                parts[i].prepend(QLatin1Char('0'));
        const QString padded = parts.join(QLatin1Char('-'));
        return parse(padded).isValid() ? padded : QString();
    }
    return parse(text).isValid() ? text : QString();
}

QDate MemberBirthday::nextOccurrence(const QDate& from) const {
    if (kind == Solar) {
        // Five calendar years are tried because of 29 February: from 2025-03-01 the years 2025 to
        // 2027 give invalid dates, and 2028-02-29 is returned.
        for (int y = from.year(); y <= from.year() + 4; ++y) {
            const QDate d(y, month, day);
            if (d.isValid() && d >= from)
                return d;
        }
        return {};
    }
    if (kind != Lunar)
        return {};
    // A lunar year with a leap month has about 384 days, so 400 steps cover a full one. A date the
    // calendar cannot convert ends the search.
    for (QDate d = from; d < from.addDays(400); d = d.addDays(1)) {
        const LunarCalendar::Date l = LunarCalendar::fromSolar(d);
        if (!l.isValid())
            return {};
        // Days in a leap month are passed over, so the birthday is kept in the regular month of
        // that number.
        if (!l.leap && l.month == month && l.day == day)
            return d;
    }
    return {};
}

// Solar 1985-03-05 seen on 2024-06-01 gives "公历1985年3月5日，下次生日：2025-03-05". The year is left out
// when it is 0, and the last part when no next day is found.
QString MemberBirthday::describe(const QDate& today) const {
    if (kind == None)
        return QString();
    QString text = kind == Lunar ? QStringLiteral("农历") : QStringLiteral("公历");
    if (year)
        text += QString::number(year) + QStringLiteral("年");
    text += QStringLiteral("%1月%2日").arg(month).arg(day);
    const QDate next = nextOccurrence(today);
    if (next.isValid())
        text += QStringLiteral("，下次生日：") + next.toString(QStringLiteral("yyyy-MM-dd"));
    return text;
}
