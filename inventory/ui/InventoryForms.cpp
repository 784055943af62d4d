#include "inventory/ui/InventoryForms.h"

#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/KC_BYDForm.h"
#include "inventory/ui/KC_PDDForm.h"
#include "inventory/ui/KC_TZDForm.h"
#include "inventory/ui/QC_KCDForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterInventoryForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("KC_BSD"),
                    [](QWidget* owner) { return new TFormKC_BSD(owner); });
    r.registerChild(QStringLiteral("KC_BYD"),
                    [](QWidget* owner) { return new TFormKC_BYD(owner); });
    r.registerChild(QStringLiteral("ZT_SPKC"),
                    [](QWidget* owner) { return new TFormQC_KCD(owner); });
    r.registerChild(QStringLiteral("KC_TZD"),
                    [](QWidget* owner) { return new TFormKC_TZD(owner); });
    r.registerChild(QStringLiteral("KC_PDD"),
                    [](QWidget* owner) { return new TFormKC_PDD(owner); });
}
