/*
 * Hands the shell one factory per settlement window, keyed by menu item. No window is built here;
 * each factory only receives the owner and returns a new form for it.
 */
#include "settlement/ui/SettlementForms.h"

#include "settlement/ui/JS_FSDForm.h"
#include "settlement/ui/JS_HXDForm.h"
#include "settlement/ui/JS_SRDForm.h"
#include "settlement/ui/JS_TXDForm.h"
#include "settlement/ui/JS_ZZDForm.h"
#include "settlement/ui/QC_WLDForm.h"
#include "settlement/ui/SettlementBillForm.h"
#include "shell/ui/FormRegistry.h"
#include "shell/ui/OpenDJForm.h"
#include "trade/ui/BillDialog.h"

void RegisterSettlementForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("JS_SKD"),
                    [](QWidget* owner) { return new TFormJS_SKD(owner); });
    r.registerChild(QStringLiteral("JS_FKD"),
                    [](QWidget* owner) { return new TFormJS_FKD(owner); });
    // The key differs from the form's name here, so look this window up by ZT_WLYE, not by QC_WLD.
    r.registerChild(QStringLiteral("ZT_WLYE"),
                    [](QWidget* owner) { return new TFormQC_WLD(owner); });
    r.registerChild(QStringLiteral("JS_HXD"),
                    [](QWidget* owner) { return new TFormJS_HXD(owner); });
    r.registerChild(QStringLiteral("JS_SRD"),
                    [](QWidget* owner) { return new TFormJS_SRD(owner); });
    r.registerChild(QStringLiteral("JS_ZCD"),
                    [](QWidget* owner) { return new TFormJS_ZCD(owner); });
    r.registerChild(QStringLiteral("JS_FSD"),
                    [](QWidget* owner) { return new TFormJS_FSD(owner); });
    r.registerChild(QStringLiteral("JS_TXD"),
                    [](QWidget* owner) { return new TFormJS_TXD(owner); });
    // A fresh transfer window each time, starting a new bill.
    r.registerModal(QStringLiteral("JS_ZZD"), [](QWidget* owner) -> QDialog* {
        // The empty ID is what asks CreateWithID for a new bill instead of a stored one.
        return TFormJS_ZZD::CreateWithID(owner, QString());
    });
    // Registers the same function a second time, under the form's class name and without the
    // wrapper, so here the caller passes the ID and can open an existing bill.
    BillWindows::registerModal(QStringLiteral("TFormJS_ZZD"), &TFormJS_ZZD::CreateWithID);
}
