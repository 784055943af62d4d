/*
 * Enters, audits, prints and deletes accounting vouchers one at a time, on top of an
 * AccountingVoucher that holds a header row and line rows. The number box drives it: a changed
 * text closes the open voucher, and leaving the box loads that number or starts a new voucher
 * under it. FormCreate must run before lines are edited, because it hooks the line dataset to the
 * grid and to the entry handlers. Typed cells pass through EnterSummary and EnterAccount, buttons
 * and double clicks through the Choose methods. The audit state decides what may change. The last
 * class hosts the same form in a dialog.
 */
#include "ledger/ui/ZW_JzpzForm.h"

#include "ledger/ui/VoucherCells.h"
#include "ledger/vouchers/VoucherTemplates.h"
#include "masterdata/ui/ChoiceDelegate.h"
#include "masterdata/ui/GridTools.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/BillReport.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/PrintFormatDesign.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolBar>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
const QString kKind = QStringLiteral("JZPZ");
const QString kTitle = QStringLiteral("登记记帐凭证(单)");
constexpr int kHeaderEditor = 9;

void warnText(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

void informText(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONINFORMATION);
}

} // namespace

// Builds widgets and signal connections only; datasets, delegates and layouts follow in
// FormCreate. voucher_ is made in the initializer list because the navigator below already takes a
// reference to its line dataset.
TFormZW_Jzpz::TFormZW_Jzpz(QWidget* owner, bool dialog)
    : MdiChildForm(owner),
      voucher_(std::make_unique<AccountingVoucher>(TFormDM::Instance().MainConnection)),
      dialog_(dialog) {
    hotKeys_.setConnection(&TFormDM::Instance().MainConnection);
    setObjectName(QStringLiteral("FormZW_Jzpz"));
    setWindowTitle(kTitle);
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    // Takes a member function pointer and runs it inside guarded, so a DbError from a button's
    // handler ends as a warning instead of escaping into Qt's event loop.
    auto button = [this, tools](const char* name, const QString& caption,
                                void (TFormZW_Jzpz::*fn)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
        tools->addWidget(b);
        return b;
    };
    button("tbSave", QStringLiteral("保存[&S]"), &TFormZW_Jzpz::tbSaveClick);
    button("tbADD", QStringLiteral("新增[&A]"), &TFormZW_Jzpz::tbADDClick);
    button("tbDelete", QStringLiteral("删除[&D]"), &TFormZW_Jzpz::tbDeleteClick);
    button("tbDC", QStringLiteral("导出[&O]"), &TFormZW_Jzpz::tbDCClick);
    button("tbPrint", QStringLiteral("打印[&P]"), &TFormZW_Jzpz::tbPrintClick);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("tbExit"));
    connect(exit, &QPushButton::clicked, this, [this] { close(); });
    tools->addWidget(exit);
    tools->addWidget(new QLabel(QStringLiteral("凭证编号："), this));
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Edit_ID->setMaxLength(20);
    // textChanged also fires for text set by code. showNumber raises settingId_ to display a
    // number without closing the voucher; other code that sets the text wants the closing.
    connect(Edit_ID, &QLineEdit::textChanged, this, [this] {
        if (!settingId_)
            Edit_IDChange();
    });
    // This signal comes on Return and again when the box loses focus; Edit_IDExit uses idEdited_
    // to load once.
    connect(Edit_ID, &QLineEdit::editingFinished, this,
            [this] { guarded([this] { Edit_IDExit(); }); });
    tools->addWidget(Edit_ID);
    tools->addWidget(new QLabel(QStringLiteral("日期："), this));
    DateEdit = new QDateEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateEdit->setProperty("tag", kHeaderEditor);
    tools->addWidget(DateEdit);
    tools->addStretch();
    root->addLayout(tools);

    auto* second = new QHBoxLayout;
    second->addWidget(new QLabel(QStringLiteral("凭证字："), this));
    ComboBox_PZZ = new QComboBox(this);
    ComboBox_PZZ->setObjectName(QStringLiteral("ComboBox_PZZ"));
    ComboBox_PZZ->setEditable(true);
    ComboBox_PZZ->addItems(
        {QStringLiteral("记"), QStringLiteral("收"), QStringLiteral("付"), QStringLiteral("转")});
    ComboBox_PZZ->setProperty("tag", kHeaderEditor);
    ComboBox_PZZ->setMinimumContentsLength(4);
    second->addWidget(ComboBox_PZZ);
    second->addWidget(new QLabel(QStringLiteral("附件数量(张)："), this));
    Edit_FJS = new QLineEdit(this);
    Edit_FJS->setObjectName(QStringLiteral("Edit_FJS"));
    Edit_FJS->setProperty("tag", kHeaderEditor);
    Edit_FJS->setMaximumWidth(60);
    second->addWidget(Edit_FJS);
    Dataset& rows = voucher_->SQL_MX;
    second->addWidget(recordNavigator(this, this,
                                      {{"|<", "首行", [&rows] { stepRows(rows, RowStep::First); }},
                                       {"<", "上行", [&rows] { stepRows(rows, RowStep::Prior); }},
                                       {">", "下行", [&rows] { stepRows(rows, RowStep::Next); }},
                                       {">|", "尾行", [&rows] { stepRows(rows, RowStep::Last); }},
                                       {"+", "增加",
                                        [this] {
                                            // An open cell editor is written back first, so the
                                            // value being typed is in its line before the dataset
                                            // moves on to the new one.
                                            DBGridEh1->postEdit();
                                            if (voucher_->SQL_MX.isOpen())
                                                voucher_->SQL_MX.append();
                                        }},
                                       {"-", "删除", [this] {
                                            // Deleted at once, nothing asked; an audited voucher
                                            // keeps its lines.
                                            DBGridEh1->postEdit();
                                            // Removing needs a current line, so a closed or empty
                                            // dataset is left alone. Whether an audited voucher
                                            // gives the line up is settled by the beforeDelete
                                            // hook set in FormCreate.
                                            if (!voucher_->SQL_MX.isOpen() ||
                                                voucher_->SQL_MX.isEmpty())
                                                return;
                                            voucher_->SQL_MX.remove();
                                            // A deletion is no field change, so onFieldChange does
                                            // not refresh the footers here.
                                            recalcTotals();
                                        }}}));
    auto* keys = new QPushButton(QStringLiteral("热键[&H]"), this);
    keys->setObjectName(QStringLiteral("tbHotKey"));
    connect(keys, &QPushButton::clicked, this,
            [this] { guarded([this] { DMWindows::EditHotKeys(kKind, &hotKeys_); }); });
    second->addWidget(keys);
    second->addStretch();
    root->addLayout(second);

    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    // The columns exist from the start: the number box may close a voucher (and clear the
    // footers) before FormCreate, as CreateWithID does.
    DBGridEh1->addColumn(QStringLiteral("ZY"), QStringLiteral("摘要"), 200, true);
    DBGridEh1->addColumn(QStringLiteral("KMBM"), QStringLiteral("科目编码"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("KMQC"), QStringLiteral("科目全称"), 260, false);
    DBGridEh1->addColumn(QStringLiteral("JFJE"), QStringLiteral("借方金额"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("DFJE"), QStringLiteral("贷方金额"), 100, true);
    for (int c = 0; c < DBGridEh1->columnCount(); ++c)
        if (c != 2)
            DBGridEh1->column(c).titleColor = Qt::blue;
    DBGridEh1->column(0).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(0).footerText = QStringLiteral("合  计");
    DBGridEh1->column(3).footer = DBGridColumn::Footer::Text;
    DBGridEh1->column(4).footer = DBGridColumn::Footer::Text;
    DBGridEh1->setFooterRowCount(1);
    // In dialog mode no template tree is built and the grid takes the whole width. tv_mb then
    // stays null, which is why FormCreate and BuildTemplateTree test it.
    if (dialog_) {
        DBGridEh1->setToolTip(QStringLiteral("双击 => 选择科目"));
        root->addWidget(DBGridEh1, 1);
    } else {
        auto* split = new QSplitter(this);
        tv_mb = new QTreeWidget(split);
        tv_mb->setObjectName(QStringLiteral("tv_mb"));
        tv_mb->setHeaderHidden(true);
        tv_mb->setIndentation(19);
        connect(tv_mb, &QTreeWidget::itemClicked, this,
                [this](QTreeWidgetItem* node) { guarded([&] { tv_mbClick(node); }); });
        split->addWidget(tv_mb);
        split->addWidget(DBGridEh1);
        split->setStretchFactor(1, 1);
        root->addWidget(split, 1);
    }

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("制单人："), this));
    Label_ZDR = new QLabel(this);
    bottom->addWidget(Label_ZDR);
    bottom->addWidget(new QLabel(QStringLiteral("审核人："), this));
    Label_SHR = new QLabel(this);
    bottom->addWidget(Label_SHR);
    bottom->addStretch();
    auto bottomButton = [this, bottom](const char* name, const QString& caption,
                                       void (TFormZW_Jzpz::*fn)()) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded([&] { (this->*fn)(); }); });
        bottom->addWidget(b);
        return b;
    };
    bottomButton("btPrior", QStringLiteral("前翻(Ctrl+↑)"), &TFormZW_Jzpz::btPriorClick);
    bottomButton("btNext", QStringLiteral("后翻(Ctrl+↓)"), &TFormZW_Jzpz::btNextClick);
    btBalance =
        bottomButton("btBalance", QStringLiteral("自动找平(&B)"), &TFormZW_Jzpz::btBalanceClick);
    btOK = bottomButton("btOK", QStringLiteral("审核通过(&T)"), &TFormZW_Jzpz::btOKClick);
    btNotOK = bottomButton("btNotOK", QStringLiteral("取消审核(&Q)"), &TFormZW_Jzpz::btNotOKClick);
    // No voucher is open yet; applyAuditState switches these two from now on.
    btOK->setEnabled(false);
    btNotOK->setEnabled(false);
    root->addLayout(bottom);
    setKeyPreview(true);
}

