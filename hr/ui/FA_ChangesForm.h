#pragma once

#include "hr/ui/FA_AssetListWindow.h"

class QCheckBox;
class QDateEdit;

// The change list "固定资产变动情况" over the change records of a date range, a category and,
// when asked, only those without a voucher.
class TFormFA_Changes : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFormFA_Changes(QWidget* owner = nullptr);
    void FormCreate() override;

    QDateEdit* DateTimePicker1 = nullptr;
    QDateEdit* DateTimePicker2 = nullptr;
    QComboBox* ComboBox_sd = nullptr;
    QCheckBox* CheckBox_Unbooked = nullptr;

protected:
    AssetLists::Statement statement() const override;
};
