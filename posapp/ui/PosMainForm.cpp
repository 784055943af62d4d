/*
 * Builds the front-desk menu window and runs its functions. A button click calls a BitBtn handler
 * directly, and a digit key reaches the same handler through FormKeyDown, digitOf and runFunction,
 * so both pass the same tests. Functions 1 to 6 and 8 first ask DenyFrontDeskRight, while 7 and 0
 * need no right. ShowLoginInfo fills the labels from shared login data at start and again after an
 * account set switch. Closing goes through done, which runs FormClose once.
 */
#include "posapp/ui/PosMainForm.h"

#include "frontdesk/ui/ShiftRecordForms.h"
#include "frontdesk/ui/XS_JBDForm.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "posapp/PosSession.h"
#include "posapp/ui/HY_POSForm.h"
#include "posapp/ui/PosWindows.h"
#include "posapp/ui/SetupPosCSForm.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/ChangePassForm.h"
#include "shell/ui/ChangeZTForm.h"
#include "shell/ui/LockScreenForm.h"

#include <QAction>
#include <QCursor>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>
#include <memory>

namespace {

const QSize kClientSize(592, 366);
const QString& kCaption = PromptCaption::kTip;

int runModal(QDialog* dialog) {
    return Prompt::instance().runModal(dialog);
}

// The digit of a key, whatever modifiers are held: Shift turns a digit key into another key,
// whose position (the X11 key code of the main row or the keypad) still names the digit; -1 for
// any other key.
int digitOf(const QKeyEvent* event) {
    const int key = event->key();
    // Digits of the main row and of a keypad with Num Lock on both arrive as these keys, so the
    // key codes below are needed only when a modifier or Num Lock changed the key.
    if (key >= Qt::Key_0 && key <= Qt::Key_9)
        return key - Qt::Key_0;
    const quint32 code = event->nativeScanCode();
    // Codes 10 to 18 are the digits 1 to 9, so code 12 gives 12 - 9 = 3. The 0 key sits after the
    // 9 with code 19 and needs its own case.
    if (code >= 10 && code <= 19)
        return code == 19 ? 0 : int(code) - 9;
    // Keypad codes run by row from the top, not by digit, so a table is needed. With Num Lock off
    // the 7 key arrives as Home, but its code 79 still gives 7.
    static const struct {
        quint32 code;
        int digit;
    } keypad[] = {{90, 0}, {87, 1}, {88, 2}, {89, 3}, {83, 4},
                  {84, 5}, {85, 6}, {79, 7}, {80, 8}, {81, 9}};
    for (const auto& k : keypad)
        if (k.code == code)
            return k.digit;
    return -1;
}

} // namespace

TFormPosMain::TFormPosMain(QWidget* owner) : QDialog(owner) {
    setObjectName(QStringLiteral("FormPosMain"));
    // The controls must exist before FormCreate, which writes into the labels and status panels.
    buildControls();
    FormCreate();
}

TFormPosMain::~TFormPosMain() = default;

