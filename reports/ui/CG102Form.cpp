/*
 * Sets up the purchase-receipt report by product on top of ReportForm: the base receives the spec
 * when constructed and gets columns and rows through the two overrides, which forward to
 * PurchaseReports.
 */
#include "reports/ui/CG102Form.h"

#include "reports/PurchaseReports.h"

namespace {

ReportSpec CG102Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("采购开单明细表");
    s.reportCode = QStringLiteral("CG102");
    s.conditionKey = QStringLiteral("CG_102");
    s.categoryFilter = true;
    s.codeField = QStringLiteral("SPBM");
    s.pictures = true;
    s.costColumns = PurchaseReports::kReceiptCostColumns;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("部门")};
    return s;
}

} // namespace

TFormCG102::TFormCG102(QWidget* owner) : ReportForm(owner, CG102Spec()) {
    setObjectName(QStringLiteral("FormCG102"));
}

QList<ReportSummary::Field> TFormCG102::fields() const {
    return PurchaseReports::ReceiptDetailFields();
}

ReportSummary::Table TFormCG102::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    // The grouping argument goes unused, since the spec sets no groupings and the detail is by
    // product whatever is passed.
    return PurchaseReports::ReceiptDetail(conn, filter);
}
