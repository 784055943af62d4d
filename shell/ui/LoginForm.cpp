/*
 * Runs the login: the user picks an account set, names himself and gives a password, and the
 * dialog ends accepted only when all steps have passed. FormCreate opens the registry of account
 * sets and loads the remembered logins; btLoginClick then connects, checks the password, stores
 * the login and applies the session. ConnectedFlag says whether the main connection belongs to the
 * chosen set and is dropped whenever the choice or the list changes. The remembered logins live in
 * remembered_, and the rows of the name list must stay parallel to it, as a row number is used as
 * an index into both.
 */
#include "shell/ui/LoginForm.h"

#include "platform/core/ProgramFolder.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/security/AccountSetConnect.h"
#include "shell/ui/AccountSetList.h"
#include "shell/ui/ConnectProgress.h"
#include "shell/ui/DMFormWindows.h"
#include "shell/ui/ZT_SetupForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QSqlQuery>
#include <QStandardItemModel>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Settings of the build: the vendor shown by the About box and the navigator, per identity.
struct Vendor {
    const char* name;
    const char* address;
    const char* phone;
    const char* website;
};
const Vendor kVendors[2] = {
    {"慧视软件工作室", "浙江省杭州市西湖区文三路90号", "0571-88000001",
     "https://www.example.com/huishi"},
    {"明镜软件工作室", "江苏省南京市鼓楼区中山北路8号", "025-83000002",
     "https://www.example.com/mingjing"},
};

const QString kCaption = QStringLiteral("提示");
const QString& kCaptionColon = PromptCaption::kTip;

} // namespace

// The controls must be built first, since FormCreate fills them and reads them back.
TFormLogin::TFormLogin(QWidget* parent, const QString& captionSuffix)
    : SessionDialog(parent), captionSuffix_(captionSuffix) {
    setObjectName(QStringLiteral("FormLogin"));
    buildControls();
    FormCreate();
}

// Covers a dialog that is destroyed without having gone through done(). After a normal end the
// registry is simply closed a second time.
TFormLogin::~TFormLogin() {
    closeRegistry();
}

TFormLogin* TFormLogin::CreateForFrontDesk(QWidget* owner) {
    return new TFormLogin(owner, QStringLiteral("-前台销售"));
}

