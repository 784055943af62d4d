#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>

// "充值类型": the stored-value top-up kinds BM_CZLX (amount paid in and bonus) as a flat list.
// A modal dialog the main window creates, runs and frees.
class TFormZL_CZLX : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    explicit TFormZL_CZLX(QWidget* owner = nullptr);
    ~TFormZL_CZLX() override;

    void FormCreate();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

public Q_SLOTS:
    void reject() override;
};
