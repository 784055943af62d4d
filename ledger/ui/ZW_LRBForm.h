#pragma once

#include "reports/ui/ReportForm.h"

class QProgressBar;

// "利润表": the rows of GG_LRB with the period's and the year's amounts, computed in memory at
// each summary; "定义[&D]" edits the rows.
class TFormZW_LRB : public ReportForm {
    Q_OBJECT
public:
    explicit TFormZW_LRB(QWidget* owner = nullptr);

    void FormCreate() override;
    void tbDefineClick();
    // Shows the stored rows with empty amounts.
    void LoadDefinition();
    std::optional<QString> reportValue(const QString& name) const override;

    QProgressBar* ProgressBar1 = nullptr;

protected:
    QList<ReportSummary::Field> fields() const override;
    bool summaryAllowed() override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
    void summaryDone() override;

private:
    void showColumns();
};