void TFormLogin::buildControls() {
    auto* root = new QVBoxLayout(this);
    // The window keeps to the size its layout asks for, so it grows and shrinks by itself when the
    // hint panel is shown or hidden.
    root->setSizeConstraint(QLayout::SetFixedSize);

    auto* top = new QHBoxLayout;
    imgLogo = new QLabel(this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setFixedSize(150, 150);
    imgLogo->setAlignment(Qt::AlignCenter);
    imgLogo->setFrameShape(QFrame::StyledPanel);
    top->addWidget(imgLogo);

    auto* form = new QGridLayout;
    lbZT = new QLabel(QStringLiteral("帐套名称(F1)："), this);
    cbZT = AccountSetList::create(this);
    lbLoginName = new QLabel(QStringLiteral("登录名称(F2)："), this);
    cbLoginName = new QComboBox(this);
    cbLoginName->setObjectName(QStringLiteral("cbLoginName"));
    cbLoginName->setEditable(true);
    // Typed names are not added to the list by the combo box; an extra row would break the match
    // between list rows and remembered_.
    cbLoginName->setInsertPolicy(QComboBox::NoInsert);
    cbLoginName->setMaxVisibleItems(12);
    // Column 0 holds the login name, which the edit box shows, and column 1 the MC value. The
    // table view below is what makes both visible in the drop-down list.
    loginNames_ = new QStandardItemModel(0, 2, this);
    cbLoginName->setModel(loginNames_);
    auto* view = new QTableView(cbLoginName);
    view->horizontalHeader()->hide();
    view->verticalHeader()->hide();
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setShowGrid(false);
    view->horizontalHeader()->setStretchLastSection(true);
    cbLoginName->setView(view);
    spClear = new QToolButton(this);
    spClear->setObjectName(QStringLiteral("spClear"));
    spClear->setText(QStringLiteral("<= 清空列表"));
    spClear->setAutoRaise(true);
    lbPassword = new QLabel(QStringLiteral("登录密码(F3)："), this);
    edPassword = passwordEdit(this, QStringLiteral("edPassword"), 12);
    chkRemember = new QCheckBox(QStringLiteral("记住密码"), this);
    chkRemember->setObjectName(QStringLiteral("chkRemember"));
    lbZT->setBuddy(cbZT);
    lbLoginName->setBuddy(cbLoginName);
    lbPassword->setBuddy(edPassword);
    form->addWidget(lbZT, 0, 0);
    form->addWidget(cbZT, 0, 1);
    form->addWidget(lbLoginName, 1, 0);
    form->addWidget(cbLoginName, 1, 1);
    form->addWidget(spClear, 1, 2);
    form->addWidget(lbPassword, 2, 0);
    form->addWidget(edPassword, 2, 1);
    form->addWidget(chkRemember, 2, 2);
    form->setColumnStretch(1, 1);
    auto* formBox = new QVBoxLayout;
    formBox->addStretch();
    formBox->addLayout(form);
    formBox->addStretch();
    top->addLayout(formBox, 1);
    root->addLayout(top);

    lbProgress = ConnectProgress::createLabel(this);
    btLogin = button(QStringLiteral("登录[&L]"), QStringLiteral("btLogin"));
    btZT = button(QStringLiteral("帐套[&A]"), QStringLiteral("btZT"));
    btExit = button(QStringLiteral("退出[&E]"), QStringLiteral("btExit"));
    btHelp = button(QStringLiteral("帮助 >>"), QStringLiteral("btHelp"));
    for (QPushButton* b : {btLogin, btZT, btExit, btHelp})
        b->setProperty("Tag",
                       ControlTag::KeepsEnter); // EnterToTab leaves Enter on a button to the button
    root->addLayout(buttonRow({btLogin, btZT, btExit, btHelp}, lbProgress));
    progress_ = new ConnectProgress(lbProgress, this);

    pnlHint = new QFrame(this);
    pnlHint->setObjectName(QStringLiteral("pnlHint"));
    pnlHint->setFrameShape(QFrame::StyledPanel);
    auto* hint = new QVBoxLayout(pnlHint);
    lbHint1 = new QLabel(pnlHint);
    lbHint2 = new QLabel(
        QStringLiteral(
            "登录名称：在软件[基础资料->员工资料]中设置。也可直接使用员工编码(或称工号)。"),
        pnlHint);
    lbHint1->setWordWrap(true);
    lbHint2->setWordWrap(true);
    hint->addWidget(lbHint1);
    hint->addWidget(lbHint2);
    root->addWidget(pnlHint);

    setTabOrder(cbZT, cbLoginName);
    setTabOrder(cbLoginName, edPassword);
    setTabOrder(edPassword, chkRemember);
    setTabOrder(chkRemember, btLogin);

    connect(btLogin, &QPushButton::clicked, this, &TFormLogin::btLoginClick);
    connect(btZT, &QPushButton::clicked, this, &TFormLogin::btZTClick);
    connect(btExit, &QPushButton::clicked, this, &TFormLogin::btExitClick);
    connect(btHelp, &QPushButton::clicked, this, &TFormLogin::btHelpClick);
    connect(spClear, &QToolButton::clicked, this, &TFormLogin::spClearClick);
    // activated comes only from a choice by the user, so filling the list from code does not drop
    // the connection.
    connect(cbZT, &QComboBox::activated, this, [this] { cbZTChange(); });
    connect(cbLoginName, &QComboBox::activated, this, &TFormLogin::cbLoginNameChange);
    // Unlike activated, this signal also comes when code changes the text, so cbLoginNameEdited
    // has to recognise a row that is already shown.
    connect(cbLoginName, &QComboBox::editTextChanged, this, &TFormLogin::cbLoginNameEdited);

    watchChildren();
}

void TFormLogin::FormCreate() {
    setWindowTitle(ProductTitle + captionSuffix_ + QLatin1Char(' ') + TFormDM::SoftVersion());
    // Brand 1 takes the first entry and any other number the second, so the index cannot leave the
    // array.
    const Vendor& v = kVendors[BrandNumber == 1 ? 0 : 1];
    VendorName = QString::fromUtf8(v.name);
    VendorAddress = QString::fromUtf8(v.address);
    VendorPhone = QString::fromUtf8(v.phone);
    VendorWebsite = QString::fromUtf8(v.website);
    TFormDM::GetHostInfo();

    const QString base = ProgramFolder::resourcesPath() + QStringLiteral("images/logo_login_") +
                         QString::number(BrandNumber);
    QPixmap logo;
    // The .png is tried first; the .bmp is loaded only if the .png is absent or could not be read.
    for (const char* ext : {".png", ".bmp"})
        if (logo.isNull() && QFileInfo::exists(base + QLatin1String(ext)))
            logo.load(base + QLatin1String(ext));
    if (logo.isNull())
        imgLogo->setText(QStringLiteral("徽标文件不存在！"));
    else
        imgLogo->setPixmap(
            logo.scaled(imgLogo->size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    // A failure in this part does not stop the dialog. It opens without remembered logins, and as
    // rememberedOpen_ is then not set here, the account set and clear buttons do nothing.
    bool registryOpen = false;
    if (FormDM) {
        try {
            AccountSetRegistry::open(FormDM->ZTConnection);
            registryOpen = true;
        } catch (const DbError& e) {
            AccountSetList::showReadError(this, e.text());
        }
    }
    if (registryOpen && LoadAccountSets()) {
        try {
            remembered_ = RememberedLogins::load(FormDM->ZTConnection);
            rememberedOpen_ = true;
            if (remembered_.isEmpty()) {
                // The row is offered in memory only. It is written to the registry after the first
                // accepted login, and the flag records that this is still to be done.
                remembered_ << RememberedLogins::administratorRow();
                pendingAdministratorRow_ = true;
            }
        } catch (const DbError& e) {
            showError(e.text());
        }
    }
    fillLoginNames();
    cbLoginName->setEditText(IniDefault ? IniDefault->readString(QStringLiteral("Public"),
                                                                 QStringLiteral("LoginName"),
                                                                 QStringLiteral("admin"))
                                        : QStringLiteral("admin"));
    // fillLoginNames may already have put the first name in the box with signals blocked. Setting
    // the same text again sends no signal, so the password and check box of that row are filled by
    // this direct call.
    const int row = rememberedRow();
    if (row >= 0)
        cbLoginNameChange(row);

    pnlHint->hide();
    hintHeight_ = pnlHint->sizeHint().height();
    btHelp->setText(QStringLiteral("帮助 >>"));
    refreshHint();
}

// The flag is dropped before loading, because the reloaded list may hold other sets than the one
// connected.
bool TFormLogin::LoadAccountSets() {
    ConnectedFlag = false;
    progress_->clear();
    return AccountSetList::load(this, cbZT, &accountSets_, true);
}

void TFormLogin::ConnectAccountSet() {
    const bool ok = progress_->connectChosen(this, cbZT, accountSets_);
    // Copied before the result is tested, so the value is also up to date after a failed connect.
    ConnectTimeOut = progress_->timeOut();
    if (!ok)
        return;
    ConnectedFlag = true;
    // With the set connected, the hint can now be worked out from the main connection.
    refreshHint();
}

// ConnectedFlag stays true after a wrong password, so the next try goes straight to the check.
// Each early return leaves the dialog open for another try, except too many wrong passwords and a
// refused login, which reject it.
void TFormLogin::btLoginClick() {
    if (!ConnectedFlag)
        ConnectAccountSet();
    if (!ConnectedFlag)
        return;
    try {
        TFormDM::GetServerDate();
    } catch (const DbError& e) {
        showError(e.text());
        return;
    }

    const QString loginName = cbLoginName->currentText();
    const QString password = edPassword->text();
    try {
        const LoginCheck::Result r = check_.check(FormDM->MainConnection, loginName, password);
        if (r == LoginCheck::TooManyWrongPasswords) {
            reject();
            return;
        }
        if (r != LoginCheck::Accepted) {
            Prompt::instance().message(this, check_.message(), kCaption, MB::OK | MB::ICONWARNING);
            return;
        }
        // Remember the login; the administrator row offered for an empty list goes in first.
        Connection& reg = FormDM->ZTConnection;
        // The flag is cleared only after the write succeeded; if it throws, the row is still
        // pending at the next login.
        if (pendingAdministratorRow_) {
            RememberedLogins::remember(reg, RememberedLogins::administratorRow());
            pendingAdministratorRow_ = false;
        }
        RememberedLogin row;
        row.BM = check_.user().UserCode;
        row.MC = check_.user().OperatorName;
        row.DLMC = loginName;
        row.remember = chkRemember->isChecked();
        // Without the check mark the password field of the row is left unset, so the typed
        // password is not handed to the registry.
        if (row.remember)
            row.password = password;
        RememberedLogins::remember(reg, row);
    } catch (const DbError& e) {
        showError(e.text());
        return;
    }

    // Comes after the registry writes: a DbError there returns first, and the accepted user is not
    // applied.
    check_.apply();
    StationCode = LoginCheck::stationCode(DBType, cbZT->currentIndex());
    if (IniDefault)
        IniDefault->writeString(QStringLiteral("Public"), QStringLiteral("LoginName"), LoginName);
    // LoginRefused is read only after the options are loaded. If it is set, the connections are
    // closed again and the dialog ends as if the user had left.
    TFormDM::LoadOptions();
    if (LoginRefused) {
        TFormDM::CloseAll();
        reject();
        return;
    }
    accept();
}

void TFormLogin::btZTClick() {
    // The setup works on the registry, so it is offered only when FormCreate could open it and
    // read the remembered logins.
    if (!rememberedOpen_)
        return;
    {
        // The inner block destroys the setup dialog before the list is read again.
        TFormZT_Setup setup(this);
        Prompt::instance().runModal(&setup);
    }
    LoadAccountSets();
    refreshHint();
}

void TFormLogin::btExitClick() {
    TFormDM::CloseAll();
    reject();
}

// Asks isHidden() and not isVisible(), which would also be false while the dialog itself is not on
// screen.
bool TFormLogin::hintVisible() const {
    return !pnlHint->isHidden();
}

void TFormLogin::btHelpClick() {
    // The position is taken before the panel changes the window. With a hint 80 high the window
    // moves up 40 on opening and down 40 on closing, so it grows and shrinks around its middle.
    const QPoint at = pos();
    if (pnlHint->isHidden()) {
        // The text must be final before the height is read, as its length decides how many lines
        // the label wraps to.
        refreshHint();
        pnlHint->show();
        hintHeight_ = pnlHint->sizeHint().height();
        move(at.x(), at.y() - hintHeight_ / 2);
        btHelp->setText(QStringLiteral("帮助 <<"));
    } else {
        hintHeight_ = pnlHint->height();
        pnlHint->hide();
        move(at.x(), at.y() + hintHeight_ / 2);
        btHelp->setText(QStringLiteral("帮助 >>"));
    }
}

void TFormLogin::spClearClick() {
    if (!rememberedOpen_ || !FormDM)
        return;
    if (Prompt::instance().message(this, QStringLiteral("您确信要清空[登录名称]列表吗?"),
                                   kCaptionColon,
                                   MB::YESNO | MB::ICONQUESTION | MB::DEFBUTTON2) != ID::YES)
        return;
    try {
        // The registry is cleared first; if that fails, the list in memory and on screen stays as
        // it was.
        RememberedLogins::clear(FormDM->ZTConnection);
    } catch (const DbError& e) {
        showError(e.text());
        return;
    }
    remembered_.clear();
    shownRow_ = -1;
    // After clearing, the administrator row is no longer offered, so the next login must not write
    // it.
    pendingAdministratorRow_ = false;
    // Removing the last row empties the edit box as well, so the typed name is kept and put back.
    const QString typed = cbLoginName->currentText();
    fillLoginNames();
    cbLoginName->setEditText(typed);
}

void TFormLogin::cbZTChange() {
    ConnectedFlag = false;
    progress_->clear();
    refreshHint();
}

void TFormLogin::cbLoginNameChange(int row) {
    if (row < 0 || row >= remembered_.size())
        return;
    const RememberedLogin& r = remembered_.at(row);
    // Set before the text, because setEditText calls cbLoginNameEdited at once. That finds the row
    // already shown and returns; otherwise the two would call each other again.
    shownRow_ = row;
    if (cbLoginName->currentText() != r.DLMC)
        cbLoginName->setEditText(r.DLMC);
    edPassword->clear();
    chkRemember->setChecked(r.remember);
    if (r.remember)
        edPassword->setText(r.password);
}

// With "admin" shown from the list, typing one more letter gives "admin1", which matches no row: a
// remembered password is cleared and shownRow_ becomes -1. A password the user typed for a row
// without a remembered one is left alone. Typing back to "admin" fills the row again.
void TFormLogin::cbLoginNameEdited() {
    const int row = rememberedRow();
    if (row == shownRow_)
        return;
    if (row >= 0) {
        cbLoginNameChange(row);
        return;
    }
    // The name no longer is the remembered login, so its password goes too.
    if (shownRow_ >= 0 && shownRow_ < remembered_.size() && remembered_.at(shownRow_).remember)
        edPassword->clear();
    shownRow_ = -1;
}

void TFormLogin::refreshHint() {
    // The default password is named only while the set is known to use it.
    bool useDefault = false;
    try {
        if (ConnectedFlag && FormDM && FormDM->MainConnection.isOpen()) {
            useDefault = LoginCheck::adminPasswordIsDefault(FormDM->MainConnection);
        } else {
            const int index = cbZT->currentIndex();
            if (index >= 0 && index < accountSets_.size() && accountSets_.at(index).DBType == 0) {
                ConnectionParams p;
                QString message;
                if (AccountSetConnect::connectionParams(accountSets_.at(index), &p, &message)) {
                    // No main connection is open for this set yet, so a separate one, local to
                    // this block, is used for the look-up. Only sets with DBType 0 are opened this
                    // way; for the others the hint names no password until they are connected.
                    Connection peek;
                    peek.open(p);
                    useDefault = LoginCheck::adminPasswordIsDefault(peek);
                }
            }
        }
    } catch (const DbError&) {
        // An error is not shown, since the hint is only help: it falls back to the text without
        // the password.
        useDefault = false;
    }
    if (useDefault)
        lbHint1->setText(QStringLiteral("初次使用：[登录名称]用[admin]，[登录密码]是[") +
                         LoginCheck::defaultAdminPassword() + QStringLiteral("]。"));
    else
        lbHint1->setText(QStringLiteral("初次使用：[登录名称]用[admin]。"));
}

// Compares the whole name with case; the first match wins if a name occurs twice, and -1 means the
// text is not a remembered login.
int TFormLogin::rememberedRow() const {
    const QString text = cbLoginName->currentText();
    for (int i = 0; i < remembered_.size(); ++i)
        if (remembered_.at(i).DLMC == text)
            return i;
    return -1;
}

void TFormLogin::fillLoginNames() {
    // Emptying and refilling the list changes the edit text on the way; unblocked, each step would
    // run cbLoginNameEdited on a half-filled list and could clear the password.
    const QSignalBlocker quiet(cbLoginName);
    loginNames_->removeRows(0, loginNames_->rowCount());
    for (const RememberedLogin& r : remembered_) {
        QList<QStandardItem*> items{new QStandardItem(r.DLMC), new QStandardItem(r.MC)};
        items.first()->setData(r.BM, Qt::UserRole);
        loginNames_->appendRow(items);
    }
}

void TFormLogin::closeRegistry() {
    if (FormDM)
        FormDM->ZTConnection.close();
    rememberedOpen_ = false;
}

// accept() and reject() both end here, so the timer is stopped and the registry closed whatever
// the result. The main connection is left open, as an accepted login goes on using it.
void TFormLogin::done(int result) {
    progress_->timer.stop();
    closeRegistry();
    QDialog::done(result);
}

void TFormLogin::showError(const QString& text) {
    Prompt::instance().message(this, text, ProductTitle, MB::OK | MB::ICONERROR);
}

// Returning true keeps F1 to F3 from the focused control, which might have a use of its own for
// them.
bool TFormLogin::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        switch (static_cast<QKeyEvent*>(event)->key()) {
        case Qt::Key_F1:
            cbZT->setFocus();
            return true;
        case Qt::Key_F2:
            cbLoginName->setFocus();
            return true;
        case Qt::Key_F3:
            edPassword->setFocus();
            return true;
        default:
            break;
        }
    }
    // Enter moves on as in the session dialogs.
    return SessionDialog::eventFilter(watched, event);
}
