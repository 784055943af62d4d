#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

// "结算方式": the payment methods BM_JSFS as a flat list, each with its kind and its default
// money account. MDI child with one instance.
class TFormZL_JSFS : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_JSFS(QWidget* owner = nullptr);
    ~TFormZL_JSFS() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override;
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

    // Double-click on the grid: the default account from the account pick-list.
    void DBGridEh1DblClick() { ChooseDefaultAccount(); }
    void ChooseDefaultAccount();
    // The column layout dialog of the grid.
    void tbBLClick();

    // The accounts offered in the account-code column (class rows left out, names indented).
    Dataset& accounts() { return accounts_; }

private:
    void fieldChanged(Dataset& rows, const QString& field);
    void showKindName(Dataset& rows);

    Dataset accounts_;
    bool settingAccount_ = false;
};
