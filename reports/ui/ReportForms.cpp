/*
 * Ties menu keys to the windows behind them: one function gives the shared registry a key and a
 * factory for each report form. The factory builds its form with new when it is called and passes
 * on the owner given at that moment. These lines alone connect a key with a class, so a new report
 * needs both its include and its entry here, and a renamed key must be renamed wherever it is
 * asked for.
 */
#include "reports/ui/ReportForms.h"

#include "reports/ui/CG001Form.h"
#include "reports/ui/CG002Form.h"
#include "reports/ui/CG101Form.h"
#include "reports/ui/CG102Form.h"
#include "reports/ui/CG103Form.h"
#include "reports/ui/CX_FindDJForm.h"
#include "reports/ui/CX_LSZForm.h"
#include "reports/ui/JS101Form.h"
#include "reports/ui/JS102Form.h"
#include "reports/ui/JS103Form.h"
#include "reports/ui/JS106Form.h"
#include "reports/ui/JS107Form.h"
#include "reports/ui/JS108Form.h"
#include "reports/ui/XS001Form.h"
#include "reports/ui/XS002Form.h"
#include "reports/ui/XS101Form.h"
#include "reports/ui/XS102Form.h"
#include "reports/ui/XS104Form.h"
#include "reports/ui/XS105Form.h"
#include "reports/ui/XS106Form.h"
#include "reports/ui/XS107Form.h"
#include "reports/ui/XS108Form.h"
#include "reports/ui/XS109Form.h"
#include "shell/ui/FormRegistry.h"

void RegisterReportForms() {
    // Held by reference, so that the entries land in the shared registry; a copy would take them
    // with it when the function ends.
    FormRegistry& r = FormRegistry::instance();
    // The class number can't be derived from the key: this one leads to JS106, while the next, one
    // letter different, leads to JS103. The lambda captures nothing, so it stays valid after this
    // function has returned.
    r.registerChild(QStringLiteral("JS_YSYFKFXB"),
                    [](QWidget* owner) { return new TFormJS106(owner); });
    r.registerChild(QStringLiteral("JS_YSYFKMXB"),
                    [](QWidget* owner) { return new TFormJS103(owner); });
    r.registerChild(QStringLiteral("XS_DD_HZB"),
                    [](QWidget* owner) { return new TFormXS001(owner); });
    r.registerChild(QStringLiteral("XS_DD_MXB"),
                    [](QWidget* owner) { return new TFormXS002(owner); });
    r.registerChild(QStringLiteral("XS_KD_HZB"),
                    [](QWidget* owner) { return new TFormXS101(owner); });
    r.registerChild(QStringLiteral("XS_KD_MXB"),
                    [](QWidget* owner) { return new TFormXS102(owner); });
    // The register, the document finder and the journals.
    r.registerChild(QStringLiteral("CX_WJQDJQC"),
                    [](QWidget* owner) { return new TFormJS108(owner); });
    r.registerChild(QStringLiteral("CX_FindDJ"),
                    [](QWidget* owner) { return new TFormCX_FindDJ(owner); });
    // A factory receives only the owner, so the two journals are told apart by their class, not by
    // an argument.
    r.registerChild(QStringLiteral("CX_LSZ_CG"),
                    [](QWidget* owner) { return new TFormCX_LSZ_CG(owner); });
    r.registerChild(QStringLiteral("CX_LSZ_XS"),
                    [](QWidget* owner) { return new TFormCX_LSZ_XS(owner); });
    // Purchase reports and the receipts and payments reports.
    r.registerChild(QStringLiteral("CG_DD_HZB"),
                    [](QWidget* owner) { return new TFormCG001(owner); });
    r.registerChild(QStringLiteral("CG_DD_MXB"),
                    [](QWidget* owner) { return new TFormCG002(owner); });
    r.registerChild(QStringLiteral("CG_KD_HZB"),
                    [](QWidget* owner) { return new TFormCG101(owner); });
    r.registerChild(QStringLiteral("CG_KD_MXB"),
                    [](QWidget* owner) { return new TFormCG102(owner); });
    r.registerChild(QStringLiteral("CG_JJFX"),
                    [](QWidget* owner) { return new TFormCG103(owner); });
    // JS101, JS102 and JS107 stand here, but JS103, JS106 and JS108 are registered further up;
    // look through the whole function before adding a key.
    r.registerChild(QStringLiteral("JS_SFKHZB"),
                    [](QWidget* owner) { return new TFormJS101(owner); });
    r.registerChild(QStringLiteral("JS_SFKMXB"),
                    [](QWidget* owner) { return new TFormJS102(owner); });
    r.registerChild(QStringLiteral("JS_SFKFXB"),
                    [](QWidget* owner) { return new TFormJS107(owner); });
    r.registerChild(QStringLiteral("XS_GHSXSFX"),
                    [](QWidget* owner) { return new TFormXS104(owner); });
    r.registerChild(QStringLiteral("XS_ZX"), [](QWidget* owner) { return new TFormXS105(owner); });
    r.registerChild(QStringLiteral("XS_LXB"), [](QWidget* owner) { return new TFormXS106(owner); });
    r.registerChild(QStringLiteral("XS_TC"), [](QWidget* owner) { return new TFormXS107(owner); });
    r.registerChild(QStringLiteral("XS_KD_RBB"),
                    [](QWidget* owner) { return new TFormXS108(owner); });
    r.registerChild(QStringLiteral("XS_SK_MXB"),
                    [](QWidget* owner) { return new TFormXS109(owner); });
}
