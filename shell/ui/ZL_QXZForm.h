#pragma once

#include "shell/ui/ModalListForm.h"

// "权限组定义": the permission groups (BM_QXZ: code, name, enabled). Modal; changes stay in
// memory until saved, then go in one transaction.
class TFormZL_QXZ : public ModalListForm {
    Q_OBJECT
public:
    explicit TFormZL_QXZ(QWidget* parent = nullptr);
    ~TFormZL_QXZ() override;

    // Creates the window, runs it modally and frees it.
    static int open(QWidget* owner);

    void FormCreate();

    void tbSaveClick() override;
    // Adds a row with the next free code, enabled.
    void navInsert() override;

    // A code typed into the current row: refused (the old code stays) when a group has it.
    bool SQL_QXZBMSetText(const QString& code);
};
