/*
 * Counts reminders with aggregate queries on XSD_ZB and BM_WLDW, measured from one fixed day.
 * returnVisits and rechecks hand their own condition to dueCount, which adds the department limit
 * and the date bound; openBills uses the same department limit, and its earliest date is what
 * daysSince expects.
 */
#include "shell/business/ReminderCounts.h"

#include "platform/db/Connection.h"
#include "shell/business/LunarCalendar.h"
#include "shell/datamodule/DMForm.h"

#include <QSqlQuery>

// The day is copied once: an object kept past midnight goes on counting from the old day.
ReminderCounts::ReminderCounts(Connection& conn, const QDate& today) : conn_(conn), today_(today) {}

// Takes whole numbers only: " 3 " gives 3, "3.5" gives 0, and a minus sign is accepted.
int ReminderCounts::dayCount(const QString& text) {
    bool ok = false;
    const int n = text.trimmed().toInt(&ok);
    return ok ? n : 0;
}

// Adds a value only when it also adds a mark, so binds must already hold the values of all earlier
// marks, as the callers do with "T" for SH.
QString ReminderCounts::deptCondition(const QString& deptCode, QVariantList& binds) {
    if (deptCode == QLatin1String("%"))
        return TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    binds << Dialect::likeValue(deptCode, Dialect::Match::Prefix);
    return QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
}

int ReminderCounts::dueCount(const QString& deptCode, int days, const QString& dueCondition) const {
    QVariantList binds{QStringLiteral("T")};
    const QString dept = deptCondition(deptCode, binds);
    // Due on day D counts whatever the time of day the due date carries.
    const QString dayAfter = conn_.dialect().dateLiteral(today_.addDays(days + 1));
    return conn_
        .scalar(QStringLiteral("select count(*) from XSD_ZB where SH=?") + dept + QLatin1Char(' ') +
                    dueCondition.arg(dayAfter),
                binds)
        .toInt();
}

int ReminderCounts::returnVisits(const QString& deptCode, int days) const {
    return dueCount(deptCode, days,
                    QStringLiteral("and HFZQ>0 and HFQZ<%1 and (HFQK='' or HFQK is null)"));
}

int ReminderCounts::rechecks(const QString& deptCode, int days) const {
    return dueCount(deptCode, days, QStringLiteral("and FCCS>0 and FCQZ<%1"));
}

int ReminderCounts::birthdays(int days) const {
    const QDate day = today_.addDays(days);
    const QString lunar = SolarToLunar(day);
    const QString solar = day.toString(QStringLiteral("MM-dd"));
    // Outside the lunar calendar's range only the Gregorian form can match.
    const QString lunarPattern = lunar.size() == 8
                                     ? Dialect::likeValue(lunar.right(4), Dialect::Match::Suffix)
                                     : QStringLiteral("-");
    // arg fills both %1 places at once, giving two marks for the two patterns. A row matching both
    // counts once.
    return conn_
        .scalar(QStringLiteral("select count(*) from BM_WLDW where DWLX=3 and (%1 or %1)")
                    .arg(Dialect::like(QStringLiteral("SR"))),
                {lunarPattern, Dialect::likeValue(solar, Dialect::Match::Suffix)})
        .toInt();
}

namespace {

// Accepts a date, a date-time or text, whose first ten characters are the date; null gives an
// invalid date.
QDate dateOf(const QVariant& v) {
    if (v.isNull())
        return {};
    if (v.metaType().id() == QMetaType::QDate)
        return v.toDate();
    if (v.metaType().id() == QMetaType::QDateTime)
        return v.toDateTime().date();
    return QDate::fromString(v.toString().left(10), QStringLiteral("yyyy-MM-dd"));
}

} // namespace

ReminderCounts::OpenBills ReminderCounts::openBills(const QString& deptCode) const {
    QVariantList binds{QStringLiteral("T")};
    const QString dept = deptCondition(deptCode, binds);
    QSqlQuery q = conn_.exec(QStringLiteral("select min(RQ) as RQ,count(*) as SL,sum(WJS) as JE "
                                            "from XSD_ZB where SH=?") +
                                 dept + QStringLiteral(" and WJS>0"),
                             binds);
    OpenBills result;
    // An aggregate without group by returns a row even when no bill matches; min and sum are then
    // null and become an invalid date and 0.
    if (q.next()) {
        result.earliest = dateOf(q.value(0));
        result.count = q.value(1).toInt();
        result.sum = q.value(2).toDouble();
    }
    return result;
}

// An invalid date, as openBills gives without bills, counts as 0 days.
int ReminderCounts::daysSince(const QDate& earliest) const {
    return earliest.isValid() ? int(earliest.daysTo(today_)) : 0;
}
