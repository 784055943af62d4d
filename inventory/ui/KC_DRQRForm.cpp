/*
 * Builds the window that confirms incoming transfer bills and drives it from a single current row.
 * The filter boxes feed tbHZClick, which fills the bill list SQL_ZB; moving in that list runs
 * SQL_ZBAfterScroll, which loads the bill's lines into SQL_MX, totals them and sets the command's
 * caption. sbCmdClick passes the current bill to TransferConfirmation and, once that succeeds,
 * changes the QR and QRR fields of the row in memory instead of reading the list again. The flag
 * showingRow_ keeps that change from reloading the lines.
 */
#include "inventory/ui/KC_DRQRForm.h"

#include "inventory/TransferConfirmation.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/AttributeCaptions.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ToolButtons.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// Shows the wait cursor for the lifetime of a scope. The destructor restores it on every way out,
// a thrown DbError included, and Qt stacks override cursors, so nested scopes undo only their own.
struct BusyCursor {
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
};

QDateEdit* dateBox(QWidget* parent, const char* name) {
    auto* d = new QDateEdit(parent);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

} // namespace

// All three datasets share the main connection. Nothing is queried here: the widgets are built and
// wired first, and FormCreate does the reading.
TFormKC_DRQR::TFormKC_DRQR(QWidget* owner)
    : MdiChildForm(owner), SQL_ZB(&TFormDM::Instance().MainConnection),
      SQL_MX(&TFormDM::Instance().MainConnection), deptList(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormKC_DRQR"));
    setWindowTitle(QStringLiteral("调入确认"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    addToolButtons<TFormKC_DRQR>(this, tools, {{"tbHZ", "汇总[&H]", &TFormKC_DRQR::tbHZClick}});
    sbCmd = new QPushButton(QStringLiteral("确认调入[&Q]"), this);
    sbCmd->setObjectName(QStringLiteral("sbCmd"));
    sbCmd->setAutoDefault(false);
    tools->addWidget(sbCmd);
    addToolButtons<TFormKC_DRQR>(this, tools, {{"tbExit", "退出[&E]", &TFormKC_DRQR::tbExitClick}});
    tools->addStretch();
    root->addLayout(tools);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("日期范围："), this));
    DateTimePicker1 = dateBox(this, "DateTimePicker1");
    DateTimePicker2 = dateBox(this, "DateTimePicker2");
    filter->addWidget(DateTimePicker1);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    filter->addWidget(ComboBox_sd);
    filter->addWidget(new QLabel(QStringLiteral("调入部门："), this));
    DBLookupComboboxEh_BM = new QComboBox(this);
    DBLookupComboboxEh_BM->setObjectName(QStringLiteral("DBLookupComboboxEh_BM"));
    filter->addWidget(DBLookupComboboxEh_BM);
    RadioButton1 = new QRadioButton(QStringLiteral("待确认调拨单"), this);
    RadioButton1->setObjectName(QStringLiteral("RadioButton1"));
    RadioButton1->setChecked(true);
    RadioButton2 = new QRadioButton(QStringLiteral("已确认调拨单"), this);
    RadioButton2->setObjectName(QStringLiteral("RadioButton2"));
    filter->addWidget(RadioButton1);
    filter->addWidget(RadioButton2);
    filter->addStretch();
    root->addLayout(filter);

    auto* splitter = new QSplitter(Qt::Vertical, this);
    DBGridEh1 = new DBGrid(splitter);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&SQL_ZB);
    DBGridEh1->beginUpdate();
    const std::pair<const char*, const char*> bills[] = {
        {"RQ", "开单日期"},     {"ID", "单据编号"}, {"DCBMMC", "调出部门"},
        {"DRBMMC", "调入部门"}, {"ZSL", "总数量"},  {"ZJE", "总金额"},
        {"QR", "已确认"},       {"QRR", "确认人"},  {"BZ", "备注"}};
    for (const auto& [field, title] : bills) {
        const int c = DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 90);
        DBGridEh1->column(c).readOnly = true;
        // Only the QR column is drawn as a check box; its stored values are the texts "T" and "F",
        // as showCommand and sbCmdClick compare them.
        DBGridEh1->column(c).checkBox = QLatin1String(field) == QLatin1String("QR");
    }
    DBGridEh1->endUpdate();
    DBGridEh2 = new DBGrid(splitter);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->setDataset(&SQL_MX);
    DBGridEh2->beginUpdate();
    const std::pair<const char*, const char*> lines[] = {
        {"XH", "序号"}, {"SPBM", "商品编码"}, {"SPMC", "商品名称"}, {"SX01", ""},
        {"SX02", ""},   {"SX03", ""},         {"SX04", ""},         {"JLDW", "单位"},
        {"SL", "数量"}, {"DJ", "单价"},       {"JE", "金额"}};
    for (int i = 0; i < int(std::size(lines)); ++i) {
        // An empty title marks an attribute column, whose caption comes from attributeTitle. The
        // number follows from the position in the array: SX01 sits at index 3 and gives 3 - 2 = 1,
        // SX04 at index 6 gives 4. Inserting a column before them changes the offset.
        const QString title =
            *lines[i].second ? QString::fromUtf8(lines[i].second) : attributeTitle(i - 2);
        const int c = DBGridEh2->addColumn(QLatin1String(lines[i].first), title, 80);
        DBGridEh2->column(c).readOnly = true;
    }
    const int code = DBGridEh2->indexOfField(QStringLiteral("SPBM"));
    DBGridEh2->column(code).footer = DBGridColumn::Footer::Text;
    DBGridEh2->column(code).footerText = QStringLiteral("合  计");
    DBGridEh2->endUpdate();
    DBGridEh2->setFooterRowCount(1);
    root->addWidget(splitter, 1);

    connect(sbCmd, &QPushButton::clicked, this, &TFormKC_DRQR::sbCmdClick);
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, &TFormKC_DRQR::sbCmdClick);
    // clicked answers the operator only, so the setChecked call above starts no query, and
    // clicking the button that is already chosen reads the list again.
    connect(RadioButton1, &QRadioButton::clicked, this, &TFormKC_DRQR::tbHZClick);
    connect(RadioButton2, &QRadioButton::clicked, this, &TFormKC_DRQR::tbHZClick);
    connect(ComboBox_sd, &QComboBox::currentIndexChanged, this, &TFormKC_DRQR::ComboBox_sdChange);
    connect(&SQL_ZB, &Dataset::currentChanged, this, &TFormKC_DRQR::SQL_ZBAfterScroll);
    resize(1000, 620);
}

