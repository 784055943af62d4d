/*
 * Runs one payroll month from entry to payment: month_ holds the rows and the header and carries
 * out the steps, while this window shows them and asks for confirmation. ShowDBGrid loads the pay
 * items and builds the columns, and ShowGZ then loads the month into them, so they run in that
 * order. SetState derives the buttons and the editable cells from whether the month is audited,
 * accrued and paid, and runs after each load and each of those steps. Handlers that read or change
 * the rows commit the open cell editor first, and errors they do not catch end in guarded.
 */
#include "hr/ui/GZ_MainForm.h"

#include "hr/payroll/IncomeTax.h"
#include "masterdata/ui/GridTools.h"
#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/office/TCovExcel.h"
#include "platform/print/ReportDocument.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/OpenDJForm.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

const QString kSection = QStringLiteral("GZ");
// Shared by resolveFormat and tbFormatClick, so the format edited is the one used for printing.
const QString kReportCode = QStringLiteral("GZ001");

Connection& mainConnection() {
    return TFormDM::Instance().MainConnection;
}

QPushButton* button(QWidget* owner, const char* name, const QString& caption) {
    auto* b = new QPushButton(caption, owner);
    b->setObjectName(QLatin1String(name));
    b->setAutoDefault(false);
    return b;
}

// Without focus the box is skipped when the user moves from control to control; its text can still
// be set by code.
QLineEdit* readOnlyBox(QWidget* owner, const char* name) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setReadOnly(true);
    e->setFocusPolicy(Qt::NoFocus);
    return e;
}

} // namespace

