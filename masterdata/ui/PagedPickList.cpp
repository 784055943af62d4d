/*
 * Lets the user pick codes (the BM field) from a list that is read page by page for a tree
 * category. Tree, filter, page size and paging handlers set PageNo and, where needed, pageStart_,
 * then call ShowGoodsInfo. takePageStart has to run before a page is read and pageShown after it,
 * because the first sets countAfresh_ and the second uses and clears it. The record total is
 * counted apart from the page and may come later through countArrived. Picked codes go into the
 * caller's list, and closing runs through done.
 */
#include "masterdata/ui/PagedPickList.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

const QString kTick = QStringLiteral("XZ");

} // namespace

PagedPickList::PagedPickList(QWidget* owner, const QString& section, int cap,
                             const QString& hotKeyText)
    : MasterEditorHost(owner, MasterEditorPanel::Tree), section_(section), cap_(cap),
      hotKeyText_(hotKeyText) {
    // The base class has already set a QVBoxLayout holding the panel, so the cast holds. The
    // filter row goes in at index 0 above the panel, the footer below it.
    auto* root = static_cast<QVBoxLayout*>(layout());

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    filter->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    Edit_FilterContent->setProperty("Tag", ControlTag::KeepsEnter);
    filter->addWidget(Edit_FilterContent, 1);
    spChoiceAll = new QPushButton(QStringLiteral("全选(&C)"), this);
    spChoiceAll->setObjectName(QStringLiteral("spChoiceAll"));
    spRemoveALL = new QPushButton(QStringLiteral("全撤(&R)"), this);
    spRemoveALL->setObjectName(QStringLiteral("spRemoveALL"));
    for (QPushButton* b : {spChoiceAll, spRemoveALL}) {
        // In a dialog push buttons are auto-default, so Enter could press one of them; Enter has
        // its own meanings in FormKeyDown.
        b->setAutoDefault(false);
        filter->addWidget(b);
    }
    root->insertLayout(0, filter);

    Panel_Footer = new QWidget(this);
    Panel_Footer->setObjectName(QStringLiteral("Panel_Footer"));
    auto* footer = new QHBoxLayout(Panel_Footer);
    footer->setContentsMargins(0, 0, 0, 0);
    footer->addWidget(new QLabel(QStringLiteral("每页显示行数："), Panel_Footer));
    Edit_PageSize = new QLineEdit(Panel_Footer);
    Edit_PageSize->setObjectName(QStringLiteral("Edit_PageSize"));
    Edit_PageSize->setToolTip(QStringLiteral("值为[0]时不分页"));
    Edit_PageSize->setMaximumWidth(60);
    footer->addWidget(Edit_PageSize);
    Label_PageInfo = new QLabel(QStringLiteral("第?页 共?页 记录总数：?"), Panel_Footer);
    Label_PageInfo->setObjectName(QStringLiteral("Label_PageInfo"));
    footer->addWidget(Label_PageInfo);
    const struct {
        const char* name;
        const char* caption;
        QPushButton** button;
        void (PagedPickList::*handler)();
    } pages[] = {{"btFirst", "首页", &btFirst, &PagedPickList::firstPageClick},
                 {"btPrior", "上页", &btPrior, &PagedPickList::priorPageClick},
                 {"btNext", "下页", &btNext, &PagedPickList::nextPageClick},
                 {"btLast", "尾页", &btLast, &PagedPickList::lastPageClick}};
    for (const auto& p : pages) {
        *p.button = new QPushButton(QString::fromUtf8(p.caption), Panel_Footer);
        (*p.button)->setObjectName(QLatin1String(p.name));
        (*p.button)->setAutoDefault(false);
        // The handler pointer is copied into the lambda, since the pages table is gone when the
        // constructor ends.
        connect(*p.button, &QPushButton::clicked, this,
                [this, h = p.handler] { guarded([&] { (this->*h)(); }); });
        footer->addWidget(*p.button);
    }
    footer->addStretch(1);
    ckDoubleClick = new QCheckBox(QStringLiteral("双击选中"), Panel_Footer);
    ckDoubleClick->setObjectName(QStringLiteral("ckDoubleClick"));
    ckDoubleClick->setChecked(true);
    footer->addWidget(ckDoubleClick);
    root->addWidget(Panel_Footer);

    connect(spChoiceAll, &QPushButton::clicked, this,
            [this] { guarded([this] { spChoiceAllClick(); }); });
    connect(spRemoveALL, &QPushButton::clicked, this,
            [this] { guarded([this] { spRemoveALLClick(); }); });
    // textEdited fires for the user's typing but not for clear() or setText(). That is why
    // ComboBox_FilterItemsChange calls the handler itself after clearing the box.
    connect(Edit_FilterContent, &QLineEdit::textEdited, this,
            [this] { guarded([this] { Edit_FilterContentChange(); }); });
    connect(ComboBox_FilterItems, &QComboBox::activated, this,
            [this] { guarded([this] { ComboBox_FilterItemsChange(); }); });
    connect(Edit_PageSize, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { Edit_PageSizeExit(); }); });
    connect(panel, &MasterEditorPanel::treeChanged, this, [this] { tv_lbChange(); });
    connect(panel, &MasterEditorPanel::treeClicked, this, [this] { tv_lbClick(); });
    DBGrid* grid = panel->DBGrid1;
    connect(grid, &QAbstractItemView::clicked, this, [this](const QModelIndex& at) {
        guarded([&] { gridCellClicked(at.row(), at.column()); });
    });
    connect(grid, &QAbstractItemView::doubleClicked, this,
            [this] { guarded([this] { gridDoubleClicked(); }); });
    grid->setToolTip(QStringLiteral("双击或+ => 选中；Ctrl+C => 复制 ；Ctrl+V => 粘贴"));
    // Qt runs the filter installed last first, so FormKeyDown gets a key before the panel's own
    // filter, which was installed by the base constructor.
    qApp->installEventFilter(this);
    setWindowState(windowState() | Qt::WindowMaximized);
    count_ = std::make_unique<ListCount>([this] { countArrived(); },
                                         [this](const QString& error) {
                                             showPageInfo();
                                             warnOwner(this, error);
                                         });
}

