#pragma once

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVariantList>

class Dialect;

// The statements of the attendance record list and summary over KQ_JL. The days are bound, the
// department is a code prefix (its sub-departments included) or, for "%", the departments of
// the login's rights.
namespace AttendanceReports {

struct Filter {
    QDate from, to;
    QString department = QStringLiteral("%");
    QString employee = QStringLiteral("%"); // record list only
    QString status;                         // record list only; "" or "全部" for every status
};

struct Statement {
    QString sql;
    QVariantList binds;
};

// The six statuses in the summary's order and their count columns.
const QStringList& Statuses();
const QStringList& CountColumns();

// "select * from KQ_JL where RQ between ? and ?" with the filter, in date, department and
// employee order.
Statement recordList(const Filter& filter);
// One row per department and employee with the count of each status (null where none).
Statement summary(const Dialect& dialect, const Filter& filter);

} // namespace AttendanceReports
