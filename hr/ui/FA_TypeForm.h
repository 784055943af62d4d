#pragma once

#include "platform/db/Dataset.h"

#include "shell/ui/ClosingDialog.h"

class DBGrid;
class QPushButton;

// The asset category list "固定资产分类": codes, names and the enabled flag, edited as a batch
// and written in one transaction on "保存[&S]".
class TFormFA_Type : public ClosingDialog {
    Q_OBJECT
public:
    explicit TFormFA_Type(QWidget* owner = nullptr);
    ~TFormFA_Type() override;

    void tbSaveClick();
    void tbDCClick();
    void tbPrintClick();
    bool FormCloseQuery() override;

    Dataset query;
    DBGrid* DBGridEh1 = nullptr;
    QPushButton* tbSave = nullptr;
};
