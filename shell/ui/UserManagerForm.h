#pragma once

#include <QDialog>

class Connection;
class QLineEdit;
class QPushButton;
class QTabWidget;

// "SQLServer数据库登录用户维护": new server logins for the account-set database and their
// password changes, on the administrator's connection handed in by the account-set manager.
class TFormUserManager : public QDialog {
    Q_OBJECT
public:
    TFormUserManager(QWidget* owner, Connection& connection);

    // "新建[&N]" and "修改[&M]".
    void BitBtn11Click();
    void BitBtn21Click();

    QTabWidget* PageControl1 = nullptr;
    // Page "新建用户".
    QLineEdit* Edit11 = nullptr;
    QLineEdit* Edit12 = nullptr;
    QLineEdit* Edit13 = nullptr;
    // Page "修改密码".
    QLineEdit* Edit21 = nullptr;
    QLineEdit* Edit22 = nullptr;
    QLineEdit* Edit23 = nullptr;
    QLineEdit* Edit24 = nullptr;
    QPushButton* BitBtn11 = nullptr;
    QPushButton* BitBtn21 = nullptr;
    QPushButton* BitBtnExit = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tell(const QString& text);

    Connection& connection_;
};
