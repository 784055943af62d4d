#pragma once

#include "reports/ui/ReportForm.h"

class QButtonGroup;

// The frame of both attendance reports: dates, department, export and plain print, no
// condition; the page header "日期:" + the dates.
ReportSpec AttendanceReportSpec(const QString& caption, const QString& departmentLabel,
                                const QString& order);

// The record list inside "考勤记录": the frame's dates and department, the employee and the
// status.
class KQ_RecordReport : public ReportForm {
    Q_OBJECT
public:
    explicit KQ_RecordReport(QWidget* owner);

    void FormCreate() override;
    void FormClose() override;
    // Refills the employees of the chosen department.
    void DBLookupComboBox_BMClick();
    // The status chosen ("全部" for every status).
    QString statusText() const;

    QComboBox* DBLookupComboBox_YG = nullptr;
    QButtonGroup* RadioGroup_ZT = nullptr;
    Dataset SQL_YG;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};

// "考勤记录": a modal dialog the attendance window creates, runs and frees.
class TFormKQ_MXB : public ReportDialog {
    Q_OBJECT
public:
    explicit TFormKQ_MXB(QWidget* owner = nullptr);
    KQ_RecordReport* report() const { return static_cast<KQ_RecordReport*>(form()); }
};
