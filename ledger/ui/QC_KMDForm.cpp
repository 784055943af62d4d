/*
 * Drives one opening-balance document, held in doc_, through its life: a number picked or typed in
 * the combo is loaded or started, its lines are edited in the grid, tested for balance, saved,
 * audited, or removed. Input reaches doc_ from buttons, hot keys, the chart tree and the grid's
 * text setters, and handlers that change its state finish by refreshing the widgets from it. Two
 * flags tie the combo to the document: syncing_ marks text set by code, numberEdited_ marks a
 * typed number not yet opened. FormCreate must run after the constructor, because it defines the
 * fields and binds the grid.
 */
#include "ledger/ui/QC_KMDForm.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
// One value names this document kind in the right checks, the number request, the hot key set and
// the hot key editor, so these stay in step.
const QString kKind = OpeningAccountBalances::kKind;
constexpr int kHeaderEditor = 9;
// Zero-based grid position of NC_JF, after KMBM (0) and KMMC (1). The title colouring and hot key
// 361 both count from it, so it must follow a change in the column order.
constexpr int kStartDebitColumn = 2;

void warnText(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

void informText(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONINFORMATION);
}

// Only an exact zero gives an empty box; a tiny remainder of a sum still goes through the
// formatter.
QString totalText(double v) {
    return v == 0 ? QString() : TFormDM::FormatNumber(12, 2, false, v);
}

} // namespace

