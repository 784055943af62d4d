#pragma once

#include "reports/SalesTakings.h"
#include "reports/ui/ReportForm.h"

class QRadioButton;

// "销售收款明细表": the money taken per person or department, one column per settlement
// method enabled when the window was created. [XS109] SumType keeps "按经办人汇总".
class TFormXS109 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS109(QWidget* owner = nullptr);

    void FormCreate() override;
    void FormClose() override;
    void RB1Click();
    // "经办人", "制单人", "审核人" or "部门".
    QString groupingName() const;

    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QRadioButton* RB3 = nullptr;
    QRadioButton* RB4 = nullptr;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;

private:
    SalesTakings::Methods methods_;
    bool applying_ = false;
};
