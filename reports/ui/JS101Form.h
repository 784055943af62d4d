#pragma once

#include "reports/ui/ReportForm.h"

// "收款付款情况汇总表": the money received and paid through the settlement lines of audited
// documents, one column per document kind, by a grouping.
class TFormJS101 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormJS101(QWidget* owner = nullptr);
    void FormCreate() override;
    std::optional<QString> reportValue(const QString& name) const override;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
