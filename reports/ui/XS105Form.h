#pragma once

#include "reports/ui/ReportForm.h"

class QLineEdit;
class QRadioButton;

// "滞销商品明细表": the products in stock whose sales quantity in the period is "=", "<" or
// "<=" the threshold in Edit_XL.
class TFormXS105 : public ReportForm {
    Q_OBJECT
public:
    explicit TFormXS105(QWidget* owner = nullptr);

    QRadioButton* rb1 = nullptr;
    QRadioButton* rb2 = nullptr;
    QRadioButton* rb3 = nullptr;
    QLineEdit* Edit_XL = nullptr;

protected:
    QList<ReportSummary::Field> fields() const override;
    ReportSummary::Table summarise(Connection& conn, const ReportSummary::Filter& filter,
                                   const ReportSummary::Grouping& grouping) override;
};