PagedPickList::~PagedPickList() {
    // The members go once this body ends, so eventFilter must get no more keys.
    qApp->removeEventFilter(this);
}

void PagedPickList::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        warnOwner(this, e.text());
    }
}

// The pointer itself is kept, so the list must live as long as the dialog uses it. With single,
// the two buttons are disabled and their handlers and the tick column do nothing.
void PagedPickList::setChoice(QStringList* codes, bool single) {
    ticks.codes = codes;
    single_ = single;
    spChoiceAll->setEnabled(!single);
    spRemoveALL->setEnabled(!single);
}

void PagedPickList::loadPageSize() {
    PageSize = PageSizeOf(section_, cap_);
    Edit_PageSize->setText(QString::number(PageSize));
}

// A start is good for one read: pageStart_ falls back to a plain page number at once. A reload of
// a later page without a start of its own, say page 3, then begins at the first key shown there,
// so the user stays at the same rows.
PageStart PagedPickList::takePageStart() {
    PageStart start = pageStart_;
    pageStart_ = PageStart::number();
    if (start.kind == PageStart::Number && PageNo > 1 && !firstKey_.isEmpty())
        start = PageStart::at(firstKey_);
    // The first page counts afresh; paging on keeps the count.
    countAfresh_ = start.kind == PageStart::Number && PageNo <= 1;
    return start;
}

void PagedPickList::pageShown(const QString& countSql, const QVariantList& binds) {
    const Dataset& rows = query();
    const int read = rows.isOpen() ? rows.recordCount() : 0;
    if (read > 0) {
        firstKey_ = rows.valueAt(0, QStringLiteral("BM")).toString();
        lastKey_ = rows.valueAt(read - 1, QStringLiteral("BM")).toString();
    } else if (PageNo <= 1) {
        firstKey_.clear();
        lastKey_.clear();
    }
    countSql_ = countSql;
    countBinds_ = binds;
    // A newly read page cancels a jump to the last page that was still waiting for the count.
    lastWanted_ = false;
    if (countAfresh_)
        count_->forget();
    countAfresh_ = false;
    count_->pageRead(*rows.connection(), countSql, binds, PageSize, PageNo, read);
    if (PageSize > 0 || read == 0) {
        RecordCount = count_->records();
        PageCount = count_->pages();
    }
    showPageInfo();
}

void PagedPickList::countArrived() {
    RecordCount = count_->records();
    PageCount = count_->pages();
    showPageInfo();
    // The totals are in place by now, so the postponed click can work out the last page. The flag
    // is cleared first so that one click leads to one jump.
    if (lastWanted_) {
        lastWanted_ = false;
        guarded([this] { lastPageClick(); });
    }
}

void PagedPickList::showPageInfo() {
    ShowPageInfo(btFirst, btPrior, btNext, btLast, Label_PageInfo, PageSize, PageNo, PageCount,
                 RecordCount);
}

