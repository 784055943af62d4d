/*
 * Sets up the purchase-receipt summary on top of ReportForm: the spec passed to the base
 * constructor fixes captions, groupings and chart, FormCreate picks the starting grouping, and the
 * two remaining overrides get the columns and the rows from PurchaseReports.
 */
#include "reports/ui/CG101Form.h"

#include "reports/PurchaseReports.h"

#include <QComboBox>

namespace {

ReportSpec CG101Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("采购开单汇总表");
    s.reportCode = QStringLiteral("CG101");
    s.conditionKey = QStringLiteral("CG_101");
    s.groupings = PurchaseReports::ReceiptSummaryGroupings();
    s.chartTitle = QStringLiteral("采购开单情况");
    s.chartValue = QStringLiteral("SRJE");
    s.headerWord = QStringLiteral("开单日期:");
    s.titleWithGrouping = true;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("名称"),
                   QStringLiteral("部门")};
    return s;
}

} // namespace

TFormCG101::TFormCG101(QWidget* owner) : ReportForm(owner, CG101Spec()) {
    setObjectName(QStringLiteral("FormCG101"));
}

void TFormCG101::FormCreate() {
    // The preset below looks its item up by text, not by position, so it holds if the groupings
    // are reordered, but it needs the list filled by this call first.
    ReportForm::FormCreate();
    // The items keep their order; the date grouping is preset.
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("日期")));
}

QList<ReportSummary::Field> TFormCG101::fields() const {
    return PurchaseReports::ReceiptSummaryFields();
}

ReportSummary::Table TFormCG101::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping& grouping) {
    return PurchaseReports::ReceiptSummary(conn, filter, grouping);
}
