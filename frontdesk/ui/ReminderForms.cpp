/*
 * Builds the two reminder windows, one for return visits and one for rechecks, from a single class
 * whose Reminders::Kind selects captions, columns, queries and the double-click action. A refresh
 * turns the tab, department and date controls into a query for the master grid, and the current
 * master row then decides which sale lines the detail grid shows. Double-clicking a row records a
 * visit result or confirms a recheck, while the send button marks rows and sends one text to the
 * collected numbers. Both paths change the master dataset in memory first and store it through
 * write(). FormCreate has to run before the window is useful, because it fills the controls that
 * the first refresh reads.
 */
#include "frontdesk/ui/ReminderForms.h"

#include "frontdesk/sms/SMS.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSplitter>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// Ini section for the message texts; FormCreate reads it and FormClose writes it, so both must use
// the same name.
const QString kSection = QStringLiteral("SMS");

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// Every two-way choice in the window goes through this test, so a kind other than ReturnVisit gets
// the recheck behaviour.
bool isVisit(Reminders::Kind kind) {
    return kind == Reminders::Kind::ReturnVisit;
}

// The "..." editor of the result column: the text is entered in the result dialog only.
class ResultButtonDelegate : public ChoiceDelegate {
public:
    using ChoiceDelegate::ChoiceDelegate;
    // Keeps the editor that ChoiceDelegate creates and only blocks typing into it. The cast yields
    // null when that editor is not a QLineEdit, and the editor is then returned unchanged.
    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const override {
        QWidget* editor = ChoiceDelegate::createEditor(parent, option, index);
        if (auto* edit = qobject_cast<QLineEdit*>(editor))
            edit->setReadOnly(true);
        return editor;
    }
};

} // namespace

// ---- result dialog ----------------------------------------------------------------------------

TFormXS_InputHFQK* TFormXS_InputHFQK::CreateWithText(QWidget* owner, const QString& text) {
    return new TFormXS_InputHFQK(owner, text);
}

// Edits one line of text and leaves storing it to the caller, which reads text() after the dialog
// was accepted. The owner is the Qt parent, but recordVisit also holds the dialog in a unique_ptr;
// deleting a child first is fine in Qt because it detaches itself from its parent.
TFormXS_InputHFQK::TFormXS_InputHFQK(QWidget* owner, const QString& text) : QDialog(owner) {
    setObjectName(QStringLiteral("FormXS_InputHFQK"));
    setWindowTitle(QStringLiteral("请输入回访情况"));
    auto* root = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("回访情况："), this));
    Edit_HFQK = new QLineEdit(text, this);
    Edit_HFQK->setObjectName(QStringLiteral("Edit_HFQK"));
    // The limit also applies to the text already passed in: QLineEdit cuts a longer value when the
    // limit is set, so 60 characters would show up, and be returned by text(), as the first 50.
    Edit_HFQK->setMaxLength(50);
    row->addWidget(Edit_HFQK, 1);
    root->addLayout(row);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* ok = new QPushButton(QStringLiteral("确定(&O)"), this);
    ok->setObjectName(QStringLiteral("btOK"));
    ok->setDefault(true);
    auto* cancel = new QPushButton(QStringLiteral("取消(&C)"), this);
    cancel->setObjectName(QStringLiteral("btCancel"));
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    root->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    resize(420, 100);
}

QString TFormXS_InputHFQK::text() const {
    return Edit_HFQK->text();
}

// ---- reminder windows -------------------------------------------------------------------------

