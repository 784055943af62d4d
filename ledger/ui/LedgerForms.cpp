#include "ledger/ui/LedgerForms.h"

#include "ledger/ui/QC_KMDForm.h"
#include "ledger/ui/ZW_JZForm.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterLedgerForms() {
    FormRegistry::instance().registerChild(QStringLiteral("ZW_JZPZ"),
                                           [](QWidget* owner) { return new TFormZW_Jzpz(owner); });
    FormRegistry::instance().registerChild(QStringLiteral("ZT_KMYE"),
                                           [](QWidget* owner) { return new TFormQC_KMD(owner); });
    FormRegistry::instance().registerModal(QStringLiteral("ZW_JZ"),
                                           [](QWidget* owner) { return new TFormZW_JZ(owner); });
}
