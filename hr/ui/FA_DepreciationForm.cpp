/*
 * Shows the depreciation rows of one period and takes them through generation, audit, voucher and
 * deletion. The year and month boxes give a period key; PeriodChanged loads its rows into SQL_1
 * and keeps the key in shown_, and the actions on existing rows use shown_ rather than the boxes.
 * Those that change rows first ask AssetDepreciation for a refusal text, then act through step()
 * and reload. AssetPeriodControls::build has to run before the methods that read the boxes,
 * because it creates them.
 */
#include "hr/ui/FA_DepreciationForm.h"

#include "hr/assets/AssetDepreciation.h"
#include "hr/assets/AssetLists.h"
#include "hr/ui/FA_AssetListWindow.h"
#include "ledger/ui/VoucherCells.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QToolBar>
#include <QVBoxLayout>
#include <memory>

using PromptCaption::kTip;
namespace AD = AssetDepreciation;

// Creates the year, month and filter boxes and ties them to the owner's two callbacks. The row
// belongs to parent, which is also the context of the connections, so Qt drops them when parent
// goes.
QWidget* AssetPeriodControls::build(QWidget* parent, std::function<void()> onPeriod,
                                    std::function<void()> onFilter) {
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->addWidget(new QLabel(QStringLiteral("年度："), row));
    Edit_Year = new QLineEdit(QString::number(ServerDate.year()), row);
    Edit_Year->setObjectName(QStringLiteral("Edit_Year"));
    Edit_Year->setMaxLength(4);
    h->addWidget(Edit_Year);
    h->addWidget(new QLabel(QStringLiteral("月份："), row));
    UpDown_Month = new QSpinBox(row);
    UpDown_Month->setObjectName(QStringLiteral("Edit_Month"));
    UpDown_Month->setRange(1, 12);
    UpDown_Month->setValue(ServerDate.month());
    // The spin box's own inner line edit, not a second widget; it lives and dies with
    // UpDown_Month.
    Edit_Month = UpDown_Month->findChild<QLineEdit*>();
    h->addWidget(UpDown_Month);
    h->addWidget(new QLabel(QStringLiteral("过滤(F1)："), row));
    Edit_Filter = new QLineEdit(row);
    Edit_Filter->setObjectName(QStringLiteral("Edit_Filter"));
    h->addWidget(Edit_Filter, 1);
    // Year and month report on Enter or on loss of focus, so a half-typed year such as 20 does not
    // start a query at each keystroke. The filter reacts to each change of its text, since it
    // narrows rows that are already loaded.
    auto period = [parent, onPeriod] { runGuarded(parent, onPeriod); };
    QObject::connect(Edit_Year, &QLineEdit::editingFinished, parent, period);
    QObject::connect(UpDown_Month, &QSpinBox::editingFinished, parent, period);
    QObject::connect(Edit_Filter, &QLineEdit::textChanged, parent,
                     [parent, onFilter] { runGuarded(parent, onFilter); });
    return row;
}

QString AssetPeriodControls::year() const {
    return Edit_Year->text().trimmed();
}

QString AssetPeriodControls::month() const {
    return UpDown_Month->cleanText().trimmed();
}

// For year 2024, month 3 and the text 固定资产折旧记录 the result is 2024年3月固定资产折旧记录.
QString AssetPeriodControls::title(const QString& what) const {
    return year() + QStringLiteral("年") + month() + QStringLiteral("月") + what;
}

// Matches the typed text against asset code and name. A closed dataset is passed over, so typing
// before the first load does nothing; PeriodChanged applies the text once rows have arrived.
void AssetPeriodControls::applyFilter(Dataset& rows) const {
    if (rows.isOpen())
        rows.setFilter(AssetLists::textFilter(
            Edit_Filter->text(), {QStringLiteral("FaCode"), QStringLiteral("FaName")}));
}

void AssetPeriodControls::exportRows(DBGrid* grid, const QString& title) {
    DMWindows::ExportToExcel(grid, title, QStringLiteral("黑体"), 18);
}

void AssetPeriodControls::printRows(Dataset& rows, const QString& title) {
    DMWindows::PrintDataSetTable(title, QString(),
                                 QStringLiteral("制表日期：") +
                                     ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                 rows, 9, false, 1, 0);
}

