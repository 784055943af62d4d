#pragma once

#include "reports/ui/ReportForm.h"

class QCheckBox;
class QLineEdit;

// "供货商销售分析表": the products of the supplier chosen in the left list with their net
// receipts, net sales and stock; a double-click in the list summarises for that supplier.
class TFormXS104 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS104(QWidget* owner = nullptr);

    void FormCreate() override;
    void FormClose() override;
    void Edit_FilterContentChange();
    void ComboBox_FilterItemsChange();
    void CheckBox1Click();

    DBGrid* DBGridEh_Left = nullptr;
    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QComboBox* DBLookupComboBox_JSFS = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    Dataset SQL_BM_WLDW, SQL_BM_JSFS;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
    bool summaryAllowed() override;
    void afterSummary() override;
    std::optional<QString> ownVariable(const QString& name) const override;

private:
    QString supplier_, supplierName_;
};
