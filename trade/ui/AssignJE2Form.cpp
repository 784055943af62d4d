/*
 * Runs the window in which received amounts and note numbers are typed onto a bill's settlement
 * lines, with points, barcode and voucher payments as further ways in. CreateForBill must build
 * it, since the constructor alone leaves split_ empty. Typed SK and PH values pass through field
 * handlers to split_, which returns a refusal text or an empty string, and the totals are then
 * read back from the header. These handlers and the blocks on inserting and deleting lines sit on
 * the caller's dataset from FormShow until giveBackEvents. Keys reach FormKeyDown through an
 * application-wide filter or keyPressEvent.
 */
#include "trade/ui/AssignJE2Form.h"

#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/DBGrid.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"
#include "shell/datamodule/NumberFormats.h"
#include "shell/ui/DMFormWindows.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

using PromptCaption::kTip;

// A flag is on only when its text is exactly "T"; any other text leaves it off.
SettlementSplit::CouponOptions optionsOf(const Dataset& row) {
    SettlementSplit::CouponOptions o;
    auto flag = [&](const char* f) { return row.asString(QLatin1String(f)) == QLatin1String("T"); };
    o.DJQ_QY = flag("DJQ_QY");
    o.DJQ_BH = flag("DJQ_BH");
    o.DJQ_DZ = flag("DJQ_DZ");
    o.DJQ_HY = flag("DJQ_HY");
    o.DJQ_MZJE = row.asFloat(QStringLiteral("DJQ_MZJE"));
    o.DJQ_DKJE = row.asFloat(QStringLiteral("DJQ_DKJE"));
    return o;
}

// The parent owns the button and the layout only places it. The text is decoded as UTF-8 because
// it arrives as a plain char string.
QPushButton* button(QWidget* parent, QLayout* row, const char* name, const char* text) {
    auto* b = new QPushButton(QString::fromUtf8(text), parent);
    b->setObjectName(QLatin1String(name));
    row->addWidget(b);
    return b;
}

} // namespace

// Each field takes its own number of decimals, else that of JE, else 2; a negative result means
// none is set, so 0 is a valid choice. If JE gives 3 and JSJE gives -1, JSJE gets 3; if JSJE gives
// 0, it stays at 0. The size is stored before the formats, which are built from it.
void TakeAmountDecimals(Dataset& lines, const QStringList& fields) {
    Dataset classes(lines.connection());
    NumberFormats formats(classes);
    int amount = formats.decimalsOf(QStringLiteral("JE"));
    if (amount < 0)
        amount = 2;
    DatasetFields& defs = DatasetFields::of(lines);
    for (const QString& f : fields) {
        const int own = formats.decimalsOf(f);
        FieldDef& d = defs.define(f, FieldKind::BCD);
        d.size = own >= 0 ? own : amount;
        d.displayFormat = d.editFormat = NumberFormats::formatText(d.size);
    }
}

// The header must have a connection, as it is dereferenced here. Null options pass a null pointer
// on to the split, which is not the same as options with every flag off. With an owner, Qt deletes
// the form along with it; without one, the caller has to.
TFormAssignJE2* TFormAssignJE2::CreateForBill(DisplayCallback display, QWidget* owner,
                                              const Dataset* options, const Dataset& methods,
                                              Dataset& lines, Dataset& header) {
    auto* form = new TFormAssignJE2(owner, header, lines);
    SettlementSplit::CouponOptions coupon;
    if (options)
        coupon = optionsOf(*options);
    form->split_ = std::make_unique<SettlementSplit>(*header.connection(), header, lines, methods,
                                                     options ? &coupon : nullptr);
    form->split_->display = std::move(display);
    return form;
}

