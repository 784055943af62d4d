#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "platform/db/Dataset.h"
#include "shell/ui/MdiChildForm.h"

class QLineEdit;

// "员工资料": the employees BM_YG filed under the departments of the tree on the left, with
// login names, print-format choices, commission rates and the drawer float. MDI child with one
// instance; the rights button opens the permission editor.
class TFormZL_YG : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_YG(QWidget* owner = nullptr);
    ~TFormZL_YG() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override;

    // Lists the staff of the selected department and its sub-departments (all for the root).
    void tv_bmChange();
    void tv_bmClick();
    // Filters the listed rows in memory.
    void Edit_FilterContentChange();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

    // The permission editor, through the main window's menu handler.
    void tbQXClick();
    // Captures a fingerprint for the current employee; it is written with the next save.
    void tbFingerprintClick();
    // The column layout dialog of the grid.
    void tbSZBLClick();

    QLineEdit* Edit_Filter = nullptr;
    Dataset& positions() { return positions_; }

private:
    void listStaff();
    void showPrintFormats(Dataset& rows);
    void fieldChanged(Dataset& rows, const QString& field);

    Dataset positions_;
    bool syncing_ = false;
};
