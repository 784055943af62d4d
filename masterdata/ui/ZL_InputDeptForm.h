#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "platform/db/Dataset.h"

#include <QDialog>

// The per-department settings of one product, one implementation for three tables:
// "分部门商品售价设置" (SP_Price), "分部门货位编号设置" (SP_HWBH) and "分部门库存预警设置"
// (SP_KCYJ). A new row takes the product's own values; the rows are written in one batch.
// Modal; the product window creates, runs and frees it.
class TFormZL_InputDept : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    enum Kind { Price, ShelfCode, StockAlarm };

    // product is the product window's query; its current row is the product.
    TFormZL_InputDept(QWidget* owner, Kind kind, Dataset& product);
    ~TFormZL_InputDept() override;

    // "添加全部部门(&A)": a row for each listed department that has none yet.
    void BitBtn1Click();
    // "删除全部部门(&D)": every row deleted (pending until saved).
    void BitBtn2Click();
    void tbBLClick();

    Kind kind() const { return kind_; }
    Dataset& departments() { return departments_; }
    // The value columns of the kind's table, copied from the product into a new row.
    QStringList valueFields() const;

public Q_SLOTS:
    void reject() override;

private:
    void departmentChosen(Dataset& rows);

    Kind kind_;
    Dataset& product_;
    Dataset departments_;
    QString productCode_;
};
