#pragma once

#include "reports/ui/ReportForm.h"

// "销售开单日报表": one day's audited sales net of returns by business hour, ranked.
class TFormXS108 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS108(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
