#pragma once

#include "reports/ui/ReportForm.h"

// The summary inside "考勤汇总表": the count of each status per department and employee.
class KQ_SummaryReport : public ReportForm {
    Q_OBJECT
public:
    explicit KQ_SummaryReport(QWidget* owner);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};

// "考勤汇总表": a modal dialog the attendance window creates, runs and frees.
class TFormKQ_HZB : public ReportDialog {
    Q_OBJECT
public:
    explicit TFormKQ_HZB(QWidget* owner = nullptr);
    KQ_SummaryReport* report() const { return static_cast<KQ_SummaryReport*>(form()); }
};
