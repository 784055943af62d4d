#pragma once

#include <QDialog>

class QLabel;
class QLineEdit;
class QPushButton;
class QTabWidget;
class QWidget;

// The dialog "帐套启用状态设置": enables the account set or cancels its enabling.
class TFormZT_QY : public QDialog {
    Q_OBJECT
public:
    explicit TFormZT_QY(QWidget* owner = nullptr);

    // Shows the page, captions and button of the current state.
    void SetState();
    // Enables (Tag 1) or cancels (Tag 0).
    void BitBtn1Click();

    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QWidget* TabSheet2 = nullptr;
    QWidget* Panel1 = nullptr;
    QLineEdit* Edit_QYND = nullptr;
    QLineEdit* Edit_QYYF = nullptr;
    QLineEdit* Edit_DQYF = nullptr;
    QLabel* Label_State = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    // The button's action: 1 enable, 0 cancel.
    int ButtonTag = 1;

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
