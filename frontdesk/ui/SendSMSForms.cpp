/*
 * Runs the text-message windows: a dialog for the account and template settings kept in the INI
 * file, a picker for stored phrases by category, and the bulk window that sends one text to a list
 * of numbers. In the bulk window the tree node, the statistic rows, the search text and the paging
 * state meet in showPage(), which fills one of two datasets. Ticked rows are then copied into the
 * number list, and btSendClick() sends to that list, not to the ticks. Both dialogs load their
 * data from their constructors, while the bulk window builds its widgets there and waits for
 * FormCreate() to load anything.
 */
#include "frontdesk/ui/SendSMSForms.h"

#include "frontdesk/sms/SMS.h"
#include "masterdata/MasterEditor.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/core/IniFile.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_1.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/SecretStore.h"
#include "shell/ui/BLL_1Windows.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDateTime>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QTimeEdit>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;
const QString kPlainTip = QStringLiteral("提示");
const QString kSMS = QStringLiteral("SMS");
const QString kWindowSection = QStringLiteral("FormSendSMS");
// Tree items in the bulk window keep their node key under this role. Code identifies a node by
// that key, not by its caption, which is display text.
constexpr int kKeyRole = Qt::UserRole;

// Looked up on each call instead of being held here, so datasets and BulkSMS calls in these
// windows share the main connection of the data module.
Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// Without an INI object the default is returned, so the windows still open with usable values.
// Callers that turn the result into a number pass "0" as the default for that reason.
QString ini(const QString& section, const QString& key, const QString& def = {}) {
    return IniDefault ? IniDefault->readString(section, key, def) : def;
}

void tell(QWidget* owner, const QString& text) {
    Prompt::instance().message(owner, text, kPlainTip, MB::OK | MB::ICONWARNING);
}