// Turns the boxes into the period key, or returns an empty string after warning the user and
// moving the focus to the box at fault. Callers must treat empty as "stop". A year such as 20a4
// fails the number conversion and gets the same message as a blank one; 2024 with month 3 goes on
// to AD::periodOf(2024, 3).
QString AssetPeriodControls::period(QWidget* window) const {
    bool yearOk = false;
    const int y = year().toInt(&yearOk);
    if (year().isEmpty() || !yearOk) {
        MsgBox(window, QStringLiteral("请输入年度！"), kTip, MB::OK | MB::ICONWARNING);
        Edit_Year->setFocus();
        return {};
    }
    if (month().isEmpty()) {
        MsgBox(window, QStringLiteral("请输入月份！"), kTip, MB::OK | MB::ICONWARNING);
        UpDown_Month->setFocus();
        return {};
    }
    return AD::periodOf(y, UpDown_Month->value());
}

TFormFA_Depreciation::TFormFA_Depreciation(QWidget* owner)
    : MdiChildForm(owner), SQL_1(&TFormDM::Instance().MainConnection) {
    setObjectName(QStringLiteral("FormFA_Depreciation"));
    setWindowTitle(QStringLiteral("固定资产折旧"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    struct Tool {
        const char* name;
        const char* caption;
        void (TFormFA_Depreciation::*fn)();
    };
    const Tool list[] = {{"tbMake", "生成折旧", &TFormFA_Depreciation::tbMakeClick},
                         {"tbDeleteAll", "全部删除", &TFormFA_Depreciation::tbDeleteAllClick},
                         {"tbOK", "审核通过", &TFormFA_Depreciation::tbOKClick},
                         {"tbNotOK", "取消审核", &TFormFA_Depreciation::tbNotOKClick},
                         {"tbVoucher", "生成凭证", &TFormFA_Depreciation::tbVoucherClick},
                         {"tbDC", "导出[&D]", &TFormFA_Depreciation::tbDCClick},
                         {"tbPrint", "打印[&P]", &TFormFA_Depreciation::tbPrintClick},
                         {"tbBL", "表栏[&B]", &TFormFA_Depreciation::tbBLClick}};
    for (const Tool& t : list) {
        // The member pointer is copied out because the click handler outlives list, which is gone
        // once the constructor returns; capturing t by reference would dangle.
        auto fn = t.fn;
        tools->addWidget(
            guardedPushButton(this, this, t.name, t.caption, [this, fn] { (this->*fn)(); }));
    }
    tools->addWidget(guardedPushButton(this, this, "tbExit", "退出[&E]", [this] { close(); }));
    tools->addStretch();
    root->addLayout(tools);
    root->addWidget(periodControls.build(
        this, [this] { PeriodChanged(); }, [this] { FilterChange(); }));

    // The handler answers false to any insert; new rows for a period come from tbMakeClick.
    SQL_1.beforeInsert = [](Dataset&) { return false; };
    QToolBar* nav = recordNavigator(this, this, {{"-", "删除", [this] { navDeleteClick(); }}});
    root->addWidget(nav);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->setDataset(&SQL_1);
    DBGridEh1->beginUpdate();
    const char* const columns[][2] = {{"FaCode", "资产编号"},
                                      {"FaName", "资产名称"},
                                      {"Specs", "规格型号"},
                                      {"UseDept", "使用部门"},
                                      {"TypeName", "资产类别"},
                                      {"DepMode", "折旧方法"},
                                      {"OrgValue", "原值"},
                                      {"LifeSpan", "预计使用期间数"},
                                      {"PerRate", "折旧率(%)"},
                                      {"PerValue", "折旧额"},
                                      {"NetValue", "预计净残值"},
                                      {"CurWork", "本月工作量"},
                                      {"LastWork", "上月累计工作量"},
                                      {"AccDepPerid", "累计工作量"},
                                      {"CurDepValue", "本月折旧额"},
                                      {"LastDepValue", "上月累计折旧"},
                                      {"AccDepValue", "累计折旧"},
                                      {"RemainderValue", "净值"},
                                      {"DepExpSubName", "折旧费用科目"},
                                      {"AccDepSubName", "累计折旧科目"},
                                      {"Audit", "审核"},
                                      {"AuditMan", "审核人"},
                                      {"VoucherWord", "凭证字"},
                                      {"VoucherNumber", "凭证号"}};
    for (const auto& c : columns)
        DBGridEh1->addColumn(QLatin1String(c[0]), QString::fromUtf8(c[1]), 90);
    // Columns are looked up by field name here and for the voucher button below, so reordering the
    // table above does not break these two settings. The frozen count, by contrast, goes by
    // position: the first four are code, name, specification and department.
    DBGridEh1->column(DBGridEh1->indexOfField(QStringLiteral("Audit"))).checkBox = true;
    DBGridEh1->endUpdate();
    FormatAssetAmounts(DBGridEh1);
    DBGridEh1->setFrozenColumns(4);
    // Puts a button into the voucher number cell that opens the voucher of the current row.
    DBGridEh1->setItemDelegateForColumn(
        DBGridEh1->indexOfField(QStringLiteral("VoucherNumber")),
        new CellButtonDelegate(DBGridEh1, [this] { runGuarded(this, [this] { ShowVoucher(); }); }));
    root->addWidget(DBGridEh1, 1);
}

TFormFA_Depreciation::~TFormFA_Depreciation() {
    // SQL_1 and the other members are destroyed before the QWidget base deletes the child widgets,
    // so the children are disconnected first and cannot call back into members that are gone.
    DisconnectChildren(this);
}

void TFormFA_Depreciation::FormCreate() {
    DMWindows::ApplyGridLayout(DBGridEh1, objectName(), QString());
    runGuarded(this, [this] { PeriodChanged(); });
}

void TFormFA_Depreciation::FormClose() {
    SQL_1.close();
}

// F1 moves the focus to the filter box, and the key still goes on to the base class.
int TFormFA_Depreciation::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1)
        periodControls.Edit_Filter->setFocus();
    return MdiChildForm::FormKeyDown(event);
}

