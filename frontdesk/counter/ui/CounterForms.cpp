#include "frontdesk/counter/ui/CounterForms.h"

#include "frontdesk/counter/ui/JS_SKD_POSForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

void RegisterCounterForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
    // The receipt is made for a sale: its number is the one handed over.
    BillWindows::registerModal(QStringLiteral("TFormJS_SKD_POS"), &TFormJS_SKD_POS::CreateForCustomer);
}
