/*
 * Maps two codes to factories for the options windows. Each window is built inside its lambda,
 * with the owner passed in, and not at registration.
 */
#include "shell/ui/OptionForms.h"

#include "shell/ui/FormRegistry.h"
#include "shell/ui/ZT_JK_DatabaseForm.h"
#include "shell/ui/ZT_OptionForm.h"

void RegisterOptionForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerModal(QStringLiteral("XT_Option"),
                           [](QWidget* owner) { return new TFormZT_Option(owner); });
    registry.registerModal(QStringLiteral("ZT_JK_Database"),
                           [](QWidget* owner) { return new TFormZT_JK_Database(owner); });
}
