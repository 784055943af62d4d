#pragma once

#include "reports/ui/ReportForm.h"

// "资产负债表": the two sides of GG_ZCFZB as of one date ("截止日期："), computed in memory at
// each summary; the movement columns are hidden until the operator's column layout shows them;
// "定义[&D]" edits the rows.
class TFormZW_ZCFZB : public ReportForm {
    Q_OBJECT
public:
    explicit TFormZW_ZCFZB(QWidget* owner = nullptr);

    void FormCreate() override;
    void tbDefineClick();
    void tbPrintClick();
    void LoadDefinition();
    std::optional<QString> reportValue(const QString& name) const override;

protected:
    QList<ReportSummary::Field> fields() const override;
    bool summaryAllowed() override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
    void summaryDone() override;

private:
    void showColumns();
    QString date_;
};
