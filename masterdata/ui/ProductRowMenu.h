#pragma once

#include <QMenu>

class DBGrid;
class Dataset;

// The pop-up of the product pick-lists' grid, for the current product: "采购记录(&J)" (not for
// an operator who may not see costs), "销售记录(&X)" and "库存分布(&F)", each a modal window
// over every department. Nothing happens on a row without a code.
class ProductRowMenu : public QMenu {
    Q_OBJECT
public:
    ProductRowMenu(QWidget* owner, DBGrid* grid, Dataset& rows);

    void RKJLClick();
    void XSJLClick();
    void KCFBClick();

    QAction* purchases = nullptr;
    QAction* sales = nullptr;
    QAction* stock = nullptr;

private:
    bool hasProduct() const;

    QWidget* owner_;
    Dataset& rows_;
};
