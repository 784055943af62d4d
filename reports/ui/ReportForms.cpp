#include "reports/ui/ReportForms.h"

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
    FormRegistry& r = FormRegistry::instance();
    r.registerChild(QStringLiteral("XS_DD_HZB"),
                    [](QWidget* owner) { return new TFormXS001(owner); });
    r.registerChild(QStringLiteral("XS_DD_MXB"),
                    [](QWidget* owner) { return new TFormXS002(owner); });
    r.registerChild(QStringLiteral("XS_KD_HZB"),
                    [](QWidget* owner) { return new TFormXS101(owner); });
    r.registerChild(QStringLiteral("XS_KD_MXB"),
                    [](QWidget* owner) { return new TFormXS102(owner); });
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
