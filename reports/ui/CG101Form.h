#pragma once

#include "reports/ui/ReportForm.h"

// "采购开单汇总表": the audited purchase receipts net of the audited returns by a grouping.
class TFormCG101 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormCG101(QWidget* owner = nullptr);
    void FormCreate() override;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
