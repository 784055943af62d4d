#pragma once

#include "frontdesk/CashCoupons.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

#include <QDialog>

class DBGrid;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "代金券信息": a new coupon batch and its numbers, or the editable columns of a stored batch
// of the management list (stepping through the list). A modal dialog.
class TFormDJQ_Add : public QDialog {
    Q_OBJECT
public:
    // list: the management window's batches (its current row is edited), or nullptr for a new
    // batch.
    static TFormDJQ_Add* CreateForBatch(QWidget* owner, Dataset* list);
    TFormDJQ_Add(QWidget* owner, Dataset* list);
    ~TFormDJQ_Add() override;

    void PHSetText();
    void SLSetText();
    void QHSetText();
    void btSaveClick();
    void btPriorClick();
    void btNextClick();
    bool FormCloseQuery();

    QLineEdit* DBEdit_PH;
    QLineEdit* DBEdit_MC;
    QComboBox* DBComboBox_MZ;
    QLineEdit* DBEdit_SL;
    QLineEdit* DBEdit_QH;
    QLabel* DBText_ZH;
    QDateEdit* DateTimePicker_RQ;
    QDateEdit* DateTimePicker_QQ;
    QDateEdit* DateTimePicker_ZQ;
    QLineEdit* DBEdit_BZ;
    QLabel* Label_Hint;
    QPushButton* btPrior;
    QPushButton* btNext;

public Q_SLOTS:
    void reject() override;

private:
    void load();
    bool isNew() const { return isNew_; }
    Dataset* list_;
    bool isNew_ = true;
    bool dirty_ = false;
    bool loading_ = false;
};

// "代金券管理": the coupon batches of a period with their coupons, and the coupon promotion
// options. MDI child with one instance.
class TFormDJQ_Main : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormDJQ_Main(QWidget* owner = nullptr);
    ~TFormDJQ_Main() override;

    void FormCreate() override;
    void FormClose() override;
    void tbHZClick();
    void tbAddClick();
    void tbEditClick();
    void tbDeleteClick();
    void tbDCClick();
    void tbPrintClick();
    void ComboBox_sdChange();
    // The current batch's coupons by the radio buttons, and the summary label.
    void SQL_ZBAfterScroll();

    // The batch dialog, run modally for the list or a new batch (nullptr).
    static void runBatchDialog(QWidget* owner, Dataset* list);

    Dataset SQL_ZB;
    Dataset SQL_MX;
    DBGrid* DBGridEh1;
    DBGrid* DBGridEh2;
    QComboBox* ComboBox_sd;
    QDateEdit* DateFrom;
    QDateEdit* DateTo;
    QRadioButton* rb_all;
    QRadioButton* rb_unused;
    QRadioButton* rb_used;
    QLabel* Label_Sum;
    QCheckBox* CheckBox_QY;
    QCheckBox* CheckBox_DZ;
    QCheckBox* CheckBox_HY;
    QCheckBox* CheckBox_JF;
    QCheckBox* CheckBox_BH;
    QLineEdit* Edit_MZJE;
    QLineEdit* Edit_DKJE;

private:
    void relist(const QString& batchNo, bool last);
    CashCoupons::Options shownOptions() const;
    CashCoupons::Options options_;
};
