/*
 * Converts calendar dates to Chinese lunar dates by counting days through tables of month lengths
 * and leap months. fromSolar takes off whole lunar years with yearDays, then whole months with
 * monthDays, and what is left is the day. A leap month has its own bit in the year's word,
 * directly after the month it follows, so both functions must ask leapMonth before they read the
 * bits. SolarToLunar writes the result as text.
 */
#include "shell/business/LunarCalendar.h"

namespace {

// One word per lunar year: bit 15 month 1, bit 14 month 2 ...; a set bit is a month of 30
// days. In a leap year the leap month takes the bit after its month and the later months move
// one bit down.
const quint16 kMonthBits[150] = {
    0x4AE0, 0xA570, 0x5268, 0xD260, 0xD950, 0x6AA8, 0x56A0, 0x9AD0, 0x4AE8, 0x4AE0, // 1901
    0xA4D8, 0xA4D0, 0xD250, 0xD528, 0xB540, 0xD6A0, 0x96D0, 0x95B0, 0x49B8, 0x4970, // 1911
    0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA8, 0x2B60, 0x9570, 0x4978, 0x4970, 0x64B0, // 1921
    0xD4A0, 0xEA50, 0x6D48, 0x5AD0, 0x2B60, 0x9370, 0x92E0, 0xC968, 0xC950, 0xD4A0, // 1931
    0xDA50, 0xB550, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, 0xB4A8, 0x6CA0, // 1941
    0xB550, 0x55A8, 0x4DA0, 0xA5B0, 0x52B8, 0x52B0, 0xA950, 0xE950, 0x6AA0, 0xAD50, // 1951
    0xAB50, 0x4B60, 0xA570, 0xA570, 0x5260, 0xE930, 0xD950, 0x5AA8, 0x56A0, 0x96D0, // 1961
    0x4AE8, 0x4AD0, 0xA4D0, 0xD268, 0xD250, 0xD528, 0xB540, 0xB6A0, 0x96D0, 0x95B0, // 1971
    0x49B0, 0xA4B8, 0xA4B0, 0xB258, 0x6A50, 0x6D40, 0xADA0, 0xAB60, 0x9570, 0x4978, // 1981
    0x4970, 0x64B0, 0x6A50, 0xEA50, 0x6B28, 0x5AC0, 0xAB60, 0x9368, 0x92E0, 0xC960, // 1991
    0xD4A8, 0xD4A0, 0xDA50, 0x5AA8, 0x56A0, 0xAAD8, 0x25D0, 0x92D0, 0xC958, 0xA950, // 2001
    0xB4A0, 0xB550, 0xAD50, 0x55A8, 0x4BA0, 0xA5B0, 0x52B8, 0x52B0, 0xA930, 0x74A8, // 2011
    0x6AA0, 0xAD50, 0x4DA8, 0x4B60, 0xA570, 0xA4E0, 0xD260, 0xE930, 0xD530, 0x5AA0, // 2021
    0x6B50, 0x96D0, 0x4AE8, 0x4AD0, 0xA4D0, 0xD258, 0xD250, 0xD520, 0xDAA0, 0xB5A0, // 2031
    0x56D0, 0x4AD8, 0x49B0, 0xA4B8, 0xA4B0, 0xAA50, 0xB528, 0x6D20, 0xADA0, 0x55B0, // 2041
};

// Leap months, two years a byte: high four bits the first year of the pair (1901, 1903 ...).
const quint8 kLeapMonths[75] = {
    0x00, 0x50, 0x04, 0x00, 0x20, 0x60, 0x05, 0x00,
    0x20, 0x70, 0x05, 0x00, 0x40, 0x02, 0x06, // 1901
    0x00, 0x50, 0x03, 0x07, 0x00, 0x60, 0x04, 0x00,
    0x20, 0x70, 0x05, 0x00, 0x30, 0x80, 0x06, // 1931
    0x00, 0x40, 0x03, 0x07, 0x00, 0x50, 0x04, 0x08,
    0x00, 0x60, 0x04, 0x0A, 0x00, 0x60, 0x05, // 1961
    0x00, 0x30, 0x80, 0x05, 0x00, 0x40, 0x02, 0x07,
    0x00, 0x50, 0x04, 0x09, 0x00, 0x60, 0x04, // 1991
    0x00, 0x20, 0x60, 0x05, 0x00, 0x30, 0xB0, 0x06,
    0x00, 0x50, 0x02, 0x07, 0x00, 0x50, 0x03, // 2021
};

// Guards the table indexes: each public function that takes a year returns 0 for one outside the
// table.
bool inTable(int year) {
    return year >= LunarCalendar::kFirstYear && year <= LunarCalendar::kLastYear;
}

// Days of the month at a bit position (0 = month 1) of the year's word.
int daysAt(int year, int position) {
    return (kMonthBits[year - LunarCalendar::kFirstYear] & (0x8000 >> position)) ? 30 : 29;
}

} // namespace

