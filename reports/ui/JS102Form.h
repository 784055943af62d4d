#pragma once

#include "reports/MoneyReports.h"
#include "reports/ui/ReportForm.h"

// A money report filtered by department and by handler, maker and auditor; a department
// change reloads the staff lists and sets the three back to "全部".
class StaffFilteredReport : public ReportForm {
    Q_OBJECT
public:
    StaffFilteredReport(QWidget* owner, ReportSpec spec);
    void FormCreate() override;
    void FormClose() override;
    std::optional<QString> reportValue(const QString& name) const override;

    void DBLookupComboboxEh_BMKeyValueChanged();
    // Sets a lookup's key; false when the list does not hold it.
    static bool setKey(QComboBox* box, const QString& key);
    static QString key(const QComboBox* box);

    QComboBox* DBLookupComboBox_JBR = nullptr;
    QComboBox* DBLookupComboBox_ZDR = nullptr;
    QComboBox* DBLookupComboBox_SHR = nullptr;
    Dataset SQL_BM_YG;

protected:
    // A labelled lookup at the end of the filter panel.
    QComboBox* addLookup(const char* name, const QString& label);
    // The frame's filter with the staff choices (maker and auditor by the names shown).
    MoneyReports::MoneyFilter moneyFilter(const ReportSummary::Filter& filter) const;
};

// "收款付款情况明细表": the money received and paid per settlement method; a double-click on a
// method opens the analysis of its documents.
class TFormJS102 : public StaffFilteredReport {
    Q_OBJECT
public:
    explicit TFormJS102(QWidget* owner = nullptr);
    void DBGridEh1DblClick() override;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
