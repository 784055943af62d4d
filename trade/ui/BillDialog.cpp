#include "trade/ui/BillDialog.h"

#include "trade/ui/BillForm.h"

#include <QEvent>
#include <QLineEdit>
#include <QVBoxLayout>

BillDialog::BillDialog(QWidget* owner, TBillForm* form) : QDialog(owner), form_(form) {
    setObjectName(form->objectName() + QStringLiteral("Dialog"));
    setWindowTitle(form->windowTitle());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    form->setParent(this);
    layout->addWidget(form);
    resize(form->size());
    form->installEventFilter(this);
    form->FormCreate();
}

BillDialog::~BillDialog() = default;

void BillDialog::openBill(const QString& number) {
    // Not a handler, so guarded here: a failing read is shown and the caller still gets its
    // dialog to run and free.
    form_->guarded([&] {
        if (number.isEmpty()) {
            form_->tbADDClick();
            return;
        }
        form_->Edit_ID->setText(number);
        form_->Edit_IDExit();
    });
}

void BillDialog::reject() {
    // The form asks its question and closes its datasets; the dialog follows it.
    if (!form_->isClosed() && !form_->close())
        return;
    if (!closing_) {
        closing_ = true;
        QDialog::reject();
    }
}

bool BillDialog::eventFilter(QObject* watched, QEvent* event) {
    // The form's own exit button closed it.
    if (watched == form_ && event->type() == QEvent::Hide && form_->isClosed() && !closing_) {
        closing_ = true;
        QDialog::reject();
    }
    return QDialog::eventFilter(watched, event);
}
