#include "masterdata/ui/MasterDataForms.h"

#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_CZLXForm.h"
#include "masterdata/ui/ZL_DWLBForm.h"
#include "masterdata/ui/ZL_HYJBForm.h"
#include "masterdata/ui/ZL_WLDWForm.h"
#include "masterdata/ui/ZL_YGForm.h"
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
    registry.registerChild(QStringLiteral("ZL_WLDW"),
                           [](QWidget* owner) { return new TFormZL_WLDW(owner); });
    registry.registerChild(QStringLiteral("ZL_DWLB"),
                           [](QWidget* owner) { return new TFormZL_DWLB(owner); });
    registry.registerModal(QStringLiteral("ZL_HYJB"),
                           [](QWidget* owner) { return new TFormZL_HYJB(owner); });
    registry.registerModal(QStringLiteral("ZL_CZLX"),
                           [](QWidget* owner) { return new TFormZL_CZLX(owner); });
}
