/*
 * Configures a ReportForm for purchase orders by grouping: the spec goes to the base constructor,
 * FormCreate sets the preset grouping, and fields and summarise pass the work on to
 * PurchaseReports, so the window holds no query of its own.
 */
#include "reports/ui/CG001Form.h"

#include "reports/PurchaseReports.h"

#include <QComboBox>

namespace {

ReportSpec CG001Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("采购订单汇总表");
    s.reportCode = QStringLiteral("CG001");
    s.conditionKey = QStringLiteral("CG_001");
    s.groupings = PurchaseReports::OrderSummaryGroupings();
    s.chartTitle = QStringLiteral("采购订货情况");
    s.chartValue = QStringLiteral("DHJE");
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("名称"),
                   QStringLiteral("部门")};
    return s;
}

} // namespace

TFormCG001::TFormCG001(QWidget* owner) : ReportForm(owner, CG001Spec()) {
    setObjectName(QStringLiteral("FormCG001"));
}

void TFormCG001::FormCreate() {
    // The base must run first, as findText needs the items in place; a text not found gives -1,
    // which clears the selection.
    ReportForm::FormCreate();
    // The items keep their order; the date grouping is preset.
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("日期")));
}

QList<ReportSummary::Field> TFormCG001::fields() const {
    return PurchaseReports::OrderSummaryFields();
}

ReportSummary::Table TFormCG001::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping& grouping) {
    return PurchaseReports::OrderSummary(conn, filter, grouping);
}
