#pragma once

#include "reports/ReportSummary.h"

class Connection;

// The sales-order reports XS001 (by a grouping) and XS002 (by product) over the audited sales
// orders, and the sales summary XS101 (by a grouping) and detail XS102 (by product, with the
// stock) over the audited sales bills netted against the audited sales returns.
namespace SalesReports {

// The result tables' fields, in order.
QList<ReportSummary::Field> OrderSummaryFields();
QList<ReportSummary::Field> OrderDetailFields();
QList<ReportSummary::Field> SalesSummaryFields();
QList<ReportSummary::Field> SalesDetailFields();

// The groupings each summary offers, the preset one first.
QStringList OrderSummaryGroupings();
QStringList SalesSummaryGroupings();

// "合计" in MC, or in BM for a dated grouping; the product reports' "合  计" in SPMC.
inline const QString kTotal = QStringLiteral("合计");
inline const QString kProductTotal = QStringLiteral("合  计");

// The summaries. grouping must be valid (GroupingOf); each throws DbError.
ReportSummary::Table OrderSummary(Connection& conn, const ReportSummary::Filter& filter,
                                  const ReportSummary::Grouping& grouping);
ReportSummary::Table OrderDetail(Connection& conn, const ReportSummary::Filter& filter);
ReportSummary::Table SalesSummary(Connection& conn, const ReportSummary::Filter& filter,
                                  const ReportSummary::Grouping& grouping);
// The stock of filter.department's store (a section's parent store), or of the login's
// departments for "%", on the products listed.
ReportSummary::Table SalesDetail(Connection& conn, const ReportSummary::Filter& filter);

} // namespace SalesReports
