/*
 * Implements the coupon batch dialog and the management window that opens it. The window lists the
 * batches of a date range in SQL_ZB, and moving through them reloads SQL_MX with the current
 * batch's coupons and the summary label. The dialog works on the very dataset it is handed, so
 * stepping in it moves the window's current row, but it reads the batch itself afresh from DJQ_ZB.
 * After the dialog closes, the window queries again and picks a row. The promotion options are
 * read in FormCreate, kept as a baseline and written back in FormClose when they differ.
 */
#include "frontdesk/ui/DJQForms.h"

#include "masterdata/MasterEditor.h"
#include "masterdata/ui/GuardedButton.h"
#include "platform/core/DateFormats.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/DBGrid.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

Connection& db() {
    return TFormDM::Instance().MainConnection;
}

// The picker starts at ServerDate, so a new batch proposes the server's day for all three dates.
QDateEdit* datePicker(QWidget* owner, const char* name) {
    auto* d = new QDateEdit(ServerDate, owner);
    d->setObjectName(QLatin1String(name));
    d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    d->setCalendarPopup(true);
    return d;
}

QLineEdit* lineEdit(QWidget* owner, const char* name, int length) {
    auto* e = new QLineEdit(owner);
    e->setObjectName(QLatin1String(name));
    e->setMaxLength(length);
    return e;
}

// QDateEdit cannot show an empty date, so a null or unreadable column falls back to ServerDate.
// Saving then passes that date on like a typed one.
QDate dateOf(const QVariant& v) {
    const QDate d = DateFormats::fromDbValue(v).date();
    return d.isValid() ? d : ServerDate;
}

// Nothing in the dialog unlocks a box again. A locked box still returns its text, which
// btSaveClick relies on for PH, SL and QH of a stored batch.
void lock(QLineEdit* e) {
    e->setReadOnly(true);
    e->setEnabled(false);
    e->setFocusPolicy(Qt::NoFocus);
}

} // namespace

// ---- batch dialog -----------------------------------------------------------------------------

TFormDJQ_Add* TFormDJQ_Add::CreateForBatch(QWidget* owner, Dataset* list) {
    return new TFormDJQ_Add(owner, list);
}

