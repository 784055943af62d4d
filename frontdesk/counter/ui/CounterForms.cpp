#include "frontdesk/counter/ui/CounterForms.h"

#include "frontdesk/counter/ui/XS_XSD_POSForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

#include <QDialog>

void RegisterCounterForms() {
    FormRegistry& registry = FormRegistry::instance();
    // The counter sale is the front desk's "前台销售"; the shift lists reopen its bills.
    registry.registerModal(QStringLiteral("QT_XS"), [](QWidget* owner) {
        return TFormXS_XSD_POS::CreateForBill(owner, QString());
    });
    BillWindows::registerModal(QStringLiteral("TFormXS_XSD_POS"), &TFormXS_XSD_POS::CreateForBill);
    TFormXS_XSD_POS::unpackWindow = [](QWidget* owner, const QString& product, QString& piece) {
        if (!BillWindows::contains(QStringLiteral("TFormKC_CLD_POS")))
            return false;
        QDialog* dialog =
            BillWindows::createDialog(QStringLiteral("TFormKC_CLD_POS"), owner, product);
        if (!dialog)
            return false;
        // The unpacking window names the first piece of an audited unpacking in "PieceCode".
        bool done = false;
        FormRegistry::runAndFree(dialog, [&](QDialog* d, int) {
            piece = d->property("PieceCode").toString();
            done = !piece.isEmpty();
        });
        return done;
    };
}
