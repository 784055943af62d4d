/*
 * Switches the program to another account set and logs in there. The sets are read over
 * ZTConnection into cbZT and accountSets_, ConnectProgress connects the chosen one, and LoginCheck
 * then tests name and password on MainConnection. ConnectedFlag records that the chosen set is
 * connected, so a corrected password can be tried without connecting again. The outcome goes from
 * None to Attempted at the first login click and to Switched once a login is accepted.
 */
#include "shell/ui/ChangeZTForm.h"

#include "platform/db/DbError.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"
#include "shell/ui/AccountSetList.h"
#include "shell/ui/ConnectProgress.h"
#include "shell/ui/ZT_SetupForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString kCaption = QStringLiteral("提示");
} // namespace

TFormChangeZT::TFormChangeZT(QWidget* parent) : SessionDialog(parent) {
    setObjectName(QStringLiteral("FormChangeZT"));
    setWindowTitle(QStringLiteral("帐套切换(断网重连)"));
    cbZT = AccountSetList::create(this);
    edLoginName = new QLineEdit(this);
    edLoginName->setObjectName(QStringLiteral("edLoginName"));
    edPassword = passwordEdit(this, QStringLiteral("edPassword"), 12);
    lbProgress = ConnectProgress::createLabel(this);
    btLogin = button(QStringLiteral("登录[&L]"), QStringLiteral("btLogin"));
    btZT = button(QStringLiteral("帐套[&A]"), QStringLiteral("btZT"));
    btExit = button(QStringLiteral("退出[&E]"), QStringLiteral("btExit"));
    progress_ = new ConnectProgress(lbProgress, this);
    buildLayout({{QStringLiteral("帐套名称："), cbZT},
                 {QStringLiteral("登录名称："), edLoginName},
                 {QStringLiteral("登录密码："), edPassword}},
                {btLogin, btZT, btExit}, lbProgress);
    connect(btLogin, &QPushButton::clicked, this, &TFormChangeZT::btLoginClick);
    connect(btZT, &QPushButton::clicked, this, &TFormChangeZT::btZTClick);
    connect(btExit, &QPushButton::clicked, this, &QDialog::reject);
    // The activated signal comes only from the operator's choice, not from filling the list in
    // code; LoadAccountSets therefore resets the flag and the progress itself.
    connect(cbZT, &QComboBox::activated, this, [this] { cbZTChange(); });
    // outcome_ is None already; the call makes the dynamic property exist before any login click.
    setOutcome(None);
    FormCreate();
}

TFormChangeZT::~TFormChangeZT() {
    if (FormDM)
        FormDM->ZTConnection.close();
}

void TFormChangeZT::FormCreate() {
    edLoginName->setText(LoginName);
    edPassword->setText(LoginPassword);
    if (!FormDM)
        return;
    FormDM->ZTConnection.close();
    try {
        // When the registry cannot be opened, the error is shown and the list stays unloaded, but
        // the dialog remains open.
        AccountSetRegistry::open(FormDM->ZTConnection);
    } catch (const DbError& e) {
        AccountSetList::showReadError(this, e.text());
        return;
    }
    LoadAccountSets();
}

bool TFormChangeZT::LoadAccountSets() {
    ConnectedFlag = false;
    progress_->clear();
    return AccountSetList::load(this, cbZT, &accountSets_, false);
}

void TFormChangeZT::cbZTChange() {
    ConnectedFlag = false;
    progress_->clear();
}

void TFormChangeZT::btZTClick() {
    {
        // The inner block destroys the setup dialog before the list is read again. Reloading also
        // clears ConnectedFlag, so the next login connects anew with the entries as they are then.
        TFormZT_Setup setup(this);
        Prompt::instance().runModal(&setup);
    }
    LoadAccountSets();
}

void TFormChangeZT::ConnectAccountSet() {
    if (progress_->connectChosen(this, cbZT, accountSets_))
        ConnectedFlag = true;
}

void TFormChangeZT::btLoginClick() {
    // From here on the previous connection may be gone.
    setOutcome(Attempted);
    // A retry after a wrong password finds the flag still true and goes straight to the check. If
    // connecting fails the flag stays false and the click ends below, with the outcome left at
    // Attempted.
    if (!ConnectedFlag)
        ConnectAccountSet();
    if (!ConnectedFlag)
        return;
    try {
        TFormDM::GetServerDate();
        const LoginCheck::Result r =
            check_.check(FormDM->MainConnection, edLoginName->text(), edPassword->text());
        // The result alone does not end the dialog, the count must also exceed 3: at 3 the
        // operator gets the wrong password message below and may try again, at 4 programEnds_ is
        // set before the dialog closes.
        if (r == LoginCheck::TooManyWrongPasswords && check_.wrongPasswordCount() > 3) {
            programEnds_ = true;
            reject();
            return;
        }
        if (r != LoginCheck::Accepted) {
            const QString text = r == LoginCheck::TooManyWrongPasswords
                                     ? QStringLiteral("[登录密码]不正确,请重新填写!")
                                     : check_.message();
            Prompt::instance().message(this, text, kCaption, MB::OK | MB::ICONWARNING);
            return;
        }
    } catch (const DbError& e) {
        Prompt::instance().message(this, e.text(), ProductTitle, MB::OK | MB::ICONERROR);
        return;
    }
    // Reached only with an accepted login, so a refused one leaves StationCode as it was. The
    // outcome is set before accept() so that it is in place when the modal call returns.
    check_.apply();
    StationCode = LoginCheck::stationCode(DBType, cbZT->currentIndex());
    setOutcome(Switched);
    accept();
}

void TFormChangeZT::setOutcome(Outcome outcome) {
    outcome_ = outcome;
    setProperty("SwitchOutcome", int(outcome));
}

// Both accept() and reject() end here, so the timer is stopped and the registry connection closed
// however the dialog is left. The destructor covers a dialog that is destroyed without having been
// closed.
void TFormChangeZT::done(int result) {
    progress_->timer.stop();
    if (FormDM)
        FormDM->ZTConnection.close();
    QDialog::done(result);
}