// Builds and connects the widgets but loads nothing. Since the signals are already connected when
// FormCreate fills in the first values, FormCreate has to hold back the month box itself.
TFormGZ_Main::TFormGZ_Main(QWidget* owner) : MdiChildForm(owner), month_(mainConnection()) {
    setObjectName(QStringLiteral("TFormGZ_Main"));
    setWindowTitle(QStringLiteral("工资管理"));
    // Enter moves to the next control; the grid keeps its own Enter.
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    auto tool = [&](QPushButton*& b, const char* name, const char* caption, auto handler) {
        b = button(this, name, QString::fromUtf8(caption));
        tools->addWidget(b);
        connect(b, &QPushButton::clicked, this,
                [this, handler] { guarded([&] { (this->*handler)(); }); });
    };
    tool(tbSave, "tbSave", "保存[&S]", &TFormGZ_Main::tbSaveClick);
    tool(tbJS, "tbJS", "计算[&J]", &TFormGZ_Main::tbJSClick);
    tool(tbDC, "tbDC", "导出[&O]", &TFormGZ_Main::tbDCClick);
    tool(tbPrint, "tbPrint", "打印[&P]", &TFormGZ_Main::tbPrintClick);
    tool(tbFormat, "tbFormat", "格式[&G]", &TFormGZ_Main::tbFormatClick);
    tool(tbReport, "tbReport", "报表[&B]", &TFormGZ_Main::tbReportClick);
    tool(tbXM, "tbXM", "项目[&X]", &TFormGZ_Main::tbXMClick);
    tool(tbSL, "tbSL", "税率[&L]", &TFormGZ_Main::tbSLClick);
    tool(tbExit, "tbExit", "退出[&E]", &TFormGZ_Main::tbExitClick);
    tools->addStretch();
    root->addLayout(tools);

    auto* filter = new QHBoxLayout;
    filter->addWidget(new QLabel(QStringLiteral("年度："), this));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setMaxLength(4);
    Edit1->setFixedWidth(60);
    filter->addWidget(Edit1);
    filter->addWidget(new QLabel(QStringLiteral("月份："), this));
    Edit2 = new QSpinBox(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setRange(1, 12);
    Edit2->setFixedWidth(60);
    filter->addWidget(Edit2);
    cbMore = new QCheckBox(QStringLiteral("显示增强功能"), this);
    cbMore->setObjectName(QStringLiteral("cbMore"));
    filter->addWidget(cbMore);
    filter->addStretch();
    root->addLayout(filter);
    // editingFinished comes on Enter and also when focus leaves the box, even with the text
    // unchanged, which is why Edit1Exit compares before loading. The month box reports each
    // changed value, so every step of it loads a month.
    connect(Edit1, &QLineEdit::editingFinished, this, [this] { guarded([&] { Edit1Exit(); }); });
    connect(Edit2, &QSpinBox::valueChanged, this, [this] { guarded([&] { Edit2Change(); }); });
    connect(cbMore, &QCheckBox::toggled, this, [this] { cbMoreClick(); });

    auto* body = new QHBoxLayout;
    auto* left = new QVBoxLayout;
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setDataset(&month_.rows);
    DBGridEh1->setContextMenuPolicy(Qt::CustomContextMenu);
    left->addWidget(DBGridEh1, 1);
    auto* nav = new QHBoxLayout;
    auto navButton = [&](const char* name, const char* caption, std::function<void()> fn) {
        QPushButton* b = button(this, name, QString::fromUtf8(caption));
        b->setFixedWidth(40);
        nav->addWidget(b);
        // The caption's action runs only on an open dataset. guarded is needed as well, because
        // moving or appending can fail with a database error.
        connect(b, &QPushButton::clicked, this, [this, fn] {
            guarded([&] {
                if (month_.rows.isOpen())
                    fn();
            });
        });
    };
    navButton("navFirst", "|<", [this] { month_.rows.first(); });
    navButton("navPrior", "<", [this] { month_.rows.prior(); });
    navButton("navNext", ">", [this] { month_.rows.next(); });
    navButton("navLast", ">|", [this] { month_.rows.last(); });
    // The footer holds sums over the rows, so adding or removing one has to refresh it; plain
    // moves do not.
    navButton("navInsert", "+", [this] {
        month_.rows.append();
        refreshFooter();
    });
    navButton("navDelete", "-", [this] {
        if (!month_.rows.isEmpty())
            month_.rows.remove();
        refreshFooter();
    });
    nav->addStretch();
    left->addLayout(nav);
    body->addLayout(left, 1);

    Panel_More = new QWidget(this);
    Panel_More->setObjectName(QStringLiteral("Panel_More"));
    auto* more = new QVBoxLayout(Panel_More);
    auto group = [&](const char* caption) {
        auto* g = new QGroupBox(QString::fromUtf8(caption), Panel_More);
        more->addWidget(g);
        return new QVBoxLayout(g);
    };
    auto add = [this](QVBoxLayout* to, QPushButton*& b, const char* name, const char* caption,
                      std::function<void()> fn) {
        b = button(this, name, QString::fromUtf8(caption));
        to->addWidget(b);
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded(fn); });
    };
    QVBoxLayout* audit = group("审核工资");
    add(audit, btOK, "btOK", "审核通过(&T)", [this] { btAuditClick(true); });
    add(audit, btNotOK, "btNotOK", "取消审核(&Q)", [this] { btAuditClick(false); });
    QVBoxLayout* accrual = group("计提工资");
    add(accrual, btJT, "btJT", "生成计提工资凭证", [this] { btJTClick(); });
    add(accrual, btDelJT, "btDelJT", "删除计提工资凭证", [this] { btDelJTClick(); });
    add(accrual, btViewJT, "btViewJT", "调阅计提工资凭证", [this] { btViewJTClick(); });
    QVBoxLayout* payment = group("支付工资");
    payment->addWidget(new QLabel(QStringLiteral("支付帐户："), Panel_More));
    DBLookupComboboxEh_ZH = new QComboBox(Panel_More);
    DBLookupComboboxEh_ZH->setObjectName(QStringLiteral("DBLookupComboboxEh_ZH"));
    DBLookupComboboxEh_ZH->setMinimumWidth(160);
    payment->addWidget(DBLookupComboboxEh_ZH);
    add(payment, btZF, "btZF", "生成支付工资凭证", [this] { btZFClick(); });
    add(payment, btDelZF, "btDelZF", "删除支付工资凭证", [this] { btDelZFClick(); });
    add(payment, btViewZF, "btViewZF", "调阅支付工资凭证", [this] { btViewZFClick(); });
    auto* others = new QGroupBox(QStringLiteral("其它"), Panel_More);
    auto* grid = new QGridLayout(others);
    Edit_ZBR = readOnlyBox(others, "Edit_ZBR");
    Edit_SHR = readOnlyBox(others, "Edit_SHR");
    Edit_PZH_JT = readOnlyBox(others, "Edit_PZH_JT");
    Edit_PZH_ZF = readOnlyBox(others, "Edit_PZH_ZF");
    // Counts the grid rows as the boxes are added: the four boxes take rows 0 to 3, and line is
    // then 4, where the tax check box goes across both columns.
    int line = 0;
    for (auto [caption, box] :
         {std::pair{"制表人：", Edit_ZBR}, std::pair{"审核人：", Edit_SHR},
          std::pair{"计提工资凭证号：", Edit_PZH_JT}, std::pair{"支付工资凭证号：", Edit_PZH_ZF}}) {
        grid->addWidget(new QLabel(QString::fromUtf8(caption), others), line, 0);
        grid->addWidget(box, line++, 1);
    }
    cbSDS = new QCheckBox(QStringLiteral("计提个人所得税"), others);
    cbSDS->setObjectName(QStringLiteral("cbSDS"));
    grid->addWidget(cbSDS, line, 0, 1, 2);
    more->addWidget(others);
    more->addStretch();
    body->addWidget(Panel_More);
    root->addLayout(body, 1);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    auto menuItem = [this](QAction*& a, const char* caption, void (TFormGZ_Main::*fn)()) {
        a = PopupMenu1->addAction(QString::fromUtf8(caption));
        connect(a, &QAction::triggered, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
    };
    menuItem(miCopy, "复制数据(&C)", &TFormGZ_Main::miCopyClick);
    menuItem(miPaste, "粘贴数据(&P)", &TFormGZ_Main::miPasteClick);
    // Stays off until miCopyClick has noted a month to paste from.
    miPaste->setEnabled(false);
    PopupMenu1->addSeparator();
    menuItem(miClearMonth, "清除本月数据(&B)", &TFormGZ_Main::miClearMonthClick);
    menuItem(miClearAllMonth, "清除本月所有数据(&S)", &TFormGZ_Main::miClearAllMonthClick);
    menuItem(miClearUnaudited, "清除所有未审核数据(&A)", &TFormGZ_Main::miClearUnauditedClick);
    PopupMenu1->addSeparator();
    menuItem(miFetch, "从[基础资料->员工资料]中提取员工(&T)", &TFormGZ_Main::miFetchClick);
    // For a scrolling view such as this grid, Qt gives the position relative to the viewport, so
    // the viewport has to do the mapping; the grid's own mapping would shift the menu by its
    // headers and frame.
    connect(DBGridEh1, &QWidget::customContextMenuRequested, this, [this](const QPoint& at) {
        PopupMenu1->popup(DBGridEh1->viewport()->mapToGlobal(at));
    });
}

