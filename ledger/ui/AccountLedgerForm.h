#pragma once

#include "ledger/books/LedgerReading.h"
#include "reports/ui/ReportForm.h"

class AccountTree;
class QProgressBar;
class QTreeWidgetItem;

// The general and detail ledgers: the account tree on the left, the auxiliary item
// ("辅助核算[&F]"), the ledger of one account or item over days of one year on the report frame.
class AccountLedgerForm : public ReportForm {
    Q_OBJECT
public:
    // The window of a caption and report code ("总账", "ZW101").
    AccountLedgerForm(QWidget* owner, const QString& caption, const QString& reportCode,
                      LedgerReading::LedgerKind kind);

    void FormCreate() override;
    void tv_kmChange();
    void tbFzhsClick();
    std::optional<QString> reportValue(const QString& name) const override;
    QString printTitle() const override;

    QString accountCode() const { return code_; }
    QString itemCode() const { return itemCode_; }
    QString accountCaption() const { return caption_; }

    AccountTree* tv_km = nullptr;
    QLabel* lbKMMC = nullptr;
    QProgressBar* ProgressBar1 = nullptr;

protected:
    bool summaryAllowed() override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;

private:
    LedgerReading::LedgerKind kind_;
    QString code_;
    QString auxKind_, itemCode_, itemName_;
    QString caption_, title_;
    LedgerReading::Scope scope_;
};