TFormAssignJE2::TFormAssignJE2(QWidget* owner, Dataset& header, Dataset& lines)
    : QDialog(owner), header_(header), lines_(lines) {
    setObjectName(QStringLiteral("FormAssignJE2"));
    setWindowTitle(QStringLiteral("结算金额分配"));
    auto* layout = new QVBoxLayout(this);
    Label_Big = new QLabel(this);
    Label_Big->setObjectName(QStringLiteral("Label_Big"));
    QFont big = Label_Big->font();
    big.setPointSize(18);
    Label_Big->setFont(big);
    Label_Big->hide();
    layout->addWidget(Label_Big);
    DBGridEh1 = new DBGrid(this);
    DBGridEh1->setObjectName(QStringLiteral("DBGridEh1"));
    DBGridEh1->beginUpdate();
    // The last argument is true for SK and PH alone, the two fields whose typed text
    // takeOverEvents redirects to split_.
    DBGridEh1->addColumn(QStringLiteral("MC"), QStringLiteral("结算方式"), 120, false);
    DBGridEh1->addColumn(QStringLiteral("SK"), QStringLiteral("收款"), 90, true);
    DBGridEh1->addColumn(QStringLiteral("ZL"), QStringLiteral("找零"), 80, false);
    DBGridEh1->addColumn(QStringLiteral("JSJE"), QStringLiteral("实收"), 90, false);
    DBGridEh1->addColumn(QStringLiteral("PH"), QStringLiteral("票据号码"), 160, true);
    DBGridEh1->endUpdate();
    // After the columns: an open dataset on a grid without columns would add all its fields.
    DBGridEh1->setDataset(&lines_);
    layout->addWidget(DBGridEh1, 1);
    DBGridEh1->installEventFilter(this);
    // The window previews its keys: F1 to F6, "+" and "*" reach it from the grid and its cell
    // editors too (the grid would take F2 as "edit the cell", an editor "+" as text).
    qApp->installEventFilter(this);
    Label_Message = new QLabel(this);
    Label_Message->setObjectName(QStringLiteral("Label_Message"));
    Label_Message->setWordWrap(true);
    layout->addWidget(Label_Message);
    auto* row = new QHBoxLayout;
    btExchange = button(this, row, "btExchange", "积分支付(F3)");
    btWxPay = button(this, row, "btWxPay", "微信支付(F4)");
    btAliPay = button(this, row, "btAliPay", "支付宝支付(F5)");
    btVoucher = button(this, row, "btVoucher", "代金券支付(F6)");
    row->addStretch(1);
    btReset = button(this, row, "btReset", "重置(F2)");
    btOK = button(this, row, "btOK", "确定(F1或+)");
    layout->addLayout(row);
    for (QPushButton* b : {btExchange, btWxPay, btAliPay, btVoucher, btReset})
        b->hide();
    // Hiding a button does not stop its key: F3 and F6 call the click methods directly, and those
    // test isEnabled(). FormShow enables the two again when the split allows them.
    btExchange->setEnabled(false);
    btVoucher->setEnabled(false);
    connect(btOK, &QPushButton::clicked, this, [this] { btOKClick(); });
    connect(btReset, &QPushButton::clicked, this, [this] { btResetClick(); });
    connect(btExchange, &QPushButton::clicked, this, [this] { btExchangeClick(); });
    connect(btWxPay, &QPushButton::clicked, this, [this] { btWxPayClick(); });
    connect(btAliPay, &QPushButton::clicked, this, [this] { btAliPayClick(); });
    connect(btVoucher, &QPushButton::clicked, this, [this] { btVoucherClick(); });
    resize(620, 420);
}

// The filter sits on the application and the field handlers on the caller's lines, and both
// outlive this window. After a normal close giveBackEvents has already run and does nothing here.
TFormAssignJE2::~TFormAssignJE2() {
    qApp->removeEventFilter(this);
    giveBackEvents();
}

void TFormAssignJE2::warn(const QString& text) {
    MsgBox(this, text, kTip, MB::OK | MB::ICONWARNING);
}

// recNo() counts from 1 and the split's rows from 0, so record 3 is row 2. An empty dataset gives
// -1, which both text handlers take as nothing to do.
int TFormAssignJE2::currentRow() const {
    return lines_.isEmpty() ? -1 : lines_.recNo() - 1;
}

// The previous handlers are kept for giveBackEvents. Returning false from the two before-handlers
// refuses the action, so the user cannot add or remove lines from the grid; the window's own work
// gets past this through unlocked().
void TFormAssignJE2::takeOverEvents() {
    oldBeforeInsert_ = lines_.beforeInsert;
    oldBeforeDelete_ = lines_.beforeDelete;
    lines_.beforeInsert = [](Dataset&) { return false; };
    lines_.beforeDelete = [](Dataset&) { return false; };
    DatasetFields& fields = DatasetFields::of(lines_);
    // Each definition is used before the next is made: defining a field may move the others.
    FieldDef& sk = fields.define(QStringLiteral("SK"), FieldKind::BCD);
    oldSK_ = sk.onSetText;
    sk.onSetText = [this](Dataset&, const QString&, const QString& text) { SQL_JSSKSetText(text); };
    FieldDef& ph = fields.define(QStringLiteral("PH"));
    oldPH_ = ph.onSetText;
    ph.onSetText = [this](Dataset&, const QString&, const QString& text) { SQL_JSPHSetText(text); };
}

