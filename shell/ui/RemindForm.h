#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>
#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTimer;

// "今日提醒": how many customers are due for a return visit or a re-check, have a birthday, or
// owe money, with a way into the window that lists each. Modal; shown by its menu item and at
// start-up while [Remind] Show is true.
class TFormRemind : public QDialog {
    Q_OBJECT
public:
    explicit TFormRemind(QWidget* parent = nullptr);
    ~TFormRemind() override;

    // Fills the department list and the day boxes and starts the one-shot refresh timer.
    void FormCreate();
    // Writes [Remind] from the check box and the three day boxes.
    void FormClose();
    void btRefreshClick();
    // "查看详情": close and open the window listing the customers of that line.
    void btHFClick();
    void btFCClick();
    void btSRClick();
    void btQKClick();
    void btExitClick();

    // How a detail button reaches the main window's menu item (the main window by default).
    std::function<void(const QString& code)> runMenuItem;

    QComboBox* cbBM = nullptr;
    QLineEdit* edHFDays = nullptr;
    QLineEdit* edHFCount = nullptr;
    QLineEdit* edFCDays = nullptr;
    QLineEdit* edFCCount = nullptr;
    QLineEdit* edSRDays = nullptr;
    QLineEdit* edSRCount = nullptr;
    QLineEdit* edQKDays = nullptr;
    QLineEdit* edQKCount = nullptr;
    QLineEdit* edQKSum = nullptr;
    QCheckBox* cbNoRemind = nullptr;
    QLabel* StatusBar1 = nullptr;
    QTimer* Timer1 = nullptr;
    QPushButton* btRefresh = nullptr;
    QPushButton* btExit = nullptr;

    // The code of the chosen department ("%" for all).
    QString deptCode() const;

public Q_SLOTS:
    void done(int result) override;

private:
    void openDetail(const QString& menuCode);
    void setStatus(const QString& text);

    Dataset depts_;
    bool closed_ = false;
};
