#pragma once

#include "masterdata/ui/ProductDefinitionForm.h"

// "商品拆零定义": the pieces one unit of a product splits into (SP_SPLIT), with their quantities
// and cost shares.
class TFormSPSplit : public ProductDefinitionForm {
    Q_OBJECT
public:
    explicit TFormSPSplit(const QString& productCode, QWidget* owner = nullptr);
    ~TFormSPSplit() override;

    // The product window's "拆零[&L]" and the split bills' "定义[&C]": runs the window modally
    // for the product and frees it; nothing without a code.
    static void open(QWidget* owner, const QString& productCode);
};