// Must run while the members still exist. The child widgets are deleted later, in the QWidget
// destructor, and the year box losing focus at that point could otherwise call ShowGZ on a
// destroyed month_.
TFormGZ_Main::~TFormGZ_Main() {
    DisconnectChildren(this);
}

// The common end for errors from button, menu and edit handlers: database and office errors become
// a warning, because an exception must not pass through Qt's event loop. Other exception types are
// not caught here.
void TFormGZ_Main::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    } catch (const OfficeError& e) {
        Prompt::instance().warn(e.text());
    }
}

void TFormGZ_Main::FormCreate() {
    cbMore->setChecked(IniDefault && IniDefault->readBool(kSection, QStringLiteral("More"), false));
    cbSDS->setChecked(IniDefault && IniDefault->readBool(kSection, QStringLiteral("SDS"), false));
    // Set directly because toggled is sent only on a change: with a stored value of false the box
    // is already unchecked, cbMoreClick does not run and the panel would stay visible.
    Panel_More->setVisible(cbMore->isChecked());
    guarded([&] { loadAccounts(); });
    resolveFormat();
    {
        // Without the blocker, setting the month would call ShowGZ before the columns exist. The
        // year box needs none, as setText does not send editingFinished.
        const QSignalBlocker block(Edit2);
        Edit1->setText(QString::number(ServerDate.year()));
        Edit2->setValue(ServerDate.month());
    }
    // The columns come first since ShowGZ takes field labels from them and SetState locks or opens
    // them. Each call has its own guard, so a failure in one still lets the next run.
    guarded([&] { ShowDBGrid(); });
    guarded([&] { ShowGZ(); });
}

