/*
 * Runs the dialog that takes one payment on a sale. The constructor builds the controls, then
 * open() lists the methods, draws a number and fills the receipt, and showReceipt copies the
 * receipt into the controls. Edits go the other way, into SQL_ZB or through chooseMethod, until
 * btOKClick checks, confirms and closes the dialog. Everything hangs on whether the receipt is
 * open: while it is closed the fields stay blank, edits are ignored and OK is disabled.
 */
#include "frontdesk/counter/ui/JS_SKD_POSForm.h"

#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "platform/ui/qt/WaitCursor.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/ui/DMFormWindows.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

void warn(QWidget* owner, const QString& text) {
    MsgBox(owner, text, kTip, MB::OK | MB::ICONWARNING);
}

using DecimalRounding::moneyText;

} // namespace

TFormJS_SKD_POS::TFormJS_SKD_POS(QWidget* owner, const QString& saleBillNo)
    : QDialog(owner), methodList(&TFormDM::Instance().MainConnection),
      receipt_(std::make_unique<CounterReceipt>(TFormDM::Instance().MainConnection)) {
    setObjectName(QStringLiteral("FormJS_SKD_POS"));
    setWindowTitle(QStringLiteral("收款单"));
    auto* root = new QVBoxLayout(this);
    auto* grid = new QGridLayout;
    int row = 0;
    auto label = [&](const char* text, int r, int c) {
        grid->addWidget(new QLabel(QString::fromUtf8(text), this), r, c,
                        Qt::AlignRight | Qt::AlignVCenter);
    };
    // Caption and value take two neighbouring columns: c 0 puts the value in column 1, c 2 in
    // column 3.
    auto shown = [&](const char* name, const char* text, int r, int c) {
        label(text, r, c);
        auto* l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        grid->addWidget(l, r, c + 1);
        return l;
    };
    label("单据编号：", row, 0);
    Edit_ID = new QLineEdit(this);
    Edit_ID->setObjectName(QStringLiteral("Edit_ID"));
    Edit_ID->setReadOnly(true);
    Edit_ID->setFocusPolicy(Qt::NoFocus);
    grid->addWidget(Edit_ID, row, 1);
    label("收款日期：", row, 2);
    DateTimePicker1 = new QDateEdit(this);
    DateTimePicker1->setObjectName(QStringLiteral("DateTimePicker1"));
    DateTimePicker1->setDisplayFormat(QStringLiteral("yyyy-MM-dd"));
    // For display only; the receipt takes its RQ from newBillDefaults.
    DateTimePicker1->setEnabled(false);
    grid->addWidget(DateTimePicker1, row, 3);
    ++row;
    DBText_DWMC = shown("DBText_DWMC", "客户：", row, 0);
    DBText_DJID = shown("DBText_DJID", "销售单号：", row, 2);
    ++row;
    DBText_YJS = shown("DBText_YJS", "应收金额：", row, 0);
    DBText_EJS = shown("DBText_EJS", "已付金额：", row, 2);
    ++row;
    DBText_WJS = shown("DBText_WJS", "未付金额：", row, 0);
    label("结算方式：", row, 2);
    DBLookupComboboxEh_JSFS = new QComboBox(this);
    DBLookupComboboxEh_JSFS->setObjectName(QStringLiteral("DBLookupComboboxEh_JSFS"));
    grid->addWidget(DBLookupComboboxEh_JSFS, row, 3);
    ++row;
    label("本次收款：", row, 0);
    DBEdit_ZJE = new QLineEdit(this);
    DBEdit_ZJE->setObjectName(QStringLiteral("DBEdit_ZJE"));
    grid->addWidget(DBEdit_ZJE, row, 1);
    label("备注：", row, 2);
    DBEdit_BZ = new QLineEdit(this);
    DBEdit_BZ->setObjectName(QStringLiteral("DBEdit_BZ"));
    if (!InputMethod.isEmpty())
        DBEdit_BZ->setProperty("InputMethod", InputMethod);
    grid->addWidget(DBEdit_BZ, row, 3);
    root->addLayout(grid);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    btOK = new QPushButton(QStringLiteral("审核通过(&T)"), this);
    btOK->setObjectName(QStringLiteral("btOK"));
    // Without this, Enter in a box could press the button, while keyPressEvent uses Enter to move
    // to the next field.
    btOK->setAutoDefault(false);
    btExit = new QPushButton(QStringLiteral("退出(&E)"), this);
    btExit->setObjectName(QStringLiteral("btExit"));
    btExit->setAutoDefault(false);
    buttons->addWidget(btOK);
    buttons->addWidget(btExit);
    root->addLayout(buttons);

    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // activated comes only from the user's choice, so filling the list or setting the index in
    // showReceipt does not choose a method again.
    connect(DBLookupComboboxEh_JSFS, &QComboBox::activated, this,
            [this] { DBLookupComboboxEh_JSFSKeyValueChanged(); });
    // editingFinished also comes when the focus merely leaves the box. The modified flag lets
    // through only what the clerk typed.
    connect(DBEdit_ZJE, &QLineEdit::editingFinished, this, [this] {
        if (DBEdit_ZJE->isModified())
            ZJESetText(DBEdit_ZJE->text().trimmed());
    });
    // The remark is stored at each keystroke, so btOKClick has nothing left to collect from this
    // box.
    connect(DBEdit_BZ, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (receipt_->isOpen())
            receipt_->SQL_ZB.setValue(QStringLiteral("BZ"), text);
    });
    // OK is enabled as the last step of open(). Whichever way that stops early, the dialog still
    // appears but can only be left.
    btOK->setEnabled(false);
    try {
        open(saleBillNo);
    } catch (const DbError& e) {
        warn(this, e.text());
        // The error may come when the receipt is already partly filled. Closing it keeps later
        // edits away from it and makes showReceipt blank the fields.
        receipt_->close();
    }
    showReceipt();
}

