/*
 * Sets up the order summary window and leaves its fields and its figures to SalesReports. The spec
 * is built first and handed to the base constructor; later the grouping chosen in the frame
 * reaches OrderSummary unchanged.
 */
#include "reports/ui/XS001Form.h"

#include "reports/SalesReports.h"

namespace {

ReportSpec XS001Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("销售订单汇总表");
    s.conditionKey = QStringLiteral("XS_001");
    // A filled list makes the frame show a grouping combo, its first name preset.
    s.groupings = SalesReports::OrderSummaryGroupings();
    s.chartTitle = QStringLiteral("销售订货情况");
    s.chartValue = QStringLiteral("JE");
    s.titleWithGrouping = true;
    return s;
}

} // namespace

TFormXS001::TFormXS001(QWidget* owner) : ReportForm(owner, XS001Spec()) {
    setObjectName(QStringLiteral("FormXS001"));
}

QList<ReportSummary::Field> TFormXS001::fields() const {
    return SalesReports::OrderSummaryFields();
}

ReportSummary::Table TFormXS001::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping& grouping) {
    return SalesReports::OrderSummary(conn, filter, grouping);
}
