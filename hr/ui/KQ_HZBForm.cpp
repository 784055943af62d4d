/*
 * Shows attendance counts per employee in a report window. The report hands the frame's dates and
 * department to a prepared SQL statement and copies each result row into a summary table, whose
 * columns come from the same field list the frame uses. The dialog only wraps the report.
 */
#include "hr/ui/KQ_HZBForm.h"

#include "hr/attendance/AttendanceReports.h"
#include "hr/ui/KQ_MXBForm.h"
#include "platform/db/Connection.h"

#include <QSqlQuery>

KQ_SummaryReport::KQ_SummaryReport(QWidget* owner)
    : ReportForm(owner, AttendanceReportSpec(QStringLiteral("考勤汇总表"), QStringLiteral("部门："),
                                             QStringLiteral("BMBM,YGBM"))) {
    setObjectName(QStringLiteral("FormKQ_HZBReport"));
}

QList<ReportSummary::Field> KQ_SummaryReport::fields() const {
    using namespace ReportSummary;
    return {
        {"BMBM", "部门编码", kText, 10, 8, false}, {"BMMC", "部门", kText, 50, 12},
        {"YGBM", "员工编码", kText, 10, 9},        {"YGMC", "员工姓名", kText, 10, 10},
        {"ZCCS", "正常次数", kNumber, 0, 9},       {"CDCS", "迟到次数", kNumber, 0, 9},
        {"ZTCS", "早退次数", kNumber, 0, 9},       {"JBCS", "加班次数", kNumber, 0, 9},
        {"KGCS", "旷工次数", kNumber, 0, 9},       {"QJCS", "请假次数", kNumber, 0, 9},
    };
}

ReportSummary::Table KQ_SummaryReport::summarise(Connection& conn,
                                                 const ReportSummary::Filter& filter,
                                                 const ReportSummary::Grouping&) {
    AttendanceReports::Filter f;
    f.from = filter.from;
    f.to = filter.to;
    f.department = filter.department;
    const AttendanceReports::Statement s = AttendanceReports::summary(conn.dialect(), f);
    const QStringList names = ReportSummary::FieldNames(fields());
    ReportSummary::Table table(names, 4);
    // Cells are read by position, so the statement must return its columns in the order of
    // fields(). Columns 0 to 3 (BMBM to YGMC) become text, columns 4 to 9 (ZCCS to QJCS) doubles.
    // A null leaves its cell an invalid variant, not 0.
    conn.query(s.sql, s.binds, [&](QSqlQuery& q) {
        while (q.next()) {
            QVariantList row(names.size());
            for (int c = 0; c < names.size(); ++c) {
                const QVariant v = q.value(c);
                if (!v.isNull())
                    row[c] = c < 4 ? QVariant(v.toString()) : QVariant(v.toDouble());
            }
            table.rows().append(row);
        }
    });
    return table;
}

// report() casts the form statically, so the object passed here must stay a KQ_SummaryReport.
TFormKQ_HZB::TFormKQ_HZB(QWidget* owner) : ReportDialog(owner, new KQ_SummaryReport(nullptr)) {
    setObjectName(QStringLiteral("FormKQ_HZB"));
    resize(760, 480);
}
