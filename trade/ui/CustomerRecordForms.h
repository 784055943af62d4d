#pragma once

#include "trade/document/CustomerRecords.h"

#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

// "客户超期未付款记录": a customer's overdue items before a credit sale. Shown only when it has
// rows; "继续销售(&O)" (with CQWFKKHXS) takes the customer, anything else does not.
class TFormCX_CQWFKJL : public QDialog {
    Q_OBJECT
public:
    TFormCX_CQWFKJL(QWidget* owner, const QString& customerName, const QString& customerCode);
    bool hasRows() const { return !rows_.isEmpty(); }
    // The sales windows' check: true when the customer may be taken.
    static bool Check(QWidget* owner, const QString& customerName, const QString& customerCode);

    QTableWidget* DBGridEh1 = nullptr;
    QPushButton* btOK = nullptr;
    QPushButton* btCancel = nullptr;

private:
    QList<CustomerRecords::OverdueRow> rows_;
};

// "客户消费记录": the year's top-ups, sales, returns and points redemptions of a customer with
// the lines of the current sale or return and the spending, points and stored-value summary.
class TFormCX_XFJL : public QDialog {
    Q_OBJECT
public:
    TFormCX_XFJL(QWidget* owner, const QString& customerCode);
    void ClientDataSet1AfterScroll();

    QTableWidget* DBGridEh1 = nullptr;
    QTableWidget* DBGridEh2 = nullptr;
    QLabel* Label_XF = nullptr;
    QLabel* Label_JF = nullptr;
    QLabel* Label_CZ = nullptr;

private:
    CustomerRecords::Consumption record_;
};

// "客户验光制镜记录": the customer's audited optometry bills, newest first.
class TFormCX_YGJL : public QDialog {
    Q_OBJECT
public:
    TFormCX_YGJL(QWidget* owner, const QString& customerCode);
    QTableWidget* DBGridEh1 = nullptr;
};
