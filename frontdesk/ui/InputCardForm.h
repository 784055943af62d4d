#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "会员卡号输入": a member card typed, swiped or read from the workstation's reader, checked by
// the card rule; on OK the loaded member and the card number go back to the caller. Also changes
// or clears the card password. A modal dialog.
class TFormInputCard : public QDialog {
    Q_OBJECT
public:
    explicit TFormInputCard(QWidget* owner = nullptr);
    ~TFormInputCard() override;

    // The number left the edit after a change: checked, and its member loaded.
    void edCardExit();
    // "读卡[&R]".
    void btReadClick();
    // Loads the member of the code shown; false (after the message) when there is none.
    bool loadMember();
    void btIssueClick();
    void btTopUpClick();
    void btRedeemClick();
    // "修改密码" and "清空密码[&Q]".
    void btChangePasswordClick();
    void btClearPasswordClick();

    // Set once a member was loaded.
    QString memberCode() const { return memberCode_; }
    QString cardNo() const { return cardNo_; }

    QLineEdit* edCard;
    QLabel* lbMemberCode;
    QLabel* lbMemberName;
    QLabel* lbCZ;
    QLabel* lbXF;
    QLabel* lbYE;
    QLabel* lbLJJF;
    QLabel* lbDXJF;
    QLabel* lbSYJF;
    QLineEdit* edOldPassword;
    QLineEdit* edNewPassword;
    QLineEdit* edVerifyPassword;
    QPushButton* btOK;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void dropMember();
    void refuse(const QString& text, QWidget* focus);

    QString memberCode_, cardNo_;
    bool cardEdited_ = false;
    bool readOnShow_ = true;
};
