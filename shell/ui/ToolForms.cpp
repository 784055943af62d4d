/*
 * Connects menu item codes to the functions that build the tool windows, either as modal dialogs
 * or as child windows. Nothing is created at registration; the registry holds the factories.
 * Dialogs that go through created() have FormCreate run as part of being built, while the others
 * are only constructed here.
 */
#include "shell/ui/ToolForms.h"

#include "shell/ui/AboutForm.h"
#include "shell/ui/CheckErrorForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/FxqForm.h"
#include "shell/ui/MsgForm.h"
#include "shell/ui/OperationGuideForm.h"
#include "shell/ui/RemindForm.h"
#include "shell/ui/RjylForm.h"
#include "shell/ui/SystemLogForm.h"

#include <memory>

namespace {

// A dialog whose opening step ran; one that failed to open is freed and the error passed on.
template <class Form> QDialog* created(QWidget* owner) {
    // Ownership passes to the caller only after FormCreate has returned. If it throws, deleting
    // the form also removes it from its owner's children, so it isn't freed twice.
    std::unique_ptr<Form> form(new Form(owner));
    form->FormCreate();
    return form.release();
}

} // namespace

void RegisterToolForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerModal(QStringLiteral("FZ_MSG"), &created<TFormMsg>);
    registry.registerModal(QStringLiteral("FZ_Remind"), &created<TFormRemind>);
    registry.registerChild(QStringLiteral("FZ_SystemLog"),
                           [](QWidget* owner) { return new TFormSystemLog(owner); });
    registry.registerChild(QStringLiteral("FZ_FXQ"),
                           [](QWidget* owner) { return new TFormFxq(owner); });
    registry.registerChild(QStringLiteral("Help_Rjyl"),
                           [](QWidget* owner) { return new TFormRjyl(owner); });
    registry.registerModal(QStringLiteral("Help_About"), &created<TFormAbout>);
    registry.registerModal(QStringLiteral("Help_OperationGuide"), &created<TFormOperationGuide>);
    registry.registerModal(QStringLiteral("SP_CheckError"),
                           [](QWidget* owner) { return new TFormCheckError(owner); });
}
