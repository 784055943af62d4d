#include "shell/ui/ShellForms.h"

#include "shell/ui/FormRegistry.h"
#include "shell/ui/NavigatorForm.h"
#include "shell/ui/OptionForms.h"
#include "shell/ui/PrintFormatDesign.h"
#include "shell/ui/RightsForms.h"
#include "shell/ui/SessionForms.h"
#include "shell/ui/ToolForms.h"
#include "shell/ui/ZL_PYForm.h"

void RegisterShellForms() {
    // Each window of this folder adds its line here (or its group's register routine) as it lands.
    FormRegistry& registry = FormRegistry::instance();
    registry.registerModal(QStringLiteral("ZL_PY"),
                           [](QWidget* owner) { return TFormZL_PY::create(owner); });
    RegisterSessionForms();
    RegisterRightsForms();
    RegisterToolForms();
    RegisterNavigator();
    RegisterOptionForms();
    RegisterPrintFormatForms();
}
