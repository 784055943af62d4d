#pragma once

#include <QDialog>

class QCloseEvent;

// A dialog that asks before it closes: Esc, the exit button (reject) and the window's close
// button all go through FormCloseQuery once; when it lets the dialog go, FormClose runs.
class ClosingDialog : public QDialog {
    Q_OBJECT
public:
    using QDialog::QDialog;

public Q_SLOTS:
    void reject() override;

protected:
    // True when the dialog may close (typically asks when rows are unsaved).
    virtual bool FormCloseQuery() { return true; }
    // Runs once, after FormCloseQuery let the dialog close by reject.
    virtual void FormClose() {}
    void closeEvent(QCloseEvent* event) override;
    // True once the dialog was let go.
    bool isClosing() const { return closing_; }

private:
    bool closing_ = false;
};
