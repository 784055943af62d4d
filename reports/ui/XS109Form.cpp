/*
 * Reports money received per person or department, with columns that depend on the settlement
 * methods. FormCreate reads the methods once into methods_, and fields and summarise both use that
 * copy, so columns and rows agree. The checked radio decides groupingName, which supplies both the
 * query's grouping and the title of column MC.
 */
#include "reports/ui/XS109Form.h"

#include "platform/core/IniFile.h"
#include "platform/db/DatasetFields.h"
#include "platform/ui/Prompt.h"
#include "shell/datamodule/DMForm.h"

#include <QButtonGroup>
#include <QRadioButton>

namespace {

const QString kSection = QStringLiteral("XS109");
const QString kSumType = QStringLiteral("SumType");

ReportSpec XS109Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("销售收款明细表");
    s.departmentLabel = QStringLiteral("部    门：");
    s.codeField = QStringLiteral("HJ");
    s.condition = false;
    s.timedTexts = true;
    s.headerWord = QStringLiteral("开单日期:");
    return s;
}

} // namespace

TFormXS109::TFormXS109(QWidget* owner) : ReportForm(owner, XS109Spec()) {
    setObjectName(QStringLiteral("FormXS109"));
    auto* group = new QButtonGroup(this);
    auto radio = [&](const char* name, const char* caption) {
        QRadioButton* b = addFilterRadio(group, name, caption);
        // Switching radios emits toggled twice, once for the button going off and once for the one
        // going on; the test lets one of them through.
        connect(b, &QRadioButton::toggled, this, [this](bool on) {
            if (on)
                RB1Click();
        });
        return b;
    };
    RB1 = radio("RB1", "按经办人汇总");
    RB2 = radio("RB2", "按制单人汇总");
    RB3 = radio("RB3", "按审核人汇总");
    RB4 = radio("RB4", "按部门汇总");
    // applying_ makes RB1Click return at once while code, not the user, checks a radio.
    applying_ = true;
    RB2->setChecked(true);
    applying_ = false;
}

void TFormXS109::FormCreate() {
    try {
        // Read before the base creates the form, so that fields() already has the methods. On an
        // error the user is warned and creation goes on with methods_ as default-constructed.
        methods_ = SalesTakings::ReadMethods(TFormDM::Instance().MainConnection);
    } catch (const DbError& e) {
        Prompt::instance().warn(e.text());
    }
    applying_ = true;
    // A missing file or key counts as true and selects RB1; false leaves RB2 from the constructor.
    if (!IniDefault || IniDefault->readBool(kSection, kSumType, true))
        RB1->setChecked(true);
    applying_ = false;
    ReportForm::FormCreate();
    // The radio signals were suppressed above, so the MC title is brought in line here if the
    // dataset is open.
    RB1Click();
}

void TFormXS109::FormClose() {
    if (IniDefault)
        IniDefault->writeBool(kSection, kSumType, RB1->isChecked());
    ReportForm::FormClose();
}

// The word is also the grouping argument of Receipts, so changing one here affects the query as
// well as the title.
QString TFormXS109::groupingName() const {
    if (RB1->isChecked())
        return QStringLiteral("经办人");
    if (RB2->isChecked())
        return QStringLiteral("制单人");
    if (RB3->isChecked())
        return QStringLiteral("审核人");
    return QStringLiteral("部门");
}

void TFormXS109::RB1Click() {
    if (applying_ || !ClientDataSet1.isOpen())
        return;
    if (FieldDef* mc = DatasetFields::of(ClientDataSet1).field(QStringLiteral("MC")))
        mc->displayLabel = groupingName();
    // The rows shown were grouped the former way and no longer fit the new title.
    resetResult();
}

QList<ReportSummary::Field> TFormXS109::fields() const {
    return SalesTakings::ReceiptsFields(methods_);
}

ReportSummary::Table TFormXS109::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    return SalesTakings::Receipts(conn, filter, groupingName(), methods_);
}
