#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "shell/ui/MdiChildForm.h"

class AccountChart;

// "会计科目": the chart of accounts BM_KM, one class per tab. The tree selects an account; the
// grid lists its direct sub-accounts and edits them in one batch. MDI child with one instance.
class TFormZL_KM : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_KM(QWidget* owner = nullptr);
    ~TFormZL_KM() override;

    // Creates the missing class rows, then shows the first class.
    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override { MasterEditorHost::FormClose(); }
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

    AccountChart* chart = nullptr;
};
