#pragma once

#include "masterdata/ui/ProductDefinitionForm.h"

class QLineEdit;

// "商品组装定义": the components of one assembled unit of a product (SP_ASS) and the product's
// assembly cost BM_SP.FY, saved together.
class TFormSPAssemble : public ProductDefinitionForm {
    Q_OBJECT
public:
    explicit TFormSPAssemble(const QString& productCode, QWidget* owner = nullptr);
    ~TFormSPAssemble() override;

    // The product window's "组装[&Z]" and the assembly bill's "定义[&C]": runs the window modally
    // for the product and frees it; nothing without a code.
    static void open(QWidget* owner, const QString& productCode);

    // The typed assembly cost goes to the product row (refused text leaves it as it was).
    void Edit_FYExit();

    QLineEdit* Edit_FY = nullptr;

protected:
    void commitOpenEditor() override;

private:
    void showCost();
};