// No is the default button, so a hasty Enter declines. Any answer other than Yes counts as a
// refusal.
bool ask(QWidget* owner, const QString& text, const QString& caption = kTip) {
    return Prompt::instance().message(owner, text, caption,
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// Wraps a handler for connect() so that a DbError ends as a warning on the owner instead of
// escaping from a slot into the Qt event loop. Other exception types still pass through. The
// handler is copied into the lambda, but the owner is held as a bare pointer and must outlive the
// connection; the connections here use the owner itself as context object, which ensures that.
template <class F> auto guarded(QWidget* owner, F handler) {
    return [owner, handler] {
        try {
            handler();
        } catch (const DbError& e) {
            warnOwner(owner, e.text());
        }
    };
}

// The items go in before the caller can connect anything to the box, so filling it triggers no
// handler.
QComboBox* combo(QWidget* owner, const char* name, const QStringList& items) {
    auto* c = new QComboBox(owner);
    c->setObjectName(QLatin1String(name));
    c->addItems(items);
    return c;
}

} // namespace

// ---- settings dialog --------------------------------------------------------------------------

TFormSendSMS_Option::TFormSendSMS_Option(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormSendSMS_Option"));
    setWindowTitle(QStringLiteral("短信帐户设置"));
    auto* root = new QVBoxLayout(this);
    auto* top = new QHBoxLayout;
    auto* account = new QFormLayout;
    Edit_UserId = new QLineEdit(this);
    Edit_UserId->setObjectName(QStringLiteral("Edit_UserId"));
    Edit_UserName = new QLineEdit(this);
    Edit_UserName->setObjectName(QStringLiteral("Edit_UserName"));
    Edit_Pwd = new QLineEdit(this);
    Edit_Pwd->setObjectName(QStringLiteral("Edit_Pwd"));
    Edit_Pwd->setEchoMode(QLineEdit::Password);
    ComboBox_Provider =
        combo(this, "ComboBox_Provider", {QStringLiteral("A类"), QStringLiteral("B类")});
    account->addRow(QStringLiteral("企业ID号："), Edit_UserId);
    account->addRow(QStringLiteral("账号："), Edit_UserName);
    account->addRow(QStringLiteral("密码："), Edit_Pwd);
    account->addRow(QStringLiteral("供应商："), ComboBox_Provider);
    top->addLayout(account, 1);
    Memo_Notice = new QPlainTextEdit(this);
    Memo_Notice->setObjectName(QStringLiteral("Memo_Notice"));
    Memo_Notice->setReadOnly(true);
    Memo_Notice->setPlainText(
        QStringLiteral("群发短信须知：\n"
                       "1.短信内容前请加称呼，如“尊敬的会员：”；\n"
                       "2.短信内容后请以“【本店简称】”署名；\n"
                       "3.正式群发之前，请先发送一条测试短信到自己的手机；\n"
                       "4.只能发送会员关怀、新品上市、促销活动等正当商业内容，"
                       "不得发送违反法律法规的内容。"));
    top->addWidget(Memo_Notice, 1);
    root->addLayout(top);

    const QStringList ways = {QStringLiteral("从不发送"), QStringLiteral("直接发送"),
                              QStringLiteral("确认后发送")};
    auto* templates = new QHBoxLayout;
    auto* boxes = new QVBoxLayout;
    // Builds one template group and hands its memo and send-way box back through references to the
    // member pointers. Those members are unset until the matching addTemplate() call below has
    // run, so FormCreate() must come after both calls.
    auto addTemplate = [&](const char* caption, const char* memo, const char* way,
                           QPlainTextEdit*& memoOut, QComboBox*& wayOut) {
        auto* group = new QGroupBox(QString::fromUtf8(caption), this);
        auto* g = new QVBoxLayout(group);
        memoOut = new QPlainTextEdit(group);
        memoOut->setObjectName(QLatin1String(memo));
        // The filter records which template had the focus last. Double clicking the variable list
        // takes the focus away from the memo, so by then the focus can no longer tell where to
        // insert.
        memoOut->installEventFilter(this);
        g->addWidget(memoOut);
        auto* row = new QHBoxLayout;
        row->addWidget(new QLabel(QStringLiteral("发送方式："), group));
        wayOut = combo(group, way, ways);
        row->addWidget(wayOut);
        row->addStretch(1);
        g->addLayout(row);
        boxes->addWidget(group);
    };
    addTemplate("充值短信模版", "Memo_Content1", "ComboBox_SendWay1", Memo_Content1,
                ComboBox_SendWay1);
    addTemplate("消费短信模版", "Memo_Content2", "ComboBox_SendWay2", Memo_Content2,
                ComboBox_SendWay2);
    templates->addLayout(boxes, 3);
    auto* vars = new QGroupBox(QStringLiteral("插入模版变量(双击)"), this);
    auto* v = new QVBoxLayout(vars);
    ListBox1 = new QListWidget(vars);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    // The two leading spaces are only an indent for display; ListBox1DblClick() strips them again
    // before inserting.
    for (const QString& p : TemplatePlaceholders())
        ListBox1->addItem(QStringLiteral("  ") + p);
    v->addWidget(ListBox1);
    templates->addWidget(vars, 1);
    root->addLayout(templates, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    auto* exit = new QPushButton(QStringLiteral("退出[&E]"), this);
    exit->setObjectName(QStringLiteral("btExit"));
    // Push buttons in a QDialog are auto-default unless told otherwise, and Enter in a field could
    // then press this one and close the dialog.
    exit->setAutoDefault(false);
    buttons->addWidget(exit);
    root->addLayout(buttons);
    connect(exit, &QPushButton::clicked, this, &QDialog::reject);
    connect(ListBox1, &QListWidget::itemDoubleClicked, this,
            [this](QListWidgetItem* item) { ListBox1DblClick(item); });
    // Called last because it writes into the widgets created above.
    FormCreate();
    resize(760, 520);
}

// Loads the settings into the fields. FormClose() writes the same keys back, so a setting added to
// one has to be added to the other.
void TFormSendSMS_Option::FormCreate() {
    Edit_UserId->setText(ini(kSMS, QStringLiteral("UserId")));
    Edit_UserName->setText(ini(kSMS, QStringLiteral("UserName")));
    // The password is stored encrypted in the INI file; FormClose() encrypts it again on the way
    // out.
    Edit_Pwd->setText(SecretStore::decrypt(ini(kSMS, QStringLiteral("Pwd"))));
    // The stored number is clamped to the two entries of the box: 7 becomes 1, -3 becomes 0, and
    // text that is no number converts to 0.
    ComboBox_Provider->setCurrentIndex(
        qBound(0, ini(kSMS, QStringLiteral("ProviderType"), QStringLiteral("0")).toInt(), 1));
    const QString c1 = ini(kSMS, QStringLiteral("Content1")).trimmed();
    const QString c2 = ini(kSMS, QStringLiteral("Content2")).trimmed();
    // A blank stored template is replaced by the built-in one. As FormClose() saves whatever the
    // memo shows, that text is then written to the INI file as if it had been typed, and a
    // template the user empties comes back as the default next time.
    Memo_Content1->setPlainText(c1.isEmpty() ? DefaultTopUpTemplate() : c1);
    Memo_Content2->setPlainText(c2.isEmpty() ? DefaultSaleTemplate() : c2);
    // The index is the send way itself, in the order of the list in the constructor: 0 never, 1
    // directly, 2 after confirmation. Reordering that list would change the meaning of values
    // already stored.
    ComboBox_SendWay1->setCurrentIndex(
        qBound(0, ini(kSMS, QStringLiteral("SendWay1"), QStringLiteral("0")).toInt(), 2));
    ComboBox_SendWay2->setCurrentIndex(
        qBound(0, ini(kSMS, QStringLiteral("SendWay2"), QStringLiteral("0")).toInt(), 2));
}

// Saves all fields, whatever result the dialog ends with. Leaving through the exit button, which
// rejects, therefore keeps the edits too; there is no cancel.
void TFormSendSMS_Option::FormClose() {
    if (!IniDefault)
        return;
    IniDefault->writeString(kSMS, QStringLiteral("UserId"), Edit_UserId->text());
    IniDefault->writeString(kSMS, QStringLiteral("UserName"), Edit_UserName->text());
    IniDefault->writeString(kSMS, QStringLiteral("Pwd"), SecretStore::encrypt(Edit_Pwd->text()));
    IniDefault->writeInteger(kSMS, QStringLiteral("ProviderType"),
                             ComboBox_Provider->currentIndex());
    IniDefault->writeString(kSMS, QStringLiteral("Content1"),
                            Memo_Content1->toPlainText().trimmed());
    IniDefault->writeString(kSMS, QStringLiteral("Content2"),
                            Memo_Content2->toPlainText().trimmed());
    IniDefault->writeInteger(kSMS, QStringLiteral("SendWay1"), ComboBox_SendWay1->currentIndex());
    IniDefault->writeInteger(kSMS, QStringLiteral("SendWay2"), ComboBox_SendWay2->currentIndex());
}

// Accepting, rejecting, Escape and the window's close button all end up here, which makes it the
// one place to save. closed_ is set before saving, so a second call does not write the settings
// again.
void TFormSendSMS_Option::done(int result) {
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

// Inserts the variable at the cursor of the template that had the focus last, replacing any
// selection there. Until one of the two memos has been focused lastTemplate_ is null and the
// double click does nothing.
void TFormSendSMS_Option::ListBox1DblClick(QListWidgetItem* item) {
    if (!item || !lastTemplate_)
        return;
    QString text = item->text();
    while (text.startsWith(QLatin1Char(' ')))
        text.remove(0, 1);
    lastTemplate_->insertPlainText(text);
}

// Only takes note of the focus change. The event is still passed on, so the memo handles it
// normally.
bool TFormSendSMS_Option::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::FocusIn) {
        if (watched == Memo_Content1)
            lastTemplate_ = Memo_Content1;
        else if (watched == Memo_Content2)
            lastTemplate_ = Memo_Content2;
    }
    return QDialog::eventFilter(watched, event);
}

// Enter moves to the next field, like Tab, instead of reaching QDialog, which would press a
// default button. Template memos are left out, as Enter has to start a new line there.
void TFormSendSMS_Option::keyPressEvent(QKeyEvent* event) {
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !qobject_cast<QPlainTextEdit*>(focusWidget())) {
        focusNextChild();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---- common phrases ---------------------------------------------------------------------------

TFormSendSMS_Choice::TFormSendSMS_Choice(QWidget* owner) : QDialog(owner), SQL_ZB(&db()) {
    // Signals are connected only after the widgets they touch exist, and FormCreate() follows the
    // connections so that the first load already fills the memo.
    setObjectName(QStringLiteral("FormSendSMS_Choice"));
    setWindowTitle(QStringLiteral("常用短语选择"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "btOK", "选中[&O]", [this] { btOKClick(); });
    guardedButton(this, tools, "btSave", "保存[&S]", [this] { btSaveClick(); });
    tools->addSpacing(20);
    Edit_Class = new QLineEdit(this);
    Edit_Class->setObjectName(QStringLiteral("Edit_Class"));
    Edit_Class->setMaxLength(50);
    tools->addWidget(Edit_Class);
    guardedButton(this, tools, "btAddClass", "增加分类", [this] { btAddClassClick(); });
    guardedButton(this, tools, "btDeleteClass", "删除分类", [this] { btDeleteClassClick(); });
    tools->addStretch(1);
    // Goes through the overridden reject(), so this button asks about unsaved phrases just as
    // Escape does.
    guardedButton(this, tools, "btExit", "退出[&E]", [this] { reject(); });
    root->addLayout(tools);

    auto* split = new QSplitter(Qt::Horizontal, this);
    tv1 = new QTreeWidget(split);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    auto* right = new QWidget(split);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    auto* nav = new QHBoxLayout;
    guardedButton(right, nav, "navInsert", "新增", [this] { navInsert(); });
    guardedButton(right, nav, "navDelete", "删除", [this] { navDelete(); });
    nav->addStretch(1);
    r->addLayout(nav);
    DBGridEh1 = new DBGrid(right);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->beginUpdate();
    for (const auto& [field, title, width] :
         {std::tuple{"ID", "序号", 50}, std::tuple{"NR", "内容", 360}, std::tuple{"LB", "类别", 80},
          std::tuple{"ZZ", "作者", 70}}) {
        const int c = DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), width);
        // qstrcmp() gives 0 on a match, so ZZ is the one column that can be edited in the grid.
        // The phrase text NR is changed through DBMemo1 below, and LB is set by navInsert().
        DBGridEh1->column(c).readOnly = qstrcmp(field, "ZZ") != 0;
    }
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&SQL_ZB);
    r->addWidget(DBGridEh1, 1);
    DBMemo1 = new QPlainTextEdit(right);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setMaximumHeight(90);
    r->addWidget(DBMemo1);
    CheckBox_Corp = new QCheckBox(QStringLiteral("在短信中加入本公司名称.地址.电话"), right);
    CheckBox_Corp->setObjectName(QStringLiteral("CheckBox_Corp"));
    r->addWidget(CheckBox_Corp);
    split->setStretchFactor(1, 3);
    split->setSizes({180, 580});
    root->addWidget(split, 1);

    connect(tv1, &QTreeWidget::currentItemChanged, this, guarded(this, [this] { tvChange(); }));
    // Shows the phrase of the current row, or nothing for a closed or empty list. Setting the text
    // fires textChanged, and loadingMemo_ keeps memoToRow() from treating that as typing and
    // putting the row into edit mode.
    connect(&SQL_ZB, &Dataset::currentChanged, this, [this] {
        loadingMemo_ = true;
        DBMemo1->setPlainText(SQL_ZB.isOpen() && !SQL_ZB.isEmpty()
                                  ? SQL_ZB.asString(QStringLiteral("NR"))
                                  : QString());
        loadingMemo_ = false;
    });
    connect(DBMemo1, &QPlainTextEdit::textChanged, this, [this] { memoToRow(); });
    connect(DBGridEh1, &QAbstractItemView::doubleClicked, this,
            guarded(this, [this] { btOKClick(); }));
    FormCreate();
    resize(760, 460);
}

