#pragma once

#include "shell/ui/MdiChildForm.h"

class QPlainTextEdit;

// "迷你分析器": a console that runs one SQL statement (administrator only) or evaluates one
// expression. MDI child with one instance.
class TFormFxq : public MdiChildForm {
    Q_OBJECT
public:
    explicit TFormFxq(QWidget* owner = nullptr);
    ~TFormFxq() override;

    void tbOpenClick();
    void tbSaveClick();
    void tbJSClick();
    void tbDeleteClick();
    void tbExitClick();

    // The script file last opened or saved (empty at first).
    QString scriptFile() const { return scriptFile_; }

    QPlainTextEdit* Memo1 = nullptr; // input
    QPlainTextEdit* Memo2 = nullptr; // output

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QString scriptFile_;
    QPlainTextEdit* lastFocused_ = nullptr;
};
