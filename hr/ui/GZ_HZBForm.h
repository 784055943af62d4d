#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QLineEdit;
class QPushButton;
class QRadioButton;

// "工资汇总表": the net pay of the audited months of a year, per employee and month ("分人汇总表")
// or per month ("分月汇总表"), with export and a plain table print.
class TFormGZ_HZB : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormGZ_HZB(QWidget* owner = nullptr);
    ~TFormGZ_HZB() override;

    void FormCreate() override;
    void FormClose() override;

    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick();

    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit_ND = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    QPushButton *tbHZ = nullptr, *tbDC = nullptr, *tbPrint = nullptr, *tbExit = nullptr;
    Dataset PerEmployee;
    Dataset PerMonth;

private:
    QString title() const;
    Dataset* shown_ = nullptr;
    QString shownKind_;
};
