#include "masterdata/ui/MasterDataForms.h"

#include "masterdata/ui/ChoiceFzhsForm.h"
#include "masterdata/ui/ChoiceKMForm.h"
#include "masterdata/ui/ImportDataForm.h"
#include "masterdata/ui/ListImport.h"
#include "masterdata/ui/PriceManagerForm.h"
#include "masterdata/ui/ZL_BMForm.h"
#include "masterdata/ui/ZL_CZLXForm.h"
#include "masterdata/ui/ZL_DWLBForm.h"
#include "masterdata/ui/ZL_HYJBForm.h"
#include "masterdata/ui/ZL_JSFSForm.h"
#include "masterdata/ui/ZL_KMForm.h"
#include "masterdata/ui/ZL_SPForm.h"
#include "masterdata/ui/ZL_SPLBForm.h"
#include "masterdata/ui/ZL_WLDWForm.h"
#include "masterdata/ui/ZL_YGForm.h"
#include "masterdata/ui/ZL_YJLXForm.h"
#include "masterdata/ui/ZL_ZWForm.h"
#include "masterdata/ui/ZpcxManagerForm.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/ChooserWindows.h"
#include "shell/ui/FormRegistry.h"

void RegisterMasterDataForms() {
    ListImport() = [](QWidget* owner, const QString& importKey, DBGrid* grid) {
        TFormImportData dialog(owner, importKey, grid);
        Prompt::instance().runModal(&dialog);
    };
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
    registry.registerChild(QStringLiteral("ZL_SPZL"),
                           [](QWidget* owner) { return new TFormZL_SP(owner); });
    registry.registerChild(QStringLiteral("ZL_SPLB"),
                           [](QWidget* owner) { return new TFormZL_SPLB(owner); });
    registry.registerModal(QStringLiteral("ZL_YJLX"),
                           [](QWidget* owner) { return new TFormZL_YJLX(owner); });
    registry.registerChild(QStringLiteral("FZ_PriceManager"),
                           [](QWidget* owner) { return new TFormPriceManager(owner); });
    registry.registerChild(QStringLiteral("FZ_ZpcxManager"),
                           [](QWidget* owner) { return new TFormZpcxManager(owner); });
}