TFormSendSMS_Choice::~TFormSendSMS_Choice() = default;

void TFormSendSMS_Choice::FormCreate() {
    buildTree();
}

// Refills the categories and selects the first. Signals of the tree are blocked because clearing
// it and selecting an item would otherwise run tvChange(), with its question about saving and a
// load of its own; a single loadPhrases() at the end does the work.
void TFormSendSMS_Choice::buildTree() {
    const QSignalBlocker block(tv1);
    tv1->clear();
    for (const QString& name : BulkSMS::PhraseCategories(db()))
        tv1->addTopLevelItem(new QTreeWidgetItem(QStringList{name}));
    loadedCategory_.clear();
    if (tv1->topLevelItemCount() > 0)
        tv1->setCurrentItem(tv1->topLevelItem(0));
    loadPhrases();
}

// Empty when the tree has no current item, for example when no category exists. Callers use that
// as "nothing selected".
QString TFormSendSMS_Choice::currentCategory() const {
    return tv1->currentItem() ? tv1->currentItem()->text(0) : QString();
}

// Remembers the category the rows belong to. The tree's current item cannot serve for this,
// because it has already moved on when tvChange() runs and the old rows may still have to be
// saved.
void TFormSendSMS_Choice::loadPhrases() {
    loadedCategory_ = currentCategory();
    BulkSMS::OpenPhrases(SQL_ZB, loadedCategory_);
    // Emitted by hand so that the memo follows the new rows whatever opening the dataset signals
    // itself. The signal counts rows from 0 and recNo() from 1, hence the subtraction.
    emit SQL_ZB.currentChanged(SQL_ZB.recNo() - 1);
}

// The tree already stands on the new category here, but SQL_ZB and loadedCategory_ still belong to
// the old one, so btSaveClick() saves and reopens the right rows. Answering No drops the changes
// when loadPhrases() reopens the dataset.
void TFormSendSMS_Choice::tvChange() {
    if (SQL_ZB.isOpen() && TFormDM::HasPendingChanges(SQL_ZB) &&
        Prompt::instance().message(this, QStringLiteral("数据没有保存，现在保存吗？"), kPlainTip,
                                   MB::YESNO | MB::ICONQUESTION) == ID::YES)
        btSaveClick();
    loadPhrases();
}