TFormZW_Jzpz::~TFormZW_Jzpz() {
    // The child widgets are destroyed by the base class, after this class's members are gone.
    // Signals they send while dying, such as a focus loss in the number box, would otherwise run
    // handlers on destroyed members.
    DisconnectChildren(this);
}

// Puts the number in the box but loads nothing, since FormCreate has not run yet. Setting text by
// code sends no editingFinished, so idEdited_ marks the number as waiting and the next Edit_IDExit
// opens it. An empty id leads to no voucher, because openNumber returns on it.
TFormZW_Jzpz* TFormZW_Jzpz::CreateWithID(QWidget* owner, const QString& voucherId) {
    auto* form = new TFormZW_Jzpz(owner);
    form->Edit_ID->setText(voucherId);
    form->idEdited_ = true;
    return form;
}

// Catches DbError alone; other exceptions pass through. The rest of fn is skipped after an error,
// so callers that need a known result set it beforehand, as loadPrintFormat does.
void TFormZW_Jzpz::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        warnText(this, e.text());
    }
}

void TFormZW_Jzpz::FormCreate() {
    // Returning false refuses the new line. Putting the rule on the dataset covers the navigator,
    // the pickers and the grid alike.
    voucher_->SQL_MX.beforeInsert = [this](Dataset&) {
        return voucher_->isOpen() && !voucher_->isAudited();
    };
    voucher_->SQL_MX.afterInsert = [this](Dataset& ds) {
        ds.setValue(QStringLiteral("ID"), voucher_->billNo());
        ds.setValue(QStringLiteral("ZY"), lastSummary_);
    };
    voucher_->SQL_MX.beforeDelete = [this](Dataset&) { return !voucher_->isAudited(); };
    // Totals follow the two amount fields. Other fields change without a new summing, and
    // recalcTotals itself returns early while a template is being filled in.
    voucher_->SQL_MX.onFieldChange = [this](Dataset&, const QString& field) {
        if (field.compare(QLatin1String("JFJE"), Qt::CaseInsensitive) == 0 ||
            field.compare(QLatin1String("DFJE"), Qt::CaseInsensitive) == 0)
            recalcTotals();
    };
    DatasetFields& f = DatasetFields::of(voucher_->SQL_MX);
    // Text typed into ZY or KMBM does not go straight into the field: the handler resolves it and
    // sets the value itself. Without setValue in the handler the field would keep its old content.
    f.define(QStringLiteral("ZY")).onSetText = [this](Dataset&, const QString&, const QString& t) {
        EnterSummary(t);
    };
    f.define(QStringLiteral("KMBM")).onSetText = [this](Dataset&, const QString&,
                                                        const QString& t) { EnterAccount(t); };
    DefineAmountFields(voucher_->SQL_MX);
    DBGridEh1->setDataset(&voucher_->SQL_MX);
    guarded([this] { DMWindows::ApplyGridLayout(DBGridEh1, kKind, QString()); });
    // The summary and account cells' "..." buttons open their pickers; a double click picks the
    // account.
    // The account cell also drops down the account list.
    guarded([this] { OpenAccountList(accounts_); });
    // Columns are looked up by field name after the grid layout has been applied, and a field that
    // is not found gets no delegate. The grid is the delegates' parent because
    // setItemDelegateForColumn takes no ownership. The account delegate keeps a pointer to
    // accounts_, so that dataset must stay in place while cells can be edited.
    const int summary = DBGridEh1->indexOfField(QStringLiteral("ZY"));
    if (summary >= 0)
        DBGridEh1->setItemDelegateForColumn(summary, new ChoiceDelegate(DBGridEh1, [this] {
                                                guarded([this] { ChooseSummary(); });
                                            }));
    const int account = DBGridEh1->indexOfField(QStringLiteral("KMBM"));
    if (account >= 0)
        DBGridEh1->setItemDelegateForColumn(
            account, new AccountCellDelegate(DBGridEh1, &accounts_,
                                             [this] { guarded([this] { ChooseAccount(); }); }));
    DBGridEh1->viewport()->installEventFilter(this);
    // Leaving the summary or the account cell of a line empty opens its picker, once the grid
    // has settled on the next cell of that line.
    connect(DBGridEh1->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex& current, const QModelIndex& previous) {
                // A picker is wanted just for a sideways move within one line made in the grid. A
                // change of line, a first selection or a move while the focus is elsewhere, as
                // when code repositions the grid, is ignored.
                if (!previous.isValid() || current.row() != previous.row() ||
                    current.column() == previous.column() || !DBGridEh1->hasFocus())
                    return;
                const QString field = DBGridEh1->column(previous.column()).fieldName;
                if (field != QLatin1String("ZY") && field != QLatin1String("KMBM"))
                    return;
                // Grid rows count from 0 and dataset records from 1, so row 2 is record 3.
                const int line = previous.row() + 1;
                // By the time the timer fires the voucher may be closed, the line left or the
                // field filled, so all three are tested again. Field and line are captured by
                // value because this handler's variables are gone by then.
                QTimer::singleShot(0, this, [this, field, line] {
                    Dataset& mx = voucher_->SQL_MX;
                    if (!mx.isOpen() || mx.recNo() != line || !mx.asString(field).isEmpty())
                        return;
                    guarded(
                        [&] { field == QLatin1String("ZY") ? ChooseSummary() : ChooseAccount(); });
                });
            });
    DateEdit->setDate(ServerDate);
    loadPrintFormat();
    guarded([this] { TFormDM::OpenHotKeys(kKind, hotKeys_); });
    // The tree is built under its own guard, so a failed template query still leaves a working
    // entry form.
    if (tv_mb)
        guarded([this] { BuildTemplateTree(); });
    applyAuditState();
}

