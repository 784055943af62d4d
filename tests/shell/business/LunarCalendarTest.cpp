/*
 * Checks the solar to lunar conversion against known dates, month lengths and a table of new
 * year's days. The tests support each other: fixed cases pin single dates and the leap flag, the
 * table pins the start and length of each year, and a walk over the range shows that no day is
 * skipped or repeated. Supported solar dates run from 1901-01-01 to 2051-02-10, while the month
 * and year queries are tested for lunar years 1901 to 2050.
 */
#include "shell/business/LunarCalendar.h"

#include <gtest/gtest.h>

namespace {

// Lunar new year's days 1901 .. 2051 of the published calendar.
const char* const kNewYears[] = {
    "1901-02-19", "1902-02-08", "1903-01-29", "1904-02-16", "1905-02-04", "1906-01-25",
    "1907-02-13", "1908-02-02", "1909-01-22", "1910-02-10", "1911-01-30", "1912-02-18",
    "1913-02-06", "1914-01-26", "1915-02-14", "1916-02-03", "1917-01-23", "1918-02-11",
    "1919-02-01", "1920-02-20", "1921-02-08", "1922-01-28", "1923-02-16", "1924-02-05",
    "1925-01-24", "1926-02-13", "1927-02-02", "1928-01-23", "1929-02-10", "1930-01-30",
    "1931-02-17", "1932-02-06", "1933-01-26", "1934-02-14", "1935-02-04", "1936-01-24",
    "1937-02-11", "1938-01-31", "1939-02-19", "1940-02-08", "1941-01-27", "1942-02-15",
    "1943-02-05", "1944-01-25", "1945-02-13", "1946-02-02", "1947-01-22", "1948-02-10",
    "1949-01-29", "1950-02-17", "1951-02-06", "1952-01-27", "1953-02-14", "1954-02-03",
    "1955-01-24", "1956-02-12", "1957-01-31", "1958-02-18", "1959-02-08", "1960-01-28",
    "1961-02-15", "1962-02-05", "1963-01-25", "1964-02-13", "1965-02-02", "1966-01-21",
    "1967-02-09", "1968-01-30", "1969-02-17", "1970-02-06", "1971-01-27", "1972-02-15",
    "1973-02-03", "1974-01-23", "1975-02-11", "1976-01-31", "1977-02-18", "1978-02-07",
    "1979-01-28", "1980-02-16", "1981-02-05", "1982-01-25", "1983-02-13", "1984-02-02",
    "1985-02-20", "1986-02-09", "1987-01-29", "1988-02-17", "1989-02-06", "1990-01-27",
    "1991-02-15", "1992-02-04", "1993-01-23", "1994-02-10", "1995-01-31", "1996-02-19",
    "1997-02-07", "1998-01-28", "1999-02-16", "2000-02-05", "2001-01-24", "2002-02-12",
    "2003-02-01", "2004-01-22", "2005-02-09", "2006-01-29", "2007-02-18", "2008-02-07",
    "2009-01-26", "2010-02-14", "2011-02-03", "2012-01-23", "2013-02-10", "2014-01-31",
    "2015-02-19", "2016-02-08", "2017-01-28", "2018-02-16", "2019-02-05", "2020-01-25",
    "2021-02-12", "2022-02-01", "2023-01-22", "2024-02-10", "2025-01-29", "2026-02-17",
    "2027-02-06", "2028-01-26", "2029-02-13", "2030-02-03", "2031-01-23", "2032-02-11",
    "2033-01-31", "2034-02-19", "2035-02-08", "2036-01-28", "2037-02-15", "2038-02-04",
    "2039-01-24", "2040-02-12", "2041-02-01", "2042-01-22", "2043-02-10", "2044-01-30",
    "2045-02-17", "2046-02-06", "2047-01-26", "2048-02-14", "2049-02-02", "2050-01-23",
    "2051-02-11",
};

// The text is lunar year, month and day, so solar dates before new year carry the previous year:
// 1901-01-01 gives 19001111. A leap month has the same digits as the month it follows.
TEST(LunarCalendar, DatesOfThePublishedCalendar) {
    struct Case {
        QDate date;
        const char* lunar;
    } cases[] = {
        {QDate(1901, 2, 19), "19010101"}, {QDate(2023, 3, 22), "20230201"},
        {QDate(2023, 4, 20), "20230301"}, {QDate(2024, 2, 10), "20240101"},
        {QDate(1901, 1, 1), "19001111"},  {QDate(1901, 2, 18), "19001230"},
        {QDate(2023, 2, 19), "20230129"}, {QDate(2023, 2, 20), "20230201"}, // month 2, then leap 2
        {QDate(1933, 7, 23), "19330601"}, {QDate(1933, 7, 22), "19330530"},
        {QDate(2051, 2, 10), "20501229"}, {QDate(2000, 1, 1), "19991125"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SolarToLunar(c.date), QLatin1String(c.lunar)) << c.date.toString().toStdString();
    // 2023-02-20 and 2023-03-22 both convert to 20230201, and only this flag tells them apart. It
    // must be off again in month 3.
    EXPECT_TRUE(LunarCalendar::fromSolar(QDate(2023, 3, 22)).leap);
    EXPECT_FALSE(LunarCalendar::fromSolar(QDate(2023, 4, 20)).leap);
    // Outside the table there is no lunar date.
    EXPECT_EQ(SolarToLunar(QDate(2051, 2, 11)), QString());
    // One day before the first supported date, as 2051-02-11 is one day after the last. Both give
    // an empty string, and so does an invalid QDate.
    EXPECT_EQ(SolarToLunar(QDate(1900, 12, 31)), QString());
    EXPECT_EQ(SolarToLunar(QDate()), QString());
}

// The month lengths must add up to the year: 2023 has seven months of 30 days and six of 29, 210 +
// 174 = 384.
TEST(LunarCalendar, TellingYearsMonthByMonth) {
    struct Case {
        int year;
        int leap;
        const char* months; // in order, the leap month after its month
        int days;
    } cases[] = {
        {1901, 0, "29 30 29 29 30 29 30 29 30 30 30 29", 354},
        {1903, 5, "29 30 29 30 29 29 30 29 29 30 30 29 30", 383},
        {2023, 2, "29 30 29 29 30 30 29 30 30 29 30 29 30", 384},
        {2024, 0, "29 30 29 29 30 29 30 30 29 30 30 29", 354},
        {2050, 3, "29 30 29 30 29 30 29 30 30 29 30 30 29", 384},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LunarCalendar::leapMonth(c.year), c.leap) << c.year;
        QStringList months;
        for (int m = 1; m <= 12; ++m) {
            months << QString::number(LunarCalendar::monthDays(c.year, m));
            // A year without a leap month has 0 here, which m never reaches, so such a year yields
            // twelve entries and a leap year thirteen.
            if (m == c.leap)
                months << QString::number(LunarCalendar::monthDays(c.year, m, true));
        }
        EXPECT_EQ(months.join(QLatin1Char(' ')), QLatin1String(c.months)) << c.year;
        EXPECT_EQ(LunarCalendar::yearDays(c.year), c.days) << c.year;
    }
}

TEST(LunarCalendar, EveryYearLastsUntilTheNextNewYear) {
    // The loop reads index y - 1900, which reaches 150 for 2050. A shorter table has to stop the
    // test here, before a read past its end.
    ASSERT_EQ(std::size(kNewYears), 151u);
    for (int y = 1901; y <= 2050; ++y) {
        const QDate start = QDate::fromString(QLatin1String(kNewYears[y - 1901]), Qt::ISODate);
        const QDate next = QDate::fromString(QLatin1String(kNewYears[y - 1900]), Qt::ISODate);
        // The length is the distance between two new years: 1901-02-19 to 1902-02-08 is 354 days.
        EXPECT_EQ(LunarCalendar::yearDays(y), start.daysTo(next)) << y;
        EXPECT_EQ(SolarToLunar(start), QString::number(y) + QStringLiteral("0101")) << y;
        // The day before new year must still belong to the old year. For 1901 this reaches into
        // lunar 1900, of which only the tail is covered.
        EXPECT_EQ(SolarToLunar(start.addDays(-1)).left(4), QString::number(y - 1)) << y;
        const int days = LunarCalendar::yearDays(y);
        EXPECT_TRUE(days == 353 || days == 354 || days == 355 || days == 383 || days == 384 ||
                    days == 385)
            << y;
        // Twelve months give 353 to 355 days and thirteen give 383 to 385, so 360 separates the
        // two groups.
        EXPECT_EQ(days > 360, LunarCalendar::leapMonth(y) != 0) << y;
    }
}

// Compares each day with the one before: the day number rises by one, or restarts at 1 after day
// 29 or 30. 1933-07-22 is day 30 and the next date is day 1. Month and year numbers are not
// compared here.
TEST(LunarCalendar, DaysFollowEachOtherWithoutGaps) {
    LunarCalendar::Date prev = LunarCalendar::fromSolar(QDate(1901, 1, 1));
    for (QDate d(1901, 1, 2); d <= QDate(2051, 2, 10); d = d.addDays(1)) {
        const LunarCalendar::Date cur = LunarCalendar::fromSolar(d);
        // Assertions end the test at the first bad date, since a wrong prev would make the
        // following days fail too.
        ASSERT_TRUE(cur.isValid()) << d.toString().toStdString();
        if (cur.day != prev.day + 1) {
            ASSERT_EQ(cur.day, 1) << d.toString().toStdString();
            ASSERT_TRUE(prev.day == 29 || prev.day == 30) << d.toString().toStdString();
        }
        prev = cur;
    }
}

} // namespace
