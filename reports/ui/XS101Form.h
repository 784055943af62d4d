#pragma once

#include "reports/ui/ReportForm.h"

// "销售开单汇总表": the audited sales bills net of the audited returns by a grouping, ranked.
class TFormXS101 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS101(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
