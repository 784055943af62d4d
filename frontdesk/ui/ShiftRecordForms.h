#pragma once

#include "platform/db/Dataset.h"

#include <QDialog>
#include <functional>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QHBoxLayout;
class QTableWidget;

// The read-only shift windows: past handovers, one handover's settlement, and the current
// operator's shift bills and products. Modal dialogs, freed after use.

// "交(接)班单结算情况  单号：" + number.
class TFormXS204 : public QDialog {
    Q_OBJECT
public:
    static TFormXS204* CreateForBill(QWidget* owner, const QString& billNo);
    TFormXS204(QWidget* owner, const QString& billNo);
    ~TFormXS204() override;
    Dataset SQL_MX;
    DBGrid* DBGridEh1;
};

// "交(接)班记录".
class TFormXS201 : public QDialog {
    Q_OBJECT
public:
    explicit TFormXS201(QWidget* owner = nullptr);
    ~TFormXS201() override;
    void tbHZClick();
    void tbOpenClick();
    void tbPrintClick();
    void tbDCClick();
    Dataset SQL_ZB;
    DBGrid* DBGridEh1;
    QComboBox* ComboBox_sd;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QComboBox* ComboBox_BM;
};

// "单据明细表-" + operator: the shift's bills of one kind.
class TFormXS202 : public QDialog {
    Q_OBJECT
public:
    explicit TFormXS202(QWidget* owner = nullptr);
    ~TFormXS202() override;
    void tbHZClick();
    void RadioGroup2Click();
    void tbPrintClick();
    void tbDCClick();
    void DBGridEh1DblClick();
    // Reopens a bill of the list in its own window: kind (0 sales .. 3 receipts) and number.
    using BillWindow = std::function<void(QWidget* owner, int kind, const QString& billNo)>;
    static inline BillWindow billWindow;
    Dataset SQL_ZB;
    DBGrid* DBGridEh1;
    QComboBox* RadioGroup1; // 汇总类型
    QComboBox* RadioGroup2; // 单据类型
    QCheckBox* CheckBox_WJS;
};

// "商品明细表-" + operator: the shift's products, sales less returns.
class TFormXS203 : public QDialog {
    Q_OBJECT
public:
    explicit TFormXS203(QWidget* owner = nullptr);
    ~TFormXS203() override;
    void tbHZClick();
    // Landscape print and export of the list; nothing before the first 汇总.
    void tbPrintClick();
    void tbDCClick();
    // The list as built, the totals row last: what the grid shows, prints and exports.
    Dataset ClientDataSet1;
    QTableWidget* DBGridEh1;
    QComboBox* RadioGroup1; // 汇总类型
    QComboBox* ComboBox_LB;
};
