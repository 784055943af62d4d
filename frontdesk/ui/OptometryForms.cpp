#include "frontdesk/ui/OptometryForms.h"

#include "shell/ui/FormRegistry.h"

void RegisterOptometryForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
}
