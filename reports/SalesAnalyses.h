#pragma once

#include "reports/ReportSummary.h"

class Connection;

// Analyses of sales by product: the flow of one product to its customers (XS106), the
// supplier's products (XS104) with their net receipts, net
// sales and stock, and the slow-moving goods (XS105), products in stock in the chosen
// departments whose audited sales quantity in the period meets a threshold.
namespace SalesAnalyses {

// RQ, ID, DWBM, DWMC, DZ, DH, SJ, SL, DJ, JE, XSCB, XSML, BMMC.
QList<ReportSummary::Field> FlowFields();
// Every audited sales line of the product in the period within the login's departments, with
// the customer's address and phones, newest first; no total row. Throws DbError.
ReportSummary::Table ProductFlow(Connection& conn, const ReportSummary::Filter& filter,
                                 const QString& product);

// The product columns, RKSL, RKJE, XSSL, XSJE, XSCB, XSML, KCSL, KCJE, IsMC and Sort.
QList<ReportSummary::Field> SupplierFields();
// The products of the supplier (BM_SP.GHSBM): receipts less purchase returns, sales less sales
// returns (only those of the settlement method unless it is "%") and the stock rows of the
// departments, every product with stock listed; zero cells empty, "合  计" in SPMC. Throws
// DbError.
ReportSummary::Table SupplierSales(Connection& conn, const ReportSummary::Filter& filter,
                                   const QString& supplier, const QString& method);

// BM, MC, SX01..SX03, JLDW, XS_SL, KC_SL, KC_JE and the hidden category LB.
QList<ReportSummary::Field> SlowMovingFields();

// "=", "<" or "<=" against the threshold; products without sales count as none sold, except
// for "=" with a threshold other than 0.
enum class Compare { Equal, Less, LessOrEqual };
// Every product with positive stock rows in filter.department (its code as a prefix, or the
// login's departments for "%") and filter.category, whose sales quantity of the period's
// audited sales bills there meets the comparison; by category and code, no total row. The
// threshold is a bound value. Throws DbError.
ReportSummary::Table SlowMoving(Connection& conn, const ReportSummary::Filter& filter,
                                Compare compare, double threshold);
// Its one statement.
ReportSummary::Statement SlowMovingStatement(const ReportSummary::Filter& filter, Compare compare,
                                             double threshold);

} // namespace SalesAnalyses