// Fills the payment account list from the cash and bank accounts and the enabled accounts whose ID
// begins with their code. accounts_ and the combo box are filled in step, so an index in one is
// valid in the other; btZFClick and SetState depend on that. A role without an account is skipped.
void TFormGZ_Main::loadAccounts() {
    accounts_.clear();
    DBLookupComboboxEh_ZH->clear();
    Connection& c = mainConnection();
    for (const QString& role : {QStringLiteral("现金"), QStringLiteral("银行存款")}) {
        const QString code = TFormDM::FindAccountCode(role);
        if (code.isEmpty())
            continue;
        c.query(
            QStringLiteral("select ID,BM,MC,QC,CC from BM_KM where ") +
                Dialect::like(QStringLiteral("ID")) + QStringLiteral(" and QY_FLAG=? order by ID"),
            {Dialect::likeValue(code, Dialect::Match::Prefix), QStringLiteral("T")},
            [&](QSqlQuery& q) {
                while (q.next()) {
                    accounts_.append(
                        {q.value(0).toString(), q.value(1).toString(), q.value(3).toString()});
                    // Shows the account level by two spaces per step below the first: CC 1 gives
                    // none, CC 3 gives four. The max keeps an empty or zero CC from producing a
                    // negative length.
                    const QString indent(2 * std::max(0, q.value(4).toInt() - 1), QLatin1Char(' '));
                    DBLookupComboboxEh_ZH->addItem(indent + q.value(2).toString() +
                                                   QStringLiteral("  ") + q.value(1).toString());
                }
            });
    }
    // Qt selects the first item added to an empty combo box; clearing the selection makes the user
    // choose the paying account.
    DBLookupComboboxEh_ZH->setCurrentIndex(-1);
}

// Everything is reset first, so a failed lookup cannot leave the previous format in use. An empty
// reportFile is the sign for tbPrintClick that there is nothing to print with.
void TFormGZ_Main::resolveFormat() {
    reportFile.clear();
    reportPreview = true;
    report = ReportLayout();
    try {
        TFormDM::ResolveReportFormat(reportFile, reportPreview, kReportCode, report);
    } catch (const DbError& e) {
        reportFile.clear();
        Prompt::instance().warn(e.text());
    }
}

void TFormGZ_Main::AddColumn(const QString& field, const QString& title, int width, bool typed) {
    // Typed columns get the blue title; SetState decides what the clerk may edit.
    DBGridEh1->addColumn(field, title, width, typed);
}

void TFormGZ_Main::SetNemericField(const QString& field) {
    FieldDef& def = DatasetFields::of(month_.rows).define(field, FieldKind::Float);
    def.displayFormat = QStringLiteral("0.00");
}

// Rebuilds the columns from the stored pay items in this order: code, name, earnings and their
// total, deductions, tax and their total, net pay, expense type. It does not load the month, so
// ShowGZ has to follow.
void TFormGZ_Main::ShowDBGrid() {
    month_.setItems(PayItems::Load(mainConnection()));
    DBGridEh1->beginUpdate();
    DBGridEh1->clearColumns();
    AddColumn(QStringLiteral("BM"), QStringLiteral("员工编码"), 60, true);
    AddColumn(QStringLiteral("MC"), QStringLiteral("员工姓名"), 90, true);
    for (bool deduction : {false, true}) {
        const QString group = deduction ? QStringLiteral("扣除项目|") : QStringLiteral("应发项目|");
        int position = 0;
        for (const PayItem& item : PayItems::OfKind(month_.items(), deduction)) {
            // Counted for hidden items too, because the position names the data column. With three
            // earnings of which the second is hidden, the visible ones use positions 1 and 3;
            // counting only shown items would put the third one's name over the second one's
            // amounts.
            ++position;
            if (item.shown)
                AddColumn(PayItems::Column(deduction, position), group + item.name, 80, true);
        }
        if (!deduction)
            AddColumn(QStringLiteral("YFXMHJ"), QStringLiteral("应发项目|合计"), 80, false);
    }
    AddColumn(QStringLiteral("SDS"), QStringLiteral("扣除项目|个所税"), 80, false);
    AddColumn(QStringLiteral("KCXMHJ"), QStringLiteral("扣除项目|合计"), 80, false);
    AddColumn(QStringLiteral("SFGZ"), QStringLiteral("实发工资"), 80, false);
    AddColumn(QStringLiteral("FYLX"), QStringLiteral("费用类型"), 70, false);
    // The expense type was added last, so the last column is the one that gets the two choices.
    // Key and displayed text are the same, so the row stores the words themselves.
    DBGridColumn& kind = DBGridEh1->column(DBGridEh1->columnCount() - 1);
    for (const QString& k : {QStringLiteral("管理费用"), QStringLiteral("营业费用")})
        kind.lookup.append({k, k});
    // Keeps the first two columns, code and name, in view while the amounts scroll.
    DBGridEh1->setFrozenColumns(2);
    DBGridEh1->endUpdate();
}