namespace LunarCalendar {

int leapMonth(int year) {
    if (!inTable(year))
        return 0;
    const int i = year - kFirstYear;
    const quint8 pair = kLeapMonths[i / 2];
    // For 1903 i is 2, so the pair is 0x50 and its high half gives leap month 5; 1904 reads the
    // low half, 0.
    return i % 2 == 0 ? pair >> 4 : pair & 0x0F;
}

int monthDays(int year, int month, bool leap) {
    if (!inTable(year) || month < 1 || month > 12)
        return 0;
    const int l = leapMonth(year);
    if (leap && l != month)
        return 0;
    int position = month - 1;
    // With leap month 5, month 5 is at position 4, leap month 5 at position 5 and month 6 at
    // position 6.
    if (l != 0 && (month > l || leap))
        ++position;
    return daysAt(year, position);
}

int yearDays(int year) {
    if (!inTable(year))
        return 0;
    // The unused low bits of the word are not read: a 13th position counts only in a leap year.
    const int months = leapMonth(year) ? 13 : 12;
    int days = 0;
    for (int p = 0; p < months; ++p)
        days += daysAt(year, p);
    return days;
}

Date fromSolar(const QDate& date) {
    Date r;
    const QDate start(1901, 1, 1);
    if (!date.isValid() || date < start)
        return r;
    qint64 n = start.daysTo(date);
    if (n <= 48) {
        // 1901-01-01 is lunar 1900-11-11, 1901-02-18 lunar 1900-12-30.
        r.year = 1900;
        // n = 18 (1901-01-19) is day 29 of month 11, and n = 19 is day 1 of month 12.
        r.month = n > 18 ? 12 : 11;
        r.day = int(n > 18 ? n - 18 : n + 11);
        return r;
    }
    // Now n is 0 on 1901-02-19, the first day of the table.
    n -= 49;
    int year = kFirstYear;
    // The year limit has to be tested first: yearDays gives 0 beyond the table, and n >= 0 would
    // then keep the loop going.
    while (year <= kLastYear && n >= yearDays(year)) {
        n -= yearDays(year);
        ++year;
    }
    if (year > kLastYear)
        return r;
    const int l = leapMonth(year);
    int month = 1;
    bool leap = false;
    // n is less than the days of this year, so the loop stops at month 12 or its leap month at the
    // latest. In 1903 months 1 to 5 have 147 days: n = 150 leaves 3, which falls in leap month 5
    // as day 4, and n = 180 leaves 4 after its 29 days, which is day 5 of month 6.
    for (;;) {
        const int days = monthDays(year, month);
        if (n < days)
            break;
        n -= days;
        if (month == l) {
            const int leapDays = monthDays(year, month, true);
            if (n < leapDays) {
                leap = true;
                break;
            }
            n -= leapDays;
        }
        ++month;
    }
    r.year = year;
    r.month = month;
    r.day = int(n) + 1;
    r.leap = leap;
    return r;
}

} // namespace LunarCalendar

QString SolarToLunar(const QDate& date) {
    const LunarCalendar::Date d = LunarCalendar::fromSolar(date);
    if (!d.isValid())
        return QString();
    // Zero padding keeps the text at eight characters: 1901-01-01 gives "19001111".
    return QStringLiteral("%1%2%3")
        .arg(d.year, 4, 10, QLatin1Char('0'))
        .arg(d.month, 2, 10, QLatin1Char('0'))
        .arg(d.day, 2, 10, QLatin1Char('0'));
}