void TFormPosMain::buildControls() {
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
    setFixedSize(kClientSize);
    auto* root = new QVBoxLayout(this);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);

    Image_Background = new QLabel(this);
    Image_Background->setObjectName(QStringLiteral("Image_Background"));
    Image_Background->setScaledContents(true);
    const QString picture = ProgramFolder::resourcesPath() + QStringLiteral("images/pos_main.png");
    // Without the picture the label stays blank but still carries the buttons and lines placed on
    // it.
    if (QFileInfo::exists(picture))
        Image_Background->setPixmap(QPixmap(picture));
    root->addWidget(Image_Background, 1);

    StatusBar1 = new QStatusBar(this);
    StatusBar1->setObjectName(QStringLiteral("StatusBar1"));
    StatusBar1->setSizeGripEnabled(false);
    // These are minimum widths. The last panel alone gets a stretch factor, so the long birthday
    // notice takes the space that is left.
    const int widths[4] = {90, 90, 90, 150};
    for (int i = 0; i < 4; ++i) {
        Panels[i] = new QLabel(StatusBar1);
        Panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i));
        Panels[i]->setMinimumWidth(widths[i]);
        StatusBar1->addWidget(Panels[i], i == 3 ? 1 : 0);
    }
    root->addWidget(StatusBar1);

    // Supplier lines at the lower left, the functions at the right, over the picture.
    QLabel** lines[4] = {&lbCorp, &lbAddr, &lbTele, &lbWeb};
    // Names and label pointers are matched by index, so both arrays must keep the same order. The
    // lines are 24 apart, at y = 232, 256, 280 and 304.
    const char* lineNames[4] = {"lbCorp", "lbAddr", "lbTele", "lbWeb"};
    for (int i = 0; i < 4; ++i) {
        *lines[i] = new QLabel(Image_Background);
        (*lines[i])->setObjectName(QLatin1String(lineNames[i]));
        (*lines[i])->setGeometry(16, 232 + i * 24, 290, 22);
    }

    QFont bold = font();
    bold.setBold(true);
    // Creates one function button, stores it in the given field and connects it to its handler.
    // Its parent is the picture label, so the coordinates count from the picture's corner and the
    // button is drawn over it.
    auto button = [&](QPushButton*& b, const char* name, const char* caption, QRect place,
                      void (TFormPosMain::*handler)()) {
        b = new QPushButton(QString::fromUtf8(caption), Image_Background);
        b->setObjectName(QLatin1String(name));
        b->setFont(bold);
        // Buttons in a QDialog are auto-default unless told otherwise; this keeps Enter from
        // starting a function by way of a default button.
        b->setAutoDefault(false);
        b->setGeometry(place);
        connect(b, &QPushButton::clicked, this, handler);
    };
    // The two columns cover x = 320 to 448 and 456 to 584, with a gap of 8. The first button spans
    // both: 456 + 128 - 320 = 264 wide. Rows start at y = 78, 126, 174 and 222, which leaves 10
    // between buttons 38 high.
    const int left = 320, right = 456, width = 128, height = 38;
    auto row = [&](int n) { return 78 + n * 48; };
    button(BitBtn1, "BitBtn1", "1.验光制镜(前台销售)", QRect(left, 24, right + width - left, 44),
           &TFormPosMain::BitBtn1Click);
    button(BitBtn2, "BitBtn2", "2.前台交班", QRect(left, row(0), width, height),
           &TFormPosMain::BitBtn2Click);
    button(BitBtn3, "BitBtn3", "3.销售明细", QRect(right, row(0), width, height),
           &TFormPosMain::BitBtn3Click);
    button(BitBtn4, "BitBtn4", "4.会员管理", QRect(left, row(1), width, height),
           &TFormPosMain::BitBtn4Click);
    button(BitBtn5, "BitBtn5", "5.修改密码", QRect(right, row(1), width, height),
           &TFormPosMain::BitBtn5Click);
    button(BitBtn6, "BitBtn6", "6.上传下载", QRect(left, row(2), width, height),
           &TFormPosMain::BitBtn6Click);
    button(BitBtn7, "BitBtn7", "7.断网重连", QRect(right, row(2), width, height),
           &TFormPosMain::BitBtn7Click);
    button(BitBtn8, "BitBtn8", "8.参数配置", QRect(left, row(3), width, height),
           &TFormPosMain::BitBtn8Click);
    button(BitBtn0, "BitBtn0", "0.退出系统", QRect(right, row(3), width, height),
           &TFormPosMain::BitBtn0Click);
    // Tab follows the numbers on the buttons, with 0 last as it stands on screen. Nine buttons
    // make eight pairs, so the loop stops one short of the end.
    QPushButton* order[] = {BitBtn1, BitBtn2, BitBtn3, BitBtn4, BitBtn5,
                            BitBtn6, BitBtn7, BitBtn8, BitBtn0};
    for (int i = 0; i + 1 < 9; ++i)
        setTabOrder(order[i], order[i + 1]);

    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    MXB_DJ = PopupMenu1->addAction(QStringLiteral("单据明细表(&D)"));
    MXB_DJ->setObjectName(QStringLiteral("MXB_DJ"));
    MXB_SP = PopupMenu1->addAction(QStringLiteral("商品明细表(&S)"));
    MXB_SP->setObjectName(QStringLiteral("MXB_SP"));
    connect(MXB_DJ, &QAction::triggered, this, &TFormPosMain::MXB_DJClick);
    connect(MXB_SP, &QAction::triggered, this, &TFormPosMain::MXB_SPClick);
}

