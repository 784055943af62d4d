#pragma once

#include "reports/ui/ReportForm.h"

// "科目试算平衡表": the level-1 accounts with an opening or a voucher up to the end date, their
// opening balance, movements and closing balance on both sides, and the total row "合 计",
// kept last by a sort key of its own.
class TFormZW_KMSSPHB : public ReportForm {
    Q_OBJECT
public:
    explicit TFormZW_KMSSPHB(QWidget* owner = nullptr);

protected:
    QList<ReportSummary::Field> fields() const override;
    bool summaryAllowed() override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