void TFormZW_Jzpz::loadPrintFormat() {
    // Cleared first, so that a DbError caught by guarded leaves false and tbPrintClick does not
    // print with a half-loaded layout.
    printFormatLoaded = false;
    guarded([this] { printFormatLoaded = LoadBillFormat(kKind, printLayout_, previewFormat); });
}

// Tells whether closing would lose work. A new voucher counts as unsaved even when untouched,
// while a closed or audited one never does. A line still in insert or edit state counts too,
// though it is not posted yet.
bool TFormZW_Jzpz::inEdit() const {
    if (!voucher_->isOpen() || voucher_->isAudited())
        return false;
    return voucher_->SQL_ZB.hasPendingChanges() || voucher_->SQL_MX.hasPendingChanges() ||
           voucher_->SQL_MX.state() != Dataset::Browse || voucher_->isNew();
}

bool TFormZW_Jzpz::FormCloseQuery() {
    // Must come before inEdit, or a value still in the cell editor would be missed and lost
    // without a question.
    DBGridEh1->postEdit();
    if (!inEdit())
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void TFormZW_Jzpz::FormClose() {
    voucher_->close();
    hotKeys_.close();
}

// Drops the voucher and resets what was derived from it: totals, footers and buttons. The header
// boxes keep their contents until showVoucher fills them again.
void TFormZW_Jzpz::closeVoucher() {
    voucher_->close();
    debit_ = credit_ = 0;
    DBGridEh1->column(3).footerText.clear();
    DBGridEh1->column(4).footerText.clear();
    DBGridEh1->viewport()->update();
    applyAuditState();
}

// Shows a number without the effects of typing one. Without the flag, textChanged would call
// Edit_IDChange and close the voucher that has just been saved.
void TFormZW_Jzpz::showNumber(const QString& number) {
    settingId_ = true;
    Edit_ID->setText(number);
    settingId_ = false;
}

void TFormZW_Jzpz::Edit_IDChange() {
    // The open voucher goes at once; pending changes are dropped.
    closeVoucher();
    idEdited_ = true;
}

void TFormZW_Jzpz::Edit_IDExit() {
    if (!idEdited_)
        return;
    // Reset before opening, because openNumber may show message boxes that take the focus from the
    // number box and so trigger this handler again.
    idEdited_ = false;
    openNumber(Edit_ID->text().trimmed());
}

// Opens an existing voucher or starts a new one under a free number. An empty number or a missing
// right to see vouchers returns early, with nothing open, since Edit_IDChange has closed the
// former one.
void TFormZW_Jzpz::openNumber(const QString& number) {
    if (number.isEmpty() || TFormDM::DenyBill(kKind, QStringLiteral("See")))
        return;
    loading_ = true;
    const bool found = voucher_->load(number);
    // Another operator's voucher needs a further right. For the operator's own, the name
    // comparison already fails and the right is not asked. A refusal empties the box and closes
    // what load has just opened.
    if (found && voucher_->SQL_ZB.asString(QStringLiteral("ZDR")) != OperatorName &&
        TFormDM::DenyOther(this, QStringLiteral("SEE_ALL_DJ"))) {
        loading_ = false;
        Edit_ID->clear();
        closeVoucher();
        return;
    }
    // An unknown number means a new voucher, so the right to add is needed before startNew.
    if (!found && TFormDM::DenyBill(kKind, QStringLiteral("Add"))) {
        loading_ = false;
        Edit_ID->clear();
        closeVoucher();
        return;
    }
    if (!found)
        voucher_->startNew(number);
    loading_ = false;
    showVoucher();
}

void TFormZW_Jzpz::showVoucher() {
    Dataset& h = voucher_->SQL_ZB;
    // A new voucher keeps the date already in the picker, so several vouchers of one day can be
    // entered in a row; a loaded one shows its own date.
    if (!voucher_->isNew())
        DateEdit->setDate(h.value(QStringLiteral("RQ")).toDate());
    ComboBox_PZZ->setCurrentText(h.asString(QStringLiteral("PZZ")));
    Edit_FJS->setText(h.asString(QStringLiteral("FJS")));
    Label_ZDR->setText(h.asString(QStringLiteral("ZDR")));
    Label_SHR->setText(h.asString(QStringLiteral("SHR")));
    recalcTotals();
    applyAuditState();
}

// Brings buttons, header boxes and grid in line with the voucher's state. It has to run after each
// open, close, audit and unaudit. Audit and unaudit exclude each other: btOK needs an open
// unaudited voucher, btNotOK an open audited one, and with none open both are off.
void TFormZW_Jzpz::applyAuditState() {
    const bool open = voucher_->isOpen();
    const bool audited = voucher_->isAudited();
    btOK->setEnabled(open && !audited);
    btNotOK->setEnabled(open && audited);
    btBalance->setEnabled(open && !audited);
    DMWindows::SetEditorsEnabled(this, !audited, 5);
    DMWindows::SetBlueColumnsReadOnly(DBGridEh1, audited);
    // Read again here because audit and unaudit lead to this method without going through
    // showVoucher.
    if (open)
        Label_SHR->setText(voucher_->SQL_ZB.asString(QStringLiteral("SHR")));
}

void TFormZW_Jzpz::recalcTotals() {
    // Set while a template is filled in, when each amount would otherwise sum the whole voucher
    // anew.
    if (suspendTotals_)
        return;
    debit_ = voucher_->debitTotal();
    credit_ = voucher_->creditTotal();
    // A zero total shows as an empty footer, so an empty voucher has no figures under its amounts.
    auto text = [](double v) {
        return v == 0 ? QString() : TFormDM::FormatNumber(12, 2, false, v);
    };
    DBGridEh1->column(3).footerText = text(debit_);
    DBGridEh1->column(4).footerText = text(credit_);
    DBGridEh1->viewport()->update();
}

void TFormZW_Jzpz::tbADDClick() {
    Edit_ID->setText(TFormDM::NextBillNo(kKind));
    // setText sends no signal when the text is unchanged. The explicit call closes the voucher and
    // sets idEdited_ in that case too, so that Edit_IDExit really opens the number; after a real
    // change it merely repeats the closing.
    Edit_IDChange();
    Edit_IDExit();
}

// A Check that tests true carries a complaint, so the result here is the reverse of it. The
// footers are refreshed either way.
bool TFormZW_Jzpz::CheckVoucher() {
    const AccountingVoucher::Check check = voucher_->checkLines();
    recalcTotals();
    if (check) {
        warnText(this, check.message);
        return false;
    }
    return true;
}

// Returns whether the voucher may be treated as stored. Audit, export and print call it silently
// and stop on false. The order matters: cell editor posted, header boxes copied into the header
// row, lines checked, then everything saved.
bool TFormZW_Jzpz::SaveVoucher(bool silent) {
    if (!voucher_->isOpen())
        return false;
    DBGridEh1->postEdit();
    // An audited voucher counts as saved, so printing and exporting it go on without a write.
    if (voucher_->isAudited())
        return true;
    Dataset& h = voucher_->SQL_ZB;
    // The header boxes are not bound to the dataset; their values reach it here and nowhere else
    // in this class.
    h.edit();
    h.setValue(QStringLiteral("RQ"), DateEdit->date());
    const QString word = ComboBox_PZZ->currentText().trimmed();
    if (word.isEmpty()) {
        if (dialog_)
            MsgBox(this, QStringLiteral("还没有填写[凭证字]呢！"), kTip, MB::OK | MB::ICONWARNING);
        else
            CheckFilled(this, word, QStringLiteral("凭证字"));
        ComboBox_PZZ->setFocus();
        return false;
    }
    h.setValue(QStringLiteral("PZZ"), word);
    // toInt gives 0 for text that is no number: "12" stores 12, an empty box stores 0.
    h.setValue(QStringLiteral("FJS"), Edit_FJS->text().toInt());
    h.post();
    if (!CheckVoucher())
        return false;
    try {
        voucher_->save();
    } catch (const DbError& e) {
        if (dialog_)
            MsgBox(this, QStringLiteral("保存失败！原因：") + e.text(), kTip,
                   MB::OK | MB::ICONWARNING);
        else
            MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                             MB::OK | MB::ICONWARNING);
        return false;
    }
    // The number is taken from the voucher after the save and shown through showNumber, which
    // keeps the voucher open.
    showNumber(voucher_->billNo());
    if (!silent)
        informText(this, QStringLiteral("保存成功！"));
    return true;
}

