/*
 * Builds the common frame of the asset list windows: toolbar, category box, optional text filter
 * and a read-only grid over SQL_1. A derived class supplies the columns, the filter controls and
 * statement(). Nothing is listed until tbHZClick opens that statement; the filter, sorting, export
 * and printing then work on the rows in SQL_1. The card dialog is opened from the toolbar or by a
 * double-click, and takes its code from the dataset's current row.
 */
#include "hr/ui/FA_AssetListWindow.h"

#include "hr/ui/FA_ChangeForm.h"
#include "masterdata/ui/GridTools.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>
#include <memory>

// Works on the columns the grid has at the time of the call, so it must run after they are added.
// Names are compared without regard to case; a column not in the list keeps its own format and
// alignment.
void FormatAssetAmounts(DBGrid* grid) {
    static const QStringList amounts = {
        "OrgValue",    "LifeSpan",       "LastDepPerid",   "LastDepValue", "AccDepPerid",
        "AccDepValue", "RemainderValue", "NetValue",       "NetRate",      "PerRate",
        "PerValue",    "OrgValueDedit",  "OrgValueCredit", "AccDepDedit",  "AccDepCredit",
        "CurWork",     "LastWork",       "CurDepValue",    "Amount",       "Moneys"};
    grid->beginUpdate();
    for (int c = 0; c < grid->columnCount(); ++c) {
        DBGridColumn& column = grid->column(c);
        if (amounts.contains(column.fieldName, Qt::CaseInsensitive)) {
            column.displayFormat = QStringLiteral("0.00");
            column.alignment = Qt::AlignRight | Qt::AlignVCenter;
            column.titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
        }
    }
    grid->endUpdate();
}

// Leaves the grid without columns and filterRow empty, for the derived class to fill. The
// statement cannot be opened here, as statement() is pure virtual until the derived object exists.
AssetListWindow::AssetListWindow(QWidget* owner, const QString& name, const QString& caption,
                                 const QString& codeField, const QStringList& filterFields)
    : MdiChildForm(owner), SQL_1(&TFormDM::Instance().MainConnection),
      SQL_Type(&TFormDM::Instance().MainConnection), codeField_(codeField),
      filterFields_(filterFields) {
    setObjectName(name);
    setWindowTitle(caption);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    tools->addWidget(guardedPushButton(this, this, "tbHZ", "汇总[&H]", [this] { tbHZClick(); }));
    tools->addWidget(guardedPushButton(this, this, "tbDC", "导出[&O]", [this] { tbDCClick(); }));
    tools->addWidget(
        guardedPushButton(this, this, "tbPrint", "打印[&P]", [this] { tbPrintClick(); }));
    tools->addWidget(guardedPushButton(this, this, "tbAdd", "增加[&A]",
                                       [this] { openCard(QStringLiteral("增加"), false); }));
    tools->addWidget(guardedPushButton(this, this, "tbCut", "减少[&C]",
                                       [this] { openCard(QStringLiteral("减少"), false); }));
    tools->addWidget(guardedPushButton(this, this, "tbEdit", "修改[&M]",
                                       [this] { openCard(QStringLiteral("修改"), true); }));
    tools->addWidget(guardedPushButton(this, this, "tbBL", "表栏[&B]", [this] { tbBLClick(); }));
    tools->addWidget(guardedPushButton(this, this, "tbExit", "退出[&E]", [this] { close(); }));
    tools->addStretch();
    root->addLayout(tools);
    filterRow = new QHBoxLayout;
    root->addLayout(filterRow);
    // Created here so that typeCode() can read it, but put into no layout; its entries come in
    // FormCreate.
    DBLookupComboboxEh_Type = new QComboBox(this);
    DBLookupComboboxEh_Type->setObjectName(QStringLiteral("DBLookupComboboxEh_Type"));
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&SQL_1);
    // An item view receives its mouse events on the viewport, so the filter has to sit there
    // rather than on the grid.
    DBGridEh1->viewport()->installEventFilter(this);
    connect(DBGridEh1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int column) {
        runGuarded(this,
                   [this, column] { DMWindows::SortQueryByColumn(SQL_1, DBGridEh1, column); });
    });
    root->addWidget(DBGridEh1, 1);
    // Enter moves to the next control.
    setKeyPreview(true);
}

// The child widgets are destroyed by the base class after this class's members, so their handlers
// are cut off first and cannot reach a dataset that is gone.
AssetListWindow::~AssetListWindow() {
    DisconnectChildren(this);
}

// A window without a text filter leaves this call out; Edit_Filter then stays null and
// FilterChange does nothing.
void AssetListWindow::addFilterBox(const QString& caption) {
    filterRow->addWidget(new QLabel(caption, this));
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    connect(Edit_Filter, &QLineEdit::textChanged, this,
            [this] { runGuarded(this, [this] { FilterChange(); }); });
    filterRow->addWidget(Edit_Filter, 1);
}

