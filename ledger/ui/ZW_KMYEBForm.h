#pragma once

#include "reports/ui/ReportForm.h"

class AccountTree;

// "科目余额表": every enabled account with its year-start balance, the movements before the
// period, the balances at its start and end, its movements and the year to date; the rows shown
// are narrowed by the tree ("全部", a class, an account's subtree) and the level combo.
class TFormZW_KMYEB : public ReportForm {
    Q_OBJECT
public:
    explicit TFormZW_KMYEB(QWidget* owner = nullptr);

    void FormCreate() override;
    void tv_kmChange();
    void ComboBox1Change();
    void ToolButton1Click() { tbPrintFormatClick(); }

    QString selectedCode() const { return selected_; }

    AccountTree* tv_km = nullptr;
    // The level combo "科目级别：" (the frame has no grouping here).
    QComboBox* ComboBox1 = nullptr;

protected:
    QList<ReportSummary::Field> fields() const override;
    bool summaryAllowed() override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
    void summaryDone() override { ComboBox1Change(); }

private:
    QString selected_ = QStringLiteral("%");
    bool building_ = true;
};
