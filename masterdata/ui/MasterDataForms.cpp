#include "masterdata/ui/MasterDataForms.h"

#include "masterdata/ui/ChoiceFzhsForm.h"
#include "masterdata/ui/ChoiceKMForm.h"
#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_CZLXForm.h"
#include "masterdata/ui/ZL_DWLBForm.h"
#include "masterdata/ui/ZL_HYJBForm.h"
#include "masterdata/ui/ZL_WLDWForm.h"
#include "masterdata/ui/ZL_JSFSForm.h"
#include "masterdata/ui/ZL_KMForm.h"
#include "masterdata/ui/ZL_YGForm.h"
#include "masterdata/ui/ZL_ZWForm.h"
#include "shell/ui/ChooserWindows.h"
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
    registry.registerChild(QStringLiteral("ZL_KM"),
                           [](QWidget* owner) { return new TFormZL_KM(owner); });
    registry.registerChild(QStringLiteral("ZL_JSFS"),
                           [](QWidget* owner) { return new TFormZL_JSFS(owner); });
    ChooserWindows::setAccountWindow(
        [](QWidget* owner, const QString& classTab, const QString& preselectName) {
            return new TFormChoiceKM(owner, classTab, preselectName);
        });
    ChooserWindows::setAuxWindow(
        [](QWidget* owner, const QString& kind, const QString& initialCode) {
            return new TFormChoiceFzhs(owner, kind, initialCode);
        });
}
