#pragma once

#include "reports/ui/ReportForm.h"

// "销售订单明细表": the audited sales orders by product, within a product category.
class TFormXS002 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS002(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
