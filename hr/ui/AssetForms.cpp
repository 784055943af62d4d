/*
 * Ties seven names to factories in the shared FormRegistry, four for modal windows and three for
 * child windows, so that registration itself builds no window.
 */
#include "hr/ui/HrForms.h"

#include "hr/assets/FixedAssetCard.h"
#include "hr/ui/FA_ChangeForm.h"
#include "hr/ui/FA_ChangesForm.h"
#include "hr/ui/FA_DepreciationForm.h"
#include "hr/ui/FA_InputWorkForm.h"
#include "hr/ui/FA_ListForm.h"
#include "shell/ui/FormRegistry.h"

void RegisterAssetForms() {
    FormRegistry& r = FormRegistry::instance();
    // One dialog class serves the three names FA_Add, FA_Cut and FA_Edit: the mode text decides
    // what it lets the user change, and the empty code leaves the asset number blank to be typed.
    r.registerModal(QStringLiteral("FA_Add"), [](QWidget* owner) {
        return TFormFA_Change::CreateByMode(owner, AssetTexts::kAdd, QString());
    });
    r.registerModal(QStringLiteral("FA_Cut"), [](QWidget* owner) {
        return TFormFA_Change::CreateByMode(owner, AssetTexts::kCut, QString());
    });
    r.registerModal(QStringLiteral("FA_Edit"), [](QWidget* owner) {
        return TFormFA_Change::CreateByMode(owner, AssetTexts::kEdit, QString());
    });
    r.registerModal(QStringLiteral("FA_InputWork"),
                    [](QWidget* owner) { return new TFormFA_InputWork(owner); });
    r.registerChild(QStringLiteral("FA_Depreciation"),
                    [](QWidget* owner) { return new TFormFA_Depreciation(owner); });
    r.registerChild(QStringLiteral("FA_List"),
                    [](QWidget* owner) { return new TFormFA_List(owner); });
    r.registerChild(QStringLiteral("FA_Changes"),
                    [](QWidget* owner) { return new TFormFA_Changes(owner); });
}
