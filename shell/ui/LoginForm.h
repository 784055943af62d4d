#pragma once

#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/security/LoginCheck.h"
#include "shell/security/RememberedLogins.h"
#include "shell/ui/SessionDialog.h"

#include <QList>

class ConnectProgress;
class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QToolButton;

// The login dialog, the first window of both programs: pick an account set of the registry,
// type a login name and a password. On OK the account set is connected on
// FormDM->MainConnection, the user part of the login state, StationCode and the options are set.
// Cancel ends the program.
class TFormLogin : public SessionDialog {
    Q_OBJECT
public:
    // captionSuffix: empty in the back office; the front desk passes its own.
    explicit TFormLogin(QWidget* parent = nullptr, const QString& captionSuffix = QString());
    ~TFormLogin() override;
    // The front-desk program's login: the caption carries "-前台销售".
    static TFormLogin* CreateForFrontDesk(QWidget* owner);

    // Creation steps: caption, vendor, host information, picture, registry, lists, hint panel.
    void FormCreate();
    // Fills the account-set list from the registry; false (and the message) when it fails.
    bool LoadAccountSets();
    // Connects MainConnection to the set named in the list; sets ConnectedFlag on success.
    void ConnectAccountSet();

    // Handlers.
    void btLoginClick();
    void btZTClick();
    void btExitClick();
    void btHelpClick();
    void spClearClick();
    void cbZTChange();
    // A remembered login was chosen in the login-name list (row of the list).
    void cbLoginNameChange(int row);
    // The login name was edited: a typed remembered name counts as choosing it.
    void cbLoginNameEdited();

    // State.
    bool ConnectedFlag = false;
    // The time-out of the set connected last (as the connect progress counts it).
    int ConnectTimeOut = 15;
    // The connect progress (its timer and counter).
    ConnectProgress* progress() const { return progress_; }
    int WrongPasswordCount() const { return check_.wrongPasswordCount(); }
    bool rememberedLoginsOpen() const { return rememberedOpen_; }
    const QList<RememberedLogin>& rememberedLogins() const { return remembered_; }
    bool hintVisible() const;

    // Controls, as the user sees them.
    QLabel* lbZT = nullptr;
    QComboBox* cbZT = nullptr;
    QLabel* lbLoginName = nullptr;
    QComboBox* cbLoginName = nullptr;
    QToolButton* spClear = nullptr;
    QLabel* lbPassword = nullptr;
    QLineEdit* edPassword = nullptr;
    QCheckBox* chkRemember = nullptr;
    QPushButton* btLogin = nullptr;
    QPushButton* btZT = nullptr;
    QPushButton* btExit = nullptr;
    QPushButton* btHelp = nullptr;
    QLabel* lbProgress = nullptr;
    QLabel* imgLogo = nullptr;
    QFrame* pnlHint = nullptr;
    QLabel* lbHint1 = nullptr;
    QLabel* lbHint2 = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildControls();
    void fillLoginNames();
    void refreshHint();
    void closeRegistry();
    void showError(const QString& text);
    // Which remembered row the login-name box stands for (-1: typed text).
    int rememberedRow() const;

    QString captionSuffix_;
    QList<AccountSetEntry> accountSets_;
    QList<RememberedLogin> remembered_;
    bool rememberedOpen_ = false;
    // The administrator row offered while GG_DL is empty, written at the first login.
    bool pendingAdministratorRow_ = false;
    QStandardItemModel* loginNames_ = nullptr;
    // The remembered row the login-name box stands for now (-1: none).
    int shownRow_ = -1;
    LoginCheck check_;
    ConnectProgress* progress_ = nullptr;
    int hintHeight_ = 0;
};
