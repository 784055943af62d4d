/*
 * Builds the slow-moving stock report. The spec fixes caption, sort and filters, the constructor
 * adds three comparison radios and a threshold box to the filter area, and summarise turns them
 * into arguments of a single SalesAnalyses call. The period and other filter values arrive as a
 * parameter, while comparison and threshold are read from the widgets at the moment of the call.
 */
#include "reports/ui/XS105Form.h"

#include "platform/ui/qt/DBGrid.h"
#include "reports/SalesAnalyses.h"
#include "shell/datamodule/DMForm.h"
#include "shell/datamodule/DecimalRounding.h"

#include <QButtonGroup>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>

namespace {

ReportSpec XS105Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("滞销商品明细表");
    s.departmentLabel = QStringLiteral("部    门：");
    s.categoryFilter = true;
    s.condition = false;
    s.timedTexts = true;
    s.pictures = true;
    s.landscape = true;
    s.titleCentred = true;
    s.order = QStringLiteral("LB,BM");
    return s;
}

} // namespace

TFormXS105::TFormXS105(QWidget* owner) : ReportForm(owner, XS105Spec()) {
    setObjectName(QStringLiteral("FormXS105"));
    DBGridEh1->setToolTip(QStringLiteral("双击－显示商品图例(片) "));
    addFilterWidget(new QLabel(QStringLiteral("销售数量："), this));
    // The group makes the three operators mutually exclusive; with rb3 checked and "0" in the box,
    // the form starts with "<= 0".
    auto* group = new QButtonGroup(this);
    rb1 = addFilterRadio(group, "rb1", "=");
    rb2 = addFilterRadio(group, "rb2", "<");
    rb3 = addFilterRadio(group, "rb3", "<=");
    rb3->setChecked(true);
    Edit_XL = new QLineEdit(QStringLiteral("0"), this);
    Edit_XL->setObjectName(QStringLiteral("Edit_XL"));
    Edit_XL->setMaximumWidth(80);
    addFilterWidget(Edit_XL);
}

QList<ReportSummary::Field> TFormXS105::fields() const {
    return SalesAnalyses::SlowMovingFields();
}

ReportSummary::Table TFormXS105::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    // Not a number: "0" in the box, and the list with 0.
    double threshold = 0;
    // parseNumber runs only on text that IsNumber accepted. When IsNumber rejects the text,
    // threshold keeps its 0 and the box is rewritten, so the screen shows the value used.
    if (!TFormDM::IsNumber(Edit_XL->text()) ||
        !DecimalRounding::parseNumber(Edit_XL->text(), &threshold))
        Edit_XL->setText(QStringLiteral("0"));
    // rb3 is not tested: whatever is neither rb1 nor rb2 counts as "<=".
    const auto compare = rb1->isChecked()   ? SalesAnalyses::Compare::Equal
                         : rb2->isChecked() ? SalesAnalyses::Compare::Less
                                            : SalesAnalyses::Compare::LessOrEqual;
    return SalesAnalyses::SlowMoving(conn, filter, compare, threshold);
}