TFormDJQ_Add::TFormDJQ_Add(QWidget* owner, Dataset* list) : QDialog(owner), list_(list) {
    setObjectName(QStringLiteral("FormDJQ_Add"));
    auto* root = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    DBEdit_PH = lineEdit(this, "DBEdit_PH", 10);
    DBEdit_MC = lineEdit(this, "DBEdit_MC", 50);
    DBComboBox_MZ = new QComboBox(this);
    DBComboBox_MZ->setObjectName(QStringLiteral("DBComboBox_MZ"));
    DBComboBox_MZ->setEditable(true);
    DBComboBox_MZ->addItems({"2", "5", "10", "20", "50", "100"});
    // Adding items to an empty combo selects the first one. Resetting the index leaves the text
    // empty, so a new batch must be given a face value before the required check lets it through.
    DBComboBox_MZ->setCurrentIndex(-1);
    // Nine characters bound the quantity at 999999999, which toLongLong reads without overflow.
    DBEdit_SL = lineEdit(this, "DBEdit_SL", 9);
    DBEdit_QH = lineEdit(this, "DBEdit_QH", CashCoupons::kNumberWidth);
    DBText_ZH = new QLabel(this);
    DBText_ZH->setObjectName(QStringLiteral("DBText_ZH"));
    DateTimePicker_RQ = datePicker(this, "DateTimePicker_RQ");
    DateTimePicker_QQ = datePicker(this, "DateTimePicker_QQ");
    DateTimePicker_ZQ = datePicker(this, "DateTimePicker_ZQ");
    DBEdit_BZ = lineEdit(this, "DBEdit_BZ", 250);
    form->addRow(QStringLiteral("批号"), DBEdit_PH);
    form->addRow(QStringLiteral("代金券名称"), DBEdit_MC);
    form->addRow(QStringLiteral("面值"), DBComboBox_MZ);
    form->addRow(QStringLiteral("发行日期"), DateTimePicker_RQ);
    form->addRow(QStringLiteral("发行数量"), DBEdit_SL);
    form->addRow(QStringLiteral("起始号码"), DBEdit_QH);
    form->addRow(QStringLiteral("截止号码"), DBText_ZH);
    form->addRow(QStringLiteral("起始效期"), DateTimePicker_QQ);
    form->addRow(QStringLiteral("截止效期"), DateTimePicker_ZQ);
    form->addRow(QStringLiteral("备注"), DBEdit_BZ);
    root->addLayout(form);
    Label_Hint = new QLabel(
        QStringLiteral("为了避免不同批次的\n代金券编号重复，建\n议起止号码以批号开\n头。"), this);
    Label_Hint->setObjectName(QStringLiteral("Label_Hint"));
    root->addWidget(Label_Hint);
    auto* buttons = new QHBoxLayout;
    guardedButton(this, buttons, "btSave", "保存(&S)", [this] { btSaveClick(); });
    btPrior = guardedButton(this, buttons, "btPrior", "上移(&U)", [this] { btPriorClick(); });
    btNext = guardedButton(this, buttons, "btNext", "下移(&D)", [this] { btNextClick(); });
    guardedButton(this, buttons, "btExit", "退出(&E)", [this] { reject(); });
    root->addLayout(buttons);

    // Marks the dialog as changed so that leaving or stepping asks first. The line edits report
    // through textEdited, which fires for typing alone, but editTextChanged of the combo also
    // fires when load() sets the text; loading_ keeps that from counting as an edit.
    auto edited = [this] {
        if (!loading_)
            dirty_ = true;
    };
    for (QLineEdit* e : {DBEdit_PH, DBEdit_MC, DBEdit_SL, DBEdit_QH, DBEdit_BZ})
        connect(e, &QLineEdit::textEdited, this, edited);
    connect(DBComboBox_MZ, &QComboBox::editTextChanged, this, edited);
    // editingFinished comes on Return and again on loss of focus, even when nothing was typed. The
    // modified flag limits the check to typed changes, and it is cleared before PHSetText because
    // the message box there takes the focus and would raise the signal a second time.
    connect(DBEdit_PH, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_PH->isModified()) {
            DBEdit_PH->setModified(false);
            PHSetText();
        }
    });
    connect(DBEdit_SL, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_SL->isModified()) {
            DBEdit_SL->setModified(false);
            SLSetText();
        }
    });
    connect(DBEdit_QH, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_QH->isModified()) {
            DBEdit_QH->setModified(false);
            QHSetText();
        }
    });
    // Runs last because it fills and locks the widgets created above and shows or hides the two
    // step buttons.
    load();
    resize(360, 460);
}

// The child widgets are deleted later, in the QWidget base destructor, when this class's members
// are already gone. The handlers connected above use those members, so the children are cut off
// while the object is still whole.
TFormDJQ_Add::~TFormDJQ_Add() {
    DisconnectChildren(this);
}

