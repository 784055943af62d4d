/*
 * Lists the purchase or sales lines of one product within a date range, with one class serving
 * both: kind_ selects the wording and the query. The constructor sets the dates and calls
 * tbHZClick, which opens query_. Filtering, sorting, export and printing then all work on that
 * same dataset. Changing a date or the period only alters the date boxes; the rows follow when
 * tbHZClick runs again.
 */
#include "masterdata/ui/ProductHistoryForm.h"

#include "masterdata/ui/GuardedButton.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

// deptName appears only in the window title, while deptKey is what the query receives. All
// controls are created before the closing tbHZClick, because it reads both date boxes and the
// filter box.
ProductHistoryForm::ProductHistoryForm(QWidget* owner, ProductHistory::Kind kind,
                                       const QString& productName, const QString& productCode,
                                       const QString& deptName, const QString& deptKey)
    : QDialog(owner), kind_(kind), productCode_(productCode), deptKey_(deptKey),
      query_(FormDM ? &FormDM->MainConnection : nullptr) {
    const bool purchase = kind == ProductHistory::Purchase;
    setObjectName(purchase ? QStringLiteral("FormCX_RKJL") : QStringLiteral("FormCX_XSJL"));
    setWindowTitle(
        (purchase ? QStringLiteral("商品采购入库记录") : QStringLiteral("商品销售出库记录")) +
        QStringLiteral("(部门:") + deptName + QStringLiteral("  品名:") + productName +
        QLatin1Char(')'));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    const struct {
        const char* name;
        const char* caption;
        void (ProductHistoryForm::*handler)();
    } bt[] = {{"tbHZ", "汇总[&H]", &ProductHistoryForm::tbHZClick},
              {"tbDC", "导出[&O]", &ProductHistoryForm::tbDCClick},
              {"tbPrint", "打印[&P]", &ProductHistoryForm::tbPrintClick}};
    // The handler is captured by value, since the bt array does not outlive the constructor.
    for (const auto& b : bt)
        guardedButton(this, tools, b.name, b.caption, [this, h = b.handler] { (this->*h)(); });
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    // Push buttons in a QDialog are auto-default, so without this Enter in the filter box could
    // press the exit button and close the window.
    exit->setAutoDefault(false);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    tools->addWidget(exit);
    tools->addSpacing(12);
    tools->addWidget(new QLabel(
        purchase ? QStringLiteral("过滤[供货商]：") : QStringLiteral("过滤[客户]："), this));
    Edit_Filter = new QLineEdit(this);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    // textChanged filters while the user types; Qt drops the signal's text argument because the
    // slot takes none and reads the box itself.
    connect(Edit_Filter, &QLineEdit::textChanged, this, &ProductHistoryForm::Edit_FilterChange);
    tools->addWidget(Edit_Filter);
    tools->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    dtFrom = new QDateEdit(this);
    dtTo = new QDateEdit(this);
    for (QDateEdit* e : {dtFrom, dtTo}) {
        e->setCalendarPopup(true);
        e->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    }
    tools->addWidget(dtFrom);
    tools->addWidget(new QLabel(QStringLiteral("至"), this));
    tools->addWidget(dtTo);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    DMWindows::FillPeriodCombo(cbPeriod);
    // activated fires only on a choice by the user, so selecting a period from code would not
    // overwrite the dates.
    connect(cbPeriod, &QComboBox::activated, this, &ProductHistoryForm::cbPeriodChange);
    tools->addWidget(cbPeriod);
    tools->addStretch(1);
    root->addLayout(tools);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->clientDataset = true;
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->beginUpdate();
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"RQ", "单据日期", 130}, {"ID", "单据号码", 120}, {"BMMC", "部门", 90},
                   {"DWMC", "", 140},       {"SL", "数量", 60},      {"DJ", "单价", 70},
                   {"JE", "金额", 80},      {"SE", "税额", 70},      {"HJ", "价税合计", 80},
                   {"JBRMC", "经办人", 70}, {"BZ", "备注", 140}};
    // The one column without a title, DWMC, is the trading partner: the supplier in the purchase
    // window and the customer in the sales window.
    for (const auto& c : columns) {
        QString t = QString::fromUtf8(c.title);
        if (t.isEmpty())
            t = purchase ? QStringLiteral("供货商") : QStringLiteral("客户");
        DBGrid1->addColumn(QLatin1String(c.field), t, c.width);
    }
    DBGrid1->endUpdate();
    DBGrid1->setDataset(&query_);
    // The section number is checked against the column count before it is used to look up the
    // column whose field is sorted.
    connect(DBGrid1->horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (section >= 0 && section < DBGrid1->columnCount())
            sortBy(DBGrid1->column(section).fieldName);
    });
    root->addWidget(DBGrid1, 1);
    resize(1000, 520);

    DMWindows::ApplyGridLayout(DBGrid1, QString(), QString());
    // The server's date is preferred, with the local clock as fallback. The range starts on 1
    // January of that year, so a server date of 17 May lists 1 January to 17 May.
    const QDate today = ServerDate.isValid() ? ServerDate : QDate::currentDate();
    dtFrom->setDate(QDate(today.year(), 1, 1));
    dtTo->setDate(today);
    tbHZClick();
}

// Closes the query while the grid showing it still exists. The members are destroyed next, and the
// grid, as a child widget, only after them.
ProductHistoryForm::~ProductHistoryForm() {
    query_.close();
}

// The heading for export and print; unlike the window title it names neither department nor
// product.
QString ProductHistoryForm::title() const {
    return kind_ == ProductHistory::Purchase ? QStringLiteral("采购入库记录")
                                             : QStringLiteral("销售出库记录");
}

// Opens the rows anew for the current dates and applies the field formats again. Clearing
// sortField_ makes the next title click sort ascending, whichever column it hits. Text left in the
// filter box is applied to the new rows, so the list keeps matching what the box shows.
void ProductHistoryForm::tbHZClick() {
    ProductHistory::open(query_, kind_, productCode_, deptKey_, dtFrom->date(), dtTo->date());
    TFormDM::ApplyFieldFormats(query_);
    sortField_.clear();
    if (!Edit_Filter->text().isEmpty())
        Edit_FilterChange();
}

void ProductHistoryForm::tbDCClick() {
    DMWindows::ExportToExcel(query_, title(), QStringLiteral("黑体"), 18);
}

void ProductHistoryForm::tbPrintClick() {
    DMWindows::PrintDataSetTable(title(), QString(),
                                 QStringLiteral("制表日期：") + TFormDM::DateStr(ServerDate),
                                 query_, 9, false, 1, 0);
}

// Also runs when the box is emptied, passing the empty text on; tbHZClick skips the call in that
// case because its rows are freshly opened.
void ProductHistoryForm::Edit_FilterChange() {
    ProductHistory::filterByPartner(query_, Edit_Filter->text());
}

void ProductHistoryForm::cbPeriodChange() {
    DMWindows::ApplyPeriod(cbPeriod->currentText(), dtFrom, dtTo);
}

// The direction is worked out before sortField_ is overwritten, as it depends on the previous
// field. Clicking JE three times gives "JE", "JE desc" and "JE"; a click on DJ after any of these
// starts with "DJ" ascending.
void ProductHistoryForm::sortBy(const QString& field) {
    sortAscending_ = !(sortField_ == field && sortAscending_);
    sortField_ = field;
    query_.setSort(field + (sortAscending_ ? QString() : QStringLiteral(" desc")));
}
