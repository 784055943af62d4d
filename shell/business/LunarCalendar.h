#pragma once

#include <QDate>
#include <QString>

// The Chinese lunar calendar for the lunar years 1901 to 2050, from the published calendar:
// month lengths and leap months per year are data, the conversion counts days from
// 1901-02-19 (lunar 1901-01-01).
namespace LunarCalendar {

constexpr int kFirstYear = 1901;
constexpr int kLastYear = 2050;

// The leap month of a lunar year (0 when none).
int leapMonth(int year);
// Days of a month (29 or 30); leap asks for the leap month that follows month.
int monthDays(int year, int month, bool leap = false);
// Days of a lunar year: its twelve months and its leap month.
int yearDays(int year);

struct Date {
    int year = 0;
    int month = 0;
    int day = 0;
    bool leap = false;
    bool isValid() const { return year != 0; }
};
// The lunar date of a calendar date from 1901-01-01 (lunar 1900-11-11) to 2051-02-10; an
// invalid Date outside that range.
Date fromSolar(const QDate& date);

} // namespace LunarCalendar

// The lunar date of date as "yyyymmdd" (a day of a leap month carries the number of the month it
// follows); empty outside 1901-01-01 .. 2051-02-10.
QString SolarToLunar(const QDate& date);
