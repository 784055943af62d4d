#pragma once

#include "masterdata/ProductHistory.h"
#include "platform/db/Dataset.h"

#include <QDialog>

class DBGrid;
class QComboBox;
class QDateEdit;
class QLineEdit;

// The twin windows of where a product came from and where it went: the audited purchase
// receipt lines ("商品采购入库记录") or sales bill lines ("商品销售出库记录") in a date range
// and a department, with a total row. Modal; the pick-lists create, run and free them.
class ProductHistoryForm : public QDialog {
    Q_OBJECT
public:
    ProductHistoryForm(QWidget* owner, ProductHistory::Kind kind, const QString& productName,
                       const QString& productCode, const QString& deptName, const QString& deptKey);
    ~ProductHistoryForm() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void Edit_FilterChange();
    void cbPeriodChange();
    // Title click: ascending, or descending when it was sorted ascending.
    void sortBy(const QString& field);

    Dataset& query() { return query_; }
    QDateEdit* dtFrom = nullptr;
    QDateEdit* dtTo = nullptr;
    QComboBox* cbPeriod = nullptr;
    QLineEdit* Edit_Filter = nullptr;
    DBGrid* DBGrid1 = nullptr;

private:
    QString title() const;

    ProductHistory::Kind kind_;
    QString productCode_;
    QString deptKey_;
    Dataset query_;
    QString sortField_;
    bool sortAscending_ = false;
};

// "商品采购入库记录".
class TFormCX_RKJL : public ProductHistoryForm {
    Q_OBJECT
public:
    TFormCX_RKJL(QWidget* owner, const QString& productName, const QString& productCode,
                 const QString& deptName, const QString& deptKey)
        : ProductHistoryForm(owner, ProductHistory::Purchase, productName, productCode, deptName,
                             deptKey) {}
};

// "商品销售出库记录".
class TFormCX_XSJL : public ProductHistoryForm {
    Q_OBJECT
public:
    TFormCX_XSJL(QWidget* owner, const QString& productName, const QString& productCode,
                 const QString& deptName, const QString& deptKey)
        : ProductHistoryForm(owner, ProductHistory::Sales, productName, productCode, deptName,
                             deptKey) {}
};
