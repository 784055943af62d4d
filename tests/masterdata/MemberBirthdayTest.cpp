/*
 * Checks how a member's birthday text is read, stored and turned into the next date it falls on.
 * Digits alone mean a lunar date and dashes a solar one, and the year may have four digits, two or
 * none. The tests need no database, and the current day is passed in, so results do not depend on
 * the clock.
 */
#include "masterdata/MemberBirthday.h"
#include "shell/business/LunarCalendar.h"

#include <gtest/gtest.h>

namespace {

TEST(MemberBirthday, ReadsBothFormsAndRefusesAnythingElse) {
    using K = MemberBirthday::Kind;
    // A missing year reads as 0 and a two-digit one stays as written, so 85 does not become 1985.
    // "1231" fails because a lunar month has at most 30 days. "2-29" passes because without a year
    // the day can exist, whereas 2023 rules it out.
    const struct {
        const char* text;
        K kind;
        int year, month, day;
        const char* stored;
    } cases[] = {
        {"19850305", K::Lunar, 1985, 3, 5, "19850305"},
        {"850305", K::Lunar, 85, 3, 5, "850305"},
        {"0305", K::Lunar, 0, 3, 5, "0305"},
        {"1985-03-05", K::Solar, 1985, 3, 5, "1985-03-05"},
        {"85-03-05", K::Solar, 85, 3, 5, "85-03-05"},
        {"03-05", K::Solar, 0, 3, 5, "03-05"},
        {"1985-3-5", K::Solar, 1985, 3, 5, "1985-03-05"},
        {"2-29", K::Solar, 0, 2, 29, "02-29"},
        {"2023-02-29", K::None, 0, 0, 0, ""},
        {"19851305", K::None, 0, 0, 0, ""},
        {"1231", K::None, 0, 0, 0, ""},
        {"031", K::None, 0, 0, 0, ""},
        {"1985/03/05", K::None, 0, 0, 0, ""},
        {"198-03-05", K::None, 0, 0, 0, ""},
        {"", K::None, 0, 0, 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromLatin1(c.text);
        const QString stored = MemberBirthday::normalise(text);
        EXPECT_EQ(stored, QString::fromLatin1(c.stored));
        // Accepted text is parsed in its stored form, which proves that form readable. Refused
        // text normalises to an empty string, so the raw text is parsed instead to show that parse
        // refuses it too.
        const MemberBirthday b = MemberBirthday::parse(stored.isEmpty() ? text : stored);
        EXPECT_EQ(b.kind, c.kind);
        if (c.kind == K::None)
            continue;
        EXPECT_EQ(b.year, c.year);
        EXPECT_EQ(b.month, c.month);
        EXPECT_EQ(b.day, c.day);
    }
}

TEST(MemberBirthday, LunarDaysFollowTheMonthLengthsOfTheirYear) {
    // A 29-day month of 2023 has no day 30; one of 30 days has.
    int shortMonth = 0, longMonth = 0;
    for (int m = 1; m <= 12; ++m)
        (LunarCalendar::monthDays(2023, m) == 29 ? shortMonth : longMonth) = m;
    ASSERT_GT(shortMonth, 0);
    ASSERT_GT(longMonth, 0);
    const QString year = QStringLiteral("2023");
    auto text = [&](int m) {
        return year + QStringLiteral("%1").arg(m, 2, 10, QLatin1Char('0')) + "30";
    };
    // The text has no mark for a leap month. When the short month's number is also the leap
    // month's, day 30 could exist in the other month of that number, so the check is left out.
    if (LunarCalendar::leapMonth(2023) != shortMonth) {
        EXPECT_FALSE(MemberBirthday::parse(text(shortMonth)).isValid());
    }
    EXPECT_TRUE(MemberBirthday::parse(text(longMonth)).isValid());
}

TEST(MemberBirthday, TheNextBirthdayFallsOnTheRightCalendarDay) {
    const QDate today(2024, 3, 1);
    const MemberBirthday lunar = MemberBirthday::parse(QStringLiteral("0815"));
    const QDate next = lunar.nextOccurrence(today);
    ASSERT_TRUE(next.isValid());
    EXPECT_GE(next, today);
    EXPECT_TRUE(SolarToLunar(next).endsWith(QStringLiteral("0815")));
    // A lunar year with a leap month runs to about 384 days, so a limit of 366 would be too tight.
    EXPECT_LT(today.daysTo(next), 385);
    // The birth year plays no part: 10 February 2024 has passed, so 2025 is next. A birthday
    // falling on today itself counts as the next one.
    EXPECT_EQ(MemberBirthday::parse(QStringLiteral("85-02-10")).nextOccurrence(today),
              QDate(2025, 2, 10));
    EXPECT_EQ(MemberBirthday::parse(QStringLiteral("03-01")).nextOccurrence(today), today);
    // 29 February waits for a leap year.
    EXPECT_EQ(MemberBirthday::parse(QStringLiteral("02-29")).nextOccurrence(QDate(2025, 3, 1)),
              QDate(2028, 2, 29));
}

} // namespace