QStringList PagedPickList::pageCodes() {
    QStringList codes;
    Dataset& rows = query();
    if (!rows.isOpen())
        return codes;
    for (int r = 0; r < rows.recordCount(); ++r)
        codes << rows.valueAt(r, QStringLiteral("BM")).toString();
    return codes;
}

// Brings the tick column in line with the chosen codes, writing only cells that differ. A pending
// edit is posted before the loop, and the current row is put back at the end; a recNo of 0 means
// there was none.
void PagedPickList::showTicks() {
    Dataset& rows = query();
    if (!rows.isOpen() || !rows.hasField(kTick))
        return;
    if (rows.state() != Dataset::Browse)
        rows.post();
    const int at = rows.recNo();
    const int column = rows.fieldIndex(kTick);
    for (int r = 0; r < rows.recordCount(); ++r) {
        const QString tick = ticks.contains(rows.valueAt(r, QStringLiteral("BM")).toString())
                                 ? QStringLiteral("T")
                                 : QStringLiteral("F");
        if (rows.valueAt(r, column).toString() != tick)
            rows.setValueAt(r, column, tick);
    }
    if (rows.state() != Dataset::Browse)
        rows.post();
    if (at > 0)
        rows.setRecNo(at);
}

void PagedPickList::tv_lbChange() {
    guarded([this] {
        categoryKey = MasterEditorPanel::keyOf(panel->selectedNode());
        // A node without a key, or no node, becomes "%", which as a LIKE pattern matches any text.
        if (categoryKey.isEmpty())
            categoryKey = QStringLiteral("%");
        editor().selectedKey = categoryKey;
        PageNo = 1;
        ShowGoodsInfo();
    });
}

void PagedPickList::tv_lbClick() {}

void PagedPickList::firstPageClick() {
    PageNo = 1;
    pageStart_ = PageStart::number();
    ShowGoodsInfo();
}

// From page 5 this goes to page 4, bounded by the first key of the page just shown. From page 2,
// or with no key known, it goes to page 1.
void PagedPickList::priorPageClick() {
    // The first page is read from the start, so it is whole whatever changed meanwhile.
    if (PageNo <= 2 || firstKey_.isEmpty()) {
        PageNo = 1;
        pageStart_ = PageStart::number();
    } else {
        --PageNo;
        pageStart_ = PageStart::before(firstKey_);
    }
    ShowGoodsInfo();
}

void PagedPickList::nextPageClick() {
    ++PageNo;
    pageStart_ = lastKey_.isEmpty() ? PageStart::number() : PageStart::after(lastKey_);
    ShowGoodsInfo();
}

void PagedPickList::lastPageClick() {
    // A negative RecordCount means the total is not known yet. While the count is running the
    // click is only noted, and countArrived repeats it.
    if (RecordCount < 0) {
        if (count_->counting()) {
            lastWanted_ = true;
            return;
        }
        // A count that failed: read it here.
        if (countSql_.isEmpty())
            return;
        RecordCount = query().connection()->scalar(countSql_, countBinds_).toInt();
        // Rounds up: 101 records at 20 a page give (101 + 19) / 20 = 6 pages, 100 give 5. A
        // PageSize of 0 gives 0 pages, which max turns into page 1 below.
        PageCount = PageSize > 0 ? (RecordCount + PageSize - 1) / PageSize : 0;
    }
    PageNo = std::max(1, PageCount);
    // Passes the number of rows left for the last page: 101 records on 6 pages leave 101 - 5 * 20
    // = 1.
    pageStart_ =
        PageNo > 1 ? PageStart::last(RecordCount - (PageNo - 1) * PageSize) : PageStart::number();
    ShowGoodsInfo();
}

void PagedPickList::Edit_PageSizeExit() {
    const int size =
        PickLists::cappedPageSize(TFormDM::StrToIntOrZero(Edit_PageSize->text()), cap_);
    // The size really used is written back over what was typed. Leaving the field with the same
    // size reads nothing again.
    Edit_PageSize->setText(QString::number(size));
    if (size == PageSize)
        return;
    PageSize = size;
    PageNo = 1;
    ShowGoodsInfo();
}

void PagedPickList::Edit_FilterContentChange() {
    // Without paging the list follows each keystroke; with paging the text waits for Enter,
    // handled in FormKeyDown.
    if (PageSize == 0) {
        PageNo = 1;
        ShowGoodsInfo();
    }
}

void PagedPickList::ComboBox_FilterItemsChange() {
    const bool had = !Edit_FilterContent->text().isEmpty();
    Edit_FilterContent->clear();
    if (had)
        Edit_FilterContentChange();
}

void PagedPickList::spChoiceAllClick() {
    if (single_)
        return;
    // Only the codes of the page shown are ticked; ticks of other pages are not passed in.
    ticks.tickAll(pageCodes());
    showTicks();
    query().first();
}

