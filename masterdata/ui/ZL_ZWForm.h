#pragma once

#include "masterdata/ui/MasterEditorHost.h"

#include <QDialog>

// "职务资料": the positions BM_ZW as a flat list. A modal dialog the main window creates, runs
// and frees.
class TFormZL_ZW : public MasterEditorHost<QDialog> {
    Q_OBJECT
public:
    explicit TFormZL_ZW(QWidget* owner = nullptr);
    ~TFormZL_ZW() override;

    // Opens the list (done on creation).
    void FormCreate();
    bool SQL_ZBBMSetText(const QString& text) { return editor().codeTyped(this, text); }

public Q_SLOTS:
    // Esc, the exit button and the close box ask before unsaved rows are dropped.
    void reject() override;
};
