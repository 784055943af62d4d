/*
 * Shows a filterable product list on the left and, for the product on its current row, the
 * purchase price lines within a date range on the right. FormCreate sets up both grids and makes
 * the first product load; later changes to the filter refill SQL_BM_SP. tbHZClick reads the
 * current row of that dataset and the two dates, has PurchaseReports::PriceList build the
 * statement, and reopens SQL_ZB with it. Sorting, export and printing work on SQL_ZB as it stands
 * and return when it is closed, so a summary has to come first.
 */
#include "reports/ui/CG103Form.h"

#include "platform/office/TCovExcel.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "reports/PurchaseReports.h"
#include "reports/ui/QueryControls.h"
#include "shell/business/BLL_1.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSplitter>
#include <QVBoxLayout>

// Builds the widgets and connects the signals but reads no data; both datasets are only bound to
// the main connection here. Because the signals are live from this point, FormCreate has to block
// the combo boxes while it fills them.
TFormCG103::TFormCG103(QWidget* owner)
    : MdiChildForm(owner), SQL_BM_SP(&TFormDM::Instance().MainConnection),
      SQL_ZB(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormCG103"));
    setWindowTitle(QStringLiteral("商品进价分析表"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    struct Tool {
        const char* name;
        const char* caption;
        void (TFormCG103::*handler)();
    };
    for (const Tool& t : {Tool{"tbHZ", "汇总[&H]", &TFormCG103::tbHZClick},
                          Tool{"tbDC", "导出[&O]", &TFormCG103::tbDCClick},
                          Tool{"tbPrint", "打印[&P]", &TFormCG103::tbPrintClick},
                          Tool{"tbExit", "退出[&E]", &TFormCG103::tbExitClick}}) {
        auto* b = new QPushButton(QString::fromUtf8(t.caption), this);
        b->setObjectName(QLatin1String(t.name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, t.handler);
        tools->addWidget(b);
    }
    tools->addStretch();
    root->addLayout(tools);

    auto* bar = new QHBoxLayout;
    bar->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2 = new QDateEdit(this);
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    bar->addWidget(DateTimePicker1);
    bar->addWidget(new QLabel(QStringLiteral("至"), this));
    bar->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    bar->addWidget(ComboBox_sd);
    bar->addWidget(new QLabel(QStringLiteral("过滤："), this));
    ComboBox_FilterItems = new QComboBox(this);
    ComboBox_FilterItems->setObjectName(QStringLiteral("ComboBox_FilterItems"));
    bar->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(this);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    // The form must see Enter before the line edit does, see eventFilter.
    Edit_FilterContent->installEventFilter(this);
    bar->addWidget(Edit_FilterContent);
    bar->addStretch();
    root->addLayout(bar);

    auto* split = new QSplitter(this);
    DBGridEh1 = new DBGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setToolTip(QStringLiteral("双击查询"));
    DBGridEh2 = new DBGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    split->addWidget(DBGridEh1);
    split->addWidget(DBGridEh2);
    split->setStretchFactor(1, 1);
    root->addWidget(split, 1);

    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormCG103::tbHZClick);
    connect(DBGridEh2->horizontalHeader(), &QHeaderView::sectionClicked, this,
            &TFormCG103::DBGridEh2TitleClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormCG103::ComboBox_sdChange);
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            &TFormCG103::ComboBox_FilterItemsChange);
    // textChanged also fires for changes made by code, such as the clear() in
    // ComboBox_FilterItemsChange, so those count as typed too. The lambda is needed because the
    // signal carries a string and the handler takes a bool.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            [this] { Edit_FilterContentChange(true); });
    resize(1100, 640);
}

void TFormCG103::FormCreate() {
    DBGridEh1->beginUpdate();
    struct Column {
        const char* field;
        const char* title;
        int width;
    };
    for (const Column& c : {Column{"BM", "商品编码", 12}, Column{"MC", "商品名称", 30},
                            Column{"SX01", "", 12}, Column{"SX02", "", 12}, Column{"SX03", "", 12},
                            Column{"JLDW", "单位", 4}, Column{"HWBH", "货位编号", 10}}) {
        const QString field = QLatin1String(c.field);
        // An empty title in the table means that the heading comes from attributeTitle, numbered
        // by the last character of the field name: SX02 gives "2" and so attributeTitle(2). A new
        // attribute field must therefore end in its single-digit number.
        const QString title =
            *c.title ? QString::fromUtf8(c.title) : attributeTitle(field.right(1).toInt());
        // Widths in this first table are in units of 8 pixels, so 12 becomes 96; the table for the
        // second grid gives its widths unscaled.
        DBGridEh1->addColumn(field, title, c.width * 8);
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&SQL_BM_SP);
    DBGridEh2->beginUpdate();
    for (const Column& c :
         {Column{"ID", "单据号码", 120}, Column{"RQ", "单据日期", 89}, Column{"BMMC", "部门", 125},
          Column{"DWMC", "供货商", 177}, Column{"SL", "数量", 60}, Column{"DJ", "单价", 60},
          Column{"JE", "金额", 60}}) {
        const int i =
            DBGridEh2->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        // The width 60 doubles as the mark of a numeric column: SL, DJ and JE get a right-aligned
        // title and two decimals through it. Giving one of them another width means changing this
        // test as well.
        if (c.width == 60) {
            DBGridEh2->column(i).titleAlignment = Qt::AlignRight | Qt::AlignVCenter;
            DBGridEh2->column(i).displayFormat = QStringLiteral("0.00");
        } else if (QLatin1String(c.field) == QLatin1String("RQ")) {
            DBGridEh2->column(i).displayFormat = QStringLiteral("yyyy/MM/dd");
        }
    }
    DBGridEh2->endUpdate();
    DBGridEh2->setDataset(&SQL_ZB);
    DMWindows::ApplyGridLayout(DBGridEh2, QString(), QString());
    {
        // Adding the first entry moves the index of an empty combo from -1 to 0, which would run
        // ComboBox_sdChange during setup.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    // The starting range runs from 1 January of the server's year up to the server date, not the
    // date of this machine.
    DateTimePicker1->setDate(QDate(ServerDate.year(), 1, 1));
    DateTimePicker2->setDate(ServerDate);
    {
        // Without the block, filling the field list could clear the filter text and start loads of
        // its own; the single first load is the call below, whose false argument gets past the
        // ForcePage check.
        const QSignalBlocker block(ComboBox_FilterItems);
        FillProductSearchFields(ComboBox_FilterItems, false);
        ComboBox_FilterItems->setCurrentIndex(0);
    }
    Edit_FilterContentChange(false);
}

void TFormCG103::FormClose() {
    SQL_ZB.close();
    SQL_BM_SP.close();
}

// Refills the product list from the chosen filter field and the filter text. It runs from signal
// handlers and from the event filter, so a DbError is turned into a warning here and does not
// travel into Qt's event loop.
void TFormCG103::loadProducts() {
    try {
        OpenProductList(ComboBox_FilterItems->currentText(), Edit_FilterContent->text(), SQL_BM_SP,
                        0);
        TFormDM::ApplyFieldFormats(SQL_BM_SP);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TFormCG103::Edit_FilterContentChange(bool typed) {
    // With paging forced, typing waits for Enter.
    if (typed && ForcePage)
        return;
    loadProducts();
}

void TFormCG103::Edit_FilterContentKeyDown(int key) {
    if (key == Qt::Key_Return || key == Qt::Key_Enter)
        loadProducts();
}

// With ForcePage set, Enter in the filter box starts the load and is consumed. Without it the key
// goes on as usual, because each change of the text has already reloaded the list.
bool TFormCG103::eventFilter(QObject* watched, QEvent* event) {
    if (watched == Edit_FilterContent && event->type() == QEvent::KeyPress && ForcePage) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Edit_FilterContentKeyDown(key);
            return true;
        }
    }
    return MdiChildForm::eventFilter(watched, event);
}

// clear() emits textChanged if there was text, and that signal reloads the list when ForcePage is
// off. With ForcePage on, the list stays as it is until Enter.
void TFormCG103::ComboBox_FilterItemsChange() {
    Edit_FilterContent->clear();
}

void TFormCG103::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

// Takes the product code from the current row of the list; with the list closed or empty, the code
// passed to PriceList is an empty string. Double-clicking a product also ends up here.
void TFormCG103::tbHZClick() {
    const QString product = SQL_BM_SP.isOpen() && !SQL_BM_SP.isEmpty()
                                ? SQL_BM_SP.asString(QStringLiteral("BM"))
                                : QString();
    const ReportSummary::Statement s =
        PurchaseReports::PriceList(product, DateTimePicker1->date(), DateTimePicker2->date());
    try {
        SQL_ZB.close();
        SQL_ZB.open(s.sql, s.binds);
    } catch (const DbError& e) {
        // A failed query leaves the dataset closed, so no lines of the previous product remain and
        // export, print and sort return at once.
        SQL_ZB.close();
        Prompt::instance().warn(e.text());
    }
}

void TFormCG103::DBGridEh2TitleClick(int column) {
    if (SQL_ZB.isOpen())
        DMWindows::SortQueryByColumn(SQL_ZB, DBGridEh2, column);
}

void TFormCG103::tbDCClick() {
    if (!SQL_ZB.isOpen())
        return;
    QueryControls::ExportTable(SQL_ZB, windowTitle());
}

void TFormCG103::tbPrintClick() {
    if (!SQL_ZB.isOpen())
        return;
    // Gives an empty string when there is no current product, so the heading still prints its
    // labels with blank values. With SX01 = red, SX02 = L and HWBH = A1 the values follow their
    // labels as "...:red  ...:L  货位编号:A1".
    auto field = [this](const char* name) {
        return SQL_BM_SP.isOpen() && !SQL_BM_SP.isEmpty() ? SQL_BM_SP.asString(QLatin1String(name))
                                                          : QString();
    };
    const QString header = attributeTitle(1) + QLatin1Char(':') + field("SX01") +
                           QStringLiteral("  ") + attributeTitle(2) + QLatin1Char(':') +
                           field("SX02") + QStringLiteral("  货位编号:") + field("HWBH");
    DMWindows::PrintDataSetTable(windowTitle() + QLatin1Char('-') + field("MC"), header,
                                 QStringLiteral("制表日期：") +
                                     ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                 SQL_ZB, 9, true, 1, 0);
}
