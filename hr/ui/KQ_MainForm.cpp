/*
 * Signs employees in and out for a shift, with absence and leave as variants. A one-second timer
 * shows the server's time and, when the day changes, picks the default shift again. Typing a code
 * drops the employee found before; leaving the field looks the new one up. Signing in gathers the
 * controls into one request, and the answer says which control gets the focus. The records, the
 * summary and the shift list open as dialogs from here, and function keys reach the same handlers
 * as the mouse.
 */
#include "hr/ui/KQ_MainForm.h"

#include "hr/ui/KQ_BCForm.h"
#include "hr/ui/KQ_HZBForm.h"
#include "hr/ui/KQ_MXBForm.h"
#include "masterdata/ui/GridTools.h"
#include "platform/core/DateFormats.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "platform/ui/qt/ChildHandlers.h"
#include "shell/business/BLL_2.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/FormRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace {

QLabel* label(QWidget* parent, const char* text) {
    return new QLabel(QString::fromUtf8(text), parent);
}

// Hands the widget back with its own type, so it can be created, named and stored in one
// expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

} // namespace

TFormKQ_Main::TFormKQ_Main(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormKQ_Main"));
    setWindowTitle(QStringLiteral("考勤管理"));
    auto* root = new QVBoxLayout(this);
    auto* group = new QGroupBox(QStringLiteral("员工签到"), this);
    root->addWidget(group);
    auto* grid = new QGridLayout(group);

    Edit_Time = named(new QLineEdit(group), "Edit_Time");
    Edit_Time->setReadOnly(true);
    grid->addWidget(label(group, "签到时间："), 0, 0);
    grid->addWidget(Edit_Time, 0, 1, 1, 3);

    DBLookupComboboxEh_BC = named(new QComboBox(group), "DBLookupComboboxEh_BC");
    // The drop-down is a table so that it can show all four columns: code, name, start and end.
    // Model column 1 makes the closed box show the name, which btnQDClick() reads as its current
    // text.
    auto* shiftView = new QTableView(DBLookupComboboxEh_BC);
    shiftView->setSelectionBehavior(QAbstractItemView::SelectRows);
    shiftView->verticalHeader()->hide();
    shiftView->horizontalHeader()->hide();
    DBLookupComboboxEh_BC->setModel(new QStandardItemModel(0, 4, DBLookupComboboxEh_BC));
    DBLookupComboboxEh_BC->setView(shiftView);
    DBLookupComboboxEh_BC->setModelColumn(1);
    shiftView->setMinimumWidth(260);
    grid->addWidget(label(group, "签到班次："), 1, 0);
    grid->addWidget(DBLookupComboboxEh_BC, 1, 1, 1, 3);

    RB_SB = named(new QRadioButton(QStringLiteral("上班签到"), group), "RB_SB");
    RB_XB = named(new QRadioButton(QStringLiteral("下班签到"), group), "RB_XB");
    RB_SB->setChecked(true);
    grid->addWidget(label(group, "签到类型："), 2, 0);
    grid->addWidget(RB_SB, 2, 1);
    grid->addWidget(RB_XB, 2, 2);

    Edit_BM = named(new QLineEdit(group), "Edit_BM");
    Edit_BM->setMaxLength(10);
    Edit_MC = named(new QLineEdit(group), "Edit_MC");
    Edit_MC->setReadOnly(true);
    grid->addWidget(label(group, "工    号："), 3, 0);
    grid->addWidget(Edit_BM, 3, 1);
    grid->addWidget(label(group, "姓    名："), 3, 2);
    grid->addWidget(Edit_MC, 3, 3);

    CB_KG = named(new QCheckBox(QStringLiteral("旷工(F4)"), group), "CB_KG");
    CB_QJ = named(new QCheckBox(QStringLiteral("请假(F5)"), group), "CB_QJ");
    grid->addWidget(CB_KG, 4, 1);
    grid->addWidget(CB_QJ, 4, 2);

    ComboBox_SY = named(new QComboBox(group), "ComboBox_SY");
    ComboBox_SY->setEditable(true);
    ComboBox_SY->addItems({QStringLiteral("看病"), QStringLiteral("住院"), QStringLiteral("送礼"),
                           QStringLiteral("家里来客人"), QStringLiteral("小孩过生日")});
    // An editable box would otherwise start with the first reason filled in.
    ComboBox_SY->setCurrentIndex(-1);
    ComboBox_SY->setEnabled(false);
    ComboBox_SY->setBackgroundRole(QPalette::Button);
    grid->addWidget(label(group, "请假事由："), 5, 0);
    grid->addWidget(ComboBox_SY, 5, 1, 1, 3);

    Edit_BZ = named(new QLineEdit(group), "Edit_BZ");
    Edit_BZ->setMaxLength(250);
    grid->addWidget(label(group, "备    注："), 6, 0);
    grid->addWidget(Edit_BZ, 6, 1, 1, 3);

    auto* buttons = new QHBoxLayout;
    btnQD = guardedPushButton(this, this, "btnQD", "签到(&Q)", [this] { btnQDClick(); });
    btnJL = guardedPushButton(this, this, "btnJL", "考勤记录", [this] { btnJLClick(); });
    btnHZ = guardedPushButton(this, this, "btnHZ", "考勤汇总", [this] { btnHZClick(); });
    btnBC = guardedPushButton(this, this, "btnBC", "班次设置", [this] { btnBCClick(); });
    btnExit = guardedPushButton(this, this, "btnExit", "退    出", [this] { close(); });
    for (QPushButton* b : {btnQD, btnJL, btnHZ, btnBC, btnExit})
        buttons->addWidget(b);
    root->addLayout(buttons);

    Timer1 = new QTimer(this);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this,
            [this] { runGuarded(this, [this] { Timer1Timer(); }); });
    // One switch toggles both radio buttons, one off and one on. Reacting only to the one turned
    // on runs RB_Click() once per switch.
    connect(RB_SB, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            runGuarded(this, [this] { RB_Click(); });
    });
    connect(RB_XB, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            runGuarded(this, [this] { RB_Click(); });
    });
    // textEdited reports typing only, so the setText() calls in Edit_BMExit() and clearCode()
    // don't mark the code as changed again.
    connect(Edit_BM, &QLineEdit::textEdited, this, [this] { Edit_BMChange(); });
    connect(Edit_BM, &QLineEdit::editingFinished, this,
            [this] { runGuarded(this, [this] { Edit_BMExit(); }); });
    // clicked isn't raised by setChecked(), so code that ticks these boxes must call the handler
    // itself.
    connect(CB_KG, &QCheckBox::clicked, this, [this] { CB_KGClick(); });
    connect(CB_QJ, &QCheckBox::clicked, this, [this] { CB_QJClick(); });
    resize(460, 330);
    FormCreate();
}

