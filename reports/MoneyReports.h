#pragma once

#include "reports/ReportSummary.h"

class Connection;

// The receipts and payments reports over the settlement lines of audited documents: JS101 by a
// grouping and JS102 by settlement method, one column per settlement bill kind with the totals
// received and paid and the balance, and the analysis JS107, one row per document.
namespace MoneyReports {

// A document kind with settlement lines: its header kind_ZB and lines kind_JS, its caption, its
// column in the summaries, the side it counts on and its order within a day in the analysis.
struct SettlementKind {
    const char* kind;
    const char* caption;
    const char* column;
    bool received;
    int sort;
    QString header() const { return QLatin1String(kind) + QStringLiteral("_ZB"); }
    QString lines() const { return QLatin1String(kind) + QStringLiteral("_JS"); }
};
// The twelve kinds in their reading order, the six received ones first.
const QList<SettlementKind>& Kinds();

// What restricts the settlement lines beyond the frame's filter: the settlement method (the
// analysis only), the handler by code, the maker and the auditor by the names documents store,
// and the analysis's document kind ("全部" or a caption); "%" is no restriction.
struct MoneyFilter : ReportSummary::Filter {
    QString method = QStringLiteral("%");
    QString handler = QStringLiteral("%");
    QString maker = QStringLiteral("%");
    QString auditor = QStringLiteral("%");
    QString billKind = QStringLiteral("全部");
};

QList<ReportSummary::Field> SummaryFields();
QList<ReportSummary::Field> MethodFields();
QList<ReportSummary::Field> AnalysisFields();
// "部门", "日期", "年月", "经办人", "制单人", "审核人"; the window presets "日期".
QStringList SummaryGroupings();
// The fifteen value columns: the received kinds, SK_HJ, the paid kinds, FK_HJ, SFKJE.
QStringList ValueColumns();

// The statement of one kind: "select keys aggregates from <kind>_ZB Z,<kind>_JS J where
// Z.ID=J.ID", the dates, the audit, the department, the method and staff, "group by keys" and
// the having clause.
ReportSummary::Statement Build(const Dialect& dialect, const SettlementKind& kind,
                               const QString& keys, const QString& aggregates,
                               const MoneyFilter& filter, const QString& having = QString());

// The summaries; each throws DbError.
ReportSummary::Table Summary(Connection& conn, const MoneyFilter& filter,
                             const ReportSummary::Grouping& grouping);
ReportSummary::Table MethodSummary(Connection& conn, const MoneyFilter& filter);
// One row per document whose chosen settlement lines do not sum to 0, then the total row
// (SORT 99, dated with the end of the range, so it follows every document row).
ReportSummary::Table Analysis(Connection& conn, const MoneyFilter& filter);

inline const QString kTotal = QStringLiteral("合  计");
inline const QString kAnalysisTotal = QStringLiteral("合 计");

} // namespace MoneyReports