// Fills the dialog for the list's current row, or leaves the empty form when there is no list, no
// open list or no row. btPriorClick and btNextClick call it again after moving the list, so it
// must set everything that depends on the row, including the title and the step buttons.
void TFormDJQ_Add::load() {
    loading_ = true;
    const QString batchNo = list_ && list_->isOpen() && !list_->isEmpty()
                                ? list_->asString(QStringLiteral("PH"))
                                : QString();
    Dataset batch(&db());
    batch.open(QStringLiteral("select * from DJQ_ZB where PH=?"), {batchNo});
    // An empty batch number means a new batch, and so does a number that finds no row in DJQ_ZB.
    // btSaveClick later chooses between insert and update by this flag.
    isNew_ = batchNo.isEmpty() || batch.isEmpty();
    setWindowTitle(QStringLiteral("代金券信息") +
                   (isNew_ ? QStringLiteral("－新增") : QStringLiteral("－编辑")));
    if (!isNew_) {
        DBEdit_PH->setText(batch.asString(QStringLiteral("PH")));
        DBEdit_MC->setText(batch.asString(QStringLiteral("MC")));
        // Format 'g' with 15 digits drops trailing zeros: 100 shows as "100" and 2.5 as "2.5", in
        // the style of the proposed values.
        DBComboBox_MZ->setEditText(QString::number(batch.asFloat(QStringLiteral("MZ")), 'g', 15));
        DBEdit_SL->setText(batch.asString(QStringLiteral("SL")));
        DBEdit_QH->setText(batch.asString(QStringLiteral("QH")));
        DBText_ZH->setText(batch.asString(QStringLiteral("ZH")));
        DateTimePicker_RQ->setDate(dateOf(batch.value(QStringLiteral("RQ"))));
        DateTimePicker_QQ->setDate(dateOf(batch.value(QStringLiteral("QQ"))));
        DateTimePicker_ZQ->setDate(dateOf(batch.value(QStringLiteral("ZQ"))));
        DBEdit_BZ->setText(batch.asString(QStringLiteral("BZ")));
        // Batch number, quantity and first number stay as they were issued; the name, face value,
        // dates and remark remain open to editing.
        for (QLineEdit* e : {DBEdit_PH, DBEdit_SL, DBEdit_QH})
            lock(e);
    }
    Label_Hint->setVisible(isNew_);
    btPrior->setVisible(!isNew_);
    btNext->setVisible(!isNew_);
    if (!isNew_) {
        // recNo counts from 1, so on row 1 of 3 the prior button is off, and on row 3 the next
        // button is off.
        btPrior->setEnabled(list_->recNo() > 1);
        btNext->setEnabled(list_->recNo() < list_->recordCount());
    }
    // Cleared after the boxes are filled, so a freshly loaded batch can be left without a
    // question.
    dirty_ = false;
    loading_ = false;
}

// Refuses a batch number that DJQ_ZB already holds. The query yields an invalid variant when no
// row matches, which means the number is free. An empty number passes without a query, and a
// refused one is cleared with the focus put back for another try.
void TFormDJQ_Add::PHSetText() {
    const QString ph = DBEdit_PH->text().trimmed();
    if (ph.isEmpty() ||
        !db().scalar(QStringLiteral("select 1 from DJQ_ZB where PH=?"), {ph}).isValid())
        return;
    Prompt::instance().message(this, QStringLiteral("该批号已经使用！"), kTip,
                               MB::OK | MB::ICONWARNING);
    DBEdit_PH->clear();
    DBEdit_PH->setFocus();
}

// The last number follows from both the quantity and the first number. A new quantity makes the
// shown range stale, so both ends are cleared and typing the first number again works out the new
// end through QHSetText.
void TFormDJQ_Add::SLSetText() {
    DBEdit_QH->clear();
    DBText_ZH->clear();
}

// Works out the last number from the first number and the quantity. The quantity has to come
// first: empty or unreadable text converts to 0, CheckNotZero then reports it by returning true,
// and the user is sent back to the quantity box. An empty result from lastNumber means that the
// first number was not accepted.
void TFormDJQ_Add::QHSetText() {
    const QString first = DBEdit_QH->text().trimmed();
    const qlonglong count = DBEdit_SL->text().toLongLong();
    if (CheckNotZero(this, QStringLiteral("发行数量"), double(count))) {
        DBEdit_QH->clear();
        DBEdit_SL->setFocus();
        return;
    }
    const QString last = CashCoupons::lastNumber(first, count);
    if (last.isEmpty()) {
        Prompt::instance().message(this, QStringLiteral("[起止号码]必须为数字！"), kTip,
                                   MB::OK | MB::ICONWARNING);
        DBEdit_QH->clear();
        return;
    }
    // This label is for display. btSaveClick does not copy it into the batch it hands over.
    DBText_ZH->setText(last);
}

