#pragma once

#include "masterdata/ui/PartnerPaging.h"
#include "platform/db/Dataset.h"

#include <QHash>
#include <functional>

class MasterEditorPanel;
class QComboBox;
class QHBoxLayout;
class QLineEdit;
class QWidget;

// What the partner window and the member window do alike over their list of BM_WLDW rows.
namespace PartnerListWindow {

// valueOf(rows) of every row read from the database (not inserted), by bookmark; the cursor
// stays where it was. What a window checks later edits against.
template <class T, class ValueOf>
void snapshot(Dataset& rows, QHash<int, T>& into, ValueOf valueOf) {
    into.clear();
    if (!rows.isOpen())
        return;
    const int at = rows.bookmark();
    for (rows.first(); !rows.eof(); rows.next())
        if (rows.rowStatus(rows.recNo() - 1) != Dataset::Inserted)
            into.insert(rows.bookmark(), valueOf(rows));
    rows.gotoBookmark(at);
}

// The list import "WLDW" into the panel's grid, with importing set while it runs; with
// markRows the rows' Tag is 1 meanwhile.
void importList(QWidget* owner, MasterEditorPanel& panel, Dataset& rows, bool& importing,
                bool markRows);

// A click on the category tree: the "新增类别" node opens the category window and the "刷新列表"
// node rebuilds the tree, each after a question; any other node loads its children.
void categoryClicked(QWidget* owner, MasterEditorPanel& panel, int partnerType,
                     const std::function<void()>& rebuildTree);

// The search bar over the window's panel: "过滤：", the field box and the text box named
// textName (Enter stays in it). The caller adds what else its row holds.
struct FilterBar {
    QHBoxLayout* row = nullptr;
    QComboBox* fields = nullptr;
    QLineEdit* text = nullptr;
};
FilterBar addFilterBar(QWidget* window, const QString& textName);

// The footer under the panel's grid with the paging controls; the four page buttons and the
// page size box run their handlers, each guarded. The caller adds its boxes to the row.
struct PageHandlers {
    std::function<void()> first, prior, next, last, sizeTyped;
};
QHBoxLayout* addPagingFooter(QWidget* window, MasterEditorPanel& panel, PartnerPaging& paging,
                             const PageHandlers& handlers);
// The same for a window with the published paging names: its buttons spFirst .. spLast,
// Edit_PageSize and Label_PageInfo, and their handlers spFirstClick .. spLastClick and
// Edit_PageSizeExit.
template <class Window>
QHBoxLayout* addPagingFooter(Window* w, MasterEditorPanel& panel, PartnerPaging& paging) {
    QHBoxLayout* row = addPagingFooter(w, panel, paging,
                                       {[w] { w->spFirstClick(); }, [w] { w->spPriorClick(); },
                                        [w] { w->spNextClick(); }, [w] { w->spLastClick(); },
                                        [w] { w->Edit_PageSizeExit(); }});
    w->Edit_PageSize = paging.sizeEdit;
    w->Label_PageInfo = paging.info;
    w->spFirst = paging.first;
    w->spPrior = paging.prior;
    w->spNext = paging.next;
    w->spLast = paging.last;
    return row;
}

// While a list is read again: the wait cursor, and the grid without footer and sums.
class Refreshing {
public:
    explicit Refreshing(MasterEditorPanel& panel);
    ~Refreshing();
    Refreshing(const Refreshing&) = delete;
    Refreshing& operator=(const Refreshing&) = delete;
};

} // namespace PartnerListWindow