TReminderForm::TReminderForm(QWidget* owner, Reminders::Kind kind)
    : MdiChildForm(owner), SQL_ZB(&db()), SQL_MX(&db()), kind_(kind), depts_(&db()) {
    // The kind is fixed for the life of the window. The object name set from it is more than a
    // label: FormCreate passes it to ApplyGridLayout, so the two kinds use different names there.
    const bool visit = isVisit(kind);
    setObjectName(visit ? QStringLiteral("FormXS_HFTX") : QStringLiteral("FormXS_FCTX"));
    setWindowTitle(visit ? QStringLiteral("回访提醒") : QStringLiteral("复查提醒"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "tbHZ", "汇总[&H]", [this] { tbHZClick(); });
    guardedButton(this, tools, "tbDC", "导出[&O]", [this] { tbDCClick(); });
    guardedButton(this, tools, "tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    guardedButton(this, tools, "tbExit", "退出[&E]", [this] { close(); });
    tools->addSpacing(20);
    tools->addWidget(new QLabel(QStringLiteral("部门："), this));
    ComboBox_BM = new QComboBox(this);
    ComboBox_BM->setObjectName(QStringLiteral("ComboBox_BM"));
    ComboBox_BM->setMinimumWidth(140);
    tools->addWidget(ComboBox_BM);
    tools->addSpacing(20);
    Label_Hint = new QLabel(visit ? QStringLiteral("提示：双击左侧配镜记录 => 输入回访情况")
                                  : QStringLiteral("提示：双击左侧配镜记录 => 确认是否通知复查"),
                            this);
    Label_Hint->setObjectName(QStringLiteral("Label_Hint"));
    Label_Hint->setStyleSheet(QStringLiteral("color: blue"));
    tools->addWidget(Label_Hint);
    tools->addStretch(1);
    root->addLayout(tools);

    PageControl1 = new QTabWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // The pages stay empty on purpose. The tabs serve as a switch between two queries, and the
    // filter panel and grids below are shared by both; tbHZClick reads the index, where 0 is
    // today's list and 1 the free query.
    PageControl1->addTab(new QWidget(PageControl1),
                         visit ? QStringLiteral("今日回访提醒") : QStringLiteral("今日复查提醒"));
    PageControl1->addTab(new QWidget(PageControl1), QStringLiteral("综合查询"));
    // Limits the widget to its tab bar so the empty pages take no room; a bar 26 pixels high gives
    // a maximum of 30.
    PageControl1->setMaximumHeight(PageControl1->tabBar()->sizeHint().height() + 4);
    root->addWidget(PageControl1);

    Panel_Filter = new QWidget(this);
    Panel_Filter->setObjectName(QStringLiteral("Panel_Filter"));
    auto* filter = new QHBoxLayout(Panel_Filter);
    filter->setContentsMargins(0, 0, 0, 0);
    filter->addWidget(new QLabel(QStringLiteral("日期范围："), Panel_Filter));
    DateTimePicker1 = new QDateEdit(Panel_Filter);
    DateTimePicker2 = new QDateEdit(Panel_Filter);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker2->setObjectName(QStringLiteral("DateTimePicker2"));
    for (QDateEdit* d : {DateTimePicker1, DateTimePicker2}) {
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
        d->setCalendarPopup(true);
    }
    filter->addWidget(DateTimePicker1);
    filter->addWidget(new QLabel(QStringLiteral("至"), Panel_Filter));
    filter->addWidget(DateTimePicker2);
    ComboBox_sd = new QComboBox(Panel_Filter);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    filter->addWidget(ComboBox_sd);
    filter->addSpacing(20);
    // Field and caption of each date the free query can filter by. The order matters, since the
    // entry at index 1 becomes the default below.
    const QList<std::pair<const char*, const char*>> dates =
        visit
            ? QList<std::pair<const char*, const char*>>{{"RQ", "配镜日期"},
                                                         {"HFQZ", "回访期至"},
                                                         {"HFRQ", "回访日期"}}
            : QList<std::pair<const char*, const char*>>{{"RQ", "配镜日期"}, {"FCQZ", "复查期至"}};
    // dateButtons and dateColumns_ grow together, so index i in one belongs to index i in the
    // other; tbHZClick relies on this to turn the checked button into a column name.
    for (const auto& [field, caption] : dates) {
        auto* rb = new QRadioButton(QString::fromUtf8(caption), Panel_Filter);
        rb->setObjectName(QStringLiteral("rb_") + QLatin1String(field));
        dateButtons << rb;
        dateColumns_ << QLatin1String(field);
        filter->addWidget(rb);
    }
    // Preselects the due date, HFQZ for visits and FCQZ for rechecks. The buttons share
    // Panel_Filter as parent, which makes them mutually exclusive, so checking one here means a
    // refresh finds exactly one.
    dateButtons.at(1)->setChecked(true);
    filter->addStretch(1);
    root->addWidget(Panel_Filter);

    auto* split = new QSplitter(Qt::Horizontal, this);
    auto* left = new QWidget(split);
    auto* leftLayout = new QVBoxLayout(left);
    leftLayout->setContentsMargins(0, 0, 0, 0);
    DBGridEh1 = new DBGrid(left);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->beginUpdate();
    QList<std::pair<const char*, const char*>> columns = {{"RQ", "配镜日期"}, {"DWMC", "姓名"},
                                                          {"KHXB", "性别"},   {"KHNL", "年龄"},
                                                          {"LXDH", "电话"},   {"DWZY", "职业"}};
    if (visit)
        columns << std::pair{"HFQZ", "回访期至"} << std::pair{"HFRQ", "回访日期"}
                << std::pair{"HFQK", "回访情况"};
    else
        columns << std::pair{"FCZQ", "复查周期"} << std::pair{"FCCS", "第n次复查"}
                << std::pair{"FCQZ", "复查期至"};
    columns << std::pair{"BMMC", "部门"} << std::pair{"ID", "销售单号"} << std::pair{"BZ", "备注"};
    for (const auto& [field, title] : columns) {
        const int c = DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 90);
        // qstrcmp returns 0 on a match, so HFQK alone stays editable. It has to, for its cell
        // editor with the button to open; the delegate keeps the text itself from being typed
        // there.
        DBGridEh1->column(c).readOnly = qstrcmp(field, "HFQK") != 0;
    }
    // The list covers both kinds, so some fields are missing from either grid. A recheck window
    // has no HFQZ or HFRQ column, for instance, and the negative index skips them.
    for (const char* f : {"RQ", "HFQZ", "HFRQ", "FCQZ"}) {
        const int c = DBGridEh1->indexOfField(QLatin1String(f));
        if (c >= 0)
            DBGridEh1->column(c).displayFormat = QStringLiteral("yyyy-MM-dd");
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&SQL_ZB);
    // Only the visit grid has an HFQK column. The delegate's callback runs the same handler as a
    // double-click on the row, so both ways lead to the result dialog.
    if (visit)
        DBGridEh1->setItemDelegateForColumn(
            DBGridEh1->indexOfField(QStringLiteral("HFQK")),
            new ResultButtonDelegate(DBGridEh1, [this] { DBGridEh1DblClick(); }));
    leftLayout->addWidget(DBGridEh1, 1);

    auto* smsRow = new QHBoxLayout;
    Memo_SMS = new QPlainTextEdit(left);
    Memo_SMS->setObjectName(QStringLiteral("Memo_SMS"));
    Memo_SMS->setPlaceholderText(QStringLiteral("短信内容"));
    Memo_SMS->setMaximumHeight(70);
    smsRow->addWidget(Memo_SMS, 1);
    btSend = guardedButton(
        this, smsRow, "btSend", visit ? "群发回访短信" : "群发短信,提醒复查",
        [this] { btSendClick(); }, QStringLiteral("保存失败！原因："));
    leftLayout->addLayout(smsRow);
    split->addWidget(left);

    DBGridEh2 = new DBGrid(split);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->beginUpdate();
    const QList<std::pair<QString, QString>> lineColumns = {{"XH", QStringLiteral("序号")},
                                                            {"SPBM", QStringLiteral("商品编码")},
                                                            {"SPMC", QStringLiteral("商品名称")},
                                                            {"SX01", AttrLabel1},
                                                            {"SX02", AttrLabel2},
                                                            {"SX03", AttrLabel3},
                                                            {"SX04", AttrLabel4},
                                                            {"JLDW", QStringLiteral("单位")},
                                                            {"SL", QStringLiteral("数量")},
                                                            {"ZK", QStringLiteral("折扣(%)")},
                                                            {"DJ", QStringLiteral("单价")},
                                                            {"JE", QStringLiteral("金额")}};
    for (const auto& [field, title] : lineColumns) {
        const int c = DBGridEh2->addColumn(field, title, 70);
        DBGridEh2->column(c).readOnly = true;
    }
    // The column is added like the others and then hidden, so indexOfField still finds it.
    DBGridEh2->column(DBGridEh2->indexOfField(QStringLiteral("SX04"))).visible = false;
    DBGridEh2->column(DBGridEh2->indexOfField(QStringLiteral("SPBM"))).footer =
        DBGridColumn::Footer::Text;
    DBGridEh2->column(DBGridEh2->indexOfField(QStringLiteral("SPBM"))).footerText =
        QStringLiteral("合  计");
    for (const char* f : {"SL", "JE"})
        DBGridEh2->column(DBGridEh2->indexOfField(QLatin1String(f))).footer =
            DBGridColumn::Footer::Sum;
    DBGridEh2->endUpdate();
    DBGridEh2->setFooterRowCount(1);
    DBGridEh2->setSumListActive(true);
    DBGridEh2->setDataset(&SQL_MX);
    split->addWidget(DBGridEh2);
    split->setStretchFactor(0, 3);
    split->setStretchFactor(1, 2);
    root->addWidget(split, 1);

    // A tab change refreshes the list at once. DbError is caught inside the slot because Qt does
    // not support exceptions passing through signal delivery; the two grid-related connections
    // below do the same.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this] {
        try {
            tbHZClick();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });
    // activated fires for a choice made by the user and not for changes made in code, so filling
    // the combo in FormCreate does not overwrite the dates through this slot.
    connect(ComboBox_sd, &QComboBox::activated, this, [this] { ComboBox_sdChange(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex&) {
        try {
            DBGridEh1DblClick();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });
    // Keeps the detail grid in step with the master row. Code that moves through SQL_ZB can
    // therefore trigger a detail query for each change of the current row that the dataset
    // signals.
    connect(&SQL_ZB, &Dataset::currentChanged, this, [this] {
        try {
            SQL_ZBAfterScroll();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });
    resize(1100, 600);
}

TReminderForm::~TReminderForm() = default;

// Gives each kind its own ini key, so the visit text and the recheck text are remembered
// separately.
QString TReminderForm::textKey() const {
    return isVisit(kind_) ? QStringLiteral("HFTX") : QStringLiteral("FCTX");
}

// Fills the controls before the first refresh, because tbHZClick takes dates, department and tab
// from them. Both dates start at the server date, which makes the initial range a single day.
void TReminderForm::FormCreate() {
    DMWindows::ApplyGridLayout(DBGridEh2, objectName(), QString());
    DateTimePicker1->setDate(ServerDate);
    DateTimePicker2->setDate(ServerDate);
    DMWindows::FillPeriodCombo(ComboBox_sd);
    TFormDM::OpenDeptList(depts_, false, false, QStringLiteral("ALL"));
    for (int r = 0; r < depts_.recordCount(); ++r)
        ComboBox_BM->addItem(depts_.valueAt(r, "MC").toString(), depts_.valueAt(r, "BM"));
    // findData returns -1 when there is no "%" entry, and qMax turns that into 0, so the first
    // department is selected instead of none.
    ComboBox_BM->setCurrentIndex(qMax(0, ComboBox_BM->findData(QStringLiteral("%"))));
    if (IniDefault)
        Memo_SMS->setPlainText(IniDefault->readString(kSection, textKey()));
    // Blocks currentChanged until the function ends, so selecting the first tab cannot start a
    // refresh of its own next to the explicit call below.
    const QSignalBlocker block(PageControl1);
    PageControl1->setCurrentIndex(0);
    tbHZClick();
}

// Stores the message text for the next opening of the same kind. Without an IniDefault the text is
// not kept, just as FormCreate then leaves the box as it is.
void TReminderForm::FormClose() {
    if (IniDefault)
        IniDefault->writeString(kSection, textKey(), Memo_SMS->toPlainText());
    SQL_MX.close();
    SQL_ZB.close();
}

// Central refresh, used by the button, the tab change, the opening of the window and the end of a
// group send. It reads all its input from the controls each time, so callers need only set those
// first.
void TReminderForm::tbHZClick() {
    const int tab = PageControl1->currentIndex();
    Panel_Filter->setVisible(tab == 1);
    Reminders::Filter f;
    f.tab = tab;
    f.today = ServerDate;
    f.dept = ComboBox_BM->currentData().toString();
    // Date column and range are filled in on both tabs, even while the panel is hidden; ListQuery
    // receives the tab as well and builds the statement and its binds from the whole filter.
    for (int i = 0; i < dateButtons.size(); ++i)
        if (dateButtons.at(i)->isChecked())
            f.dateColumn = dateColumns_.at(i);
    f.from = DateTimePicker1->date();
    f.to = DateTimePicker2->date();
    QVariantList binds;
    const QString sql = Reminders::ListQuery(kind_, f, binds);
    {
        // The inner block ends the wait cursor once the master query is done, also when open
        // throws.
        const WaitCursor wait;
        SQL_ZB.open(sql, binds);
    }
    // Called directly so that the detail lines are loaded for the new result, or closed if it is
    // empty, without depending on a signal from open.
    SQL_ZBAfterScroll();
}

// Reloads the sale lines for the current master row. With no row there is nothing to match, so the
// detail set is closed rather than left showing the lines of an earlier sale.
void TReminderForm::SQL_ZBAfterScroll() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty()) {
        SQL_MX.close();
        return;
    }
    // The sale number is bound as a parameter, and XH fixes the order of the lines.
    SQL_MX.open(QStringLiteral("select * from XSD_MX where ID=? order by XH"),
                {SQL_ZB.asString(QStringLiteral("ID"))});
}

// Only sets the two date fields; the list changes at the next refresh.
void TReminderForm::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateTimePicker1, DateTimePicker2);
}

