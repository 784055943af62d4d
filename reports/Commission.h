#pragma once

#include "reports/ReportSummary.h"

class Connection;

// Employee commission over the audited sales bills less the audited sales returns, gift lines
// left out: per handler (XS107) and the lines of one handler (the analysis). The rates are the
// employee's or the product's TCL_SL (per unit), TCL_JE (% of the amount) and TCL_LR (% of the
// margin); on the product basis only products with a positive rate count.
namespace Commission {

enum class Basis { Employee, Product };
// [Public] TC: 0 (or none) the employee's rates, anything else the product's.
Basis BasisOf(const QString& setting);

// BM, MC, SL, JE, LR, TC_SL, TC_JE, TC_LR, TC_HJ, IsMC, Sort; LR and TC_LR hidden with
// hideCost.
QList<ReportSummary::Field> SummaryFields(bool hideCost);
// The sums per handler, zero commissions empty, TC_HJ their sum; "合计" in MC with the
// commission sums only. ownCode, when given, restricts to that handler. Throws DbError.
ReportSummary::Table Summary(Connection& conn, const ReportSummary::Filter& filter, Basis basis,
                             const QString& ownCode = QString());

// SORT (1 sale, 2 return), RQ, LX, ID, the product columns, SL, DJ, JE, LR, the rates TCL_*
// and the commissions TCE_* with TCE_HJ.
QList<ReportSummary::Field> LineFields(bool hideCost);
// The handler's lines, returns negated; "合计" in LX with the commission sums. Throws DbError.
ReportSummary::Table Lines(Connection& conn, const ReportSummary::Filter& filter, Basis basis,
                           const QString& employee);

} // namespace Commission
