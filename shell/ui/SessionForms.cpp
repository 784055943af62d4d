/*
 * Ties five window codes to factory functions in the shared FormRegistry. Registering creates no
 * window: a factory runs when the registry calls it and passes the owner on to the new window.
 */
#include "shell/ui/SessionForms.h"

#include "shell/ui/ChangePassForm.h"
#include "shell/ui/ChangeZTForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/LockScreenForm.h"
#include "shell/ui/ReLoginForm.h"
#include "shell/ui/UpgradeForm.h"

void RegisterSessionForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerModal(QStringLiteral("XT_ReLogin"),
                           [](QWidget* owner) { return new TFormReLogin(owner); });
    registry.registerModal(QStringLiteral("XT_ChangeZT"),
                           [](QWidget* owner) { return new TFormChangeZT(owner); });
    registry.registerModal(QStringLiteral("XT_ChangePass"),
                           [](QWidget* owner) { return new TFormChangePass(owner); });
    registry.registerModal(QStringLiteral("XT_LockScreen"),
                           [](QWidget* owner) { return new TFormLockScreen(owner); });
    // This window comes from CreateForUser, not straight from a constructor, so any change to how
    // it is made belongs there.
    registry.registerModal(QStringLiteral("XT_UpdateDB"),
                           [](QWidget* owner) { return TFormZT_UpdateDB::CreateForUser(owner); });
}