void TReminderForm::tbDCClick() {
    if (SQL_ZB.isOpen())
        DMWindows::ExportToExcel(SQL_ZB, windowTitle(), QStringLiteral("黑体"), 18);
}

void TReminderForm::tbPrintClick() {
    if (SQL_ZB.isOpen())
        DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                     QStringLiteral("制表日期:") +
                                         ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                     SQL_ZB, 9, true, 1, 0);
}

// Stores the changed master rows and reports a database error to the user itself, so callers need
// no handler for it. The return value is true only when WriteRows finished without a DbError.
bool TReminderForm::write() {
    try {
        Reminders::WriteRows(db(), SQL_ZB);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    return true;
}

// Shared by the row double-click and the button in the HFQK cell. The check for an open, non-empty
// set protects both actions, which read the current row without testing again.
void TReminderForm::DBGridEh1DblClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    if (isVisit(kind_))
        recordVisit();
    else
        confirmRecheck();
}

// The dialog starts with the stored result, so an existing text can be amended. Cancelling returns
// before the row is touched; accepting hands over the text with the server date, not the clock of
// the workstation.
void TReminderForm::recordVisit() {
    std::unique_ptr<TFormXS_InputHFQK> dialog(
        TFormXS_InputHFQK::CreateWithText(this, SQL_ZB.asString(QStringLiteral("HFQK"))));
    if (Prompt::instance().runModal(dialog.get()) != QDialog::Accepted)
        return;
    Reminders::RecordVisit(SQL_ZB, dialog->text(), ServerDate);
    write();
}

