#pragma once

#include <QDialog>

class QLabel;
class QMenu;
class QAction;
class QPushButton;
class QStatusBar;

// The front-desk main window: nine numbered functions, each by its button or its digit key
// after its right, the account set, operator, computer and member-birthday notice in the status
// bar, the supplier lines. Every window it opens is modal; closing it ends the program.
class TFormPosMain : public QDialog {
    Q_OBJECT
public:
    explicit TFormPosMain(QWidget* owner = nullptr);
    ~TFormPosMain() override;

    void FormCreate();
    // Runs once, whichever way the window closes.
    void FormClose();
    void FormKeyDown(QKeyEvent* event);
    void ShowLoginInfo();
    // False when the function may run; true after the refusal was shown.
    bool DenyFrontDeskRight(const QString& rightCode, const QString& caption);

    void BitBtn1Click();
    void BitBtn2Click();
    void BitBtn3Click();
    void BitBtn4Click();
    void BitBtn5Click();
    void BitBtn6Click();
    void BitBtn7Click();
    void BitBtn8Click();
    void BitBtn0Click();
    void MXB_DJClick();
    void MXB_SPClick();
    // The function of a digit, as its button runs it (9 and others: nothing).
    void runFunction(int number);

    QLabel* Image_Background = nullptr;
    QLabel* lbCorp = nullptr;
    QLabel* lbAddr = nullptr;
    QLabel* lbTele = nullptr;
    QLabel* lbWeb = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QPushButton* BitBtn2 = nullptr;
    QPushButton* BitBtn3 = nullptr;
    QPushButton* BitBtn4 = nullptr;
    QPushButton* BitBtn5 = nullptr;
    QPushButton* BitBtn6 = nullptr;
    QPushButton* BitBtn7 = nullptr;
    QPushButton* BitBtn8 = nullptr;
    QPushButton* BitBtn0 = nullptr;
    QStatusBar* StatusBar1 = nullptr;
    QLabel* Panels[4] = {};
    QMenu* PopupMenu1 = nullptr;
    QAction* MXB_DJ = nullptr;
    QAction* MXB_SP = nullptr;

public Q_SLOTS:
    void done(int result) override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void buildControls();
    bool closed_ = false;
};
