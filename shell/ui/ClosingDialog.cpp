/*
 * The close button also ends in reject(), so closeEvent sets closing_ first and FormCloseQuery is
 * not asked twice.
 */
#include "shell/ui/ClosingDialog.h"

#include <QCloseEvent>

void ClosingDialog::reject() {
    if (!closing_ && !FormCloseQuery())
        return;
    closing_ = true;
    FormClose();
    QDialog::reject();
}

void ClosingDialog::closeEvent(QCloseEvent* event) {
    if (!closing_ && !FormCloseQuery()) {
        event->ignore();
        return;
    }
    closing_ = true;
    QDialog::closeEvent(event);
}
