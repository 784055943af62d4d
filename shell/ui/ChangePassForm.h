#pragma once

#include "shell/ui/SessionDialog.h"

class QLineEdit;
class QPushButton;

// "登录密码修改": the logged-in user changes his password (kept as its hash). The dialog stays open
// after a change until it is closed.
class TFormChangePass : public SessionDialog {
    Q_OBJECT
public:
    explicit TFormChangePass(QWidget* parent = nullptr);

    // "确定[&O]".
    void BitBtn1Click();

    QLineEdit* edOld = nullptr;
    QLineEdit* edNew = nullptr;
    QLineEdit* edConfirm = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
};
