#include "ledger/ui/LedgerForms.h"

#include "ledger/ui/ZW_JzpzForm.h"
#include "ledger/ui/ZW_MakeJzpzForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterLedgerForms() {
    FormRegistry::instance().registerChild(QStringLiteral("ZW_JZPZ"),
                                           [](QWidget* owner) { return new TFormZW_Jzpz(owner); });
    FormRegistry::instance().registerModal(
        QStringLiteral("ZW_MakeJzpz"), [](QWidget* owner) { return new TFormZW_MakeJzpz(owner); });
}
