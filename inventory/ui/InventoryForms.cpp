/*
 * Ties menu item names to the stock windows they open. RegisterInventoryForms hands the shared
 * FormRegistry one small factory for each name. No window is built while registering: a factory
 * calls new only when it is run, with the owner passed to it then. The names are plain strings, so
 * the compiler does not notice a mistyped one.
 */
#include "inventory/ui/InventoryForms.h"

#include "inventory/ui/CX_TZForm.h"
#include "inventory/ui/KC_BSDForm.h"
#include "inventory/ui/KC_BYDForm.h"
#include "inventory/ui/KC_CLDForm.h"
#include "inventory/ui/KC_DBDForm.h"
#include "inventory/ui/KC_DRQRForm.h"
#include "inventory/ui/KC_PDDForm.h"
#include "inventory/ui/KC_TJDForm.h"
#include "inventory/ui/KC_TZDForm.h"
#include "inventory/ui/KC_ZZDForm.h"
#include "inventory/ui/Kc001Form.h"
#include "inventory/ui/Kc003Form.h"
#include "inventory/ui/Kc005Form.h"
#include "inventory/ui/Kc007Form.h"
#include "inventory/ui/Kc109Form.h"
#include "inventory/ui/QC_KCDForm.h"
#include "shell/ui/FormRegistry.h"

// Has to run before one of these names is looked up, because the factories reach the registry only
// through this call.
void RegisterInventoryForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("KC_BSD"),
                    [](QWidget* owner) { return new TFormKC_BSD(owner); });
    r.registerChild(QStringLiteral("KC_BYD"),
                    [](QWidget* owner) { return new TFormKC_BYD(owner); });
    // Key and class name do not follow each other here: ZT_SPKC builds TFormQC_KCD. Look the class
    // up in this list instead of deriving it from the key.
    r.registerChild(QStringLiteral("ZT_SPKC"),
                    [](QWidget* owner) { return new TFormQC_KCD(owner); });
    r.registerChild(QStringLiteral("KC_TZD"),
                    [](QWidget* owner) { return new TFormKC_TZD(owner); });
    // One letter separates this key from KC_TZD above, and the two build different classes:
    // TFormCX_TZ here, TFormKC_TZD there.
    r.registerChild(QStringLiteral("KC_TZ"), [](QWidget* owner) { return new TFormCX_TZ(owner); });
    r.registerChild(QStringLiteral("KC_DBD"),
                    [](QWidget* owner) { return new TFormKC_DBD(owner); });
    r.registerChild(QStringLiteral("KC_DRQR"),
                    [](QWidget* owner) { return new TFormKC_DRQR(owner); });
    r.registerChild(QStringLiteral("KC_DBMXB"),
                    [](QWidget* owner) { return new TFormKc109(owner); });
    r.registerChild(QStringLiteral("KC_CLD"),
                    [](QWidget* owner) { return new TFormKC_CLD(owner); });
    r.registerChild(QStringLiteral("KC_ZZD"),
                    [](QWidget* owner) { return new TFormKC_ZZD(owner); });
    r.registerChild(QStringLiteral("KC_TJD"),
                    [](QWidget* owner) { return new TFormKC_TJD(owner); });
    r.registerChild(QStringLiteral("KC_PDD"),
                    [](QWidget* owner) { return new TFormKC_PDD(owner); });
    r.registerChild(QStringLiteral("KC_KCMX"),
                    [](QWidget* owner) { return new TFormKc001(owner); });
    r.registerChild(QStringLiteral("KC_KCBJ"),
                    [](QWidget* owner) { return new TFormKc003(owner); });
    r.registerChild(QStringLiteral("KC_KCFX"),
                    [](QWidget* owner) { return new TFormKc005(owner); });
    r.registerChild(QStringLiteral("KC_ZJBDB"),
                    [](QWidget* owner) { return new TFormKc007(owner); });
}
