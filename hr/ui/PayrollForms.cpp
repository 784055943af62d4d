/*
 * Registers the payroll windows with the form registry, each under a string key, then hands
 * TFormGZ_Main static callbacks that open three of them by those keys. The payroll window thus
 * reaches the others through the registry alone.
 */
#include "hr/ui/GZ_HZBForm.h"
#include "hr/ui/GZ_ListForm.h"
#include "hr/ui/GZ_MainForm.h"
#include "hr/ui/HrForms.h"
#include "shell/ui/FormRegistry.h"

namespace {
// The windows the payroll window's buttons open; none has a menu item of its own.
const QString kItems = QStringLiteral("FZ_GZ_XM");
const QString kBrackets = QStringLiteral("FZ_GZ_SL");
const QString kSummary = QStringLiteral("FZ_GZ_HZB");
} // namespace

void RegisterPayrollForms() {
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("FZ_GZ"),
                    [](QWidget* owner) { return new TFormGZ_Main(owner); });
    r.registerChild(kSummary, [](QWidget* owner) { return new TFormGZ_HZB(owner); });
    r.registerModal(kItems, [](QWidget* owner) { return new TFormGZ_XM(owner); });
    r.registerModal(kBrackets, [](QWidget* owner) { return new TFormGZ_SL(owner); });
    TFormGZ_Main::itemsWindow = [](QWidget* owner) {
        FormRegistry::instance().runModal(kItems, owner);
    };
    TFormGZ_Main::bracketsWindow = [](QWidget* owner) {
        FormRegistry::instance().runModal(kBrackets, owner);
    };
    // The summary is registered as a child, so it opens through openChild, with the top-level
    // window around owner as its parent; owner must not be null here.
    TFormGZ_Main::summaryWindow = [](QWidget* owner) {
        FormRegistry::instance().openChild(kSummary, owner->window());
    };
}
