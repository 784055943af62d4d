/*
 * Declares the window listing open documents for one kind of balance, with public widget members
 * for the filters, a grid, and two datasets for the rows and a lookup. The chosen balance is
 * exposed by balance() as the BillRegister type.
 */
#pragma once

#include "platform/db/Dataset.h"
#include "reports/BillRegister.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QGroupBox;
class QLineEdit;
class QPushButton;

// "未结清业务单据清册": the open documents behind one kind of balance up to a cut-off date,
// optionally only those past their due date.
class TFormJS108 : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormJS108(QWidget* owner = nullptr);
    ~TFormJS108() override;

    void FormCreate() override;
    void FormClose() override;

    void RadioGroup1Click();
    void Edit_WLDWChange();
    void Edit_WLDWExit(bool fromUser = true);
    void btWLDWClick();
    void tbHZClick();
    void tbDCClick();
    void tbPrintClick();
    void tbExitClick() { close(); }
    void DBGridEh1DblClick();

    BillRegister::Balance balance() const;
    QString printTitle() const;

    // These plain pointers start null, so none may be used before it has been assigned.
    QGroupBox* RadioGroup1 = nullptr;
    QButtonGroup* balanceButtons = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QDateEdit* DateTimePicker1 = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QLineEdit* Edit_WLDW = nullptr;
    QPushButton* btWLDW = nullptr;
    QLineEdit* stWLDW = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    Dataset ClientDataSet1;
    Dataset SQL_BM_BM;

protected:
    // Qt calls this only for objects it was installed on, before they see the event; returning
    // true swallows the event.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void applyLayout();
};
