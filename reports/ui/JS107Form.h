#pragma once

#include "reports/ui/JS102Form.h"

// "收款付款情况分析表": one row per audited document with its settled amount as an increase or
// a decrease, filtered by settlement method, document kind, department and staff; a
// double-click opens the document.
class TFormJS107 : public StaffFilteredReport {
    Q_OBJECT
public:
    explicit TFormJS107(QWidget* owner = nullptr);
    void FormCreate() override;
    void FormClose() override;
    void DBGridEh1DblClick() override;
    std::optional<QString> reportValue(const QString& name) const override;
    // The settlement method's key, added to the list when the list does not offer it.
    void setMethod(const QString& code, const QString& name);

    QComboBox* DBLookupComboBox_JSFS = nullptr;
    QComboBox* ComboBox_DJLX = nullptr;
    Dataset SQL_BM_JSFS;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
