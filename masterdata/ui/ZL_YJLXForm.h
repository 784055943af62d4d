#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>

// "眼镜类型": the glasses types BM_YJLX an optometry job is made for, as a flat list. A modal
// dialog the main window creates, runs and frees.
class TFormZL_YJLX : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    explicit TFormZL_YJLX(QWidget* owner = nullptr);
    ~TFormZL_YJLX() override;

    void FormCreate();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

public Q_SLOTS:
    void reject() override;
};
