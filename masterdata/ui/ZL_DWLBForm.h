#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "shell/ui/MdiChildForm.h"

class QTabBar;

// "往来单位类别": one tree of partner categories per partner kind (tabs), the grid editing the
// direct sub-categories of the selected node in one batch. MDI child with one instance.
class TFormZL_DWLB : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_DWLB(QWidget* owner = nullptr);
    ~TFormZL_DWLB() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }

    // A kind tab: its tree, with the first category made for a kind that has none.
    void TCChange();
    // Selecting a node lists its sub-categories (after offering to save pending rows).
    void tv_lbChange();
    void tv_lbClick();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

    int kind() const { return kind_; }
    QString parentKey() const { return panel->editor().selectedKey; }
    // Selects the node of key, loading children on the way as clicks do.
    bool selectCategory(const QString& key);

    QTabBar* TC = nullptr;

private:
    void listChildren();

    int kind_ = 1;
};
