/*
 * Plugs a product-level purchase-order report into ReportForm by overriding just the field list
 * and the query; FormCreate stays the base's.
 */
#pragma once

#include "reports/ui/ReportForm.h"

// "采购订单明细表": the audited purchase orders by product.
class TFormCG002 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormCG002(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
