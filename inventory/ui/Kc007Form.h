#pragma once

#include "inventory/StockMovement.h"
#include "inventory/ui/PeriodStockReportForm.h"

class QButtonGroup;

// "商品增减变动情况表": per product the opening stock, the period's increases and decreases by
// bill kind and the closing stock, as quantities or values. MDI child with one instance;
// report code "KC007".
class TFormKc007 : public PeriodStockReportForm {
    Q_OBJECT
public:
    explicit TFormKc007(QWidget* owner = nullptr);

    void FormCreate() override;
    void tbHZClick();

    std::optional<QString> reportValue(const QString& name) const override;
    const StockMovement::Report& report() const { return report_; }
    QButtonGroup* RadioGroup1 = nullptr; // 汇总方式: 0 按数量汇总, 1 按金额汇总

protected:
    QString printTitle() const override;

private:
    void fillTable();
    QString modeText() const;
    StockMovement::Report report_;
};
