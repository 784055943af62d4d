/*
 * Offers three price conditions and a search box for a window that lists products. The conditions
 * are only handed out when the window asks for them, whereas each change of the search text raises
 * searchChanged, after which the window calls applySearch on its own dataset. The bar keeps no
 * rows and starts no listing.
 */
#include "masterdata/ui/ProductConditionBar.h"

#include "shell/business/BLL_1.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QShortcut>

ProductConditionBar::ProductConditionBar(QWidget* window) : QWidget(window) {
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->addWidget(new QLabel(QStringLiteral("汇总条件："), this), 0, 0);
    // The comparison is fixed by the row. conditions() returns the entries in this order without
    // naming the operator, so their position has to keep its meaning.
    const char* meaning[3] = {"等于", "大于", "小于"};
    for (int i = 0; i < 3; ++i) {
        priceKind[i] = new QComboBox(this);
        priceKind[i]->setObjectName(QStringLiteral("cbPrice%1").arg(i + 1));
        priceKind[i]->addItems(ProductPriceList::kindCaptions());
        priceKind[i]->setCurrentText(QStringLiteral("零售价"));
        priceValue[i] = new QLineEdit(this);
        priceValue[i]->setObjectName(QStringLiteral("edPrice%1").arg(i + 1));
        grid->addWidget(priceKind[i], i, 1);
        grid->addWidget(new QLabel(QString::fromUtf8(meaning[i]), this), i, 2);
        grid->addWidget(priceValue[i], i, 3);
        // Connected after the default is set, because Edit_Filter is created only further down and
        // an earlier signal would use it before it exists.
        connect(priceKind[i], &QComboBox::currentIndexChanged, this,
                [this] { Edit_Filter->clear(); });
    }
    grid->addWidget(new QLabel(QStringLiteral("过滤(F1)："), this), 3, 0);
    cbSearchField = new QComboBox(this);
    cbSearchField->setObjectName(QStringLiteral("cbSearchField"));
    FillProductSearchFields(cbSearchField, false);
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    Edit_Filter->setProperty("Tag", ControlTag::KeepsEnter);
    grid->addWidget(cbSearchField, 3, 1);
    grid->addWidget(Edit_Filter, 3, 2, 1, 2);
    // Clearing raises searchChanged only if there was text, so switching the field with an empty
    // box triggers no search.
    connect(cbSearchField, &QComboBox::currentIndexChanged, this, [this] { Edit_Filter->clear(); });
    connect(Edit_Filter, &QLineEdit::textChanged, this, &ProductConditionBar::searchChanged);
    // The shortcut belongs to the window, so F1 works from any control inside it but not from
    // other windows.
    auto* f1 = new QShortcut(QKeySequence(Qt::Key_F1), window);
    f1->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f1, &QShortcut::activated, Edit_Filter, [this] { Edit_Filter->setFocus(); });
}

QList<ProductPriceList::Condition> ProductConditionBar::conditions() const {
    QList<ProductPriceList::Condition> list;
    // All three entries are returned, even those with an empty value, so the receiver has to deal
    // with blanks.
    for (int i = 0; i < 3; ++i)
        list.append({priceKind[i]->currentText(), priceValue[i]->text()});
    return list;
}

void ProductConditionBar::applySearch(Dataset& products) const {
    OpenProductList(cbSearchField->currentText(), Edit_Filter->text(), products, 1);
}