// Lifts the insert and delete blocks while fn runs, so that split_ may change the set of lines in
// confirm() and reset(), then puts them back.
template <class Fn> void TFormAssignJE2::unlocked(Fn&& fn) {
    auto insert = std::move(lines_.beforeInsert);
    auto remove = std::move(lines_.beforeDelete);
    // A moved-from std::function is left in an unspecified state, so both are emptied explicitly
    // before fn runs.
    lines_.beforeInsert = nullptr;
    lines_.beforeDelete = nullptr;
    fn();
    lines_.beforeInsert = std::move(insert);
    lines_.beforeDelete = std::move(remove);
}

// A window that was never shown has taken nothing over, and its empty saved handlers would wipe
// the caller's. closed_ lets done, closeEvent and the destructor all end up here while the work
// runs once.
void TFormAssignJE2::giveBackEvents() {
    if (!shown_ || closed_)
        return;
    closed_ = true;
    lines_.beforeInsert = oldBeforeInsert_;
    lines_.beforeDelete = oldBeforeDelete_;
    DatasetFields& fields = DatasetFields::of(lines_);
    fields.define(QStringLiteral("SK")).onSetText = oldSK_;
    fields.define(QStringLiteral("PH")).onSetText = oldPH_;
}

// Counter mode writes the totals into the large label, because FormShow hides the ZL and JSJE
// columns there; otherwise they go into the grid's footer. The figures come from the header, so
// this has to follow any call on split_ that may change them.
void TFormAssignJE2::showTotals() {
    const auto fmt = DecimalRounding::moneyText;
    if (split_->counterMode()) {
        Label_Big->setText(QStringLiteral("应收：") + fmt(header_.asFloat(QStringLiteral("YJS"))) +
                           QStringLiteral("  收款：") + fmt(header_.asFloat(QStringLiteral("SK"))) +
                           QStringLiteral("  欠款：") +
                           fmt(header_.asFloat(QStringLiteral("WJS"))) +
                           QStringLiteral("  找零：") + fmt(header_.asFloat(QStringLiteral("ZL"))));
        return;
    }
    DBGridEh1->beginUpdate();
    const struct {
        const char* field;
        QString text;
    } footers[] = {
        {"SK", fmt(header_.asFloat(QStringLiteral("SK")))},
        {"ZL", TFormDM::FormatNumber(12, 2, false, header_.asFloat(QStringLiteral("ZL")))},
        // Two footer rows: one line would not fit the column.
        {"JSJE", QStringLiteral("合计 ") + fmt(header_.asFloat(QStringLiteral("XJS"))) +
                     QStringLiteral("\n欠款 ") + fmt(header_.asFloat(QStringLiteral("WJS")))}};
    for (const auto& f : footers) {
        const int c = DBGridEh1->indexOfField(QLatin1String(f.field));
        if (c < 0)
            continue;
        DBGridEh1->column(c).footer = DBGridColumn::Footer::Text;
        DBGridEh1->column(c).footerText = f.text;
    }
    DBGridEh1->endUpdate();
    // Both, or the footer with the totals and what is still owed stays hidden.
    DBGridEh1->setFooterRowCount(2);
    DBGridEh1->setSumListActive(true);
}

void TFormAssignJE2::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Show events also come when a window is restored after being minimised; the set-up must not
    // run again then.
    if (!shown_)
        FormShow();
}

void TFormAssignJE2::FormShow() {
    if (shown_)
        return;
    shown_ = true;
    // Comes first, because audited(), counterMode(), the enabled flags and the message are all
    // read from split_ below.
    split_->show();
    TakeAmountDecimals(lines_,
                       {QStringLiteral("SK"), QStringLiteral("ZL"), QStringLiteral("JSJE")});
    if (split_->audited()) {
        DBGridEh1->setEnabled(false);
        Label_Message->hide();
        showTotals();
        return;
    }
    takeOverEvents();
    const bool counter = split_->counterMode();
    if (counter) {
        Label_Big->show();
        for (QPushButton* b : {btExchange, btWxPay, btAliPay, btVoucher})
            b->show();
        for (const char* f : {"ZL", "JSJE"}) {
            const int c = DBGridEh1->indexOfField(QLatin1String(f));
            if (c >= 0)
                DBGridEh1->setColumnHidden(c, true);
        }
    }
    // Points do not depend on counter mode, so the button is shown here even when the other
    // payment buttons stay hidden.
    if (split_->pointsEnabled) {
        btExchange->show();
        btExchange->setEnabled(true);
    }
    btVoucher->setEnabled(split_->couponEnabled);
    // Without a message the label disappears, except in counter mode, where it stays and shows the
    // neutral text set below.
    if (split_->message.isEmpty() && !counter)
        Label_Message->hide();
    Label_Message->setText(split_->message.isEmpty() ? QStringLiteral("无提示信息")
                                                     : split_->message);
    btReset->show();
    showTotals();
    // Typing starts in the received column of the current line.
    DBGridEh1->setFocus();
    const int received = DBGridEh1->indexOfField(QStringLiteral("SK"));
    if (received >= 0 && !lines_.isEmpty())
        DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(lines_.recNo() - 1, received));
}

