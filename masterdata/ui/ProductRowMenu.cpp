/*
 * Attaches a context menu to a product grid and opens a modal window for the product in the
 * current row. The product is read from rows_ when an entry is clicked, not when the menu is
 * built, so rows_ must outlive the menu. Each handler does nothing unless hasProduct finds a code.
 */
#include "masterdata/ui/ProductRowMenu.h"

#include "masterdata/ui/GuardedHandler.h"
#include "masterdata/ui/Kc006Form.h"
#include "masterdata/ui/ProductHistoryForm.h"
#include "platform/db/Dataset.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"

ProductRowMenu::ProductRowMenu(QWidget* owner, DBGrid* grid, Dataset& rows)
    : QMenu(owner), owner_(owner), rows_(rows) {
    purchases = addAction(QStringLiteral("采购记录(&J)"), this,
                          guardedHandler(owner, this, &ProductRowMenu::RKJLClick));
    sales = addAction(QStringLiteral("销售记录(&X)"), this,
                      guardedHandler(owner, this, &ProductRowMenu::XSJLClick));
    stock = addAction(QStringLiteral("库存分布(&F)"), this,
                      guardedHandler(owner, this, &ProductRowMenu::KCFBClick));
    // Visibility is settled once, here; RKJLClick tests HideCost again because it is public and
    // can be called without the menu.
    purchases->setVisible(!HideCost);
    grid->setContextMenuPolicy(Qt::CustomContextMenu);
    // A scroll area reports this position in viewport coordinates, so the viewport, not the grid,
    // has to map it to the screen.
    connect(grid, &QWidget::customContextMenuRequested, this,
            [this, grid](const QPoint& at) { popup(grid->viewport()->mapToGlobal(at)); });
}

// The order matters: the code is read only once the dataset is known to be open and to have a row.
bool ProductRowMenu::hasProduct() const {
    return rows_.isOpen() && !rows_.isEmpty() && !rows_.asString(QStringLiteral("BM")).isEmpty();
}

void ProductRowMenu::RKJLClick() {
    if (HideCost || !hasProduct())
        return;
    // The name "全部" is for the title and the key "%" for the query, covering every department. The
    // window lives on the stack and is gone once runModal returns.
    TFormCX_RKJL history(owner_, rows_.asString(QStringLiteral("MC")),
                         rows_.asString(QStringLiteral("BM")), QStringLiteral("全部"),
                         QStringLiteral("%"));
    Prompt::instance().runModal(&history);
}

void ProductRowMenu::XSJLClick() {
    if (!hasProduct())
        return;
    TFormCX_XSJL history(owner_, rows_.asString(QStringLiteral("MC")),
                         rows_.asString(QStringLiteral("BM")), QStringLiteral("全部"),
                         QStringLiteral("%"));
    Prompt::instance().runModal(&history);
}

void ProductRowMenu::KCFBClick() {
    if (!hasProduct())
        return;
    TFormKc006 distribution(owner_, rows_.asString(QStringLiteral("BM")));
    Prompt::instance().runModal(&distribution);
}