// Checks the entries, builds a batch from the boxes and stores it. The check helpers return true
// when they have stopped an entry, so each true result ends the save with the dialog still open.
// The batch number is not among the required entries.
void TFormDJQ_Add::btSaveClick() {
    // The table order is the order of the checks: with both the name and the quantity empty, the
    // name is reported first and gets the focus.
    const struct {
        QWidget* box;
        QString value;
        const char* caption;
    } required[] = {{DBEdit_MC, DBEdit_MC->text().trimmed(), "代金券名称"},
                    {DBComboBox_MZ, DBComboBox_MZ->currentText().trimmed(), "代金券面值"},
                    {DBEdit_SL, DBEdit_SL->text().trimmed(), "发行数量"},
                    {DBEdit_QH, DBEdit_QH->text().trimmed(), "起止号码"}};
    for (const auto& r : required)
        if (CheckFilled(this, r.value, QString::fromUtf8(r.caption))) {
            r.box->setFocus();
            return;
        }
    CashCoupons::Batch b;
    b.PH = DBEdit_PH->text().trimmed();
    b.MC = DBEdit_MC->text().trimmed();
    b.MZ = DBComboBox_MZ->currentText().toDouble();
    b.SL = DBEdit_SL->text().toLongLong();
    b.QH = DBEdit_QH->text().trimmed();
    b.BZ = DBEdit_BZ->text();
    if (CheckNotZero(this, QStringLiteral("发行数量"), double(b.SL)) ||
        CheckNotZero(this, QStringLiteral("起止号码"), b.QH.toDouble()))
        return;
    b.RQ = DateTimePicker_RQ->date();
    b.QQ = DateTimePicker_QQ->date();
    b.ZQ = DateTimePicker_ZQ->date();
    try {
        if (isNew_)
            CashCoupons::saveNewBatch(db(), b);
        else
            CashCoupons::updateBatch(db(), b);
    } catch (const DbError& e) {
        // The dialog stays open with its entries and dirty_ stays set, so the user can correct and
        // save again, or is asked before leaving.
        MsgBoxWithReason(this, QStringLiteral("保存失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    dirty_ = false;
    Prompt::instance().message(this, QStringLiteral("保存成功！"), kTip,
                               MB::OK | MB::ICONINFORMATION);
    accept();
}

// The order of the tests matters. isNew_ comes first because list_ may be null for a new batch,
// and FormCloseQuery comes last so that the question about unsaved data appears only when there is
// a row to move to.
void TFormDJQ_Add::btPriorClick() {
    if (isNew_ || list_->recNo() <= 1 || !FormCloseQuery())
        return;
    list_->prior();
    load();
}

void TFormDJQ_Add::btNextClick() {
    if (isNew_ || list_->recNo() >= list_->recordCount() || !FormCloseQuery())
        return;
    list_->next();
    load();
}

// Returns true when the dialog may drop what it shows: nothing was changed, or the user answered
// Yes. No is the default button, so pressing Return keeps the edits.
bool TFormDJQ_Add::FormCloseQuery() {
    return !dirty_ ||
           Prompt::instance().message(this, QStringLiteral("数据还没有保存，您确信要退出吗？"),
                                      QStringLiteral("提示"),
                                      MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) == ID::YES;
}

// Escape, the title bar's close button and the exit button all arrive here, so one override covers
// every way of leaving without saving. Successful saves go through accept() instead.
void TFormDJQ_Add::reject() {
    if (FormCloseQuery())
        QDialog::reject();
}

// ---- management window ------------------------------------------------------------------------

TFormDJQ_Main::TFormDJQ_Main(QWidget* owner) : MdiChildForm(owner), SQL_ZB(&db()), SQL_MX(&db()) {
    // The constructor builds and connects the widgets without querying. The options and default
    // dates come in FormCreate, and the batches come when tbHZClick runs.
    setObjectName(QStringLiteral("FormDJQ_Main"));
    setWindowTitle(QStringLiteral("代金券管理"));
    auto* root = new QVBoxLayout(this);
    auto* tools = new QHBoxLayout;
    guardedButton(this, tools, "tbHZ", "汇总[&H]", [this] { tbHZClick(); });
    guardedButton(this, tools, "tbAdd", "新增[&A]", [this] { tbAddClick(); });
    guardedButton(this, tools, "tbEdit", "编辑[&E]", [this] { tbEditClick(); });
    guardedButton(this, tools, "tbDelete", "删除[&D]", [this] { tbDeleteClick(); });
    guardedButton(this, tools, "tbDC", "导出[&O]", [this] { tbDCClick(); });
    guardedButton(this, tools, "tbPrint", "打印[&P]", [this] { tbPrintClick(); });
    guardedButton(this, tools, "tbExit", "退出[&X]", [this] { close(); });
    tools->addStretch(1);
    root->addLayout(tools);

    auto* filter = new QHBoxLayout;
    ComboBox_sd = new QComboBox(this);
    ComboBox_sd->setObjectName(QStringLiteral("ComboBox_sd"));
    DMWindows::FillPeriodCombo(ComboBox_sd);
    DateFrom = new QDateEdit(this);
    DateTo = new QDateEdit(this);
    for (QDateEdit* d : {DateFrom, DateTo})
        d->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    filter->addWidget(ComboBox_sd);
    filter->addWidget(DateFrom);
    filter->addWidget(new QLabel(QStringLiteral("至"), this));
    filter->addWidget(DateTo);
    filter->addStretch(1);
    root->addLayout(filter);

    auto* body = new QHBoxLayout;
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh1->beginUpdate();
    for (const auto& [field, title] : {std::pair{"MC", "代金券名称"},
                                       {"RQ", "发行日期"},
                                       {"SL", "发行数量"},
                                       {"MZ", "面值"},
                                       {"QH", "起始号码"},
                                       {"ZH", "截止号码"},
                                       {"QQ", "起始效期"},
                                       {"ZQ", "截止效期"},
                                       {"CZY", "操作员"},
                                       {"BZ", "备注"}})
        DBGridEh1->addColumn(QLatin1String(field), QString::fromUtf8(title), 80);
    DBGridEh1->endUpdate();
    DBGridEh1->setDataset(&SQL_ZB);
    body->addWidget(DBGridEh1, 3);
    auto* side = new QVBoxLayout;
    auto* states = new QHBoxLayout;
    rb_all = new QRadioButton(QStringLiteral("全部"), this);
    rb_unused = new QRadioButton(QStringLiteral("未使用"), this);
    rb_used = new QRadioButton(QStringLiteral("已使用"), this);
    rb_all->setChecked(true);
    for (QRadioButton* rb : {rb_all, rb_unused, rb_used}) {
        states->addWidget(rb);
        // clicked fires once per user choice, whereas toggled would fire for both the button going
        // off and the one going on and so reload the coupons twice.
        connect(rb, &QRadioButton::clicked, this, [this] { SQL_ZBAfterScroll(); });
    }
    side->addLayout(states);
    DBGridEh2 = new DBGrid(this);
    DBGridEh2->setObjectName(QStringLiteral("DBGridEh2"));
    DBGridEh2->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGridEh2->beginUpdate();
    DBGridEh2->addColumn(QStringLiteral("HM"), QStringLiteral("代金券编号"), 90);
    DBGridEh2->addColumn(QStringLiteral("ID"), QStringLiteral("销售单编号"), 110);
    DBGridEh2->endUpdate();
    DBGridEh2->setDataset(&SQL_MX);
    side->addWidget(DBGridEh2, 1);
    Label_Sum = new QLabel(this);
    Label_Sum->setObjectName(QStringLiteral("Label_Sum"));
    side->addWidget(Label_Sum);
    body->addLayout(side, 1);
    root->addLayout(body, 1);

    auto* group = new QGroupBox(QStringLiteral("代金券促销"), this);
    auto* options = new QHBoxLayout(group);
    auto check = [&](const char* name, const char* caption) {
        auto* box = new QCheckBox(QString::fromUtf8(caption), group);
        box->setObjectName(QLatin1String(name));
        options->addWidget(box);
        return box;
    };
    CheckBox_QY = check("CheckBox_QY", "启用代金券促销");
    CheckBox_DZ = check("CheckBox_DZ", "特价(不打折)商品除外");
    CheckBox_HY = check("CheckBox_HY", "仅适用于会员");
    options->addWidget(new QLabel(QStringLiteral("消费金额满："), group));
    Edit_MZJE = lineEdit(group, "Edit_MZJE", 16);
    options->addWidget(Edit_MZJE);
    options->addWidget(new QLabel(QStringLiteral("抵扣金额："), group));
    Edit_DKJE = lineEdit(group, "Edit_DKJE", 16);
    options->addWidget(Edit_DKJE);
    CheckBox_JF = check("CheckBox_JF", "允许积分");
    CheckBox_BH = check("CheckBox_BH", "忽略代金券编号");
    root->addWidget(group);

    connect(ComboBox_sd, &QComboBox::activated, this, [this] { ComboBox_sdChange(); });
    // Scrolling through the batches reloads the coupons from inside a signal. A database error is
    // caught here because exceptions must not pass through Qt's signal delivery.
    connect(&SQL_ZB, &Dataset::currentChanged, this, [this] {
        try {
            SQL_ZBAfterScroll();
        } catch (const DbError& e) {
            warnOwner(this, e.text());
        }
    });
    resize(1000, 560);
}

TFormDJQ_Main::~TFormDJQ_Main() = default;

void TFormDJQ_Main::FormCreate() {
    DateFrom->setDate(QDate(ServerDate.year(), 1, 1));
    DateTo->setDate(ServerDate);
    Label_Sum->clear();
    // options_ remembers what was stored, and FormClose compares the boxes against it to decide
    // whether to write.
    options_ = CashCoupons::readOptions(db());
    CheckBox_QY->setChecked(options_.DJQ_QY);
    CheckBox_DZ->setChecked(options_.DJQ_DZ);
    CheckBox_HY->setChecked(options_.DJQ_HY);
    CheckBox_JF->setChecked(options_.DJQ_JF);
    CheckBox_BH->setChecked(options_.DJQ_BH);
    // Fifteen digits let an ordinary amount survive the trip through the text box: 0.1 shows as
    // "0.1" and reads back as the same double, so an untouched box does not look like a change.
    Edit_MZJE->setText(QString::number(options_.DJQ_MZJE, 'g', 15));
    Edit_DKJE->setText(QString::number(options_.DJQ_DKJE, 'g', 15));
}

CashCoupons::Options TFormDJQ_Main::shownOptions() const {
    CashCoupons::Options o;
    o.DJQ_QY = CheckBox_QY->isChecked();
    o.DJQ_DZ = CheckBox_DZ->isChecked();
    o.DJQ_HY = CheckBox_HY->isChecked();
    o.DJQ_JF = CheckBox_JF->isChecked();
    o.DJQ_BH = CheckBox_BH->isChecked();
    // An empty or unreadable amount reads as 0.
    o.DJQ_MZJE = Edit_MZJE->text().toDouble();
    o.DJQ_DKJE = Edit_DKJE->text().toDouble();
    return o;
}

// Writes the promotion options if they differ from options_. A failed write is reported, but the
// datasets are closed all the same, and options_ keeps the old values because it is assigned after
// the write succeeds.
void TFormDJQ_Main::FormClose() {
    const CashCoupons::Options shown = shownOptions();
    if (!(shown == options_)) {
        try {
            CashCoupons::saveOptions(db(), shown);
            options_ = shown;
        } catch (const DbError& e) {
            MsgBoxWithReason(this, QStringLiteral("代金券促销设置保存失败！"), e.text(), kTip,
                             MB::OK | MB::ICONWARNING);
        }
    }
    SQL_MX.close();
    SQL_ZB.close();
}

// Sets the two dates without querying. The list changes when the user next presses the tbHZ
// button.
void TFormDJQ_Main::ComboBox_sdChange() {
    DMWindows::ApplyPeriod(ComboBox_sd->currentText(), DateFrom, DateTo);
}

// Lists the batches issued in the period, both end days included. The bounds are passed as
// yyyy-MM-dd text and compared with the column's date text; in that form text order equals date
// order.
void TFormDJQ_Main::tbHZClick() {
    {
        const WaitCursor wait;
        SQL_ZB.open(QStringLiteral("select * from DJQ_ZB where ") +
                        db().dialect().dateText(QStringLiteral("RQ")) +
                        QStringLiteral(" between ? and ? order by PH"),
                    {DateFrom->date().toString(Qt::ISODate), DateTo->date().toString(Qt::ISODate)});
    }
    // Called directly as well, so that an empty result also clears the old coupons and the label.
    SQL_ZBAfterScroll();
}

// Loads the coupons of the current batch, filtered by the radio buttons on ZT: 0 for unused, 1 for
// used, no condition for all. Without a current batch it closes the coupon list, so coupons of an
// earlier batch do not stay on screen.
void TFormDJQ_Main::SQL_ZBAfterScroll() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty()) {
        SQL_MX.close();
        Label_Sum->clear();
        return;
    }
    QString sql = QStringLiteral("select HM,ID,ZT from DJQ_MX where PH=?");
    if (rb_unused->isChecked())
        sql += QStringLiteral(" and ZT=0");
    else if (rb_used->isChecked())
        sql += QStringLiteral(" and ZT=1");
    SQL_MX.open(sql + QStringLiteral(" order by HM"), {SQL_ZB.asString(QStringLiteral("PH"))});
    // The count is that of the filtered list: with 100 coupons of which 30 are used, the "used"
    // button passes 30 to the label.
    Label_Sum->setText(
        CashCoupons::summaryLabel(SQL_MX.recordCount(), SQL_ZB.asFloat(QStringLiteral("MZ"))));
}

void TFormDJQ_Main::runBatchDialog(QWidget* owner, Dataset* list) {
    TFormDJQ_Add dialog(owner, list);
    Prompt::instance().runModal(&dialog);
}

// Queries again after a change and chooses the row to show. With last set it goes to the end of
// the PH order, otherwise it looks for batchNo, and an empty batchNo leaves the row where opening
// the query put it.
void TFormDJQ_Main::relist(const QString& batchNo, bool last) {
    tbHZClick();
    if (last)
        SQL_ZB.last();
    else if (!batchNo.isEmpty())
        SQL_ZB.locate(QStringLiteral("PH"), batchNo);
    SQL_ZBAfterScroll();
}

void TFormDJQ_Main::tbAddClick() {
    runBatchDialog(this, nullptr);
    relist(QString(), true);
}

void TFormDJQ_Main::tbEditClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    // Taken before the dialog opens, because the step buttons there move this same dataset.
    // Afterwards the list returns to the batch the edit began with, not the one the user stepped
    // to.
    const QString batchNo = SQL_ZB.asString(QStringLiteral("PH"));
    runBatchDialog(this, &SQL_ZB);
    relist(batchNo, false);
}