void TFormAssignJE2::SQL_JSSKSetText(const QString& text) {
    const int row = currentRow();
    if (row < 0)
        return;
    double value = 0;
    // True when the text was refused (and said so); empty text is 0.
    if (TFormDM::ParseDecimalField(lines_, QStringLiteral("SK"), text, QStringLiteral("收款"),
                                   value))
        return;
    // The handler does not store the value itself but leaves that to split_. The totals are
    // redrawn after a refusal too, so the screen follows the header either way.
    const QString why = split_->enterReceived(row, value);
    if (!why.isEmpty())
        warn(why);
    showTotals();
}

void TFormAssignJE2::SQL_JSPHSetText(const QString& text) {
    const int row = currentRow();
    if (row < 0)
        return;
    // A note number carries no amount, so the totals are not redrawn.
    const QString why = split_->enterNote(row, text);
    if (!why.isEmpty())
        warn(why);
}

void TFormAssignJE2::btOKClick() {
    QString why;
    // Confirming runs with the line blocks lifted. A refusal keeps the window open with the blocks
    // back in place, ready for a correction.
    unlocked([&] { why = split_->confirm(); });
    if (!why.isEmpty()) {
        warn(why);
        DBGridEh1->setFocus();
        return;
    }
    // Must precede accept(), which leads through done() to FormCloseQuery; with the flag still
    // false, the confirmed split would be discarded there.
    okPressed = true;
    accept();
}

void TFormAssignJE2::btResetClick() {
    unlocked([this] { split_->reset(); });
    showTotals();
    DBGridEh1->setFocus();
}

void TFormAssignJE2::btExchangeClick() {
    if (!btExchange->isEnabled())
        return;
    bool ok = false;
    // The same return value carries the success text or the refusal, and ok tells which one it is.
    const QString text = split_->pointsForCash(ok);
    if (ok)
        MsgBox(this, text, kTip, MB::OK);
    else
        warn(text);
    showTotals();
    DBGridEh1->setFocus();
}

void TFormAssignJE2::btVoucherClick() {
    if (!btVoucher->isEnabled())
        return;
    // Checked before the prompt, so nobody types a voucher number that has no settlement line to
    // go to.
    if (split_->lineOfKind(4) < 0) {
        warn(QStringLiteral("没有找到与[代金券]相对应的结算方式！"));
        return;
    }
    QString number;
    if (!DMWindows::InputQuery(QStringLiteral("代金券输入"), QStringLiteral("请输入代金券编号："),
                               0, number))
        return;
    bool ok = false;
    // A database error is shown like a refusal and the window stays open; the totals are redrawn
    // in either case.
    try {
        const QString why = split_->addCoupon(number, ok);
        if (!ok)
            warn(why);
    } catch (const DbError& e) {
        warn(e.text());
    }
    showTotals();
    DBGridEh1->setFocus();
}

void TFormAssignJE2::barcodePay(BarcodePayBridge::Kind kind) {
    // Asked before the prompt, so a payment that cannot go ahead never requests a code. F4 and F5
    // work even while their buttons are hidden, which makes this the check that counts.
    const QString refusal = split_->barcodeRefusal(kind);
    if (!refusal.isEmpty()) {
        warn(refusal);
        return;
    }
    QString code;
    if (!DMWindows::InputQuery(SettlementSplit::payName(kind), QStringLiteral("请输入付款码："), 0,
                               code))
        return;
    bool ok = false;
    const QString text = split_->barcodePay(kind, code.trimmed(), ok);
    MsgBox(this, text, kTip, MB::OK | (ok ? MB::ICONINFORMATION : MB::ICONWARNING));
    showTotals();
    // After a successful payment the next step is usually to confirm, so OK gets the focus; after
    // a failure the user goes back to the amounts.
    if (ok)
        btOK->setFocus();
    else
        DBGridEh1->setFocus();
}