// Works on the number of the recheck now due: with FCCS at 2 the question asks about the 2nd
// recheck. An empty or non-numeric value converts to 0 and ends here without a message.
void TReminderForm::confirmRecheck() {
    const int count = SQL_ZB.value(QStringLiteral("FCCS")).toInt();
    if (count <= 0)
        return;
    // DEFBUTTON2 makes No the default, so pressing Enter by accident does not advance the recheck.
    if (Prompt::instance().message(this,
                                   QStringLiteral("您确信已经通知客户第%1次复查了是吗?").arg(count),
                                   kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // A false result means the row's recheck period was unusable; the user is told, and neither
    // post nor write is reached.
    if (!Reminders::AdvanceRecheck(SQL_ZB)) {
        Prompt::instance().message(this, QStringLiteral("复查周期不正确!"), kTip,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    SQL_ZB.post();
    write();
}

// The order is confirm, check the text, mark the rows, send, then write. Marks exist only in
// memory until the send has succeeded, so a failed send leaves nothing stored.
void TReminderForm::btSendClick() {
    const bool visit = isVisit(kind_);
    if (Prompt::instance().message(this,
                                   visit ? QStringLiteral("您确信要群发回访短信吗?")
                                         : QStringLiteral("您确信要群发短信,提醒复查吗?"),
                                   kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    const QString text = Memo_SMS->toPlainText();
    if (text.isEmpty()) {
        Prompt::instance().message(this, QStringLiteral("请先填写[短信内容]!"),
                                   QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
        return;
    }
    if (!SQL_ZB.isOpen())
        return;
    // Gathers the numbers and marks rows in the same call, which is why each way out after this
    // point has to write or cancel the pending changes.
    const QStringList numbers = Reminders::CollectAndMark(kind_, SQL_ZB, ServerDate);
    if (numbers.isEmpty()) {
        // An empty number list does not prove that no row was changed, so pending changes are
        // dropped before leaving.
        SQL_ZB.cancelUpdates();
        Prompt::instance().message(this, QStringLiteral("没有找到可接收短信的手机号!"),
                                   QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
        return;
    }
    if (SendSMS(numbers, text))
        write();
    // Marks that were not written are dropped with the refresh.
    SQL_ZB.cancelUpdates();
    // Rereads the list from the database, so the grid shows what was really stored, under the
    // filter now set.
    tbHZClick();
}
