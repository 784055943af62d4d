#pragma once

#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class DBGrid;
class QComboBox;
class QDateEdit;
class QPushButton;
class QRadioButton;

// "调入确认": the receiving department's list of audited transfers, waiting or confirmed, in a
// date range; the command confirms the selected bill (its goods into the in store) or cancels
// its confirmation, through TransferConfirmation. The list is not read again afterwards: the
// row shows its new state and the command on it does the opposite.
class TFormKC_DRQR : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormKC_DRQR(QWidget* owner = nullptr);
    ~TFormKC_DRQR() override;

    void FormCreate() override;
    void FormClose() override;
    void tbHZClick();
    void ComboBox_sdChange();
    void SQL_ZBAfterScroll();
    void sbCmdClick();
    void tbExitClick() { close(); }

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QComboBox* DBLookupComboboxEh_BM = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QPushButton* sbCmd = nullptr;
    DBGrid* DBGridEh1 = nullptr;
    DBGrid* DBGridEh2 = nullptr;
    Dataset SQL_ZB;
    Dataset SQL_MX;
    Dataset deptList;

private:
    void showCommand();

    bool showingRow_ = false;
};