// Copies typing into the current row on each text change. The rows reach the database later,
// through btSaveClick().
void TFormSendSMS_Choice::memoToRow() {
    if (loadingMemo_ || !SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    // Equal text is skipped so that the row is not marked as changed without a real edit.
    if (SQL_ZB.asString(QStringLiteral("NR")) == DBMemo1->toPlainText())
        return;
    SQL_ZB.edit();
    // The row keeps at most 255 characters: of a text of 300, the last 45 are not stored.
    SQL_ZB.setValue(QStringLiteral("NR"), DBMemo1->toPlainText().left(255));
    SQL_ZB.post();
}

// Adds an empty phrase under the category the rows were loaded for, with the current operator as
// author, and moves the focus to the memo for typing. Without a category nothing is added, as the
// row would belong nowhere.
void TFormSendSMS_Choice::navInsert() {
    if (!SQL_ZB.isOpen() || loadedCategory_.isEmpty())
        return;
    SQL_ZB.append();
    SQL_ZB.setValue(QStringLiteral("LB"), loadedCategory_);
    SQL_ZB.setValue(QStringLiteral("ZZ"), OperatorName);
    SQL_ZB.post();
    DBMemo1->setFocus();
}

// Removes the row from the loaded dataset without asking; the call to SavePhrases() is left to
// btSaveClick().
void TFormSendSMS_Choice::navDelete() {
    if (SQL_ZB.isOpen() && !SQL_ZB.isEmpty())
        SQL_ZB.remove();
}

// Catches DbError itself, although its callers are guarded, to show "save failed" together with
// the reason. It then returns before the reload, so the edited rows stay in the list and can be
// saved again.
void TFormSendSMS_Choice::btSaveClick() {
    if (!SQL_ZB.isOpen())
        return;
    try {
        BulkSMS::SavePhrases(db(), SQL_ZB);
    } catch (const DbError& e) {
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kTip,
                               MB::OK | MB::ICONINFORMATION);
    // The rows are read again after saving and the cursor goes back to its old row number. If the
    // list came back shorter the last row is taken: row 5 of what are now 4 rows becomes row 4.
    const int at = SQL_ZB.recNo();
    BulkSMS::OpenPhrases(SQL_ZB, loadedCategory_);
    SQL_ZB.setRecNo(qMin(at, SQL_ZB.recordCount()));
}

// Blank names are ignored. Rebuilding the tree selects the first category, which need not be the
// one just added.
void TFormSendSMS_Choice::btAddClassClick() {
    const QString name = Edit_Class->text().trimmed();
    if (name.isEmpty())
        return;
    BulkSMS::AddCategory(db(), name);
    buildTree();
}

// Removes the category together with its phrases, as the question says, so it goes ahead only on
// an explicit Yes. The tree is rebuilt afterwards because the current item no longer stands for
// anything stored.
void TFormSendSMS_Choice::btDeleteClassClick() {
    const QString name = currentCategory();
    if (name.isEmpty() || !ask(this, QStringLiteral("您确信要删除当前类别及其所属的短信吗?")))
        return;
    BulkSMS::DeleteCategory(db(), name);
    buildTree();
}

// Takes the phrase from the row rather than from the database, so an edit not yet saved is
// included. The company data is read only if the signature is wanted. Accepting does not pass
// through reject(), so no question about unsaved rows appears on this path.
void TFormSendSMS_Choice::btOKClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    chosen_ = SQL_ZB.asString(QStringLiteral("NR"));
    if (CheckBox_Corp->isChecked())
        chosen_ += BulkSMS::CompanySignature(BulkSMS::ReadCompany(db()));
    QDialog::accept();
}

// Escape and the window's close button come here as well as btExit. If the user declines, the base
// class is not called and the dialog stays open with its rows untouched.
void TFormSendSMS_Choice::reject() {
    if (SQL_ZB.isOpen() && TFormDM::HasPendingChanges(SQL_ZB) &&
        !ask(this, QStringLiteral("数据还没有保存，您确信要退出吗？"), kPlainTip))
        return;
    QDialog::reject();
}

// ---- bulk SMS window --------------------------------------------------------------------------

