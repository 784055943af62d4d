#include "frontdesk/ui/OptometryForms.h"

#include "frontdesk/ui/XS_YGDForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

void RegisterOptometryForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
    registry.registerModal(QStringLiteral("XS_YGD"),
                           [](QWidget* owner) { return TFormXS_YGD::Create(owner); });
    BillWindows::registerModal(QStringLiteral("TFormXS_YGD"), &TFormXS_YGD::CreateForBill);
}
