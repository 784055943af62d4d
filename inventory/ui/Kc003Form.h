#pragma once

#include "inventory/StockAlarm.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QRadioButton;
class QTreeWidget;

// "商品库存报警表": the products whose stock lies below their minimum or above their maximum,
// with the gap and the supplier's phones. MDI child with one instance.
class TFormKc003 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormKc003(QWidget* owner = nullptr);
    ~TFormKc003() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbSZBLClick();
    void tbExitClick();
    void tv_lbChange();
    void tv_lbClick();
    void DBGridEh1DblClick();

    const QString& title() const { return title_; }

    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QRadioButton* RB1 = nullptr;
    QRadioButton* RB2 = nullptr;
    QTreeWidget* tv_lb = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset SQL_BM;
    Dataset ClientDataSet1; // the report

private:
    QString title_;
    bool building_ = false;
};
