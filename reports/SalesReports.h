#pragma once

#include "reports/ReportSummary.h"

#include <functional>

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
// Its statement of kind ("XSD", "XTD"): the product columns, the product code, then sums.
ReportSummary::Statement SalesDetailStatement(const Dialect& dialect, const char* kind,
                                              const QString& sums,
                                              const ReportSummary::Filter& filter);

// The quantity reports' two reads: statement(kind, sums) for "XSD" and then "XTD", whose sums
// (quantity, amount, cost, margin) start at column first, into XSSL, XSJE, THSL, THJE and XSCB,
// XSML net of the returns. Throws DbError.
void ReadQuantities(Connection& conn, ReportSummary::Table& t, int first,
                    const std::function<ReportSummary::Statement(const char* kind,
                                                                 const QString& sums)>& statement);
// Then SXSL, SXJE, the zero cells, XSMLL and the total row with caption in captionField.
void NetQuantities(ReportSummary::Table& t, const QString& captionField, const QString& caption);

} // namespace SalesReports
