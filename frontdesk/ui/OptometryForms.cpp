#include "frontdesk/ui/OptometryForms.h"

#include "frontdesk/ui/XS_YGDForm.h"
#include "frontdesk/ui/XS_YGZJForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

void RegisterOptometryForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
    registry.registerModal(QStringLiteral("XS_YGD"), [](QWidget* owner) {
        BillDialog* dialog = TFormXS_YGD::Create(owner);
        // Audited with select-and-pay: the counter sale on the prescription follows.
        QObject::connect(dialog, &QDialog::accepted, dialog, [dialog, owner] {
            auto* bill = static_cast<TFormXS_YGD*>(dialog->form());
            TFormXS_YGZJ::OpenPrescriptionSale(owner, QStringLiteral("选镜收款"),
                                               bill->capturedId(), bill->capturedSaleId(),
                                               TFormXS_YGZJ::StoredFlows());
        });
        return dialog;
    });
    BillWindows::registerModal(QStringLiteral("TFormXS_YGD"), &TFormXS_YGD::CreateForBill);
    registry.registerModal(QStringLiteral("FZ_YGZJ"),
                           [](QWidget* owner) { return new TFormXS_YGZJ(owner); });
}
