#include "settlement/ui/SettlementForms.h"

#include "settlement/ui/QC_WLDForm.h"
#include "settlement/ui/SettlementBillForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterSettlementForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("JS_SKD"),
                    [](QWidget* owner) { return new TFormJS_SKD(owner); });
    r.registerChild(QStringLiteral("JS_FKD"),
                    [](QWidget* owner) { return new TFormJS_FKD(owner); });
    r.registerChild(QStringLiteral("ZT_WLYE"),
                    [](QWidget* owner) { return new TFormQC_WLD(owner); });
}
