#pragma once

#include "reports/ui/ReportForm.h"

// "采购开单明细表": the audited purchase receipts net of the audited returns by product.
class TFormCG102 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormCG102(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
