#include "masterdata/ui/MasterDataForms.h"

#include "masterdata/ui/PriceManagerForm.h"
#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_YGForm.h"
#include "masterdata/ui/ZL_ZWForm.h"
#include "masterdata/ui/ZpcxManagerForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterMasterDataForms() {
    FormRegistry& registry = FormRegistry::instance();
    registry.registerChild(QStringLiteral("ZL_BM"),
                           [](QWidget* owner) { return new TFormZL_BM(owner); });
    registry.registerChild(QStringLiteral("ZL_YG"),
                           [](QWidget* owner) { return new TFormZL_YG(owner); });
    registry.registerModal(QStringLiteral("ZL_ZW"),
                           [](QWidget* owner) { return new TFormZL_ZW(owner); });
    registry.registerChild(QStringLiteral("FZ_PriceManager"),
                           [](QWidget* owner) { return new TFormPriceManager(owner); });
    registry.registerChild(QStringLiteral("FZ_ZpcxManager"),
                           [](QWidget* owner) { return new TFormZpcxManager(owner); });
}
