#include "maintenance/ui/MaintenanceForms.h"

#include "maintenance/ui/ZT_BackupForm.h"
#include "maintenance/ui/ZT_QYForm.h"
#include "maintenance/ui/ZT_RestoreForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterMaintenanceForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerModal(QStringLiteral("XT_ZTQY"),
                    [](QWidget* owner) { return new TFormZT_QY(owner); });
    r.registerModal(QStringLiteral("XT_Backup"),
                    [](QWidget* owner) { return new TFormZT_Backup(owner); });
    r.registerModal(QStringLiteral("XT_Restore"),
                    [](QWidget* owner) { return new TFormZT_Restore(owner); });
}
