/*
 * Ties menu keys to the windows they open. Each key gets a small factory, so a window is built
 * only when the registry calls it with an owner. The function must run before any of these keys is
 * looked up.
 */
#include "ledger/ui/LedgerForms.h"

#include "ledger/ui/QC_KMDForm.h"
#include "ledger/ui/ZW_JZForm.h"
#include "ledger/ui/ZW_JzpzForm.h"
#include "ledger/ui/ZW_JzpzMBForm.h"
#include "ledger/ui/ZW_JzpzQueryForm.h"
#include "ledger/ui/ZW_KMSSPHBForm.h"
#include "ledger/ui/ZW_KMYEBForm.h"
#include "ledger/ui/ZW_LRBForm.h"
#include "ledger/ui/ZW_MXZForm.h"
#include "ledger/ui/ZW_MakeJzpzForm.h"
#include "ledger/ui/ZW_ZCFZBForm.h"
#include "ledger/ui/ZW_ZZForm.h"
#include "platform/ui/Prompt.h"
#include "shell/ui/FormRegistry.h"

void RegisterLedgerForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("ZW_JZPZ"),
                    [](QWidget* owner) { return new TFormZW_Jzpz(owner); });
    r.registerChild(QStringLiteral("ZW_PZCX"),
                    [](QWidget* owner) { return new TFormZW_JzpzQuery(owner); });
    r.registerChild(QStringLiteral("ZW_ZZ"), [](QWidget* owner) { return new TFormZW_ZZ(owner); });
    r.registerChild(QStringLiteral("ZW_MXZ"),
                    [](QWidget* owner) { return new TFormZW_MXZ(owner); });
    r.registerChild(QStringLiteral("ZW_KMYEB"),
                    [](QWidget* owner) { return new TFormZW_KMYEB(owner); });
    r.registerChild(QStringLiteral("ZW_KMSSPHB"),
                    [](QWidget* owner) { return new TFormZW_KMSSPHB(owner); });
    r.registerChild(QStringLiteral("ZW_LRB"),
                    [](QWidget* owner) { return new TFormZW_LRB(owner); });
    r.registerChild(QStringLiteral("ZW_ZCFZB"),
                    [](QWidget* owner) { return new TFormZW_ZCFZB(owner); });
    // The key, not the class name, decides which window opens; here the two differ, so a search
    // for one does not find the other.
    r.registerChild(QStringLiteral("ZT_KMYE"),
                    [](QWidget* owner) { return new TFormQC_KMD(owner); });
    // These two are registered as modal dialogs, the entries above as child windows.
    r.registerModal(QStringLiteral("ZW_JZ"), [](QWidget* owner) { return new TFormZW_JZ(owner); });
    r.registerModal(QStringLiteral("ZW_MakeJzpz"),
                    [](QWidget* owner) { return new TFormZW_MakeJzpz(owner); });
    // This hook is a static member shared by all entry windows. The manager is a local object that
    // is destroyed when runModal returns, so no pointer to it may be kept.
    TFormZW_Jzpz::templateManagerWindow = [](QWidget* owner) {
        TFormZW_JzpzMB manager(owner);
        Prompt::instance().runModal(&manager);
    };
}
