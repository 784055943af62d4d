/*
 * Describes the order detail window and hands its fields and rows over from SalesReports.
 */
#include "reports/ui/XS002Form.h"

#include "reports/SalesReports.h"

namespace {

ReportSpec XS002Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("销售订单明细表");
    s.conditionKey = QStringLiteral("XS_002");
    s.categoryFilter = true;
    s.codeField = QStringLiteral("SPBM");
    s.pictures = true;
    return s;
}

} // namespace

TFormXS002::TFormXS002(QWidget* owner) : ReportForm(owner, XS002Spec()) {
    setObjectName(QStringLiteral("FormXS002"));
}

QList<ReportSummary::Field> TFormXS002::fields() const {
    return SalesReports::OrderDetailFields();
}

// The grouping stays unnamed and unused: the spec lists no groupings, and the code column is SPBM
// instead of the default BM.
ReportSummary::Table TFormXS002::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    return SalesReports::OrderDetail(conn, filter);
}