TFormSendSMS::TFormSendSMS(QWidget* owner) : MdiChildForm(owner), SQL_WLDW(&db()), SQL_Card(&db()) {
    // Only builds and connects widgets. The rights, the tree and the first page are loaded by
    // FormCreate(), which has to run before the window is of use.
    setObjectName(QStringLiteral("FormSendSMS"));
    setWindowTitle(QStringLiteral("短信群发"));
    setKeyPreview(true);
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "btSetupAccount", "帐户设置[&S]", [this] { btSetupAccountClick(); });
    guardedButton(this, tools, "btAlreadySend", "已发短信[&A]", [this] { btAlreadySendClick(); });
    guardedButton(this, tools, "btSurplusSMS", "短信余量[&C]", [this] { btSurplusSMSClick(); });
    guardedButton(this, tools, "btPassword", "修改密码[&M]", [this] { btPasswordClick(); });
    guardedButton(this, tools, "btExit", "退出[&E]", [this] { close(); });
    tools->addStretch(1);
    root->addLayout(tools);

    auto* split = new QSplitter(Qt::Horizontal, this);
    tv1 = new QTreeWidget(split);
    tv1->setObjectName(QStringLiteral("tv1"));
    tv1->setHeaderHidden(true);
    tv1->setMinimumWidth(170);

    // The middle: title, statistic rows, search, the list and its paging and ticks.
    auto* middle = new QWidget(split);
    auto* m = new QVBoxLayout(middle);
    m->setContentsMargins(0, 0, 0, 0);
    Label_Title = new QLabel(middle);
    Label_Title->setObjectName(QStringLiteral("Label_Title"));
    m->addWidget(Label_Title);
    auto* stats = new QHBoxLayout;
    QStringList captions;
    for (const auto& c : BulkSMS::StatisticColumns())
        captions << c.first;
    // The order of these labels is the order of the rows. BitBtn1Click() passes on a column and a
    // value for each row but not the comparison, so only the position tells equal, greater and
    // less apart.
    const char* const labels[] = {"等于", "大于", "小于"};
    for (int i = 0; i < 3; ++i) {
        // The temporary byte array lives until the end of this statement, and combo() turns the
        // name into a QString before that, so no dangling pointer remains.
        ComboBox_TJ[i] =
            combo(middle, QStringLiteral("ComboBox_TJ%1").arg(i + 1).toLatin1(), captions);
        Edit_TJ[i] = new QLineEdit(middle);
        Edit_TJ[i]->setObjectName(QStringLiteral("Edit_TJ%1").arg(i + 1));
        Edit_TJ[i]->setMaximumWidth(90);
        stats->addWidget(ComboBox_TJ[i]);
        stats->addWidget(new QLabel(QString::fromUtf8(labels[i]), middle));
        stats->addWidget(Edit_TJ[i]);
        // Connected after the box is filled, because the handler uses Edit_FilterContent, which is
        // created further down. When the user picks another column the search text is cleared, and
        // if it was not empty that also reloads the list.
        connect(ComboBox_TJ[i], &QComboBox::currentIndexChanged, this,
                [this] { Edit_FilterContent->clear(); });
    }
    guardedButton(this, stats, "BitBtn1", "汇总", [this] { BitBtn1Click(); });
    stats->addStretch(1);
    m->addLayout(stats);
    auto* search = new QHBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("过滤(F1)"), middle));
    ComboBox_FilterItems = combo(middle, "ComboBox_FilterItems", {});
    search->addWidget(ComboBox_FilterItems);
    Edit_FilterContent = new QLineEdit(middle);
    Edit_FilterContent->setObjectName(QStringLiteral("Edit_FilterContent"));
    search->addWidget(Edit_FilterContent, 1);
    m->addLayout(search);

    PageControl1 = new QStackedWidget(middle);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Builds one list grid and adds it as the next page of PageControl1. The first column passed
    // in must be XZ_FLAG, since column 0 is made the tick box below.
    auto makeGrid = [&](const char* name, Dataset* rows,
                        const QList<std::pair<const char*, const char*>>& columns) {
        auto* grid = new DBGrid(PageControl1);
        grid->setObjectName(QLatin1String(name));
        grid->beginUpdate();
        for (const auto& [field, title] : columns) {
            const int c = grid->addColumn(QLatin1String(field), QString::fromUtf8(title), 80);
            // Only the tick can be changed in the grid; customer data is read-only here.
            grid->column(c).readOnly = qstrcmp(field, "XZ_FLAG") != 0;
        }
        grid->column(0).checkBox = true;
        grid->column(0).width = 40;
        // The two lists do not have the same date columns: FKRQ and YXQZ occur only in the card
        // list. indexOfField() can therefore come back negative, and such fields are skipped.
        for (const char* f : {"DJRQ", "ZJXFRQ", "FKRQ", "YXQZ"}) {
            const int c = grid->indexOfField(QLatin1String(f));
            if (c >= 0)
                grid->column(c).displayFormat = QStringLiteral("YYYY/MM/DD");
        }
        grid->endUpdate();
        // Keeps the tick and the two identifying columns in view while scrolling sideways: code
        // and name in one list, card number and member code in the other.
        grid->setFrozenColumns(3);
        grid->setDataset(rows);
        PageControl1->addWidget(grid);
        return grid;
    };
    // Created first and so page 0, with the card list as page 1. tv1Change() switches pages by
    // these numbers, so the order must not change.
    DBGridEh_WLDW = makeGrid("DBGridEh_WLDW", &SQL_WLDW,
                             {{"XZ_FLAG", "选择"},
                              {"BM", "编码"},
                              {"MC", "名称"},
                              {"XB", "性别"},
                              {"SR", "生日"},
                              {"DZ", "地址"},
                              {"DH", "电话"},
                              {"SJ", "手机"},
                              {"LJXF", "累计消费"},
                              {"LJJF", "累计积分"},
                              {"DXJF", "兑现积分"},
                              {"SYJF", "剩余积分"},
                              {"XQAH", "兴趣爱好"},
                              {"DJRQ", "登记日期"},
                              {"ZJXFRQ", "最近一次消费日期"}});
    DBGridEh_Card = makeGrid("DBGridEh_Card", &SQL_Card,
                             {{"XZ_FLAG", "选择"},
                              {"CARD", "卡号"},
                              {"BM", "会员编码"},
                              {"MC", "会员名称"},
                              {"XB", "性别"},
                              {"SR", "生日"},
                              {"DZ", "地址"},
                              {"DH", "电话"},
                              {"SJ", "手机"},
                              {"XQAH", "兴趣爱好"},
                              {"DJRQ", "登记日期"},
                              {"FKRQ", "发卡日期"},
                              {"YXQZ", "有效期至"},
                              {"ZJXFRQ", "最近一次消费日期"}});
    m->addWidget(PageControl1, 1);
    auto* footer = new QWidget(middle);
    auto* pages = new QHBoxLayout(footer);
    pages->setContentsMargins(0, 0, 0, 0);
    paging_.addControls(footer, pages);
    // These members are the controls paging_ has just created, not copies, so addControls() has to
    // come first.
    Edit_PageSize = paging_.sizeEdit;
    Label_PageInfo = paging_.info;
    pages->addStretch(1);
    m->addWidget(footer);
    auto* ticks = new QHBoxLayout;
    guardedButton(this, ticks, "btChoiceALL", "全选", [this] { btChoiceALLClick(); });
    guardedButton(this, ticks, "btChoiceNone", "全撤", [this] { btChoiceNoneClick(); });
    guardedButton(this, ticks, "btADD", "添加电话到[接收短信号码列表]中", [this] { btADDClick(); });
    ticks->addStretch(1);
    m->addLayout(ticks);

    // The right: recipients and the message.
    auto* right = new QWidget(split);
    auto* r = new QVBoxLayout(right);
    r->setContentsMargins(0, 0, 0, 0);
    GroupBox_Numbers = new QGroupBox(right);
    GroupBox_Numbers->setObjectName(QStringLiteral("GroupBox_Numbers"));
    auto* g = new QVBoxLayout(GroupBox_Numbers);
    ListBox_Numbers = new QListWidget(GroupBox_Numbers);
    ListBox_Numbers->setObjectName(QStringLiteral("ListBox_Numbers"));
    g->addWidget(ListBox_Numbers, 1);
    auto* add = new QHBoxLayout;
    Edit_Mobile = new QLineEdit(GroupBox_Numbers);
    Edit_Mobile->setObjectName(QStringLiteral("Edit_Mobile"));
    Edit_Mobile->setPlaceholderText(QStringLiteral("待添加手机号"));
    Edit_Mobile->setToolTip(QStringLiteral("待添加手机号"));
    add->addWidget(Edit_Mobile, 1);
    guardedButton(this, add, "tbADD", "添加", [this] { tbADDClick(); });
    guardedButton(this, add, "tbDelete", "删除", [this] { tbDeleteClick(); });
    guardedButton(this, add, "tbClear", "清空", [this] { tbClearClick(); });
    g->addLayout(add);
    r->addWidget(GroupBox_Numbers, 1);
    auto* message = new QGroupBox(QStringLiteral("发送内容"), right);
    auto* mm = new QVBoxLayout(message);
    Memo_Content = new QPlainTextEdit(message);
    Memo_Content->setObjectName(QStringLiteral("Memo_Content"));
    // Replaces the standard edit menu with the one built in the customContextMenuRequested handler
    // below.
    Memo_Content->setContextMenuPolicy(Qt::CustomContextMenu);
    mm->addWidget(Memo_Content, 1);
    auto* phrase = new QHBoxLayout;
    guardedButton(this, phrase, "btChoice", "选择短语", [this] { btChoiceClick(); });
    guardedButton(this, phrase, "btSave", "保存短语", [this] { btSaveClick(); });
    guardedButton(this, phrase, "btCheck", "内容检查", [this] { btCheckClick(); });
    guardedButton(this, phrase, "btClear", "清空内容", [this] { btClearClick(); });
    mm->addLayout(phrase);
    auto* timing = new QHBoxLayout;
    CheckBox_Time = new QCheckBox(QStringLiteral("定时发送："), message);
    CheckBox_Time->setObjectName(QStringLiteral("CheckBox_Time"));
    DateTimePicker_Date = new QDateEdit(message);
    DateTimePicker_Date->setObjectName(QStringLiteral("DateTimePicker_Date"));
    DateTimePicker_Date->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    DateTimePicker_Date->setCalendarPopup(true);
    DateTimePicker_Time = new QTimeEdit(message);
    DateTimePicker_Time->setObjectName(QStringLiteral("DateTimePicker_Time"));
    DateTimePicker_Time->setDisplayFormat(QStringLiteral("HH:mm:ss"));
    timing->addWidget(CheckBox_Time);
    timing->addWidget(DateTimePicker_Date);
    timing->addWidget(DateTimePicker_Time);
    timing->addStretch(1);
    mm->addLayout(timing);
    guardedButton(this, mm, "btSend", "发送短信[&S]", [this] { btSendClick(); });
    r->addWidget(message, 1);
    split->setStretchFactor(0, 1);
    split->setStretchFactor(1, 4);
    split->setStretchFactor(2, 2);
    root->addWidget(split, 1);

    // building_ is set while FormCreate() fills the tree, when changes of the current item must
    // not start queries.
    connect(tv1, &QTreeWidget::currentItemChanged, this, guarded(this, [this] {
                if (!building_)
                    tv1Change();
            }));
    // Separate from the change of the current item: that one loads the list, while a click also
    // adds the subcategories below the node.
    connect(tv1, &QTreeWidget::itemClicked, this, guarded(this, [this] { tv1Click(); }));
    connect(paging_.first, &QPushButton::clicked, this, guarded(this, [this] { spFirstClick(); }));
    connect(paging_.prior, &QPushButton::clicked, this, guarded(this, [this] { spPriorClick(); }));
    connect(paging_.next, &QPushButton::clicked, this, guarded(this, [this] { spNextClick(); }));
    connect(paging_.last, &QPushButton::clicked, this, guarded(this, [this] { spLastClick(); }));
    // Fires on Enter or when the field loses the focus, not on each keystroke, so a half-typed
    // size never starts a query.
    connect(Edit_PageSize, &QLineEdit::editingFinished, this,
            guarded(this, [this] { Edit_PageSizeExit(); }));
    // The search runs with each change of the text. Code that changes the text without wanting a
    // query has to block this signal, as tv1Change() does.
    connect(Edit_FilterContent, &QLineEdit::textChanged, this,
            guarded(this, [this] { Edit_FilterContentChange(); }));
    connect(ComboBox_FilterItems, &QComboBox::currentIndexChanged, this,
            [this] { ComboBox_FilterItemsChange(); });
    connect(Memo_Content, &QPlainTextEdit::customContextMenuRequested, this,
            [this](const QPoint& at) {
                QMenu menu(this);
                menu.addAction(QStringLiteral("插入公司名称"), this,
                               guarded(this, [this] { miCorpNameClick(); }));
                menu.addAction(QStringLiteral("插入公司地址"), this,
                               guarded(this, [this] { miCorpAddressClick(); }));
                menu.addAction(QStringLiteral("插入公司电话"), this,
                               guarded(this, [this] { miCorpTelephoneClick(); }));
                menu.exec(Memo_Content->mapToGlobal(at));
            });
    updateNumbersCaption();
    resize(1200, 640);
}

