#include "frontdesk/counter/ui/CounterForms.h"

#include "shell/ui/FormRegistry.h"

void RegisterCounterForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
}