void TFormPosMain::FormCreate() {
    setWindowTitle(ProductTitle + QStringLiteral("-前台销售 ") + TFormDM::SoftVersion());
    ShowLoginInfo();
}

// Besides filling the labels, each call queries the birthdays and writes a log entry, so it is
// more than a repaint. It also puts the account set name back into the first panel, which a shift
// handover replaces with the cashier.
void TFormPosMain::ShowLoginInfo() {
    lbCorp->setText(QStringLiteral("版权：") + VendorName);
    lbAddr->setText(QStringLiteral("地址：") + VendorAddress);
    lbTele->setText(QStringLiteral("电话：") + VendorPhone);
    lbWeb->setText(QStringLiteral("网址：") + VendorWebsite);
    Panels[0]->setText(AccountSetName);
    Panels[1]->setText(OperatorName);
    Panels[2]->setText(ComputerName);

    // Without an IniDefault the empty text gives 0 days, the same as a missing key, and the notice
    // is about today.
    const int days = PosSession::alertDays(
        IniDefault
            ? IniDefault->readString(QStringLiteral("Public"), QStringLiteral("Birthdy_Alert_Days"),
                                     QStringLiteral("0"))
            : QString());
    // The count stays 0 if the query fails. After the warning the notice is still shown, with 0
    // members, and the window remains usable.
    int count = 0;
    try {
        count = PosSession::birthdayCount(TFormDM::Instance().MainConnection, ServerDate, days);
    } catch (const DbError& e) {
        Prompt::instance().message(this, QStringLiteral("统计过生日的会员失败！原因：") + e.text(),
                                   kCaption, MB::OK | MB::ICONWARNING);
    }
    Panels[3]->setText(PosSession::birthdayNotice(days, count));
    TFormDM::WriteLog(QStringLiteral("进入系统(前台)"));
}

// Callers return at once on true, since the user has already been told.
bool TFormPosMain::DenyFrontDeskRight(const QString& rightCode, const QString& caption) {
    if (PosSession::rightAllowed(LoginName, RightsMenu, rightCode))
        return false;
    Prompt::instance().message(this, PosSession::refusalText(caption), kCaption,
                               MB::OK | MB::ICONWARNING);
    return true;
}

// Calling the click handlers keeps the right tests in one place. The -1 that digitOf returns for
// other keys falls into the default case together with 9.
void TFormPosMain::runFunction(int number) {
    switch (number) {
    case 0:
        BitBtn0Click();
        break;
    case 1:
        BitBtn1Click();
        break;
    case 2:
        BitBtn2Click();
        break;
    case 3:
        BitBtn3Click();
        break;
    case 4:
        BitBtn4Click();
        break;
    case 5:
        BitBtn5Click();
        break;
    case 6:
        BitBtn6Click();
        break;
    case 7:
        BitBtn7Click();
        break;
    case 8:
        BitBtn8Click();
        break;
    default:
        break;
    }
}

void TFormPosMain::BitBtn1Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_XS"), QStringLiteral("验光制镜")))
        return;
    PosWindows::runByName(this, QStringLiteral("FZ_YGZJ"), QStringLiteral("验光制镜"), true);
}

void TFormPosMain::BitBtn2Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_JB"), QStringLiteral("前台交班")))
        return;
    // The dialog has this window as owner, but the pointer deletes it at the end of the handler,
    // so finished handovers do not pile up until the main window goes.
    std::unique_ptr<TFormXS_JBD> handover(
        TFormXS_JBD::CreateForProgram(this, QStringLiteral("前台")));
    // Only an accepted handover changes the panel, which then shows the cashier's code where the
    // account set name stood.
    if (runModal(handover.get()) == QDialog::Accepted)
        Panels[0]->setText(QStringLiteral("收银员：") + UserCode);
}

