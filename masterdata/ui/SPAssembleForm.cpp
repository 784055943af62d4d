/*
 * Adds an assembly cost box to the shared product definition window and keeps it in step with
 * field FY of the product row. Typed text goes through Edit_FYExit, which writes it only when it
 * differs from the shown value, and showCost then reads the row back into the box.
 * commitOpenEditor takes the same path, so a cost still being typed is not left behind.
 */
#include "masterdata/ui/SPAssembleForm.h"

#include "platform/db/DatasetFields.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

TFormSPAssemble::TFormSPAssemble(const QString& productCode, QWidget* owner)
    : ProductDefinitionForm(owner, ProductDefinition::Assembly, productCode,
                            QStringLiteral("商品组装定义"), QStringLiteral("组装商品")) {
    setObjectName(QStringLiteral("FormSPAssemble"));
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("组装费用："), this));
    Edit_FY = new QLineEdit(this);
    Edit_FY->setObjectName(QStringLiteral("Edit_FY"));
    Edit_FY->setEnabled(!definition().product().isEmpty());
    row->addWidget(Edit_FY);
    row->addStretch(1);
    layout_->addLayout(row);
    connect(Edit_FY, &QLineEdit::editingFinished, this, &TFormSPAssemble::Edit_FYExit);
    showCost();
}

TFormSPAssemble::~TFormSPAssemble() = default;

void TFormSPAssemble::open(QWidget* owner, const QString& productCode) {
    if (productCode.isEmpty())
        return;
    FormRegistry::runAndFree(new TFormSPAssemble(productCode, owner));
}

void TFormSPAssemble::Edit_FYExit() {
    Dataset& product = definition().product();
    if (!product.isOpen() || product.isEmpty())
        return;
    const QString text = Edit_FY->text().trimmed();
    // Comparing with the display text leaves an untouched cost alone: were 1.256 displayed as
    // 1.26, merely leaving the box would otherwise store 1.26.
    if (text != DatasetFields::of(product).displayText(QStringLiteral("FY"),
                                                       product.value(QStringLiteral("FY")))) {
        TFormDM::SetDecimalFieldText(product, QStringLiteral("FY"), text,
                                     QStringLiteral("组装费用"));
        if (product.state() != Dataset::Browse)
            product.post();
    }
    // Shows what the row holds now, so refused text gives way to the stored cost; setText does not
    // emit editingFinished, so this cannot loop.
    showCost();
}

void TFormSPAssemble::showCost() {
    Dataset& product = definition().product();
    if (!product.isOpen() || product.isEmpty())
        return;
    Edit_FY->setText(DatasetFields::of(product).displayText(QStringLiteral("FY"),
                                                            product.value(QStringLiteral("FY"))));
}

void TFormSPAssemble::commitOpenEditor() {
    ProductDefinitionForm::commitOpenEditor();
    Edit_FYExit();
}