TFormJS_SKD_POS::~TFormJS_SKD_POS() {
    // receipt_ is destroyed before the base class deletes the child widgets, so a late signal from
    // a box would reach a handler that has no receipt.
    DisconnectChildren(this);
}

TFormJS_SKD_POS* TFormJS_SKD_POS::CreateForCustomer(QWidget* owner, const QString& saleBillNo) {
    return new TFormJS_SKD_POS(owner, saleBillNo);
}

void TFormJS_SKD_POS::open(const QString& saleBillNo) {
    DateTimePicker1->setDate(ServerDate);
    // Each item carries its BM as data: showReceipt finds the item by it, and the change handler
    // finds the row of methodList.
    methodList.open(CounterReceipt::methodsSql());
    for (int r = 0; r < methodList.recordCount(); ++r)
        DBLookupComboboxEh_JSFS->addItem(methodList.valueAt(r, "MC").toString(),
                                         methodList.valueAt(r, "BM"));
    // Both rights are needed. A refusal returns before a number is drawn and leaves the receipt
    // unopened.
    if (TFormDM::DenyBill(QStringLiteral("SKD"), QStringLiteral("See")) ||
        TFormDM::DenyBill(QStringLiteral("SKD"), QStringLiteral("Add")))
        return;
    const QString number = TFormDM::NextBillNo(QStringLiteral("SKD"));
    // The window enters new receipts only.
    if (!receipt_->connection()
             .scalar(QStringLiteral("select ID from SKD_ZB where ID=?"), {number})
             .isNull()) {
        warn(this, QStringLiteral("该单号已存在！"));
        return;
    }
    if (!receipt_->startForSale(number, saleBillNo)) {
        receipt_->close();
        return;
    }
    Edit_ID->setText(number);
    // locate also moves methodList to the row that chooseMethod reads. A default that is not among
    // the enabled methods is passed over, and check() then refuses until the clerk picks one.
    if (methodList.locate(QStringLiteral("BM"), DefaultSettlementMethod))
        receipt_->chooseMethod(methodList);
    btOK->setEnabled(true);
}

