/*
 * Declares a report over the shared frame that adds no state: only a constructor and the two
 * overrides the base leaves pure.
 */
#pragma once

#include "reports/ui/ReportForm.h"

// "销售订单汇总表": the audited sales orders by a grouping.
class TFormXS001 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS001(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
