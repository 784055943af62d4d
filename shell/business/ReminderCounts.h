#pragma once

#include <QDate>
#include <QString>
#include <QVariantList>

class Connection;

// Today's reminders: how many customers are due for a return visit or a re-check, have a
// birthday, or still owe money on audited sales bills. The department code "%" means every
// department the operator may see.
class ReminderCounts {
public:
    struct OpenBills {
        int count = 0;
        double sum = 0;
        QDate earliest; // the oldest open bill's date
        bool any() const { return count > 0 || sum > 0; }
    };

    explicit ReminderCounts(Connection& conn, const QDate& today = QDate::currentDate());

    // Whole days typed in a day box; anything that is no number counts as 0.
    static int dayCount(const QString& text);
    // " and ..." limiting BMBM to the department (and those under it), or to the operator's
    // departments for "%". The code is bound as the only value.
    static QString deptCondition(const QString& deptCode, QVariantList& binds);

    int returnVisits(const QString& deptCode, int days) const;
    int rechecks(const QString& deptCode, int days) const;
    // Members whose birthday (Gregorian "...mm-dd" or lunar "...mmdd") is the day in days.
    int birthdays(int days) const;
    OpenBills openBills(const QString& deptCode) const;
    // Whole days from the oldest open bill to today.
    int daysSince(const QDate& earliest) const;

private:
    int dueCount(const QString& deptCode, int days, const QString& dueCondition) const;

    Connection& conn_;
    QDate today_;
};