TFormKQ_Main::~TFormKQ_Main() {
    // The child controls are destroyed after this body, when the members are already gone; a late
    // signal, such as a field losing focus, must not reach a handler by then.
    DisconnectChildren(this);
    Timer1->stop();
}

void TFormKQ_Main::FormCreate() {
    try {
        showTime(TFormDM::GetServerDate());
        loadShifts();
        selectDefaultShift();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    // Started even after a failed read, so the clock can recover on a later tick.
    Timer1->start();
}

void TFormKQ_Main::showTime(const QDateTime& now) {
    now_ = now;
    Edit_Time->setText(DateFormats::toText(now));
}

// The chosen code is taken before the list is replaced, then searched for in the new one. The
// box's rows and shifts_ must stay in the same order, because shiftCode() uses the row as an
// index. A code that is gone leaves nothing selected.
void TFormKQ_Main::loadShifts() {
    const QString kept = shiftCode();
    shifts_ = Attendance::loadShifts(TFormDM::Instance().MainConnection);
    auto* model = static_cast<QStandardItemModel*>(DBLookupComboboxEh_BC->model());
    const QSignalBlocker block(DBLookupComboboxEh_BC);
    model->removeRows(0, model->rowCount());
    for (const AttendanceShift& s : shifts_)
        model->appendRow({new QStandardItem(s.code), new QStandardItem(s.name),
                          new QStandardItem(s.start), new QStandardItem(s.end)});
    int keep = -1;
    for (int i = 0; i < shifts_.size(); ++i)
        if (shifts_[i].code == kept)
            keep = i;
    DBLookupComboboxEh_BC->setCurrentIndex(keep);
}

QString TFormKQ_Main::shiftCode() const {
    const int i = DBLookupComboboxEh_BC->currentIndex();
    return i >= 0 && i < shifts_.size() ? shifts_[i].code : QString();
}

// Works from now_, so showTime() has to come first. The day is noted even when no shift fits;
// otherwise the timer would search again every second. A negative result keeps the present choice.
void TFormKQ_Main::selectDefaultShift() {
    defaultDay_ = Attendance::dayText(now_);
    const int best = Attendance::defaultShift(shifts_, RB_XB->isChecked(), now_);
    if (best >= 0)
        DBLookupComboboxEh_BC->setCurrentIndex(best);
}

void TFormKQ_Main::Timer1Timer() {
    // A slow or lost server must not stack the ticks (or their messages) up.
    if (ticking_)
        return;
    // A message box runs its own event loop, in which the timer keeps firing; the flag turns those
    // ticks away until the message is closed.
    ticking_ = true;
    try {
        showTime(TFormDM::GetServerDate());
        // A new day brings its own nearest shift.
        if (Attendance::dayText(now_) != defaultDay_)
            selectDefaultShift();
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    ticking_ = false;
}

// Start and end of work have different default shifts, so switching replaces a shift picked by
// hand.
void TFormKQ_Main::RB_Click() {
    showTime(TFormDM::GetServerDate());
    selectDefaultShift();
}

// The name and employee belong to the old text and are dropped at the first keystroke, so a
// sign-in can't pair a new code with the previous person.
void TFormKQ_Main::Edit_BMChange() {
    codeChanged_ = true;
    Edit_MC->clear();
    employee_.reset();
}

void TFormKQ_Main::clearCode() {
    Edit_BM->clear();
    Edit_MC->clear();
    employee_.reset();
    codeChanged_ = false;
    Edit_BM->setFocus();
}

void TFormKQ_Main::Edit_BMExit() {
    if (!codeChanged_)
        return;
    // Reset before the lookup, because the refusal's message box takes the focus and may raise
    // editingFinished again; that second call then returns at once.
    codeChanged_ = false;
    const QString text = Edit_BM->text();
    if (text.isEmpty())
        return;
    QString refusal;
    employee_ = Attendance::findEmployee(TFormDM::Instance().MainConnection, text, refusal);
    if (!employee_) {
        MsgBox(this, refusal, QStringLiteral("提示"), MB::OK | MB::ICONWARNING);
        clearCode();
        return;
    }
    // The field takes the code as the record holds it, which may differ from what was typed.
    Edit_BM->setText(employee_->code);
    Edit_MC->setText(employee_->name);
}

// Absence and leave exclude each other. Unticking leave through its handler also disables and
// empties the reason.
void TFormKQ_Main::CB_KGClick() {
    if (CB_KG->isChecked() && CB_QJ->isChecked()) {
        CB_QJ->setChecked(false);
        CB_QJClick();
    }
}

void TFormKQ_Main::CB_QJClick() {
    if (CB_QJ->isChecked()) {
        CB_KG->setChecked(false);
        ComboBox_SY->setEnabled(true);
        ComboBox_SY->setBackgroundRole(QPalette::Base);
    } else {
        ComboBox_SY->setEnabled(false);
        ComboBox_SY->setCurrentIndex(-1);
        // Clearing the index isn't relied on for a reason typed by hand, so the text is emptied as
        // well.
        ComboBox_SY->setEditText(QString());
        ComboBox_SY->setBackgroundRole(QPalette::Button);
    }
}

void TFormKQ_Main::btnQDClick() {
    // A code typed and not yet left is looked up first; a refused one ends here.
    const bool typed = codeChanged_ && !Edit_BM->text().isEmpty();
    // Does nothing if leaving the field already ran the lookup. The typed flag is taken before
    // this call because the call resets codeChanged_.
    Edit_BMExit();
    if (typed && !employee_)
        return;
    // The time is read afresh, so the sign-in doesn't carry the last tick's time.
    showTime(TFormDM::GetServerDate());
    AttendanceSignIn r;
    r.now = now_;
    r.shiftCode = shiftCode();
    r.shiftName = DBLookupComboboxEh_BC->currentText();
    r.end = RB_XB->isChecked();
    r.employeeCode = Edit_BM->text();
    r.employee = employee_;
    r.absent = CB_KG->isChecked();
    r.leave = CB_QJ->isChecked();
    r.reason = ComboBox_SY->currentText();
    r.remark = Edit_BZ->text();
    r.operatorName = OperatorName;
    switch (
        Attendance::signIn(TFormDM::Instance().MainConnection, r, Attendance::verifyFingerprint)) {
    case Attendance::SignInFocus::Shift:
        DBLookupComboboxEh_BC->setFocus();
        break;
    case Attendance::SignInFocus::Reason:
        ComboBox_SY->setFocus();
        break;
    // An empty code only needs the cursor; a rejected one is wiped together with its name and
    // employee.
    case Attendance::SignInFocus::Code:
        if (r.employeeCode.isEmpty())
            Edit_BM->setFocus();
        else
            clearCode();
        break;
    case Attendance::SignInFocus::None:
        break;
    }
}

void TFormKQ_Main::btnJLClick() {
    FormRegistry::runAndFree(new TFormKQ_MXB(this));
}

void TFormKQ_Main::btnHZClick() {
    FormRegistry::runAndFree(new TFormKQ_HZB(this));
}

void TFormKQ_Main::btnBCClick() {
    FormRegistry::runAndFree(new TFormKQ_BC(this));
    // The dialog may have changed the shifts, so the list is read again with the current choice
    // kept where it still exists.
    loadShifts();
}

// Returns true when the key is used up. F1 checks the other radio button, whose signal then picks
// the default shift.
bool TFormKQ_Main::FormKeyDown(int key) {
    switch (key) {
    case Qt::Key_F1:
        (RB_SB->isChecked() ? RB_XB : RB_SB)->setChecked(true);
        return true;
    case Qt::Key_F2:
        DBLookupComboboxEh_BC->setFocus();
        return true;
    case Qt::Key_F3:
        Edit_BM->setFocus();
        return true;
    case Qt::Key_F4:
        // F4 ticks the box and never unticks it. Focus then goes to the sign-in button, so Enter
        // completes the entry.
        CB_KG->setChecked(true);
        CB_KGClick();
        btnQD->setFocus();
        return true;
    case Qt::Key_F5:
        CB_QJ->setChecked(true);
        CB_QJClick();
        ComboBox_SY->setFocus();
        return true;
    case Qt::Key_F6:
        Edit_BZ->setFocus();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // Enter presses a focused button; anywhere else it moves on like Tab.
        if (auto* b = qobject_cast<QPushButton*>(focusWidget())) {
            b->click();
            return true;
        }
        focusNextChild();
        return true;
    default:
        return false;
    }
}

void TFormKQ_Main::keyPressEvent(QKeyEvent* event) {
    bool taken = false;
    runGuarded(this, [&] { taken = FormKeyDown(event->key()); });
    // Keys not handled go on to QDialog, so Escape still closes the window.
    if (!taken)
        QDialog::keyPressEvent(event);
}

// Closing and Escape both end here, so no tick queries the server once the window is dismissed.
void TFormKQ_Main::done(int result) {
    Timer1->stop();
    QDialog::done(result);
}