void TFormFA_Depreciation::refresh() {
    runGuarded(this, [this] { PeriodChanged(); });
}

// Runs one database action and reports a DbError under the given failure text. False means the
// action failed and the user has been told, so checks made before a change return at once on it.
// Other exception types pass through to the caller's guard.
bool TFormFA_Depreciation::step(const QString& failure, const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, failure, e.text(), kTip, MB::OK | MB::ICONWARNING);
        return false;
    }
    return true;
}

// Loads the rows of the period in the boxes. When the boxes are refused, the old rows and shown_
// both stay, so the later actions still fit what the grid shows.
void TFormFA_Depreciation::PeriodChanged() {
    const QString period = periodControls.period(this);
    if (period.isEmpty())
        return;
    shown_ = period;
    SQL_1.open(
        QStringLiteral("select * from FA_Depreciation where Period=? order by UseDept,FaCode"),
        {period});
    // Applied again after each open so that the new rows obey the text already in the filter box.
    FilterChange();
}

void TFormFA_Depreciation::FilterChange() {
    periodControls.applyFilter(SQL_1);
}

// Takes the period from the boxes rather than shown_. The existence check asks the database
// instead of the grid, so rows generated elsewhere since the last load also block a second run.
void TFormFA_Depreciation::tbMakeClick() {
    const QString period = periodControls.period(this);
    if (period.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    bool generated = false;
    if (!step(QStringLiteral("生成折旧失败！"), [&] { generated = AD::hasRows(conn, period); }))
        return;
    if (generated) {
        MsgBox(this, QStringLiteral("本期折旧已经生成，不能再生成！"), kTip,
               MB::OK | MB::ICONWARNING);
        return;
    }
    // The result is not tested: after a failure the user has seen the message, and the reload
    // shows what the table really holds.
    step(QStringLiteral("生成折旧失败！"), [&] { AD::generate(conn, period, ServerDate); });
    refresh();
}

// Deletes the whole shown period, including rows hidden by the filter, since only the period is
// passed on. The refusal is fetched before the question, so the user isn't asked to confirm
// something that will be turned down. The question defaults to No.
void TFormFA_Depreciation::tbDeleteAllClick() {
    if (shown_.isEmpty() || !SQL_1.isOpen() || SQL_1.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    QString refusal;
    if (!step(QStringLiteral("删除失败！"), [&] { refusal = AD::deleteAllRefusal(conn, shown_); }))
        return;
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要删除本期固定资产折旧记录吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    step(QStringLiteral("删除失败！"), [&] { AD::deleteAll(conn, shown_); });
    refresh();
}

void TFormFA_Depreciation::navDeleteClick() {
    if (shown_.isEmpty() || !SQL_1.isOpen() || SQL_1.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    // The code is read once, before any dialog opens, so the row that was checked is the row that
    // is deleted even if the current row moves meanwhile.
    const QString code = SQL_1.asString(QStringLiteral("FaCode"));
    QString refusal;
    if (!step(QStringLiteral("删除失败！"),
              [&] { refusal = AD::deleteRowRefusal(conn, shown_, code); }))
        return;
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要删除当前行固定资产折旧记录吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    step(QStringLiteral("删除失败！"), [&] { AD::deleteRow(conn, shown_, code); });
    refresh();
}

// Audits the period as a whole, not the selected row, and hands over OperatorName as the auditor.
// Refusal, question, action and reload follow the same order as in the deletions.
void TFormFA_Depreciation::tbOKClick() {
    if (shown_.isEmpty() || !SQL_1.isOpen() || SQL_1.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    QString refusal;
    if (!step(QStringLiteral("审核失败！"), [&] { refusal = AD::auditRefusal(conn, shown_); }))
        return;
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要审核通过本期的固定资产折旧记录吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    step(QStringLiteral("审核失败！"), [&] { AD::audit(conn, shown_, OperatorName); });
    refresh();
}

// Reverses tbOKClick for the whole period; AD::unauditRefusal decides beforehand whether that is
// allowed.
void TFormFA_Depreciation::tbNotOKClick() {
    if (shown_.isEmpty() || !SQL_1.isOpen() || SQL_1.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    QString refusal;
    if (!step(QStringLiteral("取消审核失败！"),
              [&] { refusal = AD::unauditRefusal(conn, shown_); }))
        return;
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要取消审核本期的固定资产折旧记录吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    step(QStringLiteral("取消审核失败！"), [&] { AD::unaudit(conn, shown_); });
    refresh();
}

// Writes one voucher for the shown period, lets the user work on it in a modal window, then
// settles the outcome. No question is asked first; the decision falls in the voucher window. If
// writing fails, neither the window nor the settling step is reached.
void TFormFA_Depreciation::tbVoucherClick() {
    if (shown_.isEmpty() || !SQL_1.isOpen() || SQL_1.isEmpty())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    QString refusal;
    if (!step(QStringLiteral("生成记账凭证失败！"),
              [&] { refusal = AD::voucherRefusal(conn, shown_); }))
        return;
    if (!refusal.isEmpty()) {
        MsgBox(this, refusal, kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    QString number;
    const QString failure = QStringLiteral("生成记账凭证失败！");
    if (!step(failure,
              [&] { number = AD::writeVoucher(conn, shown_, ServerDate, OperatorName, UserCode); }))
        return;
    // Shown once the voucher is committed; only a voucher audited there stays.
    {
        // The inner block destroys the voucher window before settling starts. runModal returns
        // once the window is closed, so any audit done there has already happened when
        // AD::settleVoucher looks at the number.
        std::unique_ptr<TFormZW_JzpzShow> voucher(TFormZW_JzpzShow::CreateWithID(this, number));
        Prompt::instance().runModal(voucher.get());
    }
    step(failure, [&] { AD::settleVoucher(conn, shown_, number); });
    refresh();
}

// Opens the current row's voucher; a row without a voucher number does nothing. Unlike
// tbVoucherClick it neither settles the voucher nor reloads the rows afterwards.
void TFormFA_Depreciation::ShowVoucher() {
    if (!SQL_1.isOpen() || SQL_1.isEmpty())
        return;
    const QString number = SQL_1.asString(QStringLiteral("VoucherNumber"));
    if (number.isEmpty())
        return;
    std::unique_ptr<TFormZW_JzpzShow> voucher(TFormZW_JzpzShow::CreateWithID(this, number));
    Prompt::instance().runModal(voucher.get());
}

void TFormFA_Depreciation::tbDCClick() {
    if (SQL_1.isOpen())
        AssetPeriodControls::exportRows(DBGridEh1,
                                        periodControls.title(QStringLiteral("固定资产折旧记录")));
}

void TFormFA_Depreciation::tbPrintClick() {
    // Printing works from the dataset, while the export above works from the grid; both are
    // skipped until a period has been loaded.
    if (SQL_1.isOpen())
        AssetPeriodControls::printRows(SQL_1,
                                       periodControls.title(QStringLiteral("固定资产折旧记录")));
}

void TFormFA_Depreciation::tbBLClick() {
    // Uses the same objectName key as ApplyGridLayout in FormCreate; the two must stay alike for
    // an edited layout to be found when the window next opens.
    DMWindows::EditGridLayout(DBGridEh1, objectName(), QString());
}
