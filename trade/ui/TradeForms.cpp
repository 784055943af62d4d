#include "trade/ui/TradeForms.h"

#include "shell/ui/FormRegistry.h"
#include "trade/ui/CG_DHDForm.h"

void RegisterTradeForms() {
    FormRegistry::instance().registerChild(QStringLiteral("CG_DHD"),
                                           [](QWidget* owner) { return new TFormCG_DHD(owner); });
}
