#pragma once

#include "masterdata/PriceManager.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class ProductConditionBar;
class QComboBox;
class QLineEdit;
class QPushButton;
class QTreeWidget;

// "定价管理": sets the selling prices of the listed products from a base price by percentage,
// for all departments (the products' own prices) or for one department (SP_Price). MDI child
// with one instance.
class TFormPriceManager : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormPriceManager(QWidget* owner = nullptr);
    ~TFormPriceManager() override;

    void FormCreate() override;
    bool FormCloseQuery() override;
    void FormClose() override;

    PriceManager& manager() { return manager_; }
    Dataset& products() { return manager_.products(); }

    // Lists the products of the selected category (nothing without a node), offering to save
    // unsaved prices first.
    void btSumClick();
    void btAdjustClick();
    void btSaveClick();
    void btExitClick() { close(); }
    void btClearClick();
    void tv_lbChange() { btSumClick(); }
    void tv_lbClick();
    void cbDeptChange() { btSumClick(); }
    void Edit_FilterChange();

    QTreeWidget* tv_lb = nullptr;
    QComboBox* cbDept = nullptr;
    ProductConditionBar* conditions = nullptr;
    QLineEdit* edQGD1 = nullptr;
    QLineEdit* edQGD2 = nullptr;
    QLineEdit* edSGD1 = nullptr;
    QLineEdit* edSGD2 = nullptr;
    QComboBox* cbBase = nullptr;
    // The percentages of "批发价" .. "售价五".
    QLineEdit* edPercent[8] = {};
    DBGrid* DBGrid1 = nullptr;

private:
    QString chosenDepartment() const;

    PriceManager manager_;
    Dataset departments_;
    bool building_ = false;
};