void TFormGZ_Main::refreshFooter() {
    DMWindows::SetGridFooter(DBGridEh1, QStringLiteral("MC"),
                             month_.sumColumns().join(QLatin1Char(',')));
}

// Loads the year and month in the two boxes into month_, then sets labels and number formats, the
// footer and the button states. If the load throws, none of that follows and shownYear_ keeps its
// old value, so leaving the year box again retries the load.
void TFormGZ_Main::ShowGZ() {
    commitGridEditors(DBGridEh1);
    // While this is set Edit2Change does nothing, so a change of the month box during a load
    // cannot start a second one. It has to be cleared on the error path too, or the month box
    // would stop loading for good.
    loading_ = true;
    try {
        month_.load(Edit1->text(), QString::number(Edit2->value()), OperatorName);
    } catch (...) {
        loading_ = false;
        throw;
    }
    loading_ = false;
    shownYear_ = month_.year();
    DatasetFields& fields = DatasetFields::of(month_.rows);
    fields.define(QStringLiteral("ND")).displayLabel = QStringLiteral("年度");
    fields.define(QStringLiteral("YF")).displayLabel = QStringLiteral("月份");
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        fields.define(DBGridEh1->column(c).fieldName).displayLabel = DBGridEh1->column(c).title;
    for (const QString& f : month_.sumColumns())
        SetNemericField(f);
    refreshFooter();
    SetState();
}

void TFormGZ_Main::showHeader() {
    const bool open = month_.isOpen();
    Edit_ZBR->setText(open ? month_.header.asString(QStringLiteral("ZBR")) : QString());
    Edit_SHR->setText(open ? month_.header.asString(QStringLiteral("SHR")) : QString());
    Edit_PZH_JT->setText(month_.accrualNumber());
    Edit_PZH_ZF->setText(month_.paymentNumber());
}

// Starts with every step button off and enables just those that fit the month. The steps run
// audit, accrual voucher, payment voucher, and are undone in reverse: a paid month offers no
// deletion of its accrual, and an accrued one cannot be unaudited. Only an open month that is not
// audited can be edited, and without an open month everything stays off.
void TFormGZ_Main::SetState() {
    DBLookupComboboxEh_ZH->setCurrentIndex(-1);
    DBLookupComboboxEh_ZH->setEnabled(true);
    for (QPushButton* b : {btOK, btNotOK, btJT, btDelJT, btViewJT, btZF, btDelZF, btViewZF})
        b->setEnabled(false);
    bool editable = false;
    if (month_.isOpen()) {
        if (!month_.audited()) {
            btOK->setEnabled(true);
            editable = true;
        } else if (!month_.accrued()) {
            btNotOK->setEnabled(true);
            btJT->setEnabled(true);
        } else if (!month_.paid()) {
            btViewJT->setEnabled(true);
            btDelJT->setEnabled(true);
            btZF->setEnabled(true);
        } else {
            btViewJT->setEnabled(true);
            btDelZF->setEnabled(true);
            btViewZF->setEnabled(true);
            DBLookupComboboxEh_ZH->setEnabled(false);
            const QString code = month_.paymentAccountCode();
            // Shows the account the payment was made from. If it is not in the list, for example
            // because it is no longer enabled, the selection stays empty.
            for (int i = 0; i < accounts_.size(); ++i)
                if (accounts_[i].code == code)
                    DBLookupComboboxEh_ZH->setCurrentIndex(i);
        }
    }
    DBGridEh1->beginUpdate();
    for (int c = 0; c < DBGridEh1->columnCount(); ++c) {
        const QString f = DBGridEh1->column(c).fieldName;
        // These four hold calculated results and stay locked even in an editable month. The
        // expense type is not among them, so it can be chosen although AddColumn got it as not
        // typed.
        const bool computed = f == QLatin1String("YFXMHJ") || f == QLatin1String("SDS") ||
                              f == QLatin1String("KCXMHJ") || f == QLatin1String("SFGZ");
        DBGridEh1->column(c).readOnly = !editable || computed;
    }
    DBGridEh1->endUpdate();
    showHeader();
}

double TFormGZ_Main::GetSDS(double amount) {
    return IncomeTax::Tax(mainConnection(), amount, cbSDS->isChecked());
}