void AssetListWindow::addColumns(
    std::initializer_list<std::pair<const char*, const char*>> columns) {
    DBGridEh1->beginUpdate();
    for (const auto& [field, title] : columns)
        DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 90);
    // Cards and change records end with the same three accounts.
    for (const auto& [field, title] :
         {std::pair{"FaSubCode", "固定资产科目"}, std::pair{"FaSubName", "固定资产科目名称"},
          std::pair{"AccDepSubCode", "累计折旧科目"},
          std::pair{"AccDepSubName", "累计折旧科目名称"},
          std::pair{"DepExpSubCode", "折旧费用科目"},
          std::pair{"DepExpSubName", "折旧费用科目名称"}})
        DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 90);
    DBGridEh1->endUpdate();
    // Comes last, because the amount formats are set on existing columns only.
    FormatAssetAmounts(DBGridEh1);
}

void AssetListWindow::FormCreate() {
    // The category box: "全部" (code "%") first, then the enabled categories in code order.
    SQL_Type.open(QStringLiteral("select BM,MC from FA_Type where QY_FLAG='T' order by BM"));
    DBLookupComboboxEh_Type->addItem(QStringLiteral("全部"), QStringLiteral("%"));
    for (SQL_Type.first(); !SQL_Type.eof(); SQL_Type.next())
        DBLookupComboboxEh_Type->addItem(SQL_Type.asString(QStringLiteral("MC")),
                                         SQL_Type.asString(QStringLiteral("BM")));
    DBLookupComboboxEh_Type->setCurrentIndex(0);
    // The saved layout is looked up by the object name, the same key tbBLClick edits it under; it
    // needs the columns to be in place.
    DMWindows::ApplyGridLayout(DBGridEh1, objectName(), QString());
}

void AssetListWindow::FormClose() {
    SQL_1.close();
    SQL_Type.close();
}

// An empty box, as before FormCreate has run, counts as "%", the wildcard of a SQL LIKE, just as
// the entry "全部" does.
QString AssetListWindow::typeCode() const {
    const QString code = DBLookupComboboxEh_Type->currentData().toString();
    return code.isEmpty() ? QStringLiteral("%") : code;
}

// Reads the rows anew with the present filter controls, then applies the typed text again, so the
// new rows are narrowed like the old ones.
void AssetListWindow::tbHZClick() {
    const AssetLists::Statement s = statement();
    SQL_1.open(s.sql, s.binds);
    FilterChange();
}

// Narrows the rows already read, without a new query; it is called for every change of the text,
// also before the first listing, when the dataset is still closed.
void AssetListWindow::FilterChange() {
    if (SQL_1.isOpen() && Edit_Filter)
        SQL_1.setFilter(AssetLists::textFilter(Edit_Filter->text(), filterFields_));
}

void AssetListWindow::tbDCClick() {
    if (SQL_1.isOpen())
        DMWindows::ExportToExcel(DBGridEh1, windowTitle(), QStringLiteral("黑体"), 18);
}

void AssetListWindow::tbPrintClick() {
    if (SQL_1.isOpen())
        DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                     QStringLiteral("制表日期：") +
                                         ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                     SQL_1, 9, false, 1, 0);
}

void AssetListWindow::tbBLClick() {
    DMWindows::EditGridLayout(DBGridEh1, objectName(), QString());
}

// Without a current row, because the list is closed or empty, the code stays empty and the card
// opens blank even when withCode is set. The list is not read again after the dialog closes;
// tbHZClick does that.
void AssetListWindow::openCard(const QString& mode, bool withCode) {
    QString code;
    if (withCode && SQL_1.isOpen() && !SQL_1.isEmpty())
        code = SQL_1.asString(codeField_);
    // The dialog has this window as parent, but the pointer frees it on return, so closed cards do
    // not pile up until the list is closed.
    std::unique_ptr<TFormFA_Change> card(TFormFA_Change::CreateByMode(this, mode, code));
    Prompt::instance().runModal(card.get());
}

bool AssetListWindow::eventFilter(QObject* watched, QEvent* event) {
    if (DBGridEh1 && watched == DBGridEh1->viewport() &&
        event->type() == QEvent::MouseButtonDblClick) {
        const QModelIndex cell =
            DBGridEh1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (cell.isValid()) {
            // openCard reads the dataset's current row, so the clicked cell is made current first.
            DBGridEh1->setCurrentIndex(cell);
            runGuarded(this, [this] { openCard(QStringLiteral("修改"), true); });
        }
        // The double-click is used up even beside the cells, so the grid never handles it itself.
        return true;
    }
    return MdiChildForm::eventFilter(watched, event);
}