TFormSendSMS::~TFormSendSMS() = default;

// Loads the saved page size, the rights and the tree, then the first list. It is not wrapped in
// guarded(), so a DbError raised here goes to the caller.
void TFormSendSMS::FormCreate() {
    paging_.size = PageSizeOf(kWindowSection, PageSize7);
    Edit_PageSize->setText(QString::number(paging_.size));
    if (!InputMethod.isEmpty())
        Memo_Content->setProperty("InputMethod", InputMethod);
    // The rights are asked once and kept as "lacks" flags, which showPage() tests on each load.
    // The null owner and the false argument differ from a check made on behalf of a visible
    // action; the result here is only stored.
    lacksSuppliers_ = TFormDM::DenyOther(nullptr, QStringLiteral("SEE_GHS"), false);
    lacksMembers_ = TFormDM::DenyOther(nullptr, QStringLiteral("HY_SEE"), false);
    // Date and time come from one reading of the clock, so they cannot fall on two sides of
    // midnight.
    const QDateTime now = QDateTime::currentDateTime();
    DateTimePicker_Date->setDate(now.date());
    DateTimePicker_Time->setTime(now.time());
    // Kept as text and used both for the captions of the root nodes and for the conditions built
    // in tv1Change(), so what a caption announces matches what its node lists.
    alertDays_ =
        ini(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"), QStringLiteral("0"));

    building_ = true;
    tv1->clear();
    // Walks the root kinds as consecutive numbers from Suppliers to CardExpiry; a kind added
    // outside that range would get no node. The code "*" in a key marks the root itself, that is,
    // the whole kind.
    for (int k = BulkSMS::Suppliers; k <= BulkSMS::CardExpiry; ++k) {
        auto* node = new QTreeWidgetItem(QStringList{BulkSMS::RootCaption(k, alertDays_)});
        node->setData(0, kKeyRole, BulkSMS::MakeKey(k, QStringLiteral("*")));
        tv1->addTopLevelItem(node);
        Dataset children(&db());
        // Member levels come from a flat table of their own. The other roots show categories from
        // BM_DWLB, where FL holds the parent's code and "*" marks the top level; deeper levels are
        // added by tv1Click(). Only rows with QY_FLAG "T" are listed.
        if (k == BulkSMS::Levels)
            children.open(QStringLiteral("select BM,MC from BM_HYJB where QY_FLAG=? order by BM"),
                          {QStringLiteral("T")});
        else
            children.open(QStringLiteral("select BM,MC from BM_DWLB where LX=? and FL=? and "
                                         "QY_FLAG=? order by BM"),
                          {BulkSMS::CategoryKind(k), QStringLiteral("*"), QStringLiteral("T")});
        for (int i = 0; i < children.recordCount(); ++i) {
            const QString code = children.valueAt(i, "BM").toString();
            auto* child =
                new QTreeWidgetItem(node, QStringList{children.valueAt(i, "MC").toString()});
            child->setData(0, kKeyRole, BulkSMS::MakeKey(k, code));
        }
    }
    // Cleared before the first node is selected, so that the signal may load the list. The direct
    // tv1Change() call below makes sure of the load even if that node was current already and no
    // signal came.
    building_ = false;
    tv1->setCurrentItem(tv1->topLevelItem(0));
    tv1Change();
    LoadSMSSettings(0);
}

// Stores the page size for the next opening, if there is an INI object, and closes both lists.
void TFormSendSMS::FormClose() {
    if (IniDefault)
        IniDefault->writeInteger(kWindowSection, QStringLiteral("PageSize"), paging_.size);
    SQL_WLDW.close();
    SQL_Card.close();
}

// F1 jumps to the search field, as its label promises, and is not passed to the base class. Other
// keys keep their usual handling.
int TFormSendSMS::FormKeyDown(QKeyEvent* event) {
    if (event->key() == Qt::Key_F1) {
        Edit_FilterContent->setFocus();
        return 0;
    }
    return MdiChildForm::FormKeyDown(event);
}

// Without a current node an empty text is parsed, so callers need no null check before asking for
// the key.
BulkSMS::NodeKey TFormSendSMS::currentKey() const {
    QTreeWidgetItem* node = tv1->currentItem();
    return BulkSMS::ParseKey(node ? node->data(0, kKeyRole).toString() : QString());
}

// Searches the items that exist in the tree now. A subcategory that tv1Click() has not added yet
// is not found, in which case the result is false and the selection stays. A hit that changes the
// current item also loads its list through the signal.
bool TFormSendSMS::selectNode(const QString& key) {
    for (QTreeWidgetItemIterator it(tv1); *it; ++it)
        if ((*it)->data(0, kKeyRole).toString() == key) {
            tv1->setCurrentItem(*it);
            return true;
        }
    return false;
}

// Adds the next category level on demand. Nothing is done for nodes that already have children,
// for the root nodes, whose children FormCreate() loaded, or for member levels, which have no
// sublevels. Clicking a category with code 01, say, lists the rows whose FL is 01. A node without
// subcategories is simply queried again at the next click.
void TFormSendSMS::tv1Click() {
    QTreeWidgetItem* node = tv1->currentItem();
    const BulkSMS::NodeKey key = currentKey();
    if (!node || node->childCount() > 0 || key.root == BulkSMS::Levels ||
        key.code == QLatin1String("*"))
        return;
    Dataset children(&db());
    children.open(QStringLiteral("select BM,MC from BM_DWLB where LX=? and FL=?\n"
                                 "and QY_FLAG=? order by BM"),
                  {BulkSMS::CategoryKind(key.root), key.code, QStringLiteral("T")});
    for (int i = 0; i < children.recordCount(); ++i) {
        auto* child = new QTreeWidgetItem(node, QStringList{children.valueAt(i, "MC").toString()});
        // The root kind is handed down from the parent, so a node at any depth still tells which
        // kind of list it belongs to.
        child->setData(0, kKeyRole,
                       BulkSMS::MakeKey(key.root, children.valueAt(i, "BM").toString()));
    }
    node->setExpanded(true);
}

// Starts a new list for the current node. Both datasets are closed first, so the hidden grid keeps
// no rows of an earlier node. The page number is reset because the new list may have fewer pages
// than the old one, and the node condition is stored for the later page changes.
void TFormSendSMS::tv1Change() {
    SQL_WLDW.close();
    SQL_Card.close();
    const BulkSMS::NodeKey key = currentKey();
    paging_.toFirst();
    node_ = BulkSMS::NodeCondition(key, ServerDate, alertDays_);
    {
        // Refilling the fields and clearing the text would each fire handlers, and a query could
        // run with the new node but the old search. With both widgets blocked, the one showPage()
        // below does the loading.
        const QSignalBlocker block(ComboBox_FilterItems);
        const QSignalBlocker blockText(Edit_FilterContent);
        FillPartnerSearchFields(ComboBox_FilterItems, key.root == BulkSMS::CardExpiry ? 1 : 2);
        Edit_FilterContent->clear();
    }
    PageControl1->setCurrentIndex(key.root == BulkSMS::CardExpiry ? 1 : 0);
    showPage();
}

// Chooses by the same test that tv1Change() uses for the visible page, so ticking and collecting
// act on the grid the user sees.
Dataset& TFormSendSMS::currentList() {
    return currentKey().root == BulkSMS::CardExpiry ? SQL_Card : SQL_WLDW;
}

// Loads and titles the current page from the node condition, the statistics, the search and the
// paging state. The navigation, search and statistic handlers change that state first and then
// call this.
void TFormSendSMS::showPage() {
    const BulkSMS::NodeKey key = currentKey();
    // Suppliers need one right, all other roots the member right. Without it, or without a root,
    // both lists are closed and the title is cleared so that no earlier rows stay on screen.
    if (key.root == 0 || (key.root == BulkSMS::Suppliers ? lacksSuppliers_ : lacksMembers_)) {
        SQL_WLDW.close();
        SQL_Card.close();
        Label_Title->clear();
        return;
    }
    const QString search = PartnerFilter(ComboBox_FilterItems->currentText(),
                                         Edit_FilterContent->text(), QString(), 0);
    {
        const WaitCursor wait;
        // The card query needs its statistic columns prefixed with "B.", so its conditions are
        // built anew from statRows_. statistics_ holds the same conditions without the prefix and
        // fits only the partner query.
        if (key.root == BulkSMS::CardExpiry)
            BulkSMS::OpenCardPage(SQL_Card, node_,
                                  BulkSMS::StatisticConditions(statRows_, QStringLiteral("B.")),
                                  search, paging_.size, paging_.no, paging_.count, paging_.records);
        else
            BulkSMS::OpenPartnerPage(SQL_WLDW, node_, statistics_, search, paging_.size, paging_.no,
                                     paging_.count, paging_.records);
    }
    Dataset& list = currentList();
    paging_.showPage(list);
    QTreeWidgetItem* node = tv1->currentItem();
    // Climbs to the root node for the title. For a subcategory the title names the root and that
    // node, leaving out the levels between; for a root it names the root and "全部".
    QTreeWidgetItem* top = node;
    while (top && top->parent())
        top = top->parent();
    QString title = QStringLiteral("<< 当前目录：") + (top ? top->text(0) : QString()) +
                    QStringLiteral(" -> ") + (node == top ? QStringLiteral("全部") : node->text(0));
    // With a page size of 0 the number of loaded rows is put in the title, such as (共12条记录) for 12
    // rows.
    if (paging_.size == 0)
        title += QStringLiteral("(共%1条记录)").arg(list.recordCount());
    Label_Title->setText(title + QStringLiteral(" >>"));
}

// Takes over the three statistic rows. Typed values have no effect before this click, and
// afterwards they stay in force for other nodes and pages until the next click. Both forms are
// kept: statRows_ for the card query and the finished statistics_ for the partner query.
void TFormSendSMS::BitBtn1Click() {
    statRows_.clear();
    for (int i = 0; i < 3; ++i)
        statRows_ << BulkSMS::Statistic{
            BulkSMS::StatisticColumns().value(ComboBox_TJ[i]->currentIndex()).second,
            Edit_TJ[i]->text()};
    statistics_ = BulkSMS::StatisticConditions(statRows_);
    paging_.toFirst();
    showPage();
}

// As in the other paging handlers, paging_ moves first, because showPage() passes its page number
// to the query.
void TFormSendSMS::spFirstClick() {
    paging_.toFirst();
    showPage();
}

void TFormSendSMS::spPriorClick() {
    paging_.toPrior();
    showPage();
}

void TFormSendSMS::spNextClick() {
    paging_.toNext();
    showPage();
}

void TFormSendSMS::spLastClick() {
    paging_.toLast();
    showPage();
}

// A new size changes which rows a page number stands for, so the list starts over. With 100 rows,
// page 5 exists at 20 rows a page but not at 50, where there are only 2.
void TFormSendSMS::Edit_PageSizeExit() {
    paging_.takeTypedSize();
    paging_.toFirst();
    showPage();
}

// Goes back to page one because a narrower search may leave fewer pages than the number now shown.
void TFormSendSMS::Edit_FilterContentChange() {
    paging_.toFirst();
    showPage();
}

// Clearing a filled field fires textChanged, and Edit_FilterContentChange() then reloads the list
// without the old search. If the field was already empty, no signal comes and nothing is loaded.
void TFormSendSMS::ComboBox_FilterItemsChange() {
    Edit_FilterContent->clear();
}

// Works on the dataset behind the visible grid, so it ticks the rows loaded there.
void TFormSendSMS::btChoiceALLClick() {
    BulkSMS::TickAll(currentList(), true);
}

void TFormSendSMS::btChoiceNoneClick() {
    BulkSMS::TickAll(currentList(), false);
}

// Has to be called after each change to ListBox_Numbers, as nothing else updates the count. With 3
// entries the title reads 接收短信号码(3个).
void TFormSendSMS::updateNumbersCaption() {
    GroupBox_Numbers->setTitle(QStringLiteral("接收短信号码(%1个)").arg(ListBox_Numbers->count()));
}

QStringList TFormSendSMS::recipients() const {
    QStringList out;
    for (int i = 0; i < ListBox_Numbers->count(); ++i)
        out << ListBox_Numbers->item(i)->text();
    return out;
}

// Appends to the numbers already listed, so ticks from several pages or nodes can be gathered one
// after another. They must be collected before moving on, because loading another page replaces
// the rows.
void TFormSendSMS::btADDClick() {
    ListBox_Numbers->addItems(BulkSMS::CollectTicked(currentList()));
    updateNumbersCaption();
}

// A number already in the list is selected instead of being added twice. The comparison is on the
// exact text after trimming, so the same number written with inner spaces counts as a different
// one.
void TFormSendSMS::tbADDClick() {
    const QString number = Edit_Mobile->text().trimmed();
    if (number.isEmpty())
        return;
    const QList<QListWidgetItem*> found = ListBox_Numbers->findItems(number, Qt::MatchExactly);
    if (!found.isEmpty()) {
        ListBox_Numbers->setCurrentItem(found.first());
        return;
    }
    ListBox_Numbers->addItem(number);
    updateNumbersCaption();
}

// Deleting a list item also takes it out of its list widget. With no current item the pointer is
// null and delete does nothing.
void TFormSendSMS::tbDeleteClick() {
    delete ListBox_Numbers->currentItem();
    updateNumbersCaption();
}

void TFormSendSMS::tbClearClick() {
    ListBox_Numbers->clear();
    updateNumbersCaption();
}

// Inserts at the cursor and replaces a selection, leaving the rest of the message alone.
void TFormSendSMS::insertIntoMessage(const QString& text) {
    Memo_Content->insertPlainText(text);
}

// The company data is read anew at each use. The leading space here and in the next two handlers
// keeps the inserted part apart from the text before it.
void TFormSendSMS::miCorpNameClick() {
    insertIntoMessage(QLatin1Char(' ') + BulkSMS::ReadCompany(db()).shortName);
}

void TFormSendSMS::miCorpAddressClick() {
    insertIntoMessage(QStringLiteral(" 地址：") + BulkSMS::ReadCompany(db()).address);
}

void TFormSendSMS::miCorpTelephoneClick() {
    insertIntoMessage(QStringLiteral(" 电话：") + BulkSMS::ReadCompany(db()).phone);
}

void TFormSendSMS::btClearClick() {
    Memo_Content->clear();
}

void TFormSendSMS::btCheckClick() {
    CheckSMSLength(Memo_Content->toPlainText());
}

// A chosen phrase replaces the whole message; cancelling or choosing an empty phrase leaves it as
// it was. The dialog is a local object, so its text is still there to be read after the modal loop
// ends.
void TFormSendSMS::btChoiceClick() {
    TFormSendSMS_Choice dialog(this);
    if (Prompt::instance().runModal(&dialog) == QDialog::Accepted && !dialog.chosenText().isEmpty())
        Memo_Content->setPlainText(dialog.chosenText());
}

void TFormSendSMS::btSaveClick() {
    const QString text = Memo_Content->toPlainText();
    if (text.isEmpty()) {
        tell(this, QStringLiteral("请先填写[发送内容]!"));
        return;
    }
    // A DbError thrown here skips the success message below.
    BulkSMS::SavePhrase(db(), text, OperatorName);
    Prompt::instance().message(this, QStringLiteral("保存成功!"), kTip,
                               MB::OK | MB::ICONINFORMATION);
}

// Sends to the numbers in ListBox_Numbers. Rows that are ticked but were not added with
// btADDClick() get nothing. The confirmation comes first, then the checks for an empty message and
// an empty list, each of which stops the sending.
void TFormSendSMS::btSendClick() {
    if (!ask(this, QStringLiteral("您确信要发送短信吗?")))
        return;
    const QString text = Memo_Content->toPlainText();
    if (text.isEmpty()) {
        tell(this, QStringLiteral("请先填写[发送内容]!"));
        return;
    }
    if (ListBox_Numbers->count() == 0) {
        tell(this, QStringLiteral("请先填写[接收短信号码]!"));
        return;
    }
    // An empty time stands for a message without a schedule. Otherwise the two pickers are joined
    // as yyyy-MM-dd HH:mm:ss, with fixed digits whatever the display format of the pickers.
    const QString sendTime =
        CheckBox_Time->isChecked()
            ? DateTimePicker_Date->date().toString(QStringLiteral("yyyy-MM-dd")) +
                  QLatin1Char(' ') +
                  DateTimePicker_Time->time().toString(QStringLiteral("HH:mm:ss"))
            : QString();
    SendSMS(BulkSMS::Recipients(recipients()), text, sendTime);
}

// This and the following account handlers only open shared functions and leave the list, the
// numbers and the message of this window untouched.
void TFormSendSMS::btSetupAccountClick() {
    ShowSMSOptions();
}

void TFormSendSMS::btAlreadySendClick() {
    ShowSMSSentCount();
}

void TFormSendSMS::btSurplusSMSClick() {
    ShowSMSBalance();
}

void TFormSendSMS::btPasswordClick() {
    ChangeSMSPassword();
}
