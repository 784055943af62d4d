#include "trade/ui/TradeForms.h"

#include "shell/ui/FormRegistry.h"
#include "trade/ui/CG_DHDForm.h"
#include "trade/ui/CustomerRecordForms.h"
#include "trade/ui/XS_XSDForm.h"

void RegisterTradeForms() {
    FormRegistry::instance().registerChild(QStringLiteral("CG_DHD"),
                                           [](QWidget* owner) { return new TFormCG_DHD(owner); });
    FormRegistry::instance().registerChild(QStringLiteral("XS_XSD"),
                                           [](QWidget* owner) { return new TFormXS_XSD(owner); });
    // The sales bill asks the overdue window before it takes a customer on credit.
    TFormXS_XSD::setOverdueCheck(&TFormCX_CQWFKJL::Check);
}
