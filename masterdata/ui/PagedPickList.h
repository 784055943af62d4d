#pragma once

#include "masterdata/PickLists.h"
#include "masterdata/ui/MasterEditorHost.h"
#include "shell/business/BLL_1.h"
#include "shell/business/ListCount.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QKeyEvent;
class QLabel;
class QLineEdit;
class QPushButton;

// What the product, stock product and partner pick-lists share: the category tree, the search
// bar, the grid with its tick column, the paging footer, the keys and the choice. A list window
// says how it reads a page (ShowGoodsInfo) and may add its own tool buttons.
class PagedPickList : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    // section: the Default.ini section of the page size; cap: the ForcePage limit.
    PagedPickList(QWidget* owner, const QString& section, int cap, const QString& hotKeyText);
    ~PagedPickList() override;

    // Reads the page again (category, page, page size or search changed).
    virtual void ShowGoodsInfo() = 0;
    // Takes the current row's code when nothing is ticked; closes with OK once a code is there.
    virtual void tbChoiceClick();
    void tbHotKeyClick();

    void tv_lbChange();
    virtual void tv_lbClick();
    void firstPageClick();
    void priorPageClick();
    void nextPageClick();
    void lastPageClick();
    void Edit_PageSizeExit();
    void Edit_FilterContentChange();
    void ComboBox_FilterItemsChange();
    void spChoiceAllClick();
    void spRemoveALLClick();
    // A click in the grid: the tick column toggles the row (multiple choice only).
    void gridCellClicked(int row, int column);
    void gridDoubleClicked();

    // The keys the window sees before its controls; true when the key was swallowed.
    bool FormKeyDown(QWidget* focus, int key, const QString& text);

    // Closing asks before pending rows are dropped and writes the page size back.
    void reject() override;
    void done(int result) override;

    QStringList& chosen() { return *ticks.codes; }
    bool singleChoice() const { return single_; }

    QComboBox* ComboBox_FilterItems = nullptr;
    QLineEdit* Edit_FilterContent = nullptr;
    QPushButton* spChoiceAll = nullptr;
    QPushButton* spRemoveALL = nullptr;
    QWidget* Panel_Footer = nullptr;
    QLineEdit* Edit_PageSize = nullptr;
    QLabel* Label_PageInfo = nullptr;
    QPushButton* btFirst = nullptr;
    QPushButton* btPrior = nullptr;
    QPushButton* btNext = nullptr;
    QPushButton* btLast = nullptr;
    QCheckBox* ckDoubleClick = nullptr;

    int PageSize = 0;
    int PageNo = 1;
    int PageCount = 0;
    int RecordCount = 0;
    QString categoryKey = QStringLiteral("%");

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Takes the codes list of the protocol; single hides the tick column.
    void setChoice(QStringList* codes, bool single);
    // The tick column of the listed rows follows the codes list.
    void showTicks();
    void showPageInfo();
    // The page size of Default.ini (capped) into the footer.
    void loadPageSize();
    // Where the page ShowGoodsInfo reads starts: after or before the page shown for the next
    // and prior page, its last rows for the last page, the page shown again at its first key for
    // any other read of a later page, the first page otherwise. Taken once.
    PageStart takePageStart();
    // After ShowGoodsInfo read a page of the rows countSql counts: the page's keys for the page
    // buttons, and the counts, kept for the same rows, else counted on a thread of their own
    // while the page is shown ("?" until they come); then the footer.
    void pageShown(const QString& countSql, const QVariantList& binds = {});
    // Runs a handler from the event loop: a database error is shown, not passed on.
    void guarded(const std::function<void()>& fn);
    QStringList pageCodes();

    PickLists::TickList ticks;
    QString section_;
    int cap_ = 0;
    QString hotKeyText_;
    bool single_ = false;
    bool closing_ = false;

private:
    void countArrived();

    PageStart pageStart_;
    QString firstKey_;
    QString lastKey_;
    // "尾页" waits for a count on its way.
    bool lastWanted_ = false;
    bool countAfresh_ = false;
    QString countSql_;
    QVariantList countBinds_;
    std::unique_ptr<ListCount> count_;
};