TFormKC_DRQR::~TFormKC_DRQR() {
    // SQL_MX is declared after SQL_ZB and so is destroyed before it. A currentChanged from SQL_ZB
    // arriving that late would reach SQL_ZBAfterScroll with SQL_MX already gone.
    disconnect(&SQL_ZB, nullptr, this, nullptr);
}

// Prepares the grids, the department list and the period before running the first summary, because
// tbHZClick takes its filter straight from these widgets.
void TFormKC_DRQR::FormCreate() {
    DMWindows::ApplyGridLayout(DBGridEh1, QString(), QStringLiteral("[ZJE]"));
    DMWindows::ApplyGridLayout(DBGridEh2, QString(), QStringLiteral("[DJ][JE]"));
    try {
        TFormDM::OpenDeptList(deptList, false, true, QStringLiteral("ALL"));
    } catch (const DbError& e) {
        // A failed department list is only reported. The window still opens, and with no
        // department selected tbHZClick falls back to "%".
        Prompt::instance().warn(e.text());
    }
    DBLookupComboboxEh_BM->clear();
    for (int r = 0; r < deptList.recordCount(); ++r)
        DBLookupComboboxEh_BM->addItem(deptList.valueAt(r, "MC").toString(),
                                       deptList.valueAt(r, "BM"));
    DBLookupComboboxEh_BM->setCurrentIndex(DBLookupComboboxEh_BM->findData(QStringLiteral("%")));
    {
        // Filling the combo changes its current index, which would otherwise run ComboBox_sdChange
        // and apply a period nobody chose.
        const QSignalBlocker block(ComboBox_sd);
        DMWindows::FillPeriodCombo(ComboBox_sd);
    }
    // The range starts as the current month up to today by the server's date: for 17 March it runs
    // from 1 March to 17 March.
    DateTimePicker1->setDate(QDate(ServerDate.year(), ServerDate.month(), 1));
    DateTimePicker2->setDate(ServerDate);
    tbHZClick();
}

void TFormKC_DRQR::FormClose() {
    // Disconnected before the datasets close, so that closing SQL_ZB cannot call SQL_ZBAfterScroll
    // and start work on the lines during the shutdown.
    disconnect(&SQL_ZB, nullptr, this, nullptr);
    SQL_ZB.close();
    SQL_MX.close();
    deptList.close();
}

void TFormKC_DRQR::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