void PagedPickList::spRemoveALLClick() {
    if (single_)
        return;
    ticks.untickAll(pageCodes());
    showTicks();
    query().first();
}

void PagedPickList::gridCellClicked(int row, int column) {
    DBGrid* grid = panel->DBGrid1;
    Dataset& rows = query();
    if (single_ || column < 0 || column >= grid->columnCount() || !rows.isOpen() ||
        grid->column(column).fieldName.compare(kTick, Qt::CaseInsensitive) != 0 || row < 0 ||
        row >= rows.recordCount())
        return;
    ticks.toggle(rows.valueAt(row, QStringLiteral("BM")).toString());
    showTicks();
    // Grid rows count from 0 and recNo from 1.
    rows.setRecNo(row + 1);
}

void PagedPickList::gridDoubleClicked() {
    if (ckDoubleClick->isChecked())
        tbChoiceClick();
}

void PagedPickList::tbChoiceClick() {
    Dataset& rows = query();
    // With nothing ticked, the current row is the choice. Once codes are in the list they are
    // accepted as they are, without adding the current row, and with none at all the dialog stays
    // open.
    if (ticks.codes && ticks.codes->isEmpty() && rows.isOpen() && !rows.isEmpty()) {
        const QString code = rows.asString(QStringLiteral("BM"));
        if (!code.isEmpty())
            ticks.codes->append(code);
    }
    if (ticks.codes && !ticks.codes->isEmpty())
        accept();
}

void PagedPickList::tbHotKeyClick() {
    Prompt::instance().message(this, hotKeyText_, QStringLiteral("[热键]提示："),
                               MB::OK | MB::ICONINFORMATION);
}

// Returns true when the key is used up and must not reach the focused control.
bool PagedPickList::FormKeyDown(QWidget* focus, int key, const QString& text) {
    DBGrid* grid = panel->DBGrid1;
    const bool inSearch = focus == Edit_FilterContent;
    const bool inGrid = focus && (focus == grid || grid->isAncestorOf(focus));
    switch (key) {
    case Qt::Key_Escape:
        reject();
        return true;
    case Qt::Key_F1:
        Edit_FilterContent->setFocus();
        return true;
    case Qt::Key_F2:
        grid->setFocus();
        return true;
    case Qt::Key_F3:
        panel->tv->setFocus();
        return true;
    case Qt::Key_Up:
    case Qt::Key_Down:
        if (!inSearch)
            return false;
        if (query().isOpen())
            key == Qt::Key_Up ? query().prior() : query().next();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (inGrid)
            return false;
        if (inSearch) {
            // With paging, Enter runs the search from page 1. Without it the list already follows
            // the typing, so Enter picks; on an empty text it moves to the next field.
            if (PageSize > 0) {
                PageNo = 1;
                ShowGoodsInfo();
                return true;
            }
            if (!Edit_FilterContent->text().isEmpty()) {
                tbChoiceClick();
                return true;
            }
        }
        {
            int typed = 13;
            DMWindows::EnterToTab(this, focus, typed, 0);
            return typed == 0;
        }
    default:
        break;
    }
    // Compared by text, so the main and keypad keys both work, whichever control has the focus.
    if (text == QLatin1String("+")) {
        tbChoiceClick();
        return true;
    }
    return false;
}

bool PagedPickList::eventFilter(QObject* watched, QEvent* event) {
    if (closing_ || event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    auto* target = qobject_cast<QWidget*>(watched);
    if (!target || target != QApplication::focusWidget() ||
        !(target == this || isAncestorOf(target)))
        return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    bool swallowed = false;
    // A database error leaves swallowed false, and the key goes on to the control.
    guarded([&] { swallowed = FormKeyDown(target, key->key(), key->text()); });
    return swallowed;
}

void PagedPickList::reject() {
    if (!FormCloseQuery())
        return;
    // QDialog::reject calls done with Rejected. done asks about pending rows only for Accepted, so
    // the question comes once on either way out.
    QDialog::reject();
}

void PagedPickList::done(int result) {
    if (result == QDialog::Accepted && !FormCloseQuery())
        return;
    // Set only after the question, so a No leaves the keys working. From here on the filter
    // ignores keys, the count is dropped before the rows are closed, and the page size is stored
    // on cancel as well as on accept.
    closing_ = true;
    count_->forget();
    if (IniDefault)
        IniDefault->writeInteger(section_, QStringLiteral("PageSize"),
                                 PickLists::cappedPageSize(PageSize, cap_));
    FormClose();
    QDialog::done(result);
}
