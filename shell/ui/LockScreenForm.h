#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;

// "屏幕锁定": blocks the program (modal, no close box, Esc does nothing) until the current user's
// password is typed. Enter anywhere presses "确定[&O]".
class TFormLockScreen : public QDialog {
    Q_OBJECT
public:
    explicit TFormLockScreen(QWidget* parent = nullptr);

    // "确定[&O]": the right password closes the window, any other shows "口令错！".
    void BitBtn1Click();
    bool unlocked() const { return unlocked_; }

    QLabel* lbText = nullptr;
    QLineEdit* edPassword = nullptr;
    QPushButton* BitBtn1 = nullptr;

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    bool unlocked_ = false;
};
