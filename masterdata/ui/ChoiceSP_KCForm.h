#pragma once

#include "masterdata/PickLists.h"
#include "masterdata/ui/PagedPickList.h"
#include "masterdata/ui/ProductRowMenu.h"

// "<<商品资料>>选择" of the documents that take goods out of one department's stock: the
// products with the quantity the department holds (only those held above zero unless negative
// stock is allowed or the bill is a sales order) and only the price column the bill uses.
// Read-only. The list holds department, price column, bill kind, "0" for a single choice and
// an initial search text when the window is created, and the chosen codes in tick order after.
class TFormChoiceSP_KC : public PagedPickList {
    Q_OBJECT
public:
    static TFormChoiceSP_KC* CreateWithList(QWidget* owner, QStringList& list);
    ~TFormChoiceSP_KC() override;

    void ShowGoodsInfo() override;
    void tbBLClick();
    void tv_lbClick() override;

    // The columns hidden beyond the operator's layout ("[SL][PFJ]...").
    const QString& extraHidden() const { return extraHidden_; }
    const PickLists::StockQuery& stockQuery() const { return stock_; }

    ProductRowMenu* PopupMenu1 = nullptr;

private:
    TFormChoiceSP_KC(QWidget* owner, QStringList& list);
    void FormCreate();
    void applyColumns();

    PickLists::StockQuery stock_;
    QString priceColumn_;
    QString extraHidden_;
    bool initialPending_ = false;
};
