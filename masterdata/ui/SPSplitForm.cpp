/*
 * Opens the shared product definition window for the Split kind and adds one blue note below the
 * base layout; an empty product code opens nothing.
 */
#include "masterdata/ui/SPSplitForm.h"

#include "shell/ui/FormRegistry.h"

#include <QLabel>
#include <QVBoxLayout>

TFormSPSplit::TFormSPSplit(const QString& productCode, QWidget* owner)
    : ProductDefinitionForm(owner, ProductDefinition::Split, productCode,
                            QStringLiteral("商品拆零定义"), QStringLiteral("拆零商品")) {
    setObjectName(QStringLiteral("FormSPSplit"));
    // The label only informs the user about blank or zero cost shares; nothing in this class
    // computes them.
    auto* note =
        new QLabel(QStringLiteral("提示：当[分摊成本比例]为空或0时,系统自动取平均数补填"), this);
    note->setObjectName(QStringLiteral("Label_Note"));
    note->setStyleSheet(QStringLiteral("color: blue"));
    layout_->addWidget(note);
}

TFormSPSplit::~TFormSPSplit() = default;

void TFormSPSplit::open(QWidget* owner, const QString& productCode) {
    if (productCode.isEmpty())
        return;
    FormRegistry::runAndFree(new TFormSPSplit(productCode, owner));
}
