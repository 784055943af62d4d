#pragma once

#include "reports/ReportSummary.h"

class Connection;

// The purchase-order reports CG001 (by a grouping) and CG002 (by product) over the audited
// purchase orders with their delivered and outstanding quantities, the purchase-receipt
// reports CG101 and CG102 over the audited receipts netted against the audited purchase
// returns, and the receipt lines of one product for the price analysis CG103.
namespace PurchaseReports {

// The result tables' fields, in order.
QList<ReportSummary::Field> OrderSummaryFields();
QList<ReportSummary::Field> OrderDetailFields();
QList<ReportSummary::Field> ReceiptSummaryFields();
QList<ReportSummary::Field> ReceiptDetailFields();

// The groupings each summary offers; the window presets "日期".
QStringList OrderSummaryGroupings();
QStringList ReceiptSummaryGroupings();

// The amount columns a detail window hides from a user without the cost right.
inline const QString kOrderCostColumns = QStringLiteral("[DHJE][DHSE][DHHJ]");
inline const QString kReceiptCostColumns = QStringLiteral("[RKJE][THJE][SRJE]");

// The summaries. grouping must be valid (GroupingOf); each throws DbError.
ReportSummary::Table OrderSummary(Connection& conn, const ReportSummary::Filter& filter,
                                  const ReportSummary::Grouping& grouping);
ReportSummary::Table OrderDetail(Connection& conn, const ReportSummary::Filter& filter);
ReportSummary::Table ReceiptSummary(Connection& conn, const ReportSummary::Filter& filter,
                                    const ReportSummary::Grouping& grouping);
ReportSummary::Table ReceiptDetail(Connection& conn, const ReportSummary::Filter& filter);

// The audited receipt lines of one product in from..to within the login's departments,
// cheapest first, then by date and number: ID, RQ, BMMC, DWMC, SL, DJ, JE.
ReportSummary::Statement PriceList(const QString& product, const QDate& from, const QDate& to);

} // namespace PurchaseReports