// Reads the bill list for the present filter. RadioButton2 alone decides between waiting and
// confirmed bills, as the two buttons exclude each other.
void TFormKC_DRQR::tbHZClick() {
    BusyCursor busy;
    TransferConfirmation::ListFilter filter;
    filter.from = DateTimePicker1->date();
    filter.to = DateTimePicker2->date();
    filter.department = DBLookupComboboxEh_BM->currentIndex() < 0
                            ? QStringLiteral("%")
                            : DBLookupComboboxEh_BM->currentData().toString();
    filter.confirmed = RadioButton2->isChecked();
    try {
        TransferConfirmation::openList(TFormDM::Instance().MainConnection, SQL_ZB, filter);
        // Called directly so that lines, totals and caption match the new list whether or not
        // opening it has moved the current row, for instance when the result is empty.
        SQL_ZBAfterScroll();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
}

// Brings everything that depends on the current bill up to date: its lines, the footer sums and
// the command. It returns at once while sbCmdClick is altering the row, since the lines are
// unaffected by that.
void TFormKC_DRQR::SQL_ZBAfterScroll() {
    if (showingRow_)
        return;
    try {
        if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
            SQL_MX.close();
        else
            TransferConfirmation::openLines(TFormDM::Instance().MainConnection, SQL_MX,
                                            SQL_ZB.asString(QStringLiteral("ID")));
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // The sums are taken from the loaded lines rather than queried: quantities 2 and 3.5 show 5.5.
    // With SQL_MX closed the loop does not run and both footers show zero.
    double sl = 0, je = 0;
    for (int r = 0; SQL_MX.isOpen() && r < SQL_MX.recordCount(); ++r) {
        sl += SQL_MX.valueAt(r, QStringLiteral("SL")).toDouble();
        je += SQL_MX.valueAt(r, QStringLiteral("JE")).toDouble();
    }
    DBGridEh2->beginUpdate();
    for (const auto& [field, decimals, sum] :
         {std::tuple{"SL", QtyDecimals, sl}, std::tuple{"JE", 2, je}}) {
        const int c = DBGridEh2->indexOfField(QLatin1String(field));
        DBGridEh2->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh2->column(c).footerText = TFormDM::FormatNumber(12, decimals, false, sum);
    }
    DBGridEh2->endUpdate();
    showCommand();
}

// The caption follows the QR value of the current row, not the radio buttons, because a bill
// confirmed a moment ago stays in the waiting list. Without a row it offers the confirmation.
void TFormKC_DRQR::showCommand() {
    const bool confirmed = SQL_ZB.isOpen() && !SQL_ZB.isEmpty() &&
                           SQL_ZB.asString(QStringLiteral("QR")) == QLatin1String("T");
    sbCmd->setText(confirmed ? QStringLiteral("取消确认[Q]") : QStringLiteral("调入确认[Q]"));
}

void TFormKC_DRQR::sbCmdClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    // The direction comes from the row itself, so pressing the command twice on one bill confirms
    // it and then cancels that confirmation.
    const bool cancel = SQL_ZB.asString(QStringLiteral("QR")) == QLatin1String("T");
    const TransferConfirmation::Step step =
        cancel ? TransferConfirmation::Step::Cancel : TransferConfirmation::Step::Confirm;
    const QString word = TransferConfirmation::actionWord(step);
    // The second button, No, is the default, so a stray Enter after a double click on the list
    // changes nothing.
    if (MsgBox(this, QStringLiteral("您确信要执行[") + word + QStringLiteral("]吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        // Declared inside the try block so that the normal cursor is back before any of the
        // message boxes below opens.
        BusyCursor busy;
        TransferConfirmation::run(TFormDM::Instance().MainConnection,
                                  SQL_ZB.asString(QStringLiteral("ID")), step, OperatorName,
                                  TFormDM::options);
    } catch (const DbError& e) {
        // The state-changed text is a complete message of its own and is shown as it stands; any
        // other error becomes the reason under "失败！".
        if (e.text() == TransferConfirmation::stateChanged())
            MsgBox(this, e.text(), kTip, MB::OK | MB::ICONWARNING);
        else
            MsgBoxWithReason(this, word + QStringLiteral("失败！"), e.text(), kTip,
                             MB::OK | MB::ICONWARNING);
        return;
    }
    // The row shows what is stored now; it is never written back from here, and its lines
    // stay as they are.
    showingRow_ = true;
    // A confirmed bill goes from "F" to "T", a cancelled one back to "F". acceptChanges then takes
    // the new values as the row's stored state, leaving no pending edit behind.
    SQL_ZB.setValue(QStringLiteral("QR"), cancel ? QStringLiteral("F") : QStringLiteral("T"));
    SQL_ZB.setValue(QStringLiteral("QRR"), OperatorName);
    SQL_ZB.post();
    SQL_ZB.acceptChanges();
    showingRow_ = false;
    MsgBox(this, word + QStringLiteral("成功！"), kTip, MB::OK | MB::ICONINFORMATION);
    // Needed here because SQL_ZBAfterScroll, which normally refreshes the caption, was held off by
    // showingRow_.
    showCommand();
}
