/*
 * Builds the SQL text and bind values of the attendance list and of the per-employee count, and
 * runs neither. Both take their source table, days and department from one helper, then add their
 * own conditions or grouping. Text and binds grow side by side, so each value has to be appended
 * in the order its question mark appears.
 */
#include "hr/attendance/AttendanceReports.h"

#include "platform/core/DateFormats.h"
#include "platform/db/Dialect.h"
#include "shell/datamodule/DMForm.h"

namespace AttendanceReports {

namespace {

// Must follow the select list directly, since it adds the from clause. The where it opens lets
// callers append conditions that begin with "and".
void range(Statement& s, const Filter& f) {
    s.sql += QStringLiteral(" from KQ_JL where RQ between ? and ?");
    s.binds << DateFormats::dayRangeBinds(f.from, f.to);
    // This branch appends condition text only and no bind.
    if (f.department.isEmpty() || f.department == QLatin1String("%")) {
        s.sql += TFormDM::DeptFilter(QStringLiteral("BMBM"), QStringLiteral("and"));
    } else {
        s.sql += QStringLiteral(" and ") + Dialect::like(QStringLiteral("BMBM"));
        s.binds << Dialect::likeValue(f.department, Dialect::Match::Prefix);
    }
}

} // namespace

const QStringList& Statuses() {
    static const QStringList list{QStringLiteral("正常"), QStringLiteral("迟到"),
                                  QStringLiteral("早退"), QStringLiteral("加班"),
                                  QStringLiteral("旷工"), QStringLiteral("请假")};
    return list;
}

// Paired with Statuses() by position: entry i names the column that counts status i, so both lists
// must be reordered or extended together.
const QStringList& CountColumns() {
    static const QStringList list{QStringLiteral("ZCCS"), QStringLiteral("CDCS"),
                                  QStringLiteral("ZTCS"), QStringLiteral("JBCS"),
                                  QStringLiteral("KGCS"), QStringLiteral("QJCS")};
    return list;
}

Statement recordList(const Filter& f) {
    Statement s;
    s.sql = QStringLiteral("select *");
    range(s, f);
    if (!f.employee.isEmpty() && f.employee != QLatin1String("%")) {
        s.sql += QStringLiteral(" and YGBM=?");
        s.binds << f.employee;
    }
    if (!f.status.isEmpty() && f.status != QStringLiteral("全部")) {
        s.sql += QStringLiteral(" and QDZT=?");
        s.binds << f.status;
    }
    s.sql += QStringLiteral(" order by RQ,BMBM,YGBM");
    return s;
}

Statement summary(const Dialect& dialect, const Filter& f) {
    Statement s;
    s.sql = QStringLiteral("select BMBM,BMMC,YGBM,YGMC");
    for (int i = 0; i < Statuses().size(); ++i) {
        // The status placeholders stand in the select list, so their six binds come before the two
        // days that range adds. A row of another status yields null, which sum skips.
        s.sql +=
            QStringLiteral(",sum(") +
            dialect.iif(QStringLiteral("QDZT=?"), QStringLiteral("1.00"), QStringLiteral("null")) +
            QStringLiteral(") as ") + CountColumns()[i];
        s.binds << Statuses()[i];
    }
    range(s, f);
    s.sql += QStringLiteral(" group by BMBM,BMMC,YGBM,YGMC order by BMBM,YGBM");
    return s;
}

} // namespace AttendanceReports
