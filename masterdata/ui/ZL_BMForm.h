#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "shell/ui/MdiChildForm.h"

// "部门资料": the departments BM_BM as one hierarchy. The tree selects a parent; the grid lists
// its direct sub-departments and edits them in one batch. MDI child with one instance.
class TFormZL_BM : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_BM(QWidget* owner = nullptr);
    ~TFormZL_BM() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override { MasterEditorHost::FormClose(); }

    // Selecting a node lists its sub-departments (none under a section: the list stays closed).
    void tv_lbChange();
    // Loads the node's sub-departments into the tree.
    void tv_lbClick();
    // A code typed into the current row: refused when a department has it already.
    bool SQL_ZBBMSetText(const QString& text) { return panel->editor().codeTyped(this, text); }

    // The parent of the listed rows ("*" the root) and its kind ("*" for the root).
    QString parentKey() const { return panel->editor().selectedKey; }
    QString parentKind() const { return parentKind_; }

private:
    void listChildren();

    QString parentKind_ = QStringLiteral("*");
};