TFormQC_KMD::TFormQC_KMD(QWidget* owner)
    : MdiChildForm(owner),
      doc_(std::make_unique<OpeningAccountBalances>(TFormDM::Instance().MainConnection)) {
    // The hot key dataset needs its connection before FormCreate opens it.
    hotKeys_.setConnection(&TFormDM::Instance().MainConnection);
    setObjectName(QStringLiteral("FormQC_KMD"));
    setWindowTitle(QStringLiteral("期初会计科目余额单"));
    auto* root = new QVBoxLayout(this);

    auto* tools = new QHBoxLayout;
    // Builds a button whose click runs through guarded(), so a DbError from a handler ends as a
    // warning. The function is captured by value because the click comes long after the
    // constructor has returned. Auto-default is off so that Enter in another field does not press
    // the button.
    auto button = [this](QBoxLayout* row, const char* name, const QString& caption,
                         const std::function<void()>& fn) {
        auto* b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, [this, fn] { guarded(fn); });
        row->addWidget(b);
        return b;
    };
    button(tools, "tbSave", QStringLiteral("保存[&S]"), [this] { tbSaveClick(); });
    button(tools, "tbADD", QStringLiteral("新增[&A]"), [this] { tbADDClick(); });
    button(tools, "tbDelete", QStringLiteral("删除[&D]"), [this] { tbDeleteClick(); });
    button(tools, "tbDC", QStringLiteral("导出[&O]"), [this] { tbDCClick(); });
    button(tools, "tbHotKey", QStringLiteral("热键[&H]"),
           [this] { DMWindows::EditHotKeys(kKind, &hotKeys_); });
    button(tools, "tbExit", QStringLiteral("退出[&E]"), [this] { close(); });
    tools->addStretch();
    root->addLayout(tools);

    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(QStringLiteral("单号："), this));
    ComboBox1 = new QComboBox(this);
    ComboBox1->setObjectName(QStringLiteral("ComboBox1"));
    ComboBox1->setEditable(true);
    ComboBox1->setMinimumWidth(170);
    ComboBox1->lineEdit()->setMaxLength(16);
    // Every change of the edit text arrives here, including changes made by code. Such code raises
    // syncing_ first; without that, showing a number would close the document it belongs to.
    connect(ComboBox1, &QComboBox::editTextChanged, this, [this] {
        if (!syncing_)
            ComboBox1Change();
    });
    connect(ComboBox1->lineEdit(), &QLineEdit::editingFinished, this,
            [this] { guarded([this] { ComboBox1Exit(); }); });
    header->addWidget(ComboBox1);
    header->addWidget(new QLabel(QStringLiteral("日期："), this));
    DateEdit = new QDateEdit(this);
    DateEdit->setObjectName(QStringLiteral("DateEdit"));
    DateEdit->setCalendarPopup(true);
    DateEdit->setProperty("tag", kHeaderEditor);
    header->addWidget(DateEdit);
    header->addWidget(new QLabel(QStringLiteral("备注："), this));
    Memo_BZ = new QPlainTextEdit(this);
    Memo_BZ->setObjectName(QStringLiteral("Memo_BZ"));
    Memo_BZ->setPlaceholderText(QStringLiteral("Ctrl+Enter 换行"));
    Memo_BZ->setMaximumHeight(48);
    Memo_BZ->setProperty("tag", kHeaderEditor);
    header->addWidget(Memo_BZ, 1);
    root->addLayout(header);

    auto* lineTools = new QHBoxLayout;
    button(lineTools, "btFirst", QStringLiteral("|<"), [this] { doc_->SQL_MX.first(); });
    button(lineTools, "btPrior", QStringLiteral("<"), [this] { doc_->SQL_MX.prior(); });
    button(lineTools, "btNextLine", QStringLiteral(">"), [this] { doc_->SQL_MX.next(); });
    button(lineTools, "btLast", QStringLiteral(">|"), [this] { doc_->SQL_MX.last(); });
    button(lineTools, "btDeleteLine", QStringLiteral("-"), [this] { removeLineClick(); });
    btGetData = button(lineTools, "btGetData", QStringLiteral("提取数据(&T)"),
                       [this] { btGetDataClick(); });
    // Stays hidden until currentLineChanged() finds a caption for the current account.
    btGetData->hide();
    lineTools->addStretch();
    root->addLayout(lineTools);

    auto* split = new QSplitter(this);
    DBGridEh1 = new DBGrid(split);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->addColumn(QStringLiteral("KMBM"), QStringLiteral("科目编码"), 90, false);
    DBGridEh1->addColumn(QStringLiteral("KMMC"), QStringLiteral("科目名称"), 180, false);
    DBGridEh1->addColumn(QStringLiteral("NC_JF"), QStringLiteral("本年年初|借方"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("NC_DF"), QStringLiteral("本年年初|贷方"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("LJ_JF"), QStringLiteral("本年累计|借方"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("LJ_DF"), QStringLiteral("本年累计|贷方"), 100, true);
    DBGridEh1->addColumn(QStringLiteral("YE_JF"), QStringLiteral("期初余额|借方"), 100, false);
    DBGridEh1->addColumn(QStringLiteral("YE_DF"), QStringLiteral("期初余额|贷方"), 100, false);
    // Runs over columns 2 to 5, the four amounts that can be typed; the two YE balance columns at
    // 6 and 7 keep the default title colour.
    for (int c = kStartDebitColumn; c < kStartDebitColumn + 4; ++c)
        DBGridEh1->column(c).titleColor = Qt::blue;
    tv_km = new QTreeWidget(split);
    tv_km->setObjectName(QStringLiteral("tv_km"));
    tv_km->setHeaderHidden(true);
    connect(tv_km, &QTreeWidget::itemClicked, this,
            [this](QTreeWidgetItem* node) { guarded([&] { tv_kmClick(node); }); });
    // Clicking a new node gives both signals: the change of current item finds or adds the grid
    // line, the click loads the child accounts. Moving by keyboard gives only the change.
    connect(tv_km, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* node) { guarded([&] { tv_kmChange(node); }); });
    split->addWidget(DBGridEh1);
    split->addWidget(tv_km);
    split->setStretchFactor(0, 1);
    root->addWidget(split, 1);

    auto* bottom = new QHBoxLayout;
    bottom->addWidget(new QLabel(QStringLiteral("制单人："), this));
    Label_ZDR = new QLabel(this);
    bottom->addWidget(Label_ZDR);
    bottom->addWidget(new QLabel(QStringLiteral("审核人："), this));
    Label_SHR = new QLabel(this);
    bottom->addWidget(Label_SHR);
    ButtonTest = button(bottom, "ButtonTest", QStringLiteral("试算平衡(&P)"),
                        [this] { ButtonTestClick(false); });
    btOK = button(bottom, "btOK", QStringLiteral("审核通过(&T)"), [this] { btOKClick(); });
    btNotOK = button(bottom, "btNotOK", QStringLiteral("取消审核(&Q)"), [this] { btNotOKClick(); });
    auto total = [this, bottom](const char* name, const QString& caption) {
        bottom->addWidget(new QLabel(caption, this));
        auto* e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        e->setReadOnly(true);
        e->setMaximumWidth(110);
        bottom->addWidget(e);
        return e;
    };
    Edit_ZC = total("Edit_ZC", QStringLiteral("资产合计："));
    Edit_FZ = total("Edit_FZ", QStringLiteral("负债合计："));
    Edit_QY = total("Edit_QY", QStringLiteral("权益合计："));
    Edit_CE = total("Edit_CE", QStringLiteral("资产－负债－权益："));
    root->addLayout(bottom);
    // Has to come after all widgets are built, since it reaches the audit buttons, the grid, the
    // auditor label and the pull button.
    applyAuditState();
    setKeyPreview(true);
}

// The body runs while doc_ and hotKeys_ still exist. The child widgets are deleted later, by the
// QWidget destructor, when these members are gone; a signal sent then would reach handlers that
// use them.
TFormQC_KMD::~TFormQC_KMD() {
    DisconnectChildren(this);
}

// Turns a DbError into a warning box and goes on; other exceptions pass through. Work that fn did
// before the throw is not undone, so callers must not take a normal return as success.
void TFormQC_KMD::guarded(const std::function<void()>& fn) {
    try {
        fn();
    } catch (const DbError& e) {
        warnText(this, e.text());
    }
}

void TFormQC_KMD::FormCreate() {
    DatasetFields& f = DatasetFields::of(doc_->SQL_MX);
    for (const QString& column : OpeningAccountBalances::amountColumns()) {
        FieldDef& d = f.define(column, FieldKind::BCD);
        d.size = 2;
        d.displayFormat = QStringLiteral("0.00");
        // Text typed into a cell comes from the dataset and not from a button, so it needs its own
        // guard. The YE columns below get the same format but no setter.
        d.onSetText = [this](Dataset&, const QString& field, const QString& t) {
            guarded([&] { SQL_MXNC_JFSetText(field, t); });
        };
    }
    for (const char* column : {"YE_JF", "YE_DF"}) {
        FieldDef& d = f.define(QLatin1String(column), FieldKind::BCD);
        d.size = 2;
        d.displayFormat = QStringLiteral("0.00");
    }
    DBGridEh1->setDataset(&doc_->SQL_MX);
    // Both a move to another line and a reload of the lines can change the current account, and
    // the pull button depends on it.
    connect(&doc_->SQL_MX, &Dataset::currentChanged, this, [this] { currentLineChanged(); });
    connect(&doc_->SQL_MX, &Dataset::modelReset, this, [this] { currentLineChanged(); });
    DateEdit->setDate(ServerDate);
    guarded([this] { TFormDM::OpenHotKeys(kKind, hotKeys_); });

    auto* rootNode = new QTreeWidgetItem(tv_km, {QStringLiteral("会计科目快速定位")});
    // "%" marks the root, which is no account: both tree handlers leave it alone. The five class
    // nodes carry "1" to "5", which tv_kmClick() passes on as parent ids.
    rootNode->setData(0, Qt::UserRole, QStringLiteral("%"));
    const char* classes[] = {"1.资产类", "2.负债类", "3.权益类", "4.成本类", "5.损益类"};
    for (int i = 0; i < 5; ++i) {
        auto* node = new QTreeWidgetItem(rootNode, {QString::fromUtf8(classes[i])});
        node->setData(0, Qt::UserRole, QString::number(i + 1));
    }
    rootNode->setExpanded(true);
    {
        // Placing the initial selection must not count as the user choosing an account.
        const QSignalBlocker quiet(tv_km);
        tv_km->setCurrentItem(rootNode);
    }

    guarded([this] { fillNumbers(); });
    // Opens the last number in the list, for example index 2 of three. setComboText() keeps
    // ComboBox1Change() from running, so numberEdited_ is set by hand; otherwise ComboBox1Exit()
    // would return at once.
    if (ComboBox1->currentText().isEmpty() && ComboBox1->count() > 0) {
        setComboText(ComboBox1->itemText(ComboBox1->count() - 1));
        numberEdited_ = true;
        guarded([this] { ComboBox1Exit(); });
    }
    applyAuditState();
}

// Clearing and refilling an editable combo changes its edit text, so the text is kept aside and
// put back, with syncing_ raised so that an open document survives the refill.
void TFormQC_KMD::fillNumbers() {
    const QString text = ComboBox1->currentText();
    syncing_ = true;
    ComboBox1->clear();
    ComboBox1->addItems(OpeningAccountBalances::billNumbers(TFormDM::Instance().MainConnection));
    ComboBox1->setEditText(text);
    syncing_ = false;
}

// Shows a number without closing the document or marking the number as typed. Callers that want
// either effect must bring it about themselves.
void TFormQC_KMD::setComboText(const QString& text) {
    syncing_ = true;
    ComboBox1->setEditText(text);
    syncing_ = false;
}

// A closed or audited document has nothing to save, while a new one counts as pending even before
// its first edit. The remark is compared with the editor because it reaches SQL_ZB only in
// SaveBill().
bool TFormQC_KMD::pendingChanges() const {
    if (!doc_->isOpen() || doc_->isAudited())
        return false;
    return doc_->isNew() || doc_->SQL_ZB.hasPendingChanges() || doc_->SQL_MX.hasPendingChanges() ||
           doc_->SQL_ZB.asString(QStringLiteral("BZ")) != Memo_BZ->toPlainText();
}

bool TFormQC_KMD::FormCloseQuery() {
    // Puts the cell still being edited into the dataset first, so that its value counts as a
    // pending change.
    DBGridEh1->postEdit();
    if (!pendingChanges())
        return true;
    return MsgBox(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), QStringLiteral("提示"),
                  MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

void TFormQC_KMD::FormClose() {
    doc_->close();
    hotKeys_.close();
}

// Leaves the number combo and its list alone, so callers decide what it shows. The difference and
// the totals are cleared here because they belong to the document just closed.
void TFormQC_KMD::closeDocument() {
    doc_->close();
    difference_ = 0;
    for (QLineEdit* e : {Edit_ZC, Edit_FZ, Edit_QY, Edit_CE})
        e->clear();
    Label_ZDR->clear();
    Label_SHR->clear();
    btGetData->hide();
    applyAuditState();
}

void TFormQC_KMD::ComboBox1Change() {
    closeDocument();
    numberEdited_ = true;
}

// A finished edit can be signalled by Enter and again by loss of focus. Dropping the flag before
// opening lets the second signal, or one caused by a message box, pass without loading the
// document again.
void TFormQC_KMD::ComboBox1Exit() {
    if (!numberEdited_)
        return;
    numberEdited_ = false;
    openNumber(ComboBox1->currentText().trimmed());
}

// Opens an existing number or starts a new document under the typed one. The "See" right is tested
// before loading, but the author is known only after it, so a document made by another operator is
// loaded, checked against SEE_ALL_DJ and closed again if refused. An unknown number needs the
// "Add" right. Every refusal empties the combo; an empty number does nothing.
void TFormQC_KMD::openNumber(const QString& number) {
    if (number.isEmpty() || TFormDM::DenyBill(kKind, QStringLiteral("See"))) {
        if (!number.isEmpty())
            setComboText(QString());
        return;
    }
    const bool found = doc_->load(number);
    if (found && doc_->SQL_ZB.asString(QStringLiteral("ZDR")) != OperatorName &&
        TFormDM::DenyOther(this, QStringLiteral("SEE_ALL_DJ"))) {
        setComboText(QString());
        closeDocument();
        return;
    }
    if (!found) {
        if (TFormDM::DenyBill(kKind, QStringLiteral("Add"))) {
            setComboText(QString());
            closeDocument();
            return;
        }
        doc_->startNew(number, OperatorName);
    }
    showDocument();
}

void TFormQC_KMD::showDocument() {
    Dataset& h = doc_->SQL_ZB;
    // Only a loaded document brings its date along. A new one keeps the date in the editor, which
    // SaveBill() writes to RQ.
    if (!doc_->isNew())
        DateEdit->setDate(h.value(QStringLiteral("RQ")).toDate());
    Memo_BZ->setPlainText(h.asString(QStringLiteral("BZ")));
    Label_ZDR->setText(h.asString(QStringLiteral("ZDR")));
    Label_SHR->setText(h.asString(QStringLiteral("SHR")));
    // The silent test fills the four totals and difference_ for the document just shown.
    ButtonTestClick(true);
    applyAuditState();
    currentLineChanged();
}

// Derives what can be edited or pressed from two facts, open and audited. At most one of the two
// audit buttons is enabled, and neither without a document. It must run after each change of
// either fact; the auditor label is reread here because audit and unaudit go through no other
// refresh.
void TFormQC_KMD::applyAuditState() {
    const bool open = doc_->isOpen();
    const bool audited = doc_->isAudited();
    btOK->setEnabled(open && !audited);
    btNotOK->setEnabled(open && audited);
    ButtonTest->setEnabled(open && !audited);
    DMWindows::SetEditorsEnabled(this, !audited, 5);
    DMWindows::SetBlueColumnsReadOnly(DBGridEh1, audited || !open);
    if (open)
        Label_SHR->setText(doc_->SQL_ZB.asString(QStringLiteral("SHR")));
    currentLineChanged();
}

// The caption depends on the current account's name, and an empty one hides the button. The checks
// before the read matter: this also runs with no document, with no lines and while the dataset is
// resetting, when there is no current line to ask for KMMC.
void TFormQC_KMD::currentLineChanged() {
    Dataset& mx = doc_->SQL_MX;
    const QString caption =
        doc_->isOpen() && mx.isOpen() && !mx.isEmpty() && !mx.isResetting()
            ? OpeningAccountBalances::pullCaption(mx.asString(QStringLiteral("KMMC")))
            : QString();
    btGetData->setText(caption);
    btGetData->setVisible(!caption.isEmpty());
    btGetData->setEnabled(!doc_->isAudited());
}

// Takes the typed text through the decimal check, the parser and then enterAmount(), which answers
// with a refusal text, or an empty one when it accepts. Blank text skips the parser and is entered
// as 0, so clearing a cell clears the amount. A true result from the decimal check ends the entry
// with the old value kept.
void TFormQC_KMD::SQL_MXNC_JFSetText(const QString& field, const QString& text) {
    Dataset& mx = doc_->SQL_MX;
    if (!doc_->isOpen() || doc_->isAudited())
        return;
    const QString caption = OpeningAccountBalances::columnCaption(field);
    if (TFormDM::CheckDecimalText(mx, field, text, caption))
        return;
    double value = 0;
    if (!text.trimmed().isEmpty() && !DecimalRounding::parseNumber(text.trimmed(), &value))
        value = 0;
    const QString refusal = doc_->enterAmount(field, value);
    if (!refusal.isEmpty())
        warnText(this, refusal);
}

void TFormQC_KMD::tbADDClick() {
    const QString number = TFormDM::NextBillNo(kKind);
    // Setting the text silently means ComboBox1Change() does not run, so the old document is
    // closed here. numberEdited_ is cleared as well, or leaving the combo would look up the new
    // number and replace the document started below.
    setComboText(number);
    closeDocument();
    numberEdited_ = false;
    if (TFormDM::DenyBill(kKind, QStringLiteral("Add"))) {
        setComboText(QString());
        return;
    }
    doc_->startNew(number, OperatorName);
    // Set before showDocument(), which leaves the date of a new document as it is.
    DateEdit->setDate(ServerDate);
    showDocument();
}

// True means the caller may go on, not that something was written: an audited document returns
// true untouched, which lets it be exported. False means that no document is open or the save
// failed. A failed save leaves the document open with its edits.
bool TFormQC_KMD::SaveBill(bool silent) {
    if (!doc_->isOpen())
        return false;
    DBGridEh1->postEdit();
    if (doc_->isAudited())
        return true;
    // Read before save(), so that the answer describes the document as it was before it was
    // stored.
    const bool wasNew = doc_->isNew();
    Dataset& h = doc_->SQL_ZB;
    h.edit();
    h.setValue(QStringLiteral("RQ"), DateEdit->date());
    const QString remark = Memo_BZ->toPlainText();
    // An empty remark is stored as null, not as an empty string.
    h.setValue(QStringLiteral("BZ"), remark.isEmpty() ? QVariant() : QVariant(remark));
    h.post();
    try {
        doc_->save();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return false;
    }
    const QString number = doc_->billNo();
    if (wasNew && ComboBox1->findText(number) < 0) {
        // Adding the first item to an empty combo also selects it and changes the edit text, which
        // would close the document just saved.
        syncing_ = true;
        ComboBox1->addItem(number);
        syncing_ = false;
    }
    setComboText(number);
    if (!silent)
        informText(this, QStringLiteral("保存成功！"));
    return true;
}

void TFormQC_KMD::tbSaveClick() {
    SaveBill(false);
}

void TFormQC_KMD::tbDeleteClick() {
    if (!doc_->isOpen() || TFormDM::DenyBill(kKind, QStringLiteral("Delete")))
        return;
    if (doc_->isAudited()) {
        warnText(this, QStringLiteral("该单已审核通过，不能删除！"));
        return;
    }
    if (MsgBox(this, QStringLiteral("您确信要删除该单吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // Kept before the removal, because the number is still needed to take the entry out of the
    // combo.
    const QString number = doc_->billNo();
    try {
        doc_->remove();
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("删除失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    // Removing the current item changes the edit text too. The document is then closed explicitly,
    // once, after the list is in order.
    syncing_ = true;
    const int at = ComboBox1->findText(number);
    if (at >= 0)
        ComboBox1->removeItem(at);
    ComboBox1->setEditText(QString());
    syncing_ = false;
    closeDocument();
    informText(this, QStringLiteral("删除成功！"));
}

void TFormQC_KMD::tbDCClick() {
    // The order counts: the right is checked before anything is written, and the silent save comes
    // last so that the sheet shows saved figures. A failed save stops the export.
    if (!doc_->isOpen() || TFormDM::DenyBill(kKind, QStringLiteral("Export")) || !SaveBill(true))
        return;
    DMWindows::ExportToExcel(DBGridEh1, CompanyName + windowTitle(), QStringLiteral("黑体"), 18);
}

// Works on the lines as they stand in the document, including edits not yet saved; the open cell
// is posted first so that it is included. difference_ is kept for the check in btOKClick().
void TFormQC_KMD::ButtonTestClick(bool silent) {
    if (!doc_->isOpen())
        return;
    DBGridEh1->postEdit();
    const OpeningAccountBalances::Balance b = doc_->balanceTest();
    difference_ = b.difference;
    Edit_ZC->setText(totalText(b.assets));
    Edit_FZ->setText(totalText(b.liabilities));
    Edit_QY->setText(totalText(b.equity));
    Edit_CE->setText(totalText(b.difference));
    if (silent)
        return;
    if (b.balanced())
        informText(this, QStringLiteral("恭喜您，期初会计科目余额平衡！"));
    else
        warnText(this, QStringLiteral("期初会计科目余额不平,请认真核对！"));
}

void TFormQC_KMD::btGetDataClick() {
    if (!doc_->isOpen() || doc_->isAudited() || doc_->SQL_MX.isEmpty())
        return;
    DBGridEh1->postEdit();
    // The account name picks what is pulled, the same value that gave the button its caption.
    doc_->pull(doc_->SQL_MX.asString(QStringLiteral("KMMC")));
    currentLineChanged();
}

void TFormQC_KMD::btOKClick() {
    if (!doc_->isOpen() || doc_->isAudited())
        return;
    // Recomputes difference_, since lines may have changed after the last test. The rounding below
    // keeps a floating-point remainder from raising the question, and an unbalanced document can
    // still be audited if the user confirms.
    ButtonTestClick(true);
    if (DecimalRounding::money(difference_) != 0 &&
        MsgBox(this, QStringLiteral("期初余额不平,您确信要审核通过吗?"), kTip,
               MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    // The document is saved before it is audited, so the audit applies to the stored figures. If
    // the save fails, neither the right check nor the audit runs.
    if (!SaveBill(true) || TFormDM::DenyBill(kKind, QStringLiteral("OK")))
        return;
    try {
        doc_->audit(OperatorName);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("审核通过失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    applyAuditState();
    informText(this, QStringLiteral("审核通过成功！"));
}

void TFormQC_KMD::btNotOKClick() {
    if (!doc_->isAudited() || TFormDM::DenyBill(kKind, QStringLiteral("Not OK")))
        return;
    try {
        doc_->unaudit(OperatorName);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("取消审核失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    applyAuditState();
    informText(this, QStringLiteral("取消审核成功！"));
}

// Loads one level of the chart at a time, on the first click. Clicking the class node with id "1"
// asks for the children of "1"; each child keeps its own id, so a click on it goes one level
// deeper. A node that already has children is not loaded again, while an account without any is
// asked for again at each click.
void TFormQC_KMD::tv_kmClick(QTreeWidgetItem* node) {
    if (!node || node->childCount() > 0)
        return;
    const QString id = node->data(0, Qt::UserRole).toString();
    if (id == QLatin1String("%"))
        return;
    for (const OpeningAccountBalances::ChartAccount& a :
         OpeningAccountBalances::childAccounts(TFormDM::Instance().MainConnection, id)) {
        auto* child = new QTreeWidgetItem(node, {a.code + QLatin1Char('.') + a.name});
        child->setData(0, Qt::UserRole, a.id);
    }
    node->setExpanded(true);
}

void TFormQC_KMD::tv_kmChange(QTreeWidgetItem* node) {
    if (!node || !doc_->isOpen())
        return;
    const QString id = node->data(0, Qt::UserRole).toString();
    if (id.isEmpty() || id == QLatin1String("%"))
        return;
    DBGridEh1->postEdit();
    // Rows count from 1, so a result above 0 is a line to move to. An account not yet listed gets
    // a new line, unless the document is audited, when the tree only navigates.
    const int row = doc_->rowOf(id);
    if (row > 0)
        doc_->SQL_MX.setRecNo(row);
    else if (!doc_->isAudited())
        doc_->appendAccount(id);
}

void TFormQC_KMD::removeLineClick() {
    if (!doc_->isOpen() || doc_->isAudited())
        return;
    DBGridEh1->postEdit();
    doc_->removeLine();
}

// Returns the code of the action carried out, or 0 when no hot key matched or runHotKey() declined
// it. An action that throws DbError keeps its code, because the reset to 0 is skipped.
int TFormQC_KMD::FormKeyDown(QKeyEvent* event) {
    int action = 0;
    guarded([&] {
        if (!hotKeys_.isOpen())
            return;
        action = findHotKey(event, hotKeys_);
        if (action > 0 && !runHotKey(action))
            action = 0;
    });
    return action;
}

// Returns true only if the action was carried out. 101 works in any state, since the number combo
// is how a document is opened; 502 works only on an audited document; the others need an open,
// unaudited one.
bool TFormQC_KMD::runHotKey(int action) {
    DBGridEh1->postEdit();
    if (action == 101) {
        ComboBox1->setFocus();
        return true;
    }
    if (!doc_->isOpen() || doc_->isAudited()) {
        if (action == 502 && btNotOK->isEnabled()) {
            btNotOKClick();
            return true;
        }
        return false;
    }
    switch (action) {
    case 102:
        DateEdit->setFocus();
        return true;
    case 352:
        Memo_BZ->setFocus();
        return true;
    case 361:
        DBGridEh1->setFocus();
        // Record numbers count from 1 and model rows from 0: record 4 gives row 3, and record 0,
        // with no current line, is held at row 0.
        DBGridEh1->setCurrentIndex(
            DBGridEh1->model()->index(std::max(0, doc_->SQL_MX.recNo() - 1), kStartDebitColumn));
        return true;
    case 501:
        if (!btOK->isEnabled())
            return false;
        btOKClick();
        return true;
    default:
        return false;
    }
}
