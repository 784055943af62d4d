/*
 * Shows the system log for a date range and lets the user filter, print, export or clear it. All
 * of these work on one dataset, query_, which the grid displays: tbHZClick opens it, remembers the
 * listed range and applies the filter, and until then filtering, printing and exporting do
 * nothing. FormCreate only prepares the dates and the period list, and clearing the log ends with
 * a new listing.
 */
#include "shell/ui/SystemLogForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/SystemLogQuery.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

// Without FormDM the dataset gets a null connection, so the window can still be constructed before
// the data module exists.
TFormSystemLog::TFormSystemLog(QWidget* owner)
    : MdiChildForm(owner), query_(FormDM ? &FormDM->MainConnection : nullptr) {
    setObjectName(QStringLiteral("FormSystemLog"));
    setWindowTitle(QStringLiteral("系统日志"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    addToolButtons<TFormSystemLog>(this, tools,
                                   {{"tbHZ", "汇总[&H]", &TFormSystemLog::tbHZClick},
                                    {"tbPrint", "打印[&P]", &TFormSystemLog::tbPrintClick},
                                    {"tbDC", "导出[&O]", &TFormSystemLog::tbDCClick},
                                    {"tbClear", "清空[&C]", &TFormSystemLog::tbClearClick},
                                    {"tbExit", "退出[&E]", &TFormSystemLog::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);

    auto* conditions = new QHBoxLayout;
    conditions->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    dtFrom = new QDateEdit(this);
    dtFrom->setObjectName(QStringLiteral("dtFrom"));
    dtTo = new QDateEdit(this);
    dtTo->setObjectName(QStringLiteral("dtTo"));
    for (QDateEdit* d : {dtFrom, dtTo}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    conditions->addWidget(dtFrom);
    conditions->addWidget(new QLabel(QStringLiteral("至"), this));
    conditions->addWidget(dtTo);
    cbPeriod = new QComboBox(this);
    cbPeriod->setObjectName(QStringLiteral("cbPeriod"));
    conditions->addWidget(cbPeriod);
    conditions->addWidget(new QLabel(QStringLiteral("过滤："), this));
    cbFilterField = new QComboBox(this);
    cbFilterField->setObjectName(QStringLiteral("cbFilterField"));
    cbFilterField->addItems(SystemLogQuery::filterFields());
    conditions->addWidget(cbFilterField);
    edFilter = new QLineEdit(this);
    edFilter->setObjectName(QStringLiteral("edFilter"));
    conditions->addWidget(edFilter, 1);
    root->addLayout(conditions);

    DBGrid1 = new DBGrid(this);
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The grid is tied to query_ once, here; the later methods work on the dataset and don't touch
    // the grid.
    DBGrid1->setDataset(&query_);
    // Titles hold Chinese text and need fromUtf8 below; the field names are plain ASCII, so
    // QLatin1String is enough for them.
    const struct {
        const char* field;
        const char* title;
        int width;
    } columns[] = {{"BM", "员工|编码", 80},
                   {"MC", "员工|名称", 90},
                   {"LOGIN_TIME", "登录时间", 140},
                   {"CONTENT", "操作内容", 260},
                   {"COMPUTER_NAME", "计算机名称", 110},
                   {"COMPUTER_IP", "计算机IP", 110}};
    DBGrid1->beginUpdate();
    for (const auto& c : columns) {
        const int i =
            DBGrid1->addColumn(QLatin1String(c.field), QString::fromUtf8(c.title), c.width);
        DBGrid1->column(i).readOnly = true;
    }
    DBGrid1->endUpdate();
    root->addWidget(DBGrid1, 1);

    // The signals are connected only now because filling cbFilterField above already changes its
    // index: connected earlier, cbFilterFieldChange would have run while edFilter was still null.
    connect(cbPeriod, &QComboBox::currentIndexChanged, this, &TFormSystemLog::cbPeriodChange);
    connect(cbFilterField, &QComboBox::currentIndexChanged, this,
            &TFormSystemLog::cbFilterFieldChange);
    connect(edFilter, &QLineEdit::textChanged, this, &TFormSystemLog::edFilterChange);
    auto* esc = new QShortcut(QKeySequence(Qt::Key_Escape), this);
    // Esc closes the window only while the focus is in it or in one of its children, not from
    // elsewhere in the main window.
    esc->setContext(Qt::WidgetWithChildrenShortcut);
    connect(esc, &QShortcut::activated, this, &TFormSystemLog::tbExitClick);
}

TFormSystemLog::~TFormSystemLog() = default;

void TFormSystemLog::FormCreate() {
    // Filling the list changes the current entry, which would run cbPeriodChange and move the
    // dates. Both dates are set directly below instead.
    const QSignalBlocker block(cbPeriod);
    DMWindows::FillPeriodCombo(cbPeriod);
    dtFrom->setDate(reportDate());
    dtTo->setDate(reportDate());
}

// With the query closed, filtering, printing and exporting return at once until the next listing.
void TFormSystemLog::FormClose() {
    query_.close();
}

// Only moves the two dates; the rows shown stay as they are until the user lists again.
void TFormSystemLog::cbPeriodChange() {
    DMWindows::ApplyPeriod(cbPeriod->currentText(), dtFrom, dtTo);
}

// clear() signals a change only if there was text, so the filter is rebuilt explicitly for the
// case of an empty box. With text present edFilterChange runs twice, with the same result.
void TFormSystemLog::cbFilterFieldChange() {
    edFilter->clear();
    edFilterChange();
}

// Runs on each change of the text. Text typed before the first listing isn't lost, as tbHZClick
// calls this again once the query is open.
void TFormSystemLog::edFilterChange() {
    if (!query_.isOpen())
        return;
    query_.setFilter(SystemLogQuery::rowFilter(cbFilterField->currentText(), edFilter->text()));
}

void TFormSystemLog::tbHZClick() {
    try {
        SystemLogQuery::open(query_, dtFrom->date(), dtTo->date());
    } catch (const std::exception& e) {
        Prompt::instance().warn(QString::fromUtf8(e.what()));
        return;
    }
    // Set only after a successful open, and kept apart from the date fields, which the user may
    // change later. After listing the 1st to the 10th and moving dtTo to the 20th, a printout
    // still says the 10th, matching its rows.
    from_ = dtFrom->date().toString(QStringLiteral("yyyy-MM-dd"));
    to_ = dtTo->date().toString(QStringLiteral("yyyy-MM-dd"));
    edFilterChange();
}

// Falls back to the local clock while no valid server date is known.
QDate TFormSystemLog::reportDate() const {
    return ServerDate.isValid() ? ServerDate : QDate::currentDate();
}

void TFormSystemLog::tbPrintClick() {
    if (!query_.isOpen())
        return;
    // Read once, so the title and the date line of one printout agree even if the local date is
    // used and midnight passes.
    const QDate day = reportDate();
    DMWindows::PrintDataSetTable(SystemLogQuery::reportTitle(windowTitle(), day),
                                 QStringLiteral("日期范围:") + from_ + QStringLiteral("至") + to_,
                                 QStringLiteral("制表日期：") +
                                     day.toString(QStringLiteral("yyyy-MM-dd")),
                                 query_, 9, false, 1, 0);
}

void TFormSystemLog::tbDCClick() {
    if (!query_.isOpen())
        return;
    try {
        DMWindows::ExportToExcel(query_, SystemLogQuery::reportTitle(windowTitle(), reportDate()),
                                 QStringLiteral("黑体"), 18);
    } catch (const std::exception& e) {
        Prompt::instance().warn(QString::fromUtf8(e.what()));
    }
}

void TFormSystemLog::tbClearClick() {
    // DEFBUTTON2 makes "No" the default, so a stray Enter doesn't delete the log; any answer but
    // Yes leaves it untouched.
    const int answer = Prompt::instance().message(
        this, QStringLiteral("您确信要清空日志吗?\n\n日志被清空后将不能再恢复！"),
        QStringLiteral("提示："), MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2);
    if (answer != ID::YES)
        return;
    try {
        SystemLogQuery::clear(FormDM->MainConnection);
    } catch (const std::exception& e) {
        Prompt::instance().warn(QString::fromUtf8(e.what()));
        return;
    }
    // Lists again with the dates now in the fields, so the grid shows the log as it is after
    // clearing. This opens the query even if nothing had been listed before.
    tbHZClick();
}

void TFormSystemLog::tbExitClick() {
    close();
}