void TFormPosMain::BitBtn3Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_XSMX"), QStringLiteral("销售明细")))
        return;
    // popup returns without waiting for a choice; the chosen action calls its own handler later.
    // The right is tested before the menu opens, and those two handlers do not test it again.
    PopupMenu1->popup(QCursor::pos());
}

void TFormPosMain::MXB_DJClick() {
    // A window on the stack is destroyed when the handler returns, before its parent, so the
    // parent does not delete it a second time.
    TFormXS202 bills(this);
    PosWindows::maximise(&bills);
    runModal(&bills);
}

void TFormPosMain::MXB_SPClick() {
    TFormXS203 products(this);
    PosWindows::maximise(&products);
    runModal(&products);
}

void TFormPosMain::BitBtn4Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_HYGL"), QStringLiteral("会员管理")))
        return;
    TFormHY_POS members(this);
    runModal(&members);
}

void TFormPosMain::BitBtn5Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_XGMM"), QStringLiteral("修改密码")))
        return;
    TFormChangePass password(this);
    runModal(&password);
}

void TFormPosMain::BitBtn6Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_SCXZ"), QStringLiteral("上传下载")))
        return;
    // The right is tested first, so an operator without it sees the refusal and not this message.
    // Account set type 0 is the head office's own set, for which transfer is barred.
    if (AccountSetType == 0) {
        Prompt::instance().message(
            this, QStringLiteral("您当前使用的是[总店帐套],禁止使用[上传下载]功能！"), kCaption,
            MB::OK | MB::ICONWARNING);
        return;
    }
    PosWindows::runByName(this, QStringLiteral("TFormZT_Up_DownData"), QStringLiteral("上传下载"));
}

// programEnds is looked at first and overrides the outcome. After that, Switched stays open with
// the new set's data, Attempted closes the window, and None leaves everything as it was.
void TFormPosMain::BitBtn7Click() {
    TFormChangeZT reconnect(this);
    runModal(&reconnect);
    if (reconnect.programEnds()) {
        reject();
        return;
    }
    switch (reconnect.outcome()) {
    case TFormChangeZT::Switched:
        // The options are loaded again before the window is filled, so that nothing shown rests on
        // those of the previous account set.
        TFormDM::LoadOptions();
        ShowLoginInfo();
        break;
    case TFormChangeZT::Attempted:
        reject();
        break;
    case TFormChangeZT::None:
        break;
    }
}

void TFormPosMain::BitBtn8Click() {
    if (DenyFrontDeskRight(QStringLiteral("QT_CSPZ"), QStringLiteral("参数配置")))
        return;
    TFormSetupPosCS settings(this);
    runModal(&settings);
}

void TFormPosMain::BitBtn0Click() {
    reject();
}

void TFormPosMain::FormKeyDown(QKeyEvent* event) {
    const Qt::KeyboardModifiers mods = event->modifiers();
    const int key = event->key();
    // Ctrl+Alt+L locks the screen. It is tested first and returns, so the combination never
    // reaches the digit functions.
    if (key == Qt::Key_L && mods.testFlag(Qt::ControlModifier) && mods.testFlag(Qt::AltModifier)) {
        TFormLockScreen lock(this);
        runModal(&lock);
        return;
    }
    if (key == Qt::Key_Escape) {
        reject();
        return;
    }
    // Modifiers are not looked at here, so Ctrl+3 or Shift+3 runs function 3 just as 3 does.
    runFunction(digitOf(event));
}

void TFormPosMain::keyPressEvent(QKeyEvent* event) {
    FormKeyDown(event);
    // Esc has closed the window already; other keys go on as usual.
    if (event->key() != Qt::Key_Escape)
        QDialog::keyPressEvent(event);
}

// The flag is set before FormClose, so another call to done cannot log the exit or write the keys
// twice. Nothing here can refuse the close.
void TFormPosMain::done(int result) {
    if (!closed_) {
        closed_ = true;
        FormClose();
    }
    QDialog::done(result);
}

void TFormPosMain::FormClose() {
    TFormDM::WriteLog(QStringLiteral("退出系统(前台)"));
    // No updater program is carried on this platform, so none is written out; the update keys
    // are kept as the back office reads them.
    if (IniDefault)
        PosSession::writeUpdateKeys(*IniDefault);
}
