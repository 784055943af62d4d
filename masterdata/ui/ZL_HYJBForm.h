#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>

// "会员级别": the member levels BM_HYJB as a flat list, and the push of the saved terms of each
// level to its members. A modal dialog the main window creates, runs and frees.
class TFormZL_HYJB : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    explicit TFormZL_HYJB(QWidget* owner = nullptr);
    ~TFormZL_HYJB() override;

    // Opens the list (done on creation).
    void FormCreate();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }
    // "更新[&U]": after the question, the saved terms go to the members of each level.
    void tbUpdateClick();

public Q_SLOTS:
    void reject() override;
};
