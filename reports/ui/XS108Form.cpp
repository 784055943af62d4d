/*
 * Reports one day's sales by business hour, with a choice of rankings and a chart. Nearly all
 * behaviour is set by the spec that the base form receives; the two overrides forward to
 * SalesTakings for the columns and the rows.
 */
#include "reports/ui/XS108Form.h"

#include "reports/SalesTakings.h"

namespace {

ReportSpec XS108Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("销售开单日报表");
    s.reportCode = QStringLiteral("XS108");
    s.departmentLabel = QStringLiteral("部    门：");
    s.categoryFilter = true;
    // Pairs of displayed choice and column to order by. The last one, "不使用排行榜功能", names SDBM, the
    // same column as codeField, so choosing it gives plain code order instead of a ranking.
    s.rankings = {{QStringLiteral("销售数量排行榜"), QStringLiteral("SXSL")},
                  {QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
                  {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                  {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")},
                  {QStringLiteral("不使用排行榜功能"), QStringLiteral("SDBM")}};
    s.codeField = QStringLiteral("SDBM");
    s.chartTitle = QStringLiteral("销售开单情况");
    // The chart uses YYSD for its labels and SXJE for its values.
    s.chartLabel = QStringLiteral("YYSD");
    s.centred = {QStringLiteral("YYSD")};
    s.chartValue = QStringLiteral("SXJE");
    s.oneDay = true;
    s.condition = false;
    s.timedTexts = true;
    s.headerWord = QStringLiteral("开单日期:");
    s.variables = {QStringLiteral("开单日期"), QStringLiteral("部门")};
    return s;
}

} // namespace

TFormXS108::TFormXS108(QWidget* owner) : ReportForm(owner, XS108Spec()) {
    setObjectName(QStringLiteral("FormXS108"));
}

QList<ReportSummary::Field> TFormXS108::fields() const {
    return SalesTakings::HourlyFields();
}

ReportSummary::Table TFormXS108::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    return SalesTakings::Hourly(conn, filter);
}
