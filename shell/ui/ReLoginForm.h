#pragma once

#include "shell/security/LoginCheck.h"
#include "shell/ui/SessionDialog.h"

class QLineEdit;
class QPushButton;

// "用户切换(新用户登录)": another user takes over the running program on the same account set.
// The user is checked as at the login; only a successful check changes the login state (result
// OK); the third wrong password closes the dialog with Cancel and the previous user stays.
class TFormReLogin : public SessionDialog {
    Q_OBJECT
public:
    explicit TFormReLogin(QWidget* parent = nullptr);

    // "确定[&O]".
    void BitBtn1Click();
    int WrongPasswordCount() const { return check_.wrongPasswordCount(); }

    QLineEdit* edLoginName = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;

private:
    LoginCheck check_;
};
