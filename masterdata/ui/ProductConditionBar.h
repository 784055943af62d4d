#pragma once

#include "masterdata/ProductPriceList.h"

#include <QList>
#include <QWidget>

class Dataset;
class QComboBox;
class QLineEdit;

// The conditions the price manager and the promotion manager list products by: "汇总条件："
// with three price rows ("等于", "大于", "小于", each a price kind, default "零售价", and a
// value) and the search "过滤(F1)：" (search field and text; F1 in the window goes to the text).
// Changing the search field or a price kind clears the search text.
class ProductConditionBar : public QWidget {
    Q_OBJECT
public:
    explicit ProductConditionBar(QWidget* window);

    QList<ProductPriceList::Condition> conditions() const;
    // Filters the listed products in place by the search.
    void applySearch(Dataset& products) const;

    QComboBox* priceKind[3] = {};
    QLineEdit* priceValue[3] = {};
    QComboBox* cbSearchField = nullptr;
    QLineEdit* Edit_Filter = nullptr;

Q_SIGNALS:
    void searchChanged();
};
