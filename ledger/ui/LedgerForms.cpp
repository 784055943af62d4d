#include "ledger/ui/LedgerForms.h"

#include "ledger/ui/ZW_JzpzForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterLedgerForms() {
    FormRegistry::instance().registerChild(QStringLiteral("ZW_JZPZ"),
                                           [](QWidget* owner) { return new TFormZW_Jzpz(owner); });
}
