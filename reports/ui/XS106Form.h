#pragma once

#include "reports/ui/ReportForm.h"

class QLineEdit;

// "商品销售流向表": every audited sales line of the product chosen in the list (the grid
// "DBGridEh1"; the flow is "DBGridEh2"), newest first, within the operator's departments; a
// title click sorts the flow by that column.
class TFormXS106 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS106(QWidget* owner = nullptr);

    void FormCreate() override;
    void FormClose() override;
    void Edit_FilterContentChange();
    void ComboBox_FilterItemsChange();

    DBGrid* ProductGrid = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    Dataset SQL_BM_SP;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
    bool summaryAllowed() override;

private:
    QString product_;
};
