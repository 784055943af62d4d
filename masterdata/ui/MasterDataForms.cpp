#include "masterdata/ui/MasterDataForms.h"

#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_SPForm.h"
#include "masterdata/ui/ZL_SPLBForm.h"
#include "masterdata/ui/ZL_YGForm.h"
#include "masterdata/ui/ZL_YJLXForm.h"
#include "masterdata/ui/ZL_ZWForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterMasterDataForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerChild(QStringLiteral("ZL_BM"),
                           [](QWidget* owner) { return new TFormZL_BM(owner); });
    registry.registerChild(QStringLiteral("ZL_YG"),
                           [](QWidget* owner) { return new TFormZL_YG(owner); });
    registry.registerModal(QStringLiteral("ZL_ZW"),
                           [](QWidget* owner) { return new TFormZL_ZW(owner); });
    registry.registerChild(QStringLiteral("ZL_SPZL"),
                           [](QWidget* owner) { return new TFormZL_SP(owner); });
    registry.registerChild(QStringLiteral("ZL_SPLB"),
                           [](QWidget* owner) { return new TFormZL_SPLB(owner); });
    registry.registerModal(QStringLiteral("ZL_YJLX"),
                           [](QWidget* owner) { return new TFormZL_YJLX(owner); });
}
