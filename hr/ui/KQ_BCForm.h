#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>

// "基础资料－考勤班次": the shifts KQ_BC with their start and end times, edited in one batch.
// A modal dialog the attendance window creates, runs and frees.
class TFormKQ_BC : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    explicit TFormKQ_BC(QWidget* owner = nullptr);
    ~TFormKQ_BC() override;

    void FormCreate();
    // A code typed into the grid: refused when KQ_BC has it already.
    bool SQL_BCBMSetText(const QString& text) { return editor().codeTyped(this, text); }

public Q_SLOTS:
    void reject() override;
};
