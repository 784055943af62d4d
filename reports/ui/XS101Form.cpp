/*
 * Gives the sales summary window its ranking, chart and print settings and lets SalesReports do
 * the calculation. The frame calls summarise with a filter and a grouping, and the result has to
 * carry the columns that the rankings and the chart refer to.
 */
#include "reports/ui/XS101Form.h"

#include "reports/SalesReports.h"

namespace {

ReportSpec XS101Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("销售开单汇总表");
    s.reportCode = QStringLiteral("XS101");
    s.conditionKey = QStringLiteral("XS_101");
    s.departmentLabel = QStringLiteral("部    门：");
    s.groupings = SalesReports::SalesSummaryGroupings();
    // The last pair must stay last: the frame presets it, and its BM equals the default codeField,
    // so the unranked choice means code order.
    s.rankings = {{QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
                  {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                  {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")},
                  {QStringLiteral("不使用排行榜功能"), QStringLiteral("BM")}};
    s.chartTitle = QStringLiteral("销售开单情况");
    s.chartValue = QStringLiteral("SXJE");
    s.timedTexts = true;
    s.headerWord = QStringLiteral("开单日期:");
    s.titleWithGrouping = true;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("名称"),
                   QStringLiteral("部门")};
    return s;
}

} // namespace

TFormXS101::TFormXS101(QWidget* owner) : ReportForm(owner, XS101Spec()) {
    setObjectName(QStringLiteral("FormXS101"));
}

QList<ReportSummary::Field> TFormXS101::fields() const {
    return SalesReports::SalesSummaryFields();
}

ReportSummary::Table TFormXS101::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping& grouping) {
    return SalesReports::SalesSummary(conn, filter, grouping);
}
