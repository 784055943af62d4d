#include "ledger/ui/LedgerForms.h"

#include "ledger/ui/ZW_JzpzForm.h"
#include "ledger/ui/ZW_JzpzMBForm.h"
#include "ledger/ui/ZW_JzpzQueryForm.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/FormRegistry.h"

void RegisterLedgerForms() {
    FormRegistry::instance().registerChild(QStringLiteral("ZW_JZPZ"),
                                           [](QWidget* owner) { return new TFormZW_Jzpz(owner); });
    FormRegistry::instance().registerChild(
        QStringLiteral("ZW_PZCX"), [](QWidget* owner) { return new TFormZW_JzpzQuery(owner); });
    TFormZW_Jzpz::templateManagerWindow = [](QWidget* owner) {
        TFormZW_JzpzMB manager(owner);
        Prompt::instance().runModal(&manager);
    };
}
