#pragma once

#include "hr/ui/FA_AssetListWindow.h"

class QCheckBox;

// The asset list "固定资产清单" over the cards, filtered by category, use state, department and
// register state.
class TFormFA_List : public AssetListWindow {
    Q_OBJECT
public:
    explicit TFormFA_List(QWidget* owner = nullptr);
    void FormCreate() override;

    QComboBox* ComboBox__UseState = nullptr;
    QComboBox* ComboBox_UseDept = nullptr;
    QCheckBox* CheckBox_InRegister = nullptr;
    QCheckBox* CheckBox_Retired = nullptr;

protected:
    AssetLists::Statement statement() const override;
};
