#pragma once

#include "reports/ui/ReportForm.h"

// "销售开单明细表": the audited sales bills net of the audited returns by product, with the stock
// of the chosen store, ranked.
class TFormXS102 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS102(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
