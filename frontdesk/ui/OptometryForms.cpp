#include "frontdesk/ui/OptometryForms.h"

#include "frontdesk/ui/ReminderForms.h"
#include "shell/ui/FormRegistry.h"

void RegisterOptometryForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
    registry.registerChild(QStringLiteral("FZ_HFTX"),
                           [](QWidget* owner) { return new TFormXS_HFTX(owner); });
    registry.registerChild(QStringLiteral("FZ_FCTX"),
                           [](QWidget* owner) { return new TFormXS_FCTX(owner); });
}
