#include "inventory/ui/InventoryForms.h"

#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/KC_BYDForm.h"
#include "inventory/ui/KC_CLDForm.h"
#include "inventory/ui/KC_TJDForm.h"
#include "inventory/ui/KC_TZDForm.h"
#include "inventory/ui/KC_ZZDForm.h"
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
    r.registerChild(QStringLiteral("KC_CLD"),
                    [](QWidget* owner) { return new TFormKC_CLD(owner); });
    r.registerChild(QStringLiteral("KC_ZZD"),
                    [](QWidget* owner) { return new TFormKC_ZZD(owner); });
    r.registerChild(QStringLiteral("KC_TJD"),
                    [](QWidget* owner) { return new TFormKC_TJD(owner); });
}
