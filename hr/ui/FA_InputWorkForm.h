#pragma once

#include "hr/ui/FA_DepreciationForm.h"

#include <QDialog>

// The modal workload window "月工作量输入": the month's rows of workload cards, of which only the
// month's workload is typed; the month is generated first when it has no rows.
class TFormFA_InputWork : public QDialog {
    Q_OBJECT
public:
    explicit TFormFA_InputWork(QWidget* owner = nullptr);
    ~TFormFA_InputWork() override;

    void PeriodChanged();
    void FilterChange();
    // Writes the changed rows; the message only when not silent. False when it failed.
    bool SaveWork(bool silent);
    void tbSaveClick();
    void tbDCClick();
    void tbPrintClick();

    AssetPeriodControls periodControls;
    Dataset SQL_1;
    DBGrid* DBGridEh1 = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool entering_ = false;
};
