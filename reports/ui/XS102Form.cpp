/*
 * Supplies the sales detail window: a spec with category filter, rankings and product pictures,
 * and two overrides that pass on to SalesReports.
 */
#include "reports/ui/XS102Form.h"

#include "reports/SalesReports.h"

namespace {

ReportSpec XS102Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("销售开单明细表");
    s.reportCode = QStringLiteral("XS102");
    s.conditionKey = QStringLiteral("XS_102");
    s.departmentLabel = QStringLiteral("部    门：");
    s.categoryFilter = true;
    s.rankings = {{QStringLiteral("销售数量排行榜"), QStringLiteral("SXSL")},
                  {QStringLiteral("销售金额排行榜"), QStringLiteral("SXJE")},
                  {QStringLiteral("销售毛利排行榜"), QStringLiteral("XSML")},
                  {QStringLiteral("销售毛利率排行榜"), QStringLiteral("XSMLL")},
                  {QStringLiteral("不使用排行榜功能"), QStringLiteral("SPBM")}};
    // Must match the column of the last ranking above; the default BM would name another column
    // than the one the unranked choice uses.
    s.codeField = QStringLiteral("SPBM");
    s.timedTexts = true;
    s.headerWord = QStringLiteral("开单日期:");
    s.pictures = true;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("部门")};
    return s;
}

} // namespace

TFormXS102::TFormXS102(QWidget* owner) : ReportForm(owner, XS102Spec()) {
    setObjectName(QStringLiteral("FormXS102"));
}

QList<ReportSummary::Field> TFormXS102::fields() const {
    return SalesReports::SalesDetailFields();
}

// No groupings are offered, so the argument is ignored and SalesDetail gets the filter alone.
ReportSummary::Table TFormXS102::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping&) {
    return SalesReports::SalesDetail(conn, filter);
}
