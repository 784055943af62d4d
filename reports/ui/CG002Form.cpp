/*
 * Configures a ReportForm for purchase orders by product; the spec reaches the base at
 * construction, and PurchaseReports supplies both the field list and the rows.
 */
#include "reports/ui/CG002Form.h"

#include "reports/PurchaseReports.h"

namespace {

ReportSpec CG002Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("采购订单明细表");
    s.reportCode = QStringLiteral("CG002");
    s.conditionKey = QStringLiteral("CG_002");
    s.categoryFilter = true;
    s.codeField = QStringLiteral("SPBM");
    s.pictures = true;
    s.costColumns = PurchaseReports::kOrderCostColumns;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("部门")};
    return s;
}

} // namespace

TFormCG002::TFormCG002(QWidget* owner) : ReportForm(owner, CG002Spec()) {
    setObjectName(QStringLiteral("FormCG002"));
}

QList<ReportSummary::Field> TFormCG002::fields() const {
    return PurchaseReports::OrderDetailFields();
}

ReportSummary::Table TFormCG002::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    // The grouping parameter is left unnamed because the rows are by product and the spec sets no
    // groupings; only filter narrows the result.
    return PurchaseReports::OrderDetail(conn, filter);
}