// The caller's handlers are put back before discard(), so the insert and delete blocks of this
// window no longer apply while the split is undone. giveBackEvents sets closed_, and a repeated
// call then returns at once.
bool TFormAssignJE2::FormCloseQuery() {
    if (closed_)
        return true;
    giveBackEvents();
    if (!okPressed)
        split_->discard();
    return true;
}

void TFormAssignJE2::done(int result) {
    FormCloseQuery();
    QDialog::done(result);
}

// QDialog's own handler, which would go through reject() and done(), is not called, so the
// clean-up is done here. As okPressed is false unless OK was confirmed, closing by the title bar
// discards the split.
void TFormAssignJE2::closeEvent(QCloseEvent* event) {
    FormCloseQuery();
    event->accept();
}

// Returns 1 when the key is used up and 0 when it should go on to its normal target.
int TFormAssignJE2::FormKeyDown(int key) {
    // What is being typed in a cell counts before a keyed action (a reset or Esc drops it).
    static const QList<int> keyed = {Qt::Key_F1, Qt::Key_Plus, Qt::Key_F3,      Qt::Key_F4,
                                     Qt::Key_F5, Qt::Key_F6,   Qt::Key_Asterisk};
    // A refused cell edit uses up the key without its action: F3 after an invalid amount shows the
    // refusal and exchanges no points.
    if (keyed.contains(key) && !DBGridEh1->postEdit())
        return 1;
    switch (key) {
    case Qt::Key_Escape:
        reject();
        return 1;
    case Qt::Key_F1:
    case Qt::Key_Plus:
        btOKClick();
        return 1;
    case Qt::Key_F2:
        btResetClick();
        return 1;
    case Qt::Key_F3:
        btExchangeClick();
        return 1;
    case Qt::Key_F4:
        btWxPayClick();
        return 1;
    case Qt::Key_F5:
        btAliPayClick();
        return 1;
    case Qt::Key_F6:
        btVoucherClick();
        return 1;
    case Qt::Key_Asterisk:
        DBGridEh1->setFocus();
        return 1;
    default:
        return 0;
    }
}

// Enter in the SK column goes to OK once the settled total matches the amount due, and otherwise
// to the same column of the next line. Returning true keeps the key from the grid, also when the
// typed value was refused.
bool TFormAssignJE2::DBGridEh1KeyPress(int key) {
    if ((key != Qt::Key_Return && key != Qt::Key_Enter) || lines_.isEmpty())
        return false;
    // The typed amount is taken (or refused) before the totals decide where Enter goes.
    if (!DBGridEh1->postEdit())
        return true;
    const int column = DBGridEh1->currentIndex().column();
    // The difference is rounded to 2 places so that floating-point residue does not count: XJS
    // 99.996 against YJS 100 gives -0.004, which rounds to 0, while 99.99 gives -0.01 and moves on
    // to the next line.
    if (column == DBGridEh1->indexOfField(QStringLiteral("SK")) &&
        DecimalRounding::roundHalfAway(
            header_.asFloat(QStringLiteral("XJS")) - header_.asFloat(QStringLiteral("YJS")), 2) ==
            0) {
        btOK->setFocus();
        return true;
    }
    // recNo() is 1-based, so with 3 lines record 1 leads to 2, and record 3 gives 3 % 3 + 1 = 1,
    // the first again. qMax covers a grid without a current cell, whose column is -1.
    const int next = lines_.recNo() % lines_.recordCount() + 1;
    DBGridEh1->setCurrentIndex(DBGridEh1->model()->index(next - 1, qMax(0, column)));
    return true;
}

bool TFormAssignJE2::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return QDialog::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    // A key reaches the focused control first and then its parents; look at it only once.
    auto* target = qobject_cast<QWidget*>(watched);
    // The filter sees key presses for the whole application; isAncestorOf leaves out other
    // windows, including prompts opened from this one. Esc is left to the focused control first,
    // so that a cell editor can drop its text, and closes the window only if it comes through to
    // keyPressEvent.
    if (target && target == QApplication::focusWidget() && isAncestorOf(target) &&
        key != Qt::Key_Escape && FormKeyDown(key))
        return true;
    // The grid is filtered through qApp and directly, so a key that nothing used arrives here
    // twice; neither helper changes anything for such a key.
    if (watched == DBGridEh1 && DBGridEh1KeyPress(key))
        return true;
    return QDialog::eventFilter(watched, event);
}

// Catches what the filter let pass: an Esc no child used, and keys sent to the dialog itself,
// which isAncestorOf does not count as its own child.
void TFormAssignJE2::keyPressEvent(QKeyEvent* event) {
    if (FormKeyDown(event->key()))
        return;
    QDialog::keyPressEvent(event);
}