// Returns true only if the month was stored; a closed month gives false without a message. silent
// drops just the success message, while refusals and errors are shown either way.
bool TFormGZ_Main::Save(bool silent) {
    commitGridEditors(DBGridEh1);
    if (!month_.isOpen())
        return false;
    try {
        // A refusal has its own handler ahead of the one for database errors, so its reason is
        // shown without the words for a failed save.
        month_.save();
    } catch (const PayrollRefusal& e) {
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return false;
    } catch (const DbError& e) {
        MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return false;
    }
    showHeader();
    if (!silent)
        MsgBox(this, QStringLiteral("保存成功！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
    return true;
}

// Editors are committed first so that an amount still being typed enters the calculation. The tax
// check box decides whether income tax is included, and the footer is refreshed for the new sums.
void TFormGZ_Main::tbJSClick() {
    commitGridEditors(DBGridEh1);
    if (!month_.isOpen())
        return;
    WaitCursor wait;
    month_.compute(cbSDS->isChecked());
    refreshFooter();
}

// Serves both audit buttons; audit picks the direction and the wording. On each outcome SetState
// runs before the message, so the buttons behind it already match month_.
void TFormGZ_Main::btAuditClick(bool audit) {
    commitGridEditors(DBGridEh1);
    if (!month_.isOpen())
        return;
    const QString step = audit ? QStringLiteral("审核通过") : QStringLiteral("取消审核");
    try {
        if (audit)
            month_.audit(OperatorName);
        else
            month_.unaudit(OperatorName);
    } catch (const PayrollRefusal& e) {
        SetState();
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return;
    } catch (const DbError& e) {
        SetState();
        MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    SetState();
    MsgBox(this, step + QStringLiteral("成功！"), PromptCaption::kTip,
           MB::OK | MB::ICONINFORMATION);
}

// Looked up again for each voucher, so a changed account setting takes effect without reopening
// the window. A role without an account is passed on as it comes back, with no test here.
PayrollMonth::Roles TFormGZ_Main::roles() const {
    PayrollMonth::Roles r;
    r.adminExpense = TFormDM::FindAccountCode(QStringLiteral("管理费用"));
    r.adminWages = TFormDM::FindAccountCode(QStringLiteral("管理人员工资"));
    r.sellingExpense = TFormDM::FindAccountCode(QStringLiteral("营业费用"));
    r.sellingWages = TFormDM::FindAccountCode(QStringLiteral("销售人员工资"));
    r.wagesPayable = TFormDM::FindAccountCode(QStringLiteral("应付工资"));
    r.salesTax = TFormDM::FindAccountCode(QStringLiteral("主营业务税金及附加"));
    r.taxPayable = TFormDM::FindAccountCode(QStringLiteral("应交税金"));
    r.incomeTax = TFormDM::FindAccountCode(QStringLiteral("个人所得税"));
    return r;
}

PayrollMonth::Maker TFormGZ_Main::maker() const {
    return {OperatorName, UserCode, ServerDate, &TFormDM::options};
}

// After a refused or failed voucher step the month is read again: another workstation may
// have taken the step meanwhile. An audited month has no edits to lose.
void TFormGZ_Main::reloadAudited() {
    // A month with unsaved edits, or one that is not audited, only gets its buttons renewed,
    // because loading would throw the edits away. The guard is there because the reload itself can
    // fail, for example when the first error was a lost connection.
    guarded([&] {
        if (month_.audited() && !month_.hasUnsavedChanges())
            ShowGZ();
        else
            SetState();
    });
}

void TFormGZ_Main::btJTClick() {
    if (!month_.isOpen())
        return;
    try {
        month_.makeAccrual(roles(), maker());
    } catch (const DbError& e) {
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        reloadAudited();
        return;
    }
    SetState();
    MsgBox(this, QStringLiteral("生成计提工资凭证成功！"), PromptCaption::kTip,
           MB::OK | MB::ICONINFORMATION);
}

void TFormGZ_Main::btZFClick() {
    if (!month_.isOpen())
        return;
    // Used as an index into accounts_, which loadAccounts filled in the same order as the combo
    // box. -1 means nothing is chosen, the state SetState leaves for every month not yet paid.
    const int chosen = DBLookupComboboxEh_ZH->currentIndex();
    if (chosen < 0 || chosen >= accounts_.size()) {
        MsgBox(this, QStringLiteral("还没有选择[支付帐户]呢！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        DBLookupComboboxEh_ZH->setFocus();
        return;
    }
    try {
        month_.makePayment(roles(), accounts_[chosen], maker());
    } catch (const DbError& e) {
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        reloadAudited();
        return;
    }
    SetState();
    MsgBox(this, QStringLiteral("生成支付工资凭证成功！"), PromptCaption::kTip,
           MB::OK | MB::ICONINFORMATION);
}

// The refusal text is worked out before deleteVoucher is entered, so a month that does not allow
// the deletion is turned down before the user is asked to confirm it.
void TFormGZ_Main::btDelJTClick() {
    if (month_.isOpen())
        deleteVoucher(
            month_.accrualDeletionRefusal(), QStringLiteral("您确信要删除该计提工资凭证吗?"),
            [this] { month_.deleteAccrual(&TFormDM::options); },
            QStringLiteral("删除计提工资凭证成功！"));
}

void TFormGZ_Main::btDelZFClick() {
    if (month_.isOpen())
        deleteVoucher(
            month_.paymentDeletionRefusal(), QStringLiteral("您确信要删除该支付工资凭证吗?"),
            [this] { month_.deletePayment(&TFormDM::options); },
            QStringLiteral("删除支付工资凭证成功！"));
}

// Shared course of both deletions: a refusal ends it, then the user has to confirm with No as the
// default, and only then does remove run. A failed removal is shown and the month reread through
// reloadAudited; SetState follows a successful one.
void TFormGZ_Main::deleteVoucher(const QString& refusal, const QString& question,
                                 const std::function<void()>& remove, const QString& done) {
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, question, PromptCaption::kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        remove();
    } catch (const DbError& e) {
        MsgBox(this, e.text(), PromptCaption::kTip, MB::OK | MB::ICONWARNING);
        reloadAudited();
        return;
    }
    SetState();
    MsgBox(this, done, PromptCaption::kTip, MB::OK | MB::ICONINFORMATION);
}

// An empty number means that no such voucher exists, and the click does nothing.
void TFormGZ_Main::viewVoucher(const QString& number) {
    if (!number.isEmpty())
        OpenBill(QStringLiteral("JZPZ_ZB"), number);
}

void TFormGZ_Main::btViewJTClick() {
    viewVoucher(month_.accrualNumber());
}

void TFormGZ_Main::btViewZFClick() {
    viewVoucher(month_.paymentNumber());
}

void TFormGZ_Main::cbMoreClick() {
    Panel_More->setVisible(cbMore->isChecked());
}

// Loads only if the trimmed text differs from the year last loaded. Without the test, merely
// tabbing through the box would reload the month.
void TFormGZ_Main::Edit1Exit() {
    if (Edit1->text().trimmed() == shownYear_)
        return;
    ShowGZ();
}

void TFormGZ_Main::Edit2Change() {
    if (!loading_)
        ShowGZ();
}

void TFormGZ_Main::miCopyClick() {
    if (!month_.isOpen())
        return;
    // Notes only which month was copied; no rows are taken here. month_.paste gets the year and
    // month and finds the data when pasting.
    copiedYear_ = month_.year();
    copiedMonth_ = month_.month();
    miPaste->setEnabled(true);
}

void TFormGZ_Main::miPasteClick() {
    commitGridEditors(DBGridEh1);
    if (!month_.isOpen() || copiedYear_.isEmpty())
        return;
    // The question is asked only if there are rows; an empty month is filled at once.
    if (!month_.rows.isEmpty() &&
        MsgBox(this, QStringLiteral("本月数据已存在，您确信要粘贴吗?"), PromptCaption::kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    month_.paste(copiedYear_, copiedMonth_);
    refreshFooter();
}

// Shared by the two clear commands, which differ in the question and in the PayrollMonth method to
// call. An audited month is refused before the question, and the footer is refreshed because the
// sums have changed.
void TFormGZ_Main::clearMonth(const QString& question, void (PayrollMonth::*clear)()) {
    commitGridEditors(DBGridEh1);
    if (!month_.isOpen())
        return;
    if (month_.audited()) {
        MsgBox(this, QStringLiteral("本月工资数据已审核，不能清除！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, question, PromptCaption::kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    (month_.*clear)();
    refreshFooter();
}

void TFormGZ_Main::miClearMonthClick() {
    clearMonth(QStringLiteral("您确信要清除本月工资数据吗?"), &PayrollMonth::clearAmounts);
}

void TFormGZ_Main::miClearAllMonthClick() {
    clearMonth(QStringLiteral("您确信要清除本月所有数据吗?"), &PayrollMonth::clearRows);
}

void TFormGZ_Main::miClearUnauditedClick() {
    commitGridEditors(DBGridEh1);
    if (MsgBox(this, QStringLiteral("清除所有未审核数据后将不能再恢复，您确信要继续吗?"),
               PromptCaption::kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // Not limited to the month on screen, which may be among those cleared, so it is loaded again
    // afterwards. No open month is needed for this command.
    PayrollMonth::ClearUnaudited(mainConnection());
    ShowGZ();
}

void TFormGZ_Main::miFetchClick() {
    commitGridEditors(DBGridEh1);
    if (!month_.isOpen())
        return;
    month_.fetchEmployees();
    refreshFooter();
}

void TFormGZ_Main::tbDCClick() {
    commitGridEditors(DBGridEh1);
    if (!month_.rows.isOpen())
        return;
    // The heading takes year and month from month_ rather than from the boxes, so it names the
    // rows that are exported even if the year box holds a text not yet loaded.
    DMWindows::ExportToExcel(DBGridEh1,
                             CompanyName + QStringLiteral("工资花名册(") + month_.year() +
                                 QStringLiteral("年") + month_.month() + QStringLiteral("月)"),
                             QStringLiteral("黑体"), 18);
}

void TFormGZ_Main::tbPrintClick() {
    commitGridEditors(DBGridEh1);
    if (!month_.rows.isOpen())
        return;
    if (reportFile.isEmpty()) {
        MsgBox(this, QStringLiteral("没有找到打印格式！"), PromptCaption::kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    ReportData data;
    data.addDataset(QStringLiteral("SQL_MX"), &month_.rows);
    const QString year = month_.year(), monthText = month_.month();
    // Answers the names a print format may ask for: the title, the year and the month. The texts
    // are copied into the lambda, and any other name gives nullopt, which marks it as unknown
    // here.
    data.variable = [year, monthText](const QString& name) -> std::optional<QString> {
        if (name == QLatin1String("title"))
            return CompanyName + QStringLiteral("《工资花名册》");
        if (name == QStringLiteral("年度"))
            return year;
        if (name == QStringLiteral("月份"))
            return monthText;
        return std::nullopt;
    };
    if (PrintBillReport(this, report, data, reportPreview, windowTitle()))
        MsgBox(this, QStringLiteral("打印完成！"), PromptCaption::kTip,
               MB::OK | MB::ICONINFORMATION);
}

void TFormGZ_Main::tbFormatClick() {
    DMWindows::EditPrintFormat(QStringLiteral("BB"), kReportCode);
    // The editor may have changed or replaced the format, so the one held for printing is looked
    // up again.
    resolveFormat();
}

void TFormGZ_Main::tbReportClick() {
    if (summaryWindow)
        summaryWindow(this);
}

void TFormGZ_Main::tbXMClick() {
    // itemsWindow, summaryWindow and bracketsWindow are set from outside this class; while one is
    // unset its button does nothing.
    if (!itemsWindow)
        return;
    itemsWindow(this);
    // The items decide the columns: rebuild them and reload the shown month.
    ShowDBGrid();
    ShowGZ();
}

// Brackets decide no column, so nothing is rebuilt. Tax amounts already in the rows are not
// recalculated by this handler; that is done with tbJS.
void TFormGZ_Main::tbSLClick() {
    if (bracketsWindow)
        bracketsWindow(this);
}

void TFormGZ_Main::tbExitClick() {
    close();
}

// Returns true when the window may close. Committing the editor first makes a value still being
// typed count as unsaved, and the default answer keeps the window open.
bool TFormGZ_Main::FormCloseQuery() {
    commitGridEditors(DBGridEh1);
    if (!month_.hasUnsavedChanges())
        return true;
    return MsgBox(this, QStringLiteral("数据没有保存，您确信要退出吗"), PromptCaption::kTip,
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// Stores the two check boxes under the keys FormCreate reads, so they come back at the next
// opening; without an ini file they start unchecked again. The datasets are closed last.
void TFormGZ_Main::FormClose() {
    if (IniDefault) {
        IniDefault->writeBool(kSection, QStringLiteral("More"), cbMore->isChecked());
        IniDefault->writeBool(kSection, QStringLiteral("SDS"), cbSDS->isChecked());
    }
    month_.rows.close();
    month_.header.close();
}