void TFormJS_SKD_POS::showReceipt() {
    const bool open = receipt_->isOpen();
    const Dataset& h = receipt_->SQL_ZB;
    const Dataset& line = receipt_->SQL_MX;
    // The sale's figures come from the first detail line, so they are read only when there is one.
    const bool hasLine = open && !line.isEmpty();
    DBText_DWMC->setText(open ? h.asString(QStringLiteral("DWMC")) : QString());
    DBText_DJID->setText(hasLine ? line.valueAt(0, QStringLiteral("DJID")).toString() : QString());
    DBText_YJS->setText(hasLine ? moneyText(line.valueAt(0, QStringLiteral("YJS")).toDouble())
                                : QString());
    DBText_EJS->setText(hasLine ? moneyText(line.valueAt(0, QStringLiteral("EJS")).toDouble())
                                : QString());
    DBText_WJS->setText(hasLine ? moneyText(line.valueAt(0, QStringLiteral("WJS")).toDouble())
                                : QString());
    DBEdit_ZJE->setText(open ? moneyText(h.asFloat(QStringLiteral("ZJE"))) : QString());
    // The text set here is the receipt's own value and must not pass for an entry of the clerk.
    DBEdit_ZJE->setModified(false);
    const QString method = open ? h.asString(QStringLiteral("JSFSBM")) : QString();
    // Index -1 leaves the box without a choice; findData gives the same for a method that is not
    // in the list.
    DBLookupComboboxEh_JSFS->setCurrentIndex(
        method.isEmpty() ? -1 : DBLookupComboboxEh_JSFS->findData(method));
}

void TFormJS_SKD_POS::DBLookupComboboxEh_JSFSKeyValueChanged() {
    const int index = DBLookupComboboxEh_JSFS->currentIndex();
    // The index is tested before its data is used. When locate finds no row, the receipt keeps the
    // method it had.
    if (!receipt_->isOpen() || index < 0 ||
        !methodList.locate(QStringLiteral("BM"), DBLookupComboboxEh_JSFS->itemData(index)))
        return;
    receipt_->chooseMethod(methodList);
}

void TFormJS_SKD_POS::ZJESetText(const QString& text) {
    if (!receipt_->isOpen())
        return;
    try {
        TFormDM::SetDecimalFieldText(receipt_->SQL_ZB, QStringLiteral("ZJE"), text,
                                     QStringLiteral("本次收款"));
    } catch (const DbError& e) {
        warn(this, e.text());
    }
    // Runs after a refused text as well, so the box shows what the receipt holds and not what was
    // typed.
    showReceipt();
}

void TFormJS_SKD_POS::btOKClick() {
    if (!receipt_->isOpen() || !receipt_->isNew())
        return;
    // The button's shortcut can fire while the amount box still has the focus, before
    // editingFinished. Without this step the check and the booking would use the previous amount.
    if (DBEdit_ZJE->isModified())
        ZJESetText(DBEdit_ZJE->text().trimmed());
    if (TFormDM::DenyBill(QStringLiteral("SKD"), QStringLiteral("OK")))
        return;
    const QString refusal = receipt_->check();
    if (!refusal.isEmpty()) {
        warn(this, refusal);
        // check() returns only a text, so the box to focus is told from its wording. If that
        // message lost the word "结算方式", the focus would go to the amount instead.
        if (refusal.contains(QStringLiteral("结算方式")))
            DBLookupComboboxEh_JSFS->setFocus();
        else
            DBEdit_ZJE->setFocus();
        return;
    }
    try {
        // Lives only inside the try block, so the normal cursor is back before the message below
        // appears.
        const WaitCursor wait;
        receipt_->confirm();
    } catch (const DbError& e) {
        // The dialog stays open after a failure, for instance when another till has taken a
        // payment meanwhile. The unpaid amount it shows is still the copy made at the start.
        MsgBoxWithReason(this, QStringLiteral("收款失败！"), e.text(), kTip,
                         MB::OK | MB::ICONWARNING);
        return;
    }
    accept();
}

void TFormJS_SKD_POS::keyPressEvent(QKeyEvent* event) {
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        // EnterToTab takes key by reference, and a 0 in it afterwards means the key was used up.
        // Otherwise Enter goes on to QDialog like other keys.
        int key = 13;
        DMWindows::EnterToTab(this, focusWidget(), key, 0);
        if (key == 0)
            return;
    }
    QDialog::keyPressEvent(event);
}
