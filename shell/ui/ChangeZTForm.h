#pragma once

#include "shell/accountsets/AccountSetRegistry.h"
#include "shell/security/LoginCheck.h"
#include "shell/ui/SessionDialog.h"

#include <QList>

class ConnectProgress;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

// "帐套切换(断网重连)": connects FormDM->MainConnection to another account set of the registry (or
// the same one again after a network failure) and logs in there with the login's rules. The main
// window reads the outcome afterwards (also as the dynamic property "SwitchOutcome"): None
// changes nothing, Attempted (the previous connection is gone) ends the program, Switched
// reloads the options. The fourth wrong password ends the program at once.
class TFormChangeZT : public SessionDialog {
    Q_OBJECT
public:
    enum Outcome { None = 0, Attempted = 1, Switched = 2 };

    explicit TFormChangeZT(QWidget* parent = nullptr);
    ~TFormChangeZT() override;

    void FormCreate();
    bool LoadAccountSets();
    void ConnectAccountSet();

    void btLoginClick();
    void btZTClick();
    void cbZTChange();

    Outcome outcome() const { return outcome_; }
    // True once the fourth wrong password ended the dialog: the program ends.
    bool programEnds() const { return programEnds_; }
    int WrongPasswordCount() const { return check_.wrongPasswordCount(); }
    // The connect progress (its timer, counter and the set's time-out, ConnectTimeOut).
    ConnectProgress* progress() const { return progress_; }

    bool ConnectedFlag = false;

    QComboBox* cbZT = nullptr;
    QLineEdit* edLoginName = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* btLogin = nullptr;
    QPushButton* btZT = nullptr;
    QPushButton* btExit = nullptr;
    QLabel* lbProgress = nullptr;

public Q_SLOTS:
    void done(int result) override;

private:
    void setOutcome(Outcome outcome);

    QList<AccountSetEntry> accountSets_;
    LoginCheck check_;
    Outcome outcome_ = None;
    bool programEnds_ = false;
    ConnectProgress* progress_ = nullptr;
};
