#include "frontdesk/counter/ui/CounterForms.h"

#include "frontdesk/counter/ui/JS_SKD_POSForm.h"
#include "frontdesk/counter/ui/KC_CLD_POSForm.h"
#include "frontdesk/ui/BillDialog.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"

void RegisterCounterForms() {
    FormRegistry& registry = FormRegistry::instance();
    (void)registry;
    // The receipt is made for a sale: the number handed over is the sale's.
    BillWindows::registerModal(QStringLiteral("TFormJS_SKD_POS"),
                               &TFormJS_SKD_POS::CreateForCustomer);
    // By number a stored unpacking bill; a sale's line opens it with CreateForProduct.
    BillWindows::registerModal(QStringLiteral("TFormKC_CLD_POS"),
                               [](QWidget* owner, const QString& billNo) -> QDialog* {
                                   return TFormKC_CLD_POS::CreateForBill(owner, billNo);
                               });
}
