#pragma once

#include "inventory/StockAnalysis.h"
#include "inventory/ui/PeriodStockReportForm.h"

class QRadioButton;
class QButtonGroup;

// "商品库存分析表": per product the opening stock, the period's increase and decrease and the
// closing stock from the audited bills, and for a period ending today the current stock and its
// difference. MDI child with one instance; report code "KC005".
class TFormKc005 : public PeriodStockReportForm {
    Q_OBJECT
public:
    explicit TFormKc005(QWidget* owner = nullptr);

    void FormCreate() override;
    void tbHZClick();
    void tbTZClick();
    void RadioGroup1Click();

    const StockAnalysis::Report& report() const { return report_; }
    QButtonGroup* RadioGroup1 = nullptr; // 显示类型: 0, 1 (the default), 2

private:
    void fillTable();
    StockAnalysis::Report report_;
};
