#pragma once

#include "masterdata/ui/MasterEditorHost.h"
#include "shell/ui/MdiChildForm.h"

// "商品类别": the product categories BM_SPLB as one hierarchy, with the margins, commissions and
// points rule each category hands down to its products ("更新[&U]"). MDI child with one
// instance.
class TFormZL_SPLB : public MasterEditorHost<MdiChildForm> {
    Q_OBJECT
public:
    explicit TFormZL_SPLB(QWidget* owner = nullptr);
    ~TFormZL_SPLB() override;

    void FormCreate() override;
    bool FormCloseQuery() override { return MasterEditorHost::FormCloseQuery(); }
    void FormClose() override { MasterEditorHost::FormClose(); }

    void tv_lbChange();
    void tv_lbClick();
    // Pushes the listed categories' values down to their products.
    void tbUpdateClick();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

    QString parentKey() const { return panel->editor().selectedKey; }

private:
    void listChildren();
};