void TFormZW_Jzpz::tbSaveClick() {
    SaveVoucher(false);
}

// Saves before auditing, so the audit works on stored lines that have passed CheckVoucher. A
// voucher that fails the check or the save is not audited, and the reason has already been shown
// by then.
void TFormZW_Jzpz::btOKClick() {
    if (!voucher_->isOpen() || voucher_->isAudited() || !SaveVoucher(true) ||
        TFormDM::DenyBill(kKind, QStringLiteral("OK")))
        return;
    try {
        voucher_->audit();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("审核通过失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    applyAuditState();
    informText(this, QStringLiteral("审核通过成功！"));
}

void TFormZW_Jzpz::btNotOKClick() {
    if (!voucher_->isAudited())
        return;
    // Vouchers whose DJLX is not "SG" were generated by the system and cannot be unaudited here.
    // This is settled before the right is asked.
    if (voucher_->SQL_ZB.asString(QStringLiteral("DJLX")) != QLatin1String("SG")) {
        warnText(this, QStringLiteral("该凭证是机制凭证,不能在此取消审核！"));
        return;
    }
    if (TFormDM::DenyBill(kKind, QStringLiteral("Not OK")))
        return;
    try {
        voucher_->unaudit();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("取消审核失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    applyAuditState();
    informText(this, QStringLiteral("取消审核成功！"));
}

// Refuses an audited voucher before asking for rights or confirmation. The wording differs between
// window and dialog, the steps do not.
void TFormZW_Jzpz::tbDeleteClick() {
    if (!voucher_->isOpen())
        return;
    if (voucher_->isAudited()) {
        warnText(this, dialog_ ? QStringLiteral("该记帐凭证已审核通过，不能删除！")
                               : QStringLiteral("该单已审核通过，不能删除！"));
        return;
    }
    if (TFormDM::DenyBill(kKind, QStringLiteral("Delete")))
        return;
    const QString question = dialog_ ? QStringLiteral("您确信要删除该记帐凭证吗?")
                                     : QStringLiteral("您确信要删除该单吗?");
    if (MsgBox(this, question, kTip, MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        voucher_->remove();
    } catch (const DbError& e) {
        MsgBox(this, QStringLiteral("删除失败！原因：") + e.text(), kTip, MB::OK | MB::ICONWARNING);
        return;
    }
    // Emptying the box fires textChanged, and Edit_IDChange then closes the voucher and clears the
    // footers. After a failed delete the return above leaves the voucher on screen.
    Edit_ID->clear();
    informText(this, QStringLiteral("删除成功！"));
}

// The silent save comes last in the test, so nothing is written for an operator without the export
// right. A failed save stops the export, so the sheet shows stored lines.
void TFormZW_Jzpz::tbDCClick() {
    if (!voucher_->isOpen() || TFormDM::DenyBill(kKind, QStringLiteral("Export")) ||
        !SaveVoucher(true))
        return;
    DMWindows::ExportToExcel(DBGridEh1, CompanyName + windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormZW_Jzpz::tbPrintClick() {
    if (!voucher_->isOpen() || TFormDM::DenyBill(kKind, QStringLiteral("Print")) ||
        !SaveVoucher(true) || !printFormatLoaded)
        return;
    const QString title = QStringLiteral("记帐凭证");
    // credit_ is the total last computed by recalcTotals; the save just made has refreshed it
    // through CheckVoucher, unless the voucher is audited and its lines are fixed.
    ReportData data = BillReportData(&voucher_->SQL_ZB, &voucher_->SQL_MX, title, credit_);
    // With a preview there is no completion message, since showing the preview does not mean that
    // anything was printed.
    if (PrintBillReport(this, printLayout_, data, previewFormat, title) && !previewFormat)
        informText(this, QStringLiteral("打印完成！"));
}

void TFormZW_Jzpz::btBalanceClick() {
    if (!voucher_->isOpen() || voucher_->isAudited())
        return;
    DBGridEh1->postEdit();
    // The pending cell is posted above so that balance sees the amount just typed. It gets the
    // last summary for its line and returns a record number counted from 1; zero or less leaves
    // the current line where it is.
    const int line = voucher_->balance(lastSummary_);
    recalcTotals();
    if (line > 0)
        voucher_->SQL_MX.setRecNo(line);
}

// Looks for the neighbour of the number in the box, not of the open voucher. Edit_IDChange is
// called explicitly for the same reason as in tbADDClick: a seek that returns the same number
// fires no signal, and the voucher is then simply opened again.
void TFormZW_Jzpz::btPriorClick() {
    Edit_ID->setText(TFormDM::SeekBill(kKind, Edit_ID->text(), QStringLiteral("prior")));
    Edit_IDChange();
    Edit_IDExit();
}

void TFormZW_Jzpz::btNextClick() {
    Edit_ID->setText(TFormDM::SeekBill(kKind, Edit_ID->text(), QStringLiteral("next")));
    Edit_IDChange();
    Edit_IDExit();
}

// Runs as the typed-text handler of ZY. The resolved text is remembered as well as stored, since
// the next inserted line and the balancing line start from it.
void TFormZW_Jzpz::EnterSummary(const QString& text) {
    const QString summary = ResolveSummary(text);
    voucher_->SQL_MX.setValue(QStringLiteral("ZY"), summary);
    lastSummary_ = summary;
}

// Reached from the cell button, an empty summary cell, or a hot key, so it checks the state
// itself. A cancelled picker returns before the line is touched.
void TFormZW_Jzpz::ChooseSummary() {
    if (!voucher_->isOpen() || voucher_->isAudited())
        return;
    QString code, name;
    if (!TFormDM::ChooseCode(code, name, QStringLiteral("摘要"), QStringLiteral("BM_ZY"),
                             QString()))
        return;
    Dataset& line = voucher_->SQL_MX;
    // An empty voucher gets its first line here, so a picker can be used before anything has been
    // typed. The insert hook fills in the last summary, which the chosen name then replaces.
    if (line.isEmpty())
        line.append();
    else
        line.edit();
    line.setValue(QStringLiteral("ZY"), name);
    line.post();
    lastSummary_ = name;
}

namespace {

// The item of an account's auxiliary accounting the operator chooses, applied with the path.
void applyWithItem(Dataset& line, AccountPath path) {
    // The path is a copy, so the item can be added freely. An account without an auxiliary kind
    // skips the question. A cancelled choice still applies the account, just without a newly
    // chosen item.
    if (!path.auxKind.isEmpty()) {
        const QString column = AccountPath::itemColumn(path.auxKind);
        QString code, name;
        if (TFormDM::ChooseAuxAccounting(code, name, path.auxKind, line.asString(column))) {
            path.itemCode = code;
            path.itemName = name;
        }
    }
    ApplyAccountPath(line, path);
}

} // namespace

// Runs as the typed-text handler of KMBM. The code is looked up in BM_KM itself, not in the
// drop-down's list, so typing works even if that list failed to open.
void TFormZW_Jzpz::EnterAccount(const QString& code) {
    Dataset found(&TFormDM::Instance().MainConnection);
    found.open(QStringLiteral("select * from BM_KM where BM=?"), {code});
    if (found.recordCount() == 1) {
        AccountPath path = AccountPath::fromId(found.asString(QStringLiteral("ID")),
                                               found.asString(QStringLiteral("QC")));
        path.auxKind = AuxKindOf(found);
        applyWithItem(voucher_->SQL_MX, path);
        return;
    }
    // No single match, so the operator picks the account instead. A cancel returns without setting
    // the field, and the typed code is dropped.
    QStringList idPath;
    QString fullName, auxKind;
    if (!TFormDM::ChooseAccountPath(QStringLiteral("1"), idPath, fullName, auxKind))
        return;
    // The picker returns the ids as a list and fromId takes them as one comma-separated string:
    // ids 1 and 12 become "1,12".
    AccountPath path = AccountPath::fromId(idPath.join(QLatin1Char(',')), fullName);
    path.auxKind = auxKind;
    applyWithItem(voucher_->SQL_MX, path);
}

// Unlike EnterAccount, which is called while a field is being set, this one puts the line into
// insert or edit state itself and posts it afterwards. Nothing is changed until the account picker
// has been confirmed.
void TFormZW_Jzpz::ChooseAccount() {
    if (!voucher_->isOpen() || voucher_->isAudited())
        return;
    QStringList idPath;
    QString fullName, auxKind;
    if (!TFormDM::ChooseAccountPath(QStringLiteral("1"), idPath, fullName, auxKind))
        return;
    Dataset& line = voucher_->SQL_MX;
    if (line.isEmpty())
        line.append();
    else
        line.edit();
    AccountPath path = AccountPath::fromId(idPath.join(QLatin1Char(',')), fullName);
    path.auxKind = auxKind;
    applyWithItem(line, path);
    line.post();
}

void TFormZW_Jzpz::BuildTemplateTree() {
    if (!tv_mb)
        return;
    tv_mb->clear();
    auto* rootNode = new QTreeWidgetItem(tv_mb, {QStringLiteral("凭证模版")});
    // Every node carries a key in its user data and tv_mbClick branches on it: "*" for the
    // heading, two fixed words for the commands, and the template's code for the rest.
    rootNode->setData(0, Qt::UserRole, QStringLiteral("*"));
    for (const auto& [code, name] : VoucherTemplates::enabled(TFormDM::Instance().MainConnection)) {
        auto* node = new QTreeWidgetItem(rootNode, {name});
        node->setData(0, Qt::UserRole, code);
    }
    auto* add = new QTreeWidgetItem(tv_mb, {QStringLiteral("新增模板")});
    add->setData(0, Qt::UserRole, QStringLiteral("AddNewCode"));
    auto* refresh = new QTreeWidgetItem(tv_mb, {QStringLiteral("刷新列表")});
    refresh->setData(0, Qt::UserRole, QStringLiteral("RefreshTreeView"));
    rootNode->setExpanded(true);
    tv_mb->setCurrentItem(rootNode);
}

// Dispatches on the node's key. The key is copied out first, because rebuilding the tree deletes
// the clicked node; both command branches return right after the rebuild and do not touch it
// again.
void TFormZW_Jzpz::tv_mbClick(QTreeWidgetItem* node) {
    if (!node)
        return;
    const QString data = node->data(0, Qt::UserRole).toString();
    if (data == QLatin1String("*"))
        return;
    if (data == QLatin1String("AddNewCode")) {
        if (templateManagerWindow)
            templateManagerWindow(this);
        // Rebuilt after the manager call so that templates added or changed there appear.
        BuildTemplateTree();
        return;
    }
    if (data == QLatin1String("RefreshTreeView")) {
        BuildTemplateTree();
        return;
    }
    if (!voucher_->isOpen()) {
        // A template needs a voucher to go into, so a new one is started first. tbADDClick may end
        // with none open, for instance when the right to add is missing, hence the second test.
        tbADDClick();
        if (!voucher_->isOpen())
            return;
    }
    if (voucher_->isAudited())
        return;
    Connection& conn = TFormDM::Instance().MainConnection;
    const QString summary = VoucherTemplates::summaryOf(conn, data);
    lastSummary_ = summary;
    Dataset lines;
    VoucherTemplates::openLines(conn, data, lines);
    // A template without lines ends here, before the question.
    if (lines.isEmpty())
        return;
    if (MsgBox(this, QStringLiteral("您确信要使用[") + node->text(0) + QStringLiteral("]模板吗?"),
               kTip, MB::YESNO | MB::ICONQUESTION) != ID::YES)
        return;
    suspendTotals_ = true;
    // The fill sets many amounts one after another; with totals suspended the lines are summed
    // once, by the call below.
    VoucherTemplates::fill(voucher_->SQL_MX, voucher_->billNo(), summary, lines);
    suspendTotals_ = false;
    recalcTotals();
}

bool TFormZW_Jzpz::eventFilter(QObject* watched, QEvent* event) {
    // A double click on a line opens the account picker, not the cell's editor.
    if (event->type() == QEvent::MouseButtonDblClick && watched == DBGridEh1->viewport()) {
        const QModelIndex cell =
            DBGridEh1->indexAt(static_cast<QMouseEvent*>(event)->position().toPoint());
        if (cell.isValid() && voucher_->isOpen() && !voucher_->isAudited()) {
            // The clicked cell becomes current first, because ChooseAccount works on the dataset's
            // current line. Returning true keeps the grid from opening its editor on the same
            // double click. On a closed or audited voucher the event passes on unchanged.
            DBGridEh1->setCurrentIndex(cell);
            guarded([this] { ChooseAccount(); });
            return true;
        }
    }
    return MdiChildForm::eventFilter(watched, event);
}

// Returns -1 for keys handled right here, the action number for a hot key that ran, and 0 when the
// key meant nothing. The fixed keys are tested before the configured ones and so win over them.
int TFormZW_Jzpz::FormKeyDown(QKeyEvent* event) {
    if ((event->modifiers() & Qt::ControlModifier) &&
        (event->key() == Qt::Key_Up || event->key() == Qt::Key_Down)) {
        guarded([&] { event->key() == Qt::Key_Up ? btPriorClick() : btNextClick(); });
        return -1;
    }
    // Enter in the grid takes the cell and moves on to the next column of the line.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        event->modifiers() == Qt::NoModifier && QApplication::focusWidget() &&
        (QApplication::focusWidget() == DBGridEh1 ||
         DBGridEh1->isAncestorOf(QApplication::focusWidget()))) {
        const QModelIndex at = DBGridEh1->currentIndex();
        // Moves on only if the cell accepted its value. With five columns, column 1 leads to 2,
        // while column 4 stays put because 5 is no column. The key counts as handled either way.
        if (DBGridEh1->postEdit() && at.isValid() && at.column() + 1 < DBGridEh1->columnCount()) {
            DBGridEh1->setFocus();
            DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(at.row(), at.column() + 1));
        }
        return -1;
    }
    int action = 0;
    guarded([&] {
        // OpenHotKeys runs guarded in FormCreate, so the dataset may be closed; the action then
        // stays 0.
        if (!hotKeys_.isOpen())
            return;
        action = findHotKey(event, hotKeys_);
        // An action that runHotKey declines is reported as 0, as if no hot key had matched.
        if (action > 0 && !runHotKey(action))
            action = 0;
    });
    return action;
}

bool TFormZW_Jzpz::runHotKey(int action) {
    // Posts the cell being typed in before the action moves the focus or changes the voucher.
    DBGridEh1->postEdit();
    switch (action) {
    case 1:
        Edit_ID->setFocus();
        return true;
    case 421:
        DMWindows::EditPrintFormat(QStringLiteral("DJ"), kKind);
        // The layout was read when the form was created, so it is read again after the format
        // editor returns.
        loadPrintFormat();
        return true;
    case 701:
        btPriorClick();
        return true;
    case 702:
        btNextClick();
        return true;
    default:
        break;
    }
    // The actions above work without a voucher. From here on a closed or audited one makes the
    // call return false, and FormKeyDown then reports 0.
    if (!voucher_->isOpen() || voucher_->isAudited())
        return false;
    // Converts the record number, counted from 1, to a grid row: record 3 is row 2. With no
    // current record, 0 - 1 gives -1, which is raised to row 0.
    auto grid = [this](int column) {
        DBGridEh1->setFocus();
        DBGridEh1->setCurrentIndex(
            DBGridEh1->model()->index(std::max(0, voucher_->SQL_MX.recNo() - 1), column));
    };
    switch (action) {
    case 2:
        DateEdit->setFocus();
        return true;
    case 3:
        ComboBox_PZZ->setFocus();
        return true;
    case 4:
        Edit_FJS->setFocus();
        return true;
    case 361:
        grid(0);
        return true;
    case 411:
        // The cell is made current before the picker opens, so the operator returns to the column
        // that was filled.
        grid(0);
        ChooseSummary();
        return true;
    case 412:
        grid(1);
        ChooseAccount();
        return true;
    case 501:
        // A hot key does not press the button, so the enabled state is asked here.
        if (btOK->isEnabled())
            btOKClick();
        return true;
    case 502:
        if (btNotOK->isEnabled())
            btNotOKClick();
        return true;
    case 801:
        // The line goes without a question, as with the navigator's minus button. A record number
        // of 0 means there is no line to remove.
        if (voucher_->SQL_MX.recNo() > 0)
            voucher_->SQL_MX.remove();
        recalcTotals();
        return true;
    default:
        return false;
    }
}

// The form is built in dialog mode as a child of this dialog, which therefore also deletes it.
TFormZW_JzpzShow::TFormZW_JzpzShow(QWidget* owner, const QString& voucherId)
    : QDialog(owner), form_(new TFormZW_Jzpz(this, true)) {
    setObjectName(QStringLiteral("FormZW_JzpzShow"));
    setWindowTitle(form_->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(form_);
    resize(782, 520);
    // The hooks and the grid must exist before a number is opened. Setting the text then marks it
    // as edited, and Edit_IDExit is called by hand because no focus change will do it. An empty id
    // changes no text, so nothing is opened.
    form_->FormCreate();
    form_->Edit_ID->setText(voucherId);
    form_->Edit_IDExit();
}

// QDialog sends both Esc and the window's close button through here, so unsaved work is asked
// about on either way out. A No keeps the dialog open; otherwise the datasets are closed before
// the dialog ends.
void TFormZW_JzpzShow::reject() {
    if (!form_->FormCloseQuery())
        return;
    form_->FormClose();
    QDialog::reject();
}