// Deletes the current batch after two hurdles: a batch with a used coupon is refused outright,
// before any question is asked, and otherwise the user must answer Yes, with No as the default.
void TFormDJQ_Main::tbDeleteClick() {
    if (!SQL_ZB.isOpen() || SQL_ZB.isEmpty())
        return;
    const QString batchNo = SQL_ZB.asString(QStringLiteral("PH"));
    if (CashCoupons::hasUsedCoupon(db(), batchNo)) {
        Prompt::instance().message(this, QStringLiteral("该代金券已有使用记录，不能删除！"), kTip,
                                   MB::OK | MB::ICONWARNING);
        return;
    }
    if (Prompt::instance().message(this, QStringLiteral("您确信要删除当前行吗?"), kTip,
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    CashCoupons::deleteBatch(db(), batchNo);
    relist(QString(), false);
}

// Exports the batches of the last query, even if the dates were changed since. Before the first
// query there is nothing open and the button does nothing.
void TFormDJQ_Main::tbDCClick() {
    if (SQL_ZB.isOpen())
        DMWindows::ExportToExcel(SQL_ZB, windowTitle(), QStringLiteral("黑体"), 18);
}

void TFormDJQ_Main::tbPrintClick() {
    if (SQL_ZB.isOpen())
        DMWindows::PrintDataSetTable(windowTitle(), QString(),
                                     QStringLiteral("制表日期：") +
                                         ServerDate.toString(QStringLiteral("yyyy-MM-dd")),
                                     SQL_ZB, 9, true, 1, 0);
}
