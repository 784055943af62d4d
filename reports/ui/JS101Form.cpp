/*
 * Adapts the shared report form to the summary of money received and paid. The spec fixes
 * captions, groupings and print variables at construction, and the overrides take columns and rows
 * from MoneyReports.
 */
#include "reports/ui/JS101Form.h"

#include "reports/MoneyReports.h"

#include <QComboBox>

namespace {

ReportSpec JS101Spec() {
    ReportSpec s;
    s.caption = QStringLiteral("收款付款情况汇总表");
    s.reportCode = QStringLiteral("JS101");
    s.conditionButton = false;
    s.groupings = MoneyReports::SummaryGroupings();
    s.nameColumnOnly = true;
    s.timedTexts = true;
    s.titleWithGrouping = true;
    s.variables = {QStringLiteral("起始日期"), QStringLiteral("截止日期"), QStringLiteral("名称"),
                   QStringLiteral("部门")};
    return s;
}

} // namespace

TFormJS101::TFormJS101(QWidget* owner) : ReportForm(owner, JS101Spec()) {
    setObjectName(QStringLiteral("FormJS101"));
}

void TFormJS101::FormCreate() {
    ReportForm::FormCreate();
    // findText gives -1 when the list has no such grouping, which leaves the box without a
    // selection.
    ComboBox1->setCurrentIndex(ComboBox1->findText(QStringLiteral("日期")));
}

std::optional<QString> TFormJS101::reportValue(const QString& name) const {
    // The department as the lookup shows it, indentation included.
    if (name == QStringLiteral("部门"))
        return DBLookupComboboxEh_BM->currentText();
    return ReportForm::reportValue(name);
}

QList<ReportSummary::Field> TFormJS101::fields() const {
    return MoneyReports::SummaryFields();
}

ReportSummary::Table TFormJS101::summarise(Connection& conn, const ReportSummary::Filter& filter,
                                           const ReportSummary::Grouping& grouping) {
    MoneyReports::MoneyFilter f;
    // Copies just the base part of the filter; the members that MoneyFilter adds keep their
    // defaults, so this report does not narrow by staff.
    static_cast<ReportSummary::Filter&>(f) = filter;
    return MoneyReports::Summary(conn, f, grouping);
}
