#pragma once

#include <QDate>
#include <QString>

// A member's birthday as BM_WLDW.SR keeps it: a lunar date as digits without separators
// (yyyymmdd, yymmdd or mmdd) or a solar date with "-" between its parts (yyyy-mm-dd, yy-mm-dd
// or mm-dd). Month and day always take two digits, so the birthday reminders find them.
struct MemberBirthday {
    enum Kind { None, Lunar, Solar };
    Kind kind = None;
    int year = 0; // 0 when the text has no year; two-digit years stay as written
    int month = 0;
    int day = 0;

    bool isValid() const { return kind != None; }

    // Reads SR; an empty or malformed text gives kind None. Lunar days are checked against the
    // month's length when the year lies in the lunar calendar's range, else up to 30.
    static MemberBirthday parse(const QString& text);
    // Typed text as SR stores it: solar month and day padded to two digits ("1985-3-5" becomes
    // "1985-03-05"); "" when the text is neither form.
    static QString normalise(const QString& text);

    // The next solar day on or after from that is this birthday (a lunar one by the lunar
    // calendar); invalid when none falls within a year.
    QDate nextOccurrence(const QDate& from) const;
    // What the field shows beside it: the form read and the next day it falls on.
    QString describe(const QDate& today) const;
};
