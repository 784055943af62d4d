#pragma once

#include "reports/ui/ReportForm.h"

// "采购订单汇总表": the audited purchase orders by a grouping, ordered, delivered and outstanding.
class TFormCG001 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormCG001(QWidget* owner = nullptr);
    void FormCreate() override;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
