/*
 * Gives the registry a factory, so each call builds a new TFormSetupQX under the given owner.
 */
#include "shell/ui/RightsForms.h"

#include "shell/ui/FormRegistry.h"
#include "shell/ui/SetupQXForm.h"

void RegisterRightsForms() {
    FormRegistry::instance().registerChild(QStringLiteral("XT_QX"),
                                           [](QWidget* owner) { return new TFormSetupQX(owner); });
}
